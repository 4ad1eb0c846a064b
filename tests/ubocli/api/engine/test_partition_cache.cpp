/*
 * Tests the partition cache that the engine builds from the adapter's partition records and keeps
 * per context until the configuration changes. Request counts around CT_LoadPartitionCache and the
 * cache readers show three things: a build happens once, OnConfigChanged forces a rebuild costing
 * the same requests, and CT_Reconfig leaves the cache invalid. Other tests check how containers
 * are found through their partitions: only inside disk sets, committed records first. They also
 * check that the uid map names each committed container.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace {

using namespace ubo;
using ubotest::disks;
using PartitionCacheTest = ubotest::ConfigTest;

// Disks 0 and 1 in a shared disk set, disk 2 in none; a mirror on the set
// and a volume on disk 2.
const std::string kSetAndLoose =
    R"("disk_sets": [{"label": "set A"}], "disks": [
        {"target": 0, "capacity": 100128, "disk_set": 0},
        {"target": 1, "capacity": 100128, "disk_set": 0},
        {"target": 2, "capacity": 100128}], "containers": [
        {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]},
        {"number": 3, "type": "volume", "members": [{"disk": 2, "size": 1000}]}])";

// Three 1000-block partitions on three disks leave one free space at the end of each disk, so the
// list holds 3 + 3 = 6 entries.
TEST_F(PartitionCacheTest, BuiltOncePerConfigurationChange) {
    ORVAPI_CONTEXT& c = openWith(kSetAndLoose);
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
    uint64_t build = uboemu::requestCount() - before;
    EXPECT_GT(build, 0u);
    EXPECT_EQ(c.partitionCache->listCount, 6u);  // 3 partitions, 3 free spaces

    before = uboemu::requestCount();
    EXPECT_EQ(CT_IsContainerInCache(c, 1), 1u);
    EXPECT_EQ(CT_GetContainerOwnerId(c, 1), kAdapterId);
    // Both readers use the cache already built, so no request is sent.
    EXPECT_EQ(uboemu::requestCount(), before);  // a second reader builds nothing

    OnConfigChanged(c);
    before = uboemu::requestCount();
    ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
    // After OnConfigChanged, the rebuild sends as many requests as the first build.
    EXPECT_EQ(uboemu::requestCount() - before, build);
    ASSERT_EQ(CT_Reconfig(c, 0), ORV_STS_OK);  // a change of the adapter's own
    EXPECT_FALSE(c.partitionCache->valid());
    EXPECT_EQ(OrvInvalidatePartitionCache(c.handle), ORV_STS_OK);
}

// Container 1 lies in the shared set A and is found through disk 0. Container 3 lives only on disk
// 2, which is in no set, so no partition is returned for it.
TEST_F(PartitionCacheTest, ContainersOutsideADiskSetAreNotFound) {
    ORVAPI_CONTEXT& c = openWith(kSetAndLoose);
    CT_PARTITION* found = nullptr;
    CT_FindContainerPartition(c, 1, &found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->devCookie, 0);
    EXPECT_EQ(found->diskSetInfo.shared, 1u);
    CT_FindContainerPartition(c, 3, &found);
    EXPECT_EQ(found, nullptr);
    ORV_DISKSET_INFO set;
    CT_GetCachedContainerInfo(c, 1, &set);
    EXPECT_STREQ(set.label, "set A");
    // The cached uid follows 0x10000 + adapter id * 256 + container number, here with number 1.
    EXPECT_EQ(CT_GetCachedContainerUid(c, 1), 0x10000u + kAdapterId * 256 + 1);
}

// Mirror 5's record on disk 0 is uncommitted, so the lookup returns the committed one on disk 1,
// and that uncommitted record is reported as shadowed. Volume 6 has no committed record, yet its
// uncommitted one is still returned.
TEST_F(PartitionCacheTest, AnUncommittedRecordBesideACommittedOneIsSkipped) {
    ORVAPI_CONTEXT& c = openWith(R"("disk_sets": [{"label": "s"}], "disks": [
        {"target": 0, "capacity": 100128, "disk_set": 0},
        {"target": 1, "capacity": 100128, "disk_set": 0}], "containers": [
        {"number": 5, "type": "mirror", "members": [{"disk": 0, "size": 1000, "committed": false},
                                                      {"disk": 1, "size": 1000}]},
        {"number": 6, "type": "volume", "committed": false, "members": [{"disk": 0, "size": 10}]}])");
    CT_PARTITION* found = nullptr;
    CT_FindContainerPartition(c, 5, &found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->devCookie, 1);  // the committed member
    CT_LoadPartitionCache(c);
    // The cache lock is held while records are read from the cache directly.
    CPartitionCacheLock lock(c);
    EXPECT_EQ(IsShadowedPartition(c, c.partitionCache->records[0]), 1u);
    // A container with no committed record at all is found by its record.
    CT_FindContainerPartition(c, 6, &found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->primaryContainer, 6u);
}

// Only containers 1 and 3 are committed, and each appears once, 1 first. FillContainerId gives the
// same uid along with the owner's adapter id.
TEST_F(PartitionCacheTest, TheUidMapNamesEachCommittedContainerOnce) {
    ORVAPI_CONTEXT& c = openWith(kSetAndLoose);
    ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
    ASSERT_EQ(c.uidMap.items().size(), 2u);
    EXPECT_EQ(c.uidMap.items()[0].number, 1u);
    EXPECT_EQ(c.uidMap.items()[1].uid, 0x10000u + kAdapterId * 256 + 3);
    ORV_CONTAINER_ID id;
    FillContainerId(c, 3, id);
    EXPECT_EQ(id.uid, 0x10000u + kAdapterId * 256 + 3);
    EXPECT_EQ(id.ownerAdapterId, kAdapterId);
}

// Sixteen adapters each get eight disks on two buses and four three-member raid5 containers.
// Container k uses disks 2k, 2k+1 and (2k+2) mod 8, so k = 3 takes disks 6, 7 and 0. That makes 12
// partitions, and each disk keeps one free space.
TEST_F(PartitionCacheTest, SixteenAdaptersOfSlicesAndContainersLoad) {
    std::string adapters;
    for (int a = 0; a < 16; ++a) {
        std::string body = R"({"host": )" + std::to_string(a) + R"(, "disk_sets": [{"label": "s)" +
                           std::to_string(a) + R"("}], "disks": [)";
        for (int t = 0; t < 8; ++t)
            body += std::string(t ? ", " : "") + R"({"bus": )" + std::to_string(t / 4) +
                    R"(, "target": )" + std::to_string(t % 4) +
                    R"(, "capacity": 1000128, "disk_set": 0})";
        body += R"(], "containers": [)";
        for (int k = 0; k < 4; ++k)
            body += std::string(k ? ", " : "") + R"({"number": )" + std::to_string(k) +
                    R"(, "type": "raid5", "members": [{"disk": )" + std::to_string(2 * k) +
                    R"(, "size": 2000}, {"disk": )" + std::to_string(2 * k + 1) +
                    R"(, "size": 2000}, {"disk": )" + std::to_string((2 * k + 2) % 8) +
                    R"(, "size": 2000}]})";
        adapters += std::string(a ? ", " : "") + body + "]}";
    }
    load(R"({"ubo": {"adapters": [)" + adapters + "]}}");
    for (int a : {0, 15}) {
        std::wstring name = L"ubo" + std::to_wstring(a);
        ORVAPI_CONTEXT& c = open(name.c_str());
        // Each opened context gets its own adapter id, 0x5100 plus the host number, before the
        // cache is built.
        c.adapterList[0].adapterId = 0x5100 + a;
        uint64_t before = uboemu::requestCount();
        ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
        uint64_t build = uboemu::requestCount() - before;
        EXPECT_EQ(c.partitionCache->listCount, 12u + 8u);  // 12 partitions, 8 free spaces
        EXPECT_EQ(CT_IsContainerInCache(c, 3), 1u);
        before = uboemu::requestCount();
        ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
        // A second load on an unchanged configuration sends nothing.
        EXPECT_EQ(uboemu::requestCount(), before);
        OnConfigChanged(c);
        ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
        // The count was taken before the unchanged reload, which sent nothing, so the difference
        // is the rebuild alone and must equal the first build.
        EXPECT_EQ(uboemu::requestCount() - before, build);
    }
}

}  // namespace
