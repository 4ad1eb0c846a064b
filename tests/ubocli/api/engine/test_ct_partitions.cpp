/*
 * Tests the container and partition calls of the engine against an emulated adapter whose
 * configuration each test passes as JSON text to openWith. Each test opens a context, calls CT_
 * functions, and checks three things: their results, the raw bytes of returned records read
 * through rd, and the adapter commands recorded after a count taken with uboemu::requestCount.
 * Several tests reuse kMirrorAndStripe, where disk 0 carries a member of both containers and disks
 * 1 and 2 carry one each.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"

namespace {

using namespace ubo;
using ubotest::disks;
using CtPartitionTest = ubotest::ConfigTest;

// Reads a 32-bit word at any byte offset through memcpy, so the offset need not be aligned; for
// example, rd(record, 8) takes bytes 8 to 11 in host byte order.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// A mirror over disks 0 and 1 and a stripe over disks 0 and 2.
const std::string kMirrorAndStripe = disks(3) + R"(, "containers": [
    {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]},
    {"number": 2, "type": "stripe", "members": [{"disk": 0, "size": 500}, {"disk": 2, "size": 500}]}])";

// The same stripe is read twice. The first adapter uses the current record layout and supplies the
// reference bytes. The second is flagged with old_container_info, and its record must be converted
// to match those bytes.
TEST_F(CtPartitionTest, ContainerInformationFallsBackToTheOlderRecord) {
    ORVAPI_CONTEXT& now = openWith(kMirrorAndStripe);
    uint8_t fresh[kContainerInfoBytes];
    uint32_t kind = 0;
    ASSERT_EQ(CT_GetContainerInfo(now, 2, fresh, &kind), 1u);
    EXPECT_EQ(kind, 3u);  // a stripe
    EXPECT_EQ(rd(fresh, 0), 2u);
    // Each stripe member is 500 blocks, so the container is 1000 blocks, or 512000 bytes.
    EXPECT_EQ(CT_GetContainerSizeBytes(now, 2), 1000u * 512);

    ORVAPI_CONTEXT& old = openWith(kMirrorAndStripe + R"(, "info": {"old_container_info": 1})");
    uint8_t converted[kContainerInfoBytes];
    // The 0xEE fill makes any word the conversion leaves unwritten fail the zero checks below.
    std::memset(converted, 0xEE, sizeof converted);
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(CT_GetContainerInfo(old, 2, converted, &kind), 1u);
    std::vector<uint32_t> sent = codesSince(before);
    EXPECT_EQ(countOf(sent, 178), 1u);
    EXPECT_EQ(countOf(sent, 5), 1u);
    EXPECT_EQ(kind, 3u);
    // The compared span is 20 + 4 * 32 = 148 bytes, the head plus table words 0 to 31; words 32 to
    // 127 must come back zero.
    EXPECT_EQ(std::memcmp(converted, fresh, 20 + 4 * 32), 0);  // head and table words 0-31
    for (size_t w = 32; w < 128; ++w) EXPECT_EQ(rd(converted, 20 + 4 * w), 0u) << w;
    EXPECT_EQ(rd(converted, 8), 0u);  // the size's high word
    // Container 9 is not configured, so the info call answers 0 instead of throwing.
    EXPECT_EQ(CT_GetContainerInfo(old, 9, converted, &kind), 0u);
}

// A snapshot container is reported with kind 6 although it has no members, so its member count in
// word 0 is 0. Without the container, the info call returns 0 while the size call throws an
// ORV_STATUS.
TEST_F(CtPartitionTest, ASnapshotKindExistsWithoutElements) {
    ORVAPI_CONTEXT& c = openWith(R"("containers": [{"number": 30, "type": "snapshot"}])");
    uint8_t record[kContainerInfoBytes];
    uint32_t kind = 0;
    EXPECT_EQ(CT_GetContainerInfo(c, 30, record, &kind), 1u);
    EXPECT_EQ(kind, 6u);
    EXPECT_EQ(rd(record, 0), 0u);
    ORVAPI_CONTEXT& plain = openWith("");
    EXPECT_EQ(CT_GetContainerInfo(plain, 30, record, &kind), 0u);
    EXPECT_THROW(CT_GetContainerSizeBytes(plain, 30), ORV_STATUS);
}

// Each case changes one disk's initialized flag or injects a fault. The result is 1 for a plain
// disk, 0 when the flag is false, and 2 when the reply to code 15 is forced to 131.
TEST_F(CtPartitionTest, DiskInitialization) {
    struct Case {
        const char* disk;
        const char* faults;
        uint32_t expected;
    } cases[] = {
        {"", "[]", 1},
        {R"(, "initialized": false)", "[]", 0},
        {"", R"([{"type": "reply", "code": 15, "reply": 131}])", 2},
    };
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openWith(disks(1, 100128, k.disk) + R"(, "faults": )" + k.faults);
        EXPECT_EQ(CT_IsDiskInitialized(c, 0), k.expected) << k.disk << k.faults;
    }
}

// With the third argument true, an unknown device throws ORV_STS_DEVICE_NOT_FOUND; with it false,
// the call returns -1.
TEST_F(CtPartitionTest, SliceOfADevice) {
    ORVAPI_CONTEXT& c = openWith(disks(2));
    EXPECT_EQ(CT_GetSliceFromDevt(c, 1, true, nullptr), 1);
    EXPECT_EQ(CT_GetSliceFromDevt(c, 9, false, nullptr), -1);
    try {
        CT_GetSliceFromDevt(c, 9, true, nullptr);
        ADD_FAILURE() << "no slice, nothing thrown";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, ORV_STS_DEVICE_NOT_FOUND);
    }
    CtSliceInfo info = CT_GetSliceInfo(c, 1);
    EXPECT_EQ(info.devCookie, 1u);
    EXPECT_EQ(info.state, kSliceUsable);
    EXPECT_EQ(info.usable, 100000u);
}

// Disk 2 holds no failed member, so no partition entry is zeroed, yet exactly one CT_RECONFIG
// still goes out.
TEST_F(CtPartitionTest, RemovingDeadPartitionsAlwaysReconfigures) {
    ORVAPI_CONTEXT& c = openWith(kMirrorAndStripe);
    uint64_t before = uboemu::requestCount();
    CT_RemoveDeadPartitions(c, 2, nullptr);  // disk 2 holds nothing dead
    std::vector<uint32_t> sent = codesSince(before);
    EXPECT_EQ(countOf(sent, CT_ZERO_PAR_ENTRY), 0u);
    ASSERT_EQ(countOf(sent, CT_RECONFIG), 1u);
    // The last recorded request is checked, so the RECONFIG must also be the final command sent;
    // its argument word sits 8 bytes into the command area.
    const auto last = since(before).back();
    EXPECT_EQ(ubotest::AdapterTest::word(last.record, 32 + 8), 0u);  // RECONFIG with 0
}

// Removing the failed member on disk 1 leaves the mirror with one member. It also marks the
// configuration changed, so the next cache load sends requests instead of reusing the old cache.
TEST_F(CtPartitionTest, AFailedMirrorMemberIsRemovedFromItsDisk) {
    ORVAPI_CONTEXT& c = openWith(disks(2) + R"(, "containers": [
        {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000},
                                                      {"disk": 1, "size": 1000, "failed": true}]}])");
    CT_RemoveDeadPartitions(c, 1, nullptr);
    uint8_t record[kContainerInfoBytes];
    ASSERT_EQ(CT_GetContainerInfo(c, 1, record, nullptr), 1u);
    EXPECT_EQ(rd(record, 0), 1u);  // one member left
    // The configuration changed: the cache reads the adapter again.
    uint64_t before = uboemu::requestCount();
    CT_LoadPartitionCache(c);
    EXPECT_GT(uboemu::requestCount(), before);
}

// Losing disk 0 puts the stripe in the lost list, while the mirror, whole again on disk 1, goes in
// the kept list.
TEST_F(CtPartitionTest, ContainersOnADriveBySurvival) {
    ORVAPI_CONTEXT& c = openWith(kMirrorAndStripe);
    ORV_DEVICE_ID drive{};
    drive.target = 0;
    drive.hostAdapterId = kAdapterId;
    ORV_CONTAINER_ID lost[4], kept[4];
    // Both counts start at 9, so the checks show the call overwrote them.
    uint32_t nLost = 9, nKept = 9;
    ASSERT_EQ(CT_GetContainersOnDevices(c, &drive, 1, lost, sizeof lost, &nLost, kept, sizeof kept,
                                        &nKept),
              ORV_STS_OK);
    ASSERT_EQ(nLost, 1u);
    EXPECT_EQ(lost[0].number, 2u);  // the stripe does not survive
    EXPECT_EQ(lost[0].ownerAdapterId, kAdapterId);
    // The uid is 0x10000 + adapter id * 256 + container number; for container 2 that adds 2 to
    // 0x10000 + kAdapterId * 256.
    EXPECT_EQ(lost[0].uid, 0x10000u + kAdapterId * 256 + 2);
    ASSERT_EQ(nKept, 1u);
    EXPECT_EQ(kept[0].number, 1u);  // the mirror keeps its other member

    // Outputs without room hold what fits and say so.
    nLost = nKept = 9;
    // A zero-byte lost buffer holds no entry, so nLost comes back 0 and the status is
    // ORV_STS_BUFFER_TOO_SMALL, while the kept list is still filled.
    EXPECT_EQ(CT_GetContainersOnDevices(c, &drive, 1, lost, 0, &nLost, kept, sizeof kept, &nKept),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(nLost, 0u);
    EXPECT_EQ(nKept, 1u);
}

// CT_CidTo32BitsUid takes a handle, not a context. An unknown container and an unknown handle both
// give ORV_STS_CONTAINER_NOT_FOUND.
TEST_F(CtPartitionTest, ContainerUidsAndDeadPartitions) {
    ORVAPI_CONTEXT& c = openWith(kMirrorAndStripe);
    uint32_t uid = 0;
    EXPECT_EQ(CT_CidTo32BitsUid(c.handle, 1, &uid), ORV_STS_OK);
    EXPECT_EQ(uid, 0x10000u + kAdapterId * 256 + 1);
    EXPECT_EQ(CT_CidTo32BitsUid(c.handle, 7, &uid), ORV_STS_CONTAINER_NOT_FOUND);
    EXPECT_EQ(CT_CidTo32BitsUid(0x9999, 1, &uid), ORV_STS_CONTAINER_NOT_FOUND);

    // Marking the mirror's member dead writes "failed": true into the emulator's scenario. A
    // partition argument with no match throws ORV_STS_PARTITION_NOT_FOUND instead.
    CT_SetPartitionDead(c, 1, 128, 1000);  // the mirror's member on disk 1
    try {
        CT_SetPartitionDead(c, 1, 129, 1000);
        ADD_FAILURE() << "no such partition";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, ORV_STS_PARTITION_NOT_FOUND);
    }
    EXPECT_TRUE(uboemu::scenarioText().find(R"("failed": true)") != std::string::npos);
}

}  // namespace
