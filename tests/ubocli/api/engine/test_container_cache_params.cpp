/*
 * Drives the container cache calls of an adapter opened for changes against an emulated cache
 * whose header array sets the bounds and sizes that the tests read back. Per-container settings
 * are written and then read back through the same id. Views are answered through the container
 * their record names. The statistics call is first probed for the size it needs and then fills a
 * caller's buffer. The write-cache status helper is tested on its own with flag and battery pairs,
 * and the global sizes are checked against the header's minimum and maximum before a flush.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;
using CacheTest = ubotest::LifecycleTest;

// Volumes at 1, 2, 23 and 24; a cache of 4 KiB blocks.
const std::string kContainerCacheParamsAdapter = ubotest::disks(2) + R"(, "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}], "write_cache": 2},
    {"number": 2, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 23, "type": "volume", "members": [{"disk": 1, "size": 4000}]},
    {"number": 24, "type": "volume", "members": [{"disk": 1, "size": 4000}]}],
  "cache": {"header": [0, 900, 0, 100, 50, 400, 800, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4096]})";

TEST_F(CacheTest, SettingsTravelAsTheControllerWantsThem) {
    ORVAPI_CONTEXT& c = openRw(kContainerCacheParamsAdapter);
    ORV_CONTAINER_ID id{1, 0, 0};
    struct {
        ORV_CACHE_PARAMS given, kept;
    } rows[] = {
        {{2, 4}, {0, 0}},  // neither enabling bit: off
        {{3, 3}, {3, 3}},
        {{1, 1}, {1, 1}},
    };
    // Each row is set and then read back into a sentinel of 9s, so a read that left the buffer
    // untouched would fail. Given 2/4 comes back as 0/0, while 3/3 and 1/1 survive unchanged.
    for (auto r : rows) {
        ASSERT_EQ(OrvContainerSetCacheParams(c.handle, &id, &r.given), ORV_STS_OK);
        ORV_CACHE_PARAMS back{9, 9};
        ASSERT_EQ(OrvContainerGetCacheParams(c.handle, &id, &back), ORV_STS_OK);
        EXPECT_EQ(back.read, r.kept.read) << r.given.read;
        EXPECT_EQ(back.write, r.kept.write) << r.given.write;
    }
    ORV_CACHE_PARAMS on{1, 1};
    id.number = 23;
    EXPECT_EQ(OrvContainerSetCacheParams(c.handle, &id, &on), ORV_STS_OK);
    // openRw sets containerCountWord to 24. Container 23 takes the setting, and 24 is refused with
    // the hidden-container status.
    id.number = 24;
    EXPECT_EQ(OrvContainerSetCacheParams(c.handle, &id, &on), ORV_STS_HIDDEN_CONTAINER_CACHE);
    id.number = 9;
    EXPECT_EQ(OrvContainerSetCacheParams(c.handle, &id, &on), ORV_STS_CONTAINER_NOT_FOUND);
    // A failed read of the missing container 9 still zeroes both fields, so the 9s sum to 0.
    ORV_CACHE_PARAMS back{9, 9};
    EXPECT_EQ(OrvContainerGetCacheParams(c.handle, &id, &back), ORV_STS_CONTAINER_NOT_FOUND);
    EXPECT_EQ(back.read + back.write, 0u);
}

// A view (record kind 7) answers as the whole call does for the container
// its word at byte 544 names, a phantom container among them.
TEST_F(CacheTest, AViewAnswersForTheContainerBehindIt) {
    ORVAPI_CONTEXT& c = openRw(ubotest::disks(2) + R"(,
        "missing_disks": [{"bus": 1, "target": 9}], "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}], "write_cache": 2},
        {"number": 2, "type": "stripe", "unreported": true,
         "members": [{"disk": 1, "size": 2048}, {"missing_disk": 0, "size": 2048}]},
        {"number": 5, "type": "volume", "record_kind": 7, "members": [{"disk": 0, "size": 10}],
         "snapshot": {"backing": 1}},
        {"number": 6, "type": "volume", "record_kind": 7, "members": [{"disk": 0, "size": 10}],
         "snapshot": {"backing": 2}},
        {"number": 7, "type": "volume", "record_kind": 7, "members": [{"disk": 0, "size": 10}],
         "snapshot": {"backing": 9}}])");
    ASSERT_EQ(CT_RefreshPpiTable(c), ORV_STS_OK);
    struct Case {
        uint32_t view;
        ORV_STATUS status;
        uint32_t write;
    } cases[] = {{5, ORV_STS_OK, 2}, {6, ORV_STS_OK, 0}, {7, ORV_STS_CONTAINER_NOT_FOUND, 0}};
    for (const Case& k : cases) {
        ORV_CONTAINER_ID id{k.view, 0, 0};
        ORV_CACHE_PARAMS back{9, 9};
        EXPECT_EQ(OrvContainerGetCacheParams(c.handle, &id, &back), k.status) << k.view;
        // read is 0 in every case, and even on not found the 9s are cleared.
        EXPECT_EQ(back.read, 0u) << k.view;
        EXPECT_EQ(back.write, k.write) << k.view;
    }
}

TEST(WriteCacheStatus, ByFlagsAndBattery) {
    struct {
        bool caches, shared;
        uint32_t flags, battery, status;
    } rows[] = {
        {true, false, 1, 3, 1},  {true, false, 1, 2, 8},  {true, false, 2, 2, 2},
        {true, false, 2, 1, 3},  {true, false, 2, 0, 4},  {true, false, 2, 7, 5},
        {true, false, 0, 3, 6},  {true, true, 2, 3, 7},   {true, false, 1, 1, 9},
        {true, false, 0, 0, 10}, {false, true, 2, 3, 11},
    };
    // Each row gives caches, shared, flags and battery, then the expected status. For example,
    // flags 1 with battery 3 gives 1 and with battery 2 gives 8; shared with flags 2 and battery 3
    // gives 7.
    for (auto r : rows)
        EXPECT_EQ(WriteCacheStatus(r.caches, r.shared, r.flags, r.battery), r.status)
            << r.flags << "/" << r.battery;
}

TEST_F(CacheTest, StatisticsSizeProbeAndEntry) {
    ORVAPI_CONTEXT& c = openRw(kContainerCacheParamsAdapter + R"(, "nvram": {"battery": "low"})");
    c.generalInformation.featureFlags |= 0x4;
    ORV_CONTAINER_ID id{1, 0, 0};
    uint32_t size = 0;
    // A null buffer with size 0 is refused as too small, and size reports what is needed: 168
    // bytes (42 words, 19 general words plus a 23-word entry) for one container, or 76 bytes (19
    // words) with no id.
    EXPECT_EQ(OrvGetContainerCacheStats(c.handle, &id, 0, &size, nullptr),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 168u);
    size = 0;
    EXPECT_EQ(OrvGetContainerCacheStats(c.handle, nullptr, 0, &size, nullptr),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 76u);

    uint32_t record[42] = {};
    size = sizeof record;
    ASSERT_EQ(OrvGetContainerCacheStats(c.handle, &id, 0, &size, record), ORV_STS_OK);
    EXPECT_EQ(size, 168u);
    // Word 0 is header[1] (900) and word 1 is header[6] (800).
    EXPECT_EQ(record[0], 900u);  // total read buffers first
    EXPECT_EQ(record[1], 800u);
    EXPECT_EQ(record[18], 1u);       // one entry
    EXPECT_EQ(record[19], 1u);       // its container
    EXPECT_EQ(record[19 + 6], 2u);   // write flags
    EXPECT_EQ(record[19 + 22], 2u);  // active, battery low

    ORV_CACHE_SUMMARY summary{};
    ASSERT_EQ(OrvGetCacheSummary(c.handle, &summary), ORV_STS_OK);
    // The summary takes header[19] as block bytes, header[5] and header[8] as read and write
    // blocks, and header[4] as the write minimum.
    EXPECT_EQ(summary.blockBytes, 4096u);
    EXPECT_EQ(summary.readBlocks, 400u);
    EXPECT_EQ(summary.writeBlocks, 300u);
    EXPECT_EQ(summary.writeMinimum, 50u);
}

TEST_F(CacheTest, GlobalSizesWithinTheAdaptersBounds) {
    ORVAPI_CONTEXT& c = openRw(kContainerCacheParamsAdapter);
    struct {
        int32_t read, write;
        ORV_STATUS status;
    } rows[] = {
        {100, 50, ORV_STS_OK},
        {900, 800, ORV_STS_OK},
        {99, 50, ORV_STS_CACHE_READ_BELOW_MIN},
        {901, 50, ORV_STS_CACHE_READ_ABOVE_MAX},
        {100, 49, ORV_STS_CACHE_WRITE_BELOW_MIN},
        {100, 801, ORV_STS_CACHE_WRITE_ABOVE_MAX},
    };
    // Bounds are inclusive: read 100 to 900 from header[3] and header[1], write 50 to 800 from
    // header[4] and header[6]. One past either end gives the matching status.
    for (auto r : rows) {
        ORV_GLOBAL_CACHE_SIZES s{0, r.read, r.write};
        EXPECT_EQ(OrvSetGlobalCacheSizes(c.handle, &s), r.status) << r.read << "/" << r.write;
    }
    // 900 comes from the last accepted row; the refused rows after it change nothing.
    EXPECT_EQ(adapterDoc()["cache"]["read_size"], 900);
    ORV_CONTAINER_ID id{1, 0, 0};
    EXPECT_EQ(OrvFlushContainerCache(c.handle, &id), ORV_STS_OK);
    id.number = 9;
    // Flushing container 9, which does not exist, reports a flush failure rather than not found.
    EXPECT_EQ(OrvFlushContainerCache(c.handle, &id), ORV_STS_FLUSH_CACHE_FAILED);
}

}  // namespace
