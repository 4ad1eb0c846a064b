#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ubocli/api/devices/device_fixture.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {
class CDrovanAdapter {};
}  // namespace ubo

namespace {

using namespace ubo;
using PartitionWalkTest = ubotest::DeviceTest;

std::vector<ORV_PARTITION_INFO> walk(ORV_HANDLE h) {
    std::vector<ORV_PARTITION_INFO> out;
    ORV_PARTITION_INFO r{};
    for (ORV_STATUS st = OrvGetOrvPartitionInfo(h, 1, nullptr, &r); st == ORV_STS_OK;
         st = OrvGetOrvPartitionInfo(h, 1, &out.back(), &r))
        out.push_back(r);
    return out;
}

TEST_F(PartitionWalkTest, WalksEveryPartitionOfThePresentDisks) {
    ORVAPI_CONTEXT& c = openDevices();
    std::vector<ORV_PARTITION_INFO> all = walk(c.handle);
    // Six disks, each with its partition (none on the last) and free space.
    ASSERT_EQ(all.size(), 11u);
    const ORV_PARTITION_INFO& volume = all[0];
    EXPECT_EQ(volume.device.bus, 0);
    EXPECT_EQ(volume.device.target, 0);
    EXPECT_EQ(uint64_t{volume.offset}, 128u * 512);  // packed: read by value
    EXPECT_EQ(uint64_t{volume.length}, 2048u * 512);
    EXPECT_EQ(volume.state, kPartitionContainer);
    EXPECT_EQ(volume.containerType, 3u);
    EXPECT_EQ(volume.container.number, 0u);
    EXPECT_EQ(volume.multilevel.number, 0u);  // a plain container: multilevel 0
    EXPECT_EQ(all[1].state, kPartitionFree);
    EXPECT_EQ(all[1].container.number, 0xFFFFFFFFu);
    // The mirror's second half and the RAID-5's: not first in their container.
    EXPECT_EQ(all[4].containerType, 1u);
    EXPECT_EQ(all[4].notFirst, 1u);
    EXPECT_EQ(all[8].containerType, 4u);
    EXPECT_EQ(all[8].notFirst, 1u);

    ORV_PARTITION_INFO r{};
    EXPECT_EQ(OrvGetOrvPartitionInfo(c.handle, 0, nullptr, &r), ORV_STS_BAD_PARAMETER);
}

TEST_F(PartitionWalkTest, ADisksPartitionsFromOffsetAndLengthZero) {
    ORVAPI_CONTEXT& c = openDevices();
    ORV_PARTITION_INFO key{}, r{};
    key.device.bus = 0;
    key.device.target = 2;
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, &key, &r), ORV_STS_OK);
    EXPECT_EQ(r.device.target, 2);
    EXPECT_EQ(r.state, kPartitionContainer);
    ORV_PARTITION_INFO next{};
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, &r, &next), ORV_STS_OK);
    EXPECT_EQ(next.state, kPartitionFree);
    EXPECT_EQ(uint64_t{next.offset}, uint64_t{r.offset + r.length});
    // Without the flag the given record itself comes back.
    ORV_PARTITION_INFO same{};
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 0, &r, &same), ORV_STS_OK);
    EXPECT_EQ(std::memcmp(&same, &r, sizeof r), 0);
}

TEST_F(PartitionWalkTest, AStaleRecordRestartsTheSearch) {
    ORVAPI_CONTEXT& c = openDevices();
    std::vector<ORV_PARTITION_INFO> all = walk(c.handle);
    ASSERT_GE(all.size(), 6u);
    ORV_PARTITION_INFO r{};
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, &all[5], &r), ORV_STS_OK);  // after the last
    // Passing back an older record finds it in the cache and goes on from there.
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, &all[1], &r), ORV_STS_OK);
    EXPECT_EQ(std::memcmp(&r, &all[2], sizeof r), 0);
    ORV_PARTITION_INFO gone = all[1];
    gone.offset += 512;  // no such partition
    EXPECT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, &gone, &r), ORV_STS_NO_MORE_PARTITIONS);
}

// The event thread marks the partition cache stale whenever the adapter
// reports a configuration change; here that lands while the partition walk
// asks the adapter for a container's UID (the requests after it counted).
class StaleAtTheUidRequest : public ubotest::FastClockSeam {
  public:
    explicit StaleAtTheUidRequest(ORVAPI_CONTEXT& c) : c_(c) {}
    bool armed = false;
    uint32_t after = 0;
    int ioctl(int fd, unsigned long request, void* arg) override {
        uint32_t w[2] = {};  // the container command's VM command and code
        if (request == ORVCTL_SENDFIB) std::memcpy(w, static_cast<uint8_t*>(arg) + kData, sizeof w);
        if (stale_) ++after;
        if (armed && w[0] == kVmContainerConfig && w[1] == CT_CID_TO_32BITS_UID) {
            c_.partitionCache->invalidate();
            stale_ = true;
        }
        return FastClockSeam::ioctl(fd, request, arg);
    }

  private:
    static constexpr size_t kData = 32;
    static constexpr uint32_t kVmContainerConfig = 2;
    ORVAPI_CONTEXT& c_;
    bool stale_ = false;
};

// A partition's record is read after the ids of its containers are filled
// in, and the id of a container the cache's UID map does not know (no
// container 0 here) asks the adapter and then the cache: a cache marked
// stale meanwhile is not rebuilt under the record the walk holds (which the
// sanitizer build would see read after its free), and the next load outside
// the walk rebuilds it.
TEST_F(PartitionWalkTest, ACacheMadeStaleDuringTheWalkKeepsTheRecordsItLooksAt) {
    ORVAPI_CONTEXT& c = openAdapter(R"("disks": [{"bus": 0, "target": 0, "capacity": 100128}],
      "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 2048}]}])");
    ORV_PARTITION_INFO first{}, again{};
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 1, nullptr, &first), ORV_STS_OK);
    ASSERT_EQ(first.container.number, 1u);
    StaleAtTheUidRequest seam(c);
    seam.armed = true;
    ASSERT_EQ(OrvGetOrvPartitionInfo(c.handle, 0, &first, &again), ORV_STS_OK);
    seam.armed = false;
    EXPECT_EQ(std::memcmp(&again, &first, sizeof first), 0);
    EXPECT_EQ(seam.after, 0u);  // nothing read again under the walk
    EXPECT_FALSE(c.partitionCache->valid());
    ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
    EXPECT_TRUE(c.partitionCache->valid());
}

struct Seen {
    std::vector<ORV_CHANNEL_INFO> channels;
    uint32_t buses = 0;
};

void collect(uint32_t buses, ORV_CHANNEL_INFO* ch, void* data) {
    Seen* s = static_cast<Seen*>(data);
    s->buses = buses;
    s->channels.push_back(*ch);
}

TEST_F(PartitionWalkTest, ChannelsOfAKind) {
    ORVAPI_CONTEXT& c = openDevices(
        R"("info": {"channels": [{"host_id": 7, "transfer": 10, "word": 3}, {"host_id": 6, "interface": 1, "transfer": 12}]})");
    c.busKinds[1] = 2;
    Seen own, scsi;
    ASSERT_EQ(OrvEnumChannels(c.handle, &own, collect), ORV_STS_OK);
    ASSERT_EQ(own.channels.size(), 1u);
    EXPECT_EQ(own.buses, 2u);
    const ORV_CHANNEL_INFO& b0 = own.channels[0];
    EXPECT_EQ(b0.channel, 0u);
    EXPECT_EQ(b0.hostId, 7);
    EXPECT_EQ(b0.devicesPerBus, 15u);
    EXPECT_EQ(b0.transferType, 10u);
    EXPECT_EQ(b0.interfaceKind, 1u);  // interface byte 0
    EXPECT_EQ(b0.busWord, 3u);
    EXPECT_EQ(b0.shared, 0u);
    EXPECT_EQ(b0.sharedChannel & 0xFF, 255);
    ASSERT_EQ(OrvEnumScsiChannels(c.handle, &scsi, collect), ORV_STS_OK);
    ASSERT_EQ(scsi.channels.size(), 1u);
    EXPECT_EQ(scsi.channels[0].hostId, 6);
    EXPECT_EQ(scsi.channels[0].transferType, 0u);  // a code beyond the table
    EXPECT_EQ(scsi.channels[0].interfaceKind, 0u);
}

TEST_F(PartitionWalkTest, OldBusRecordsAndDrovanAdapters) {
    ORVAPI_CONTEXT& c =
        openWith(R"("info": {"buses": 1, "long_bus_info": false}, "disks": [{"target": 0}])");
    c.busKinds[0] = 1;
    c.generalInformation.supplementWord = 0x55;
    c.generalInformation.adapterType = 18;
    c.generalInformation.featureFlags = 0x80;
    Seen s;
    ASSERT_EQ(OrvEnumChannels(c.handle, &s, collect), ORV_STS_OK);
    ASSERT_EQ(s.channels.size(), 1u);
    EXPECT_EQ(s.channels[0].busWord, 0x55u);     // one bus: the supplementary word
    EXPECT_EQ(s.channels[0].transferType, 10u);  // by adapter type
    CDrovanAdapter drovan;
    c.drovanAdapter = &drovan;
    Seen none;
    EXPECT_EQ(OrvEnumScsiChannels(c.handle, &none, collect), ORV_STS_OK);
    EXPECT_TRUE(none.channels.empty());
    c.drovanAdapter = nullptr;
}

}  // namespace
