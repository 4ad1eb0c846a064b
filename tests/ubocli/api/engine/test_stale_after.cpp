// A configuration command the controller carries out and still answers with
// a failure (a bad status, or a reply code of failure): the command fails,
// and the partition cache is stale afterwards, so the next listing reads
// what the controller now holds rather than what it held before.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"

namespace {

using namespace ubo;
using StaleAfterTest = ubotest::LifecycleTest;
using ubotest::thrown;

// Six disks of one set: a RAID-5 (1) on disks 0 to 2, a volume (3) on disk 3
// and two volumes (30, 31) on disk 5; disk 4 is empty.
std::string staleAdapter(const std::string& faults) {
    std::string s = R"("disk_sets": [{"label": "set"}], "disks": [)";
    for (int i = 0; i < 6; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": 100128, "disk_set": 0})";
    return s + R"(], "containers": [
    {"number": 1, "type": "raid5", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000},
                                               {"disk": 2, "size": 4000}]},
    {"number": 3, "type": "volume", "members": [{"disk": 3, "size": 4000}]},
    {"number": 30, "type": "volume", "members": [{"disk": 5, "size": 2048}]},
    {"number": 31, "type": "volume", "members": [{"disk": 5, "size": 2048}]}],
    "faults": )" +
           faults;
}

ORV_DEVICE_ID targetDrive(uint8_t target) {
    ORV_DEVICE_ID d{};
    d.target = target;
    return d;
}

// The cache's records, as bytes.
std::string records(ORVAPI_CONTEXT& c) {
    const CPartitionCache& cache = *c.partitionCache;
    return std::string(reinterpret_cast<const char*>(cache.records),
                       cache.listCount * sizeof(CT_PARTITION));
}

TEST_F(StaleAfterTest, ACommandCarriedOutButAnsweredWithAFailureLeavesTheCacheStale) {
    struct Case {
        const char* what;
        uint32_t code;
        std::function<void(ORVAPI_CONTEXT&)> call;
    };
    const Case cases[] = {
        {"reconfigure onto disk 4", CT_GEN_MORPH,
         [](ORVAPI_CONTEXT& c) {
             const ORV_DEVICE_ID four = targetDrive(4);
             CT_GenMorph(c, 1, kCreateRaid5, 1, &four, 32 * 1024, 8000 * 512, true);
         }},
        {"extend volume 3 onto disk 4", CT_VOLUME_ADD,
         [](ORVAPI_CONTEXT& c) {
             const int32_t cookie = DeviceIdToDevCookie(c, targetDrive(4));
             const int32_t slice =
                 CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), true, nullptr);
             CT_VolumeAdd(c, 3, static_cast<uint32_t>(slice), 4096);
         }},
        {"volume set of 30 and 31", CT_CREATE_VOLUME_SET,
         [](ORVAPI_CONTEXT& c) {
             const uint32_t members[] = {30, 31};
             uint32_t word = 2;
             CT_CreateSecondaryContainer(c, &word, kCreateVolume, members, 2, 0);
         }},
        {"volume on disk 4", CT_CREATE_CONTAINER,
         [](ORVAPI_CONTEXT& c) {
             ORV_FREE_SPACE e{};
             e.device.target = 4;
             e.start = 128 * 512;
             e.size = 2048 * 512;
             CT_CreateNewContainer(c, 5, kCreateVolume, &e, 1, 0, false);
         }},
    };
    // A bad status of the whole request, and a reply code of failure. The
    // creation's bad status sends the older form of the request, so only its
    // reply code is tried.
    for (const Case& k : cases) {
        for (const char* answer : {R"("status": 2)", R"("reply": 1)"}) {
            if (k.code == CT_CREATE_CONTAINER && std::string(answer) != R"("reply": 1)") continue;
            SCOPED_TRACE(std::string(k.what) + ", " + answer);
            ORVAPI_CONTEXT& c =
                openRw(staleAdapter(R"([{"type": "firmware_reply", "code": )" +
                                    std::to_string(k.code) + ", " + answer + R"(, "count": 1}])"));
            c.generalInformation.minChunkSize = 16 * 1024;
            c.generalInformation.maxChunkSize = 64 * 1024;
            ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
            const std::string before = records(c);
            const std::string held = configuration();
            EXPECT_NE(thrown([&] { k.call(c); }), ORV_STS_OK);
            EXPECT_NE(configuration(), held) << "carried out all the same";
            EXPECT_FALSE(c.partitionCache->valid());
            // The next reader loads what the adapter holds now.
            ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
            EXPECT_NE(records(c), before);
        }
    }
}

}  // namespace
