// The storage API's device routines on a Drovan adapter: each hands the call
// to the back end and answers what the back end answered.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/maintenance/flash_update.h"
#include "ubocli/api/maintenance/pause_resume.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

// Builds an ID with only bus and target set and every other field zeroed; device(0, 3), for
// example, names the global spare of the fixture's machine.
ORV_DEVICE_ID device(uint8_t bus, uint8_t target) {
    ORV_DEVICE_ID d{};
    d.bus = bus;
    d.target = target;
    return d;
}

// Holds what the channel walk reported, one count and one record for each callback, in the order
// the callbacks came.
struct Channels {
    std::vector<uint32_t> counts;
    std::vector<ORV_CHANNEL_INFO> records;
};

// The walk passes data through untouched, so it must point at a Channels; the record is copied by
// value so the test can read it after the walk has returned.
void collectChannel(uint32_t count, ORV_CHANNEL_INFO* channel, void* data) {
    auto* seen = static_cast<Channels*>(data);
    seen->counts.push_back(count);
    seen->records.push_back(*channel);
}

class DrovanRouting : public ubotest::DrovanApiTest {
  protected:
    // Drives 0-4 on the SATA channel: 0 and 1 a mirror, 3 a global spare.
    void SetUp() override {
        // The base SetUp runs first, then openWith opens the adapter on this machine and leaves
        // handle_ for each test.
        DrovanApiTest::SetUp();
        openWith(
            drovanScenario("[" + sataChannel(5) + "]",
                           "[" + array("raid1", 11, {0, 1}) +
                               R"(, {"raid": "spare", "members": [{"channel": 0, "id": 3}]}])"));
    }
};

TEST_F(DrovanRouting, TheChannelWalkReportsTheAdaptersOneChannel) {
    Channels seen;
    // The adapter has one channel, so the callback runs once, with a count of 1.
    ASSERT_EQ(OrvEnumChannels(handle_, &seen, collectChannel), ORV_STS_OK);
    ASSERT_EQ(seen.records.size(), 1u);
    EXPECT_EQ(seen.counts[0], 1u);
    EXPECT_EQ(seen.records[0].channel, 0u);
    EXPECT_EQ(seen.records[0].hostId, 7);
    EXPECT_EQ(seen.records[0].devicesPerBus, 15u);
    EXPECT_EQ(seen.records[0].transferType, 11u);  // SATA
    EXPECT_EQ(seen.records[0].busWord, 4u);        // the channel's ports
    Channels scsi;
    // The SCSI walk answers OK yet never calls back, because a Drovan adapter lists no channel of
    // that kind.
    EXPECT_EQ(OrvEnumScsiChannels(handle_, &scsi, collectChannel), ORV_STS_OK);
    EXPECT_TRUE(scsi.records.empty());
}

TEST_F(DrovanRouting, DeviceRecordsComeFromTheBackEnd) {
    ORV_STORAGE_DEVICE_INFO sd{};
    ORV_DEVICE_ID spare = device(0, 3);
    // Mode 0 reads the drive the ID names; mode 1 below reads the drive after it.
    ASSERT_EQ(OrvApiInternalGetStorageDeviceInfo(handle_, 0, &spare, &sd), ORV_STS_OK);
    EXPECT_EQ(sd.device.kind, 2u);  // a SATA disk
    EXPECT_EQ(sd.device.target, 3);
    // A get32 value of 1 at offset 24 marks the global spare.
    EXPECT_EQ(get32(&sd, 24), 1u);  // a global spare
    EXPECT_EQ(get32(&sd, 116), 100000u);
    // The walk goes on from the cursor to the next drive, then ends.
    std::vector<int> targets;
    ORV_DEVICE_ID at = device(0, 2);
    while (OrvApiInternalGetStorageDeviceInfo(handle_, 1, &at, &sd) == ORV_STS_OK) {
        targets.push_back(sd.device.target);
        // Each drive returned becomes the next cursor: 2 gives 3, 3 gives 4, and 4 gives
        // NO_MORE_DEVICES.
        at = sd.device;
    }
    EXPECT_EQ(targets, (std::vector<int>{3, 4}));
    EXPECT_EQ(OrvApiInternalGetStorageDeviceInfo(handle_, 1, &at, &sd), ORV_STS_NO_MORE_DEVICES);

    ORV_SMART_INFO smart{};
    ORV_DEVICE_ID none = device(0, 9);
    // Target 9 lies past the five drives, so the lookup answers 12, the status the write-cache
    // case below also expects for it.
    EXPECT_EQ(OrvApiInternalGetSmartDeviceInfo(handle_, 0, &none, &smart), 12u);
    // A null cursor starts the SMART walk at its beginning.
    ASSERT_EQ(OrvApiInternalGetSmartDeviceInfo(handle_, 1, nullptr, &smart), ORV_STS_OK);
    EXPECT_EQ(get32(&smart, 4), 2u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&smart)[9], 0);  // the first drive
    // A Drovan adapter has no devices of the SCSI channel mode.
    EXPECT_EQ(OrvApiInternalGetSmartDeviceInfoForChanMode(handle_, 1, nullptr, &smart, 2),
              ORV_STS_NO_MORE_DEVICES);
    EXPECT_EQ(OrvApiInternalGetStorageDeviceInfoForChanMode(handle_, 1, nullptr, &sd, 2),
              ORV_STS_NO_MORE_DEVICES);
}

TEST_F(DrovanRouting, ThePartitionWalkNamesTheMirrorOfItsMembers) {
    ORV_PARTITION_INFO cursor{}, r{};
    std::vector<uint32_t> usages;
    // A zeroed cursor starts the walk, and each record becomes the next cursor; usage 1 at offset
    // 28 marks a mirror member.
    while (OrvGetOrvPartitionInfo(handle_, 1, &cursor, &r) == ORV_STS_OK) {
        usages.push_back(get32(&r, 28));
        if (get32(&r, 28) == 1) {
            EXPECT_EQ(get32(&r, 40), 11u);  // the mirror's UID
        }
        cursor = r;
    }
    // Members, the free drive, the spare, the free drive.
    EXPECT_EQ(usages, (std::vector<uint32_t>{1, 1, 0, 0, 0}));
    // The walk ends on this status and not on a loop limit, so the same cursor must give it again.
    EXPECT_EQ(OrvGetOrvPartitionInfo(handle_, 1, &cursor, &r), ORV_STS_NO_MORE_PARTITIONS);
}

TEST_F(DrovanRouting, DiskRoutinesAnswerWithTheBackEndsStatus) {
    ORV_STORAGE_DEVICE_PARAM cacheOn{};
    cacheOn.writeCachePolicy = 1;
    const ORV_DEVICE_ID member = device(0, 0), free = device(0, 2), spare = device(0, 3),
                        none = device(0, 9);
    // The braced list calls these in order while the array is built, so the first initialisation
    // of drive 2 comes before the write-cache change of the same drive.
    struct Case {
        const char* what;
        ORV_STATUS got;
        ORV_STATUS want;
    } cases[] = {
        {"initialise a free drive", OrvInitStorageDeviceForOrv(handle_, 0, &free, 0), ORV_STS_OK},
        {"initialise a global spare", OrvInitStorageDeviceForOrv(handle_, 0, &spare, 0),
         ORV_STS_OK},
        {"initialise a mirror member", OrvInitStorageDeviceForOrv(handle_, 0, &member, 0), 31},
        {"initialise where no drive is", OrvInitStorageDeviceForOrv(handle_, 0, &none, 0), 149},
        {"write cache of a free drive", OrvStorageDevice2(handle_, &free, 8, &cacheOn, nullptr),
         ORV_STS_OK},
        {"write cache where no drive is", OrvStorageDevice2(handle_, &none, 8, &cacheOn, nullptr),
         12},
        {"blink", OrvStorageDevice2(handle_, &free, 7, &cacheOn, nullptr), 31},
        {"verify", OrvStorageDevice2(handle_, &free, 0, nullptr, nullptr), 31},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The drive settings a Drovan adapter does not have are refused before the
// frame looks at the access type or a pause.
TEST_F(DrovanRouting, DriveSettingsAreRefusedBeforeTheAccessAndPauseChecks) {
    // A second, read-only handle shows that the refusal does not depend on the access type.
    const ORV_HANDLE readOnly = openDvn(ORV_ACC_READ_ONLY);
    const ORV_DEVICE_ID free = device(0, 2);
    ORV_SMART_INFO settings{};
    uint32_t count = 0;
    for (uint32_t paused : {0u, 1u}) {
        // Sets the pause flag straight on each handle's context, without calling the pause
        // routine.
        for (ORV_HANDLE h : {readOnly, handle_}) HandleToContext(h)->paused = paused;
        struct Case {
            const char* what;
            ORV_STATUS got;
        } cases[] = {
            {"clear SMART errors", OrvClearSmartErrors(readOnly, &free)},
            {"set SMART settings", OrvApiInternalSetSmartDeviceInfo(readOnly, 0, &free, &settings)},
            {"SMART report", OrvRequestSmartReport(handle_, &free)},
            {"SMART settings by channel kind",
             OrvApiInternalSetSmartDeviceInfoForChanMode(handle_, 0, &free, &settings, 1)},
            {"defect list", OrvGetDefectList(handle_, &free, 0, &count, nullptr, 0)},
        };
        // Both passes must answer 31, so the refusal comes before any check of the access or the
        // pause.
        for (const Case& c : cases) EXPECT_EQ(c.got, 31u) << c.what << ", paused " << paused;
    }
    // Clears the flag so the handles are no longer seen as paused once the test ends.
    for (ORV_HANDLE h : {readOnly, handle_}) HandleToContext(h)->paused = 0;
}

TEST_F(DrovanRouting, PassThroughReachesTheDrive) {
    const ORV_DEVICE_ID d = device(0, 1);
    // A six-byte SCSI INQUIRY whose allocation length, in byte 4, is 36.
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[64] = {}, sense[32] = {};
    uint32_t got = 0, senseGot = 0, status = 0;
    ASSERT_EQ(OrvSendScsiCommand(handle_, &d, 6, inquiry, &got, data, 36, 1, 1, &senseGot, sense,
                                 sizeof sense, &status),
              ORV_STS_OK);
    EXPECT_EQ(got, 36u);
    // The low five bits of byte 0 give the peripheral device type, and 0 there means a
    // direct-access block device.
    EXPECT_EQ(data[0] & 0x1F, 0);  // a disk
    EXPECT_EQ(status, 1u);
    // A direction the adapter does not know, and a command block longer
    // than the request holds, are refused without reaching the drive.
    EXPECT_EQ(OrvSendScsiCommand(handle_, &d, 6, inquiry, &got, data, 36, 3, 0, nullptr, nullptr, 0,
                                 &status),
              ORV_STS_GENERAL_FAILURE);
    const uint8_t longCdb[16] = {0x12};
    EXPECT_EQ(OrvSendScsiCommand(handle_, &d, 16, longCdb, &got, data, 36, 1, 0, nullptr, nullptr,
                                 0, &status),
              ORV_STS_GENERAL_FAILURE);
}

TEST_F(DrovanRouting, PciIdsAreTheAdapters) {
    uint16_t vendor = 0, dev = 0, subVendor = 0, subsystem = 0;
    ASSERT_EQ(OrvGetPCIIds(handle_, &vendor, &dev, &subVendor, &subsystem), ORV_STS_OK);
    EXPECT_EQ(vendor, 0x1DB7);
    EXPECT_EQ(subsystem, 0x0121);
}

TEST_F(DrovanRouting, AResumeRescansTheAdapterAndWaitsForItsCompletion) {
    // Waits for the event thread's first pass, so the event counts below start from an adapter
    // that has settled.
    ASSERT_TRUE(awaitFirstPass(h()));
    // Code 5 is refused with 31, and the pause (code 1) adds no event.
    EXPECT_EQ(OrvPauseResumeIo(handle_, 5), 31u);
    EXPECT_EQ(OrvPauseResumeIo(handle_, 1), ORV_STS_OK);
    EXPECT_EQ(Drovan_GetEventCount(h()), 0u);
    // The resume rescans the adapter and returns only when the rescan is complete, so its one
    // event is already counted when the call returns.
    ASSERT_EQ(OrvPauseResumeIo(handle_, 0), ORV_STS_OK);
    EXPECT_EQ(Drovan_GetEventCount(h()), 1u);
}

}  // namespace
