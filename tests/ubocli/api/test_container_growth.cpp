/*
 * Tests the sizing and growth calls for containers. ReconfigureMemberSize is checked row by row as
 * a pure function; the other tests open kAdapter in the emulator and check each call's status and,
 * through containerDoc and configuration, that a refused call changes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/lifecycle_fixture.h"
#include "ubocli/api/container_growth.h"
#include "ubocli/api/operation_checks.h"

namespace {

using namespace ubo;
using GrowthTest = ubotest::LifecycleTest;

TEST(ReconfigureSize, MemberSizeByKind) {
    struct {
        uint32_t kind, members;
        uint64_t total, size;
    } rows[] = {
        {1, 2, 10000000, 10027008},  // mirror: the whole total on each half
        {2, 1, 1048576, 1114112},    // a boundary already: still the next one
        {4, 4, 3 * 655360, 720896},  // RAID-5: one member's worth is parity
        {13, 4, 2097152, 1114112},   // RAID-10: half the members carry data
        {3, 3, 1, 65536},            // volume
        {4, 1, 1048576, 0},          // too few members
        {1, 1, 1048576, 0},         {2, 0, 1048576, 0},
    };
    // The rows fit one rule: the total divided by the members carrying data, raised to the next 64
    // KiB boundary above it, even from one. Mirror: 10,000,000 lies between 152 and 153 blocks,
    // giving 153 x 65,536 = 10,027,008.
    for (auto r : rows)
        EXPECT_EQ(ReconfigureMemberSize(r.kind, r.members, r.total), r.size)
            << r.kind << "/" << r.members;
}

// Four disks; volume 1 has one member on disk 0, and RAID-5 container 3 has three members on disks
// 1 to 3.
const std::string kAdapter = ubotest::disks(4, 200000) + R"(, "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 3, "type": "raid5", "members": [{"disk": 1, "size": 3000}, {"disk": 2, "size": 3000},
                                               {"disk": 3, "size": 3000}]}])";

TEST_F(GrowthTest, ReconfigureSizeCountsThePresentMembers) {
    ORVAPI_CONTEXT& c = openRw(kAdapter);
    ORV_CONTAINER_ID raid5{3, 0, ConfigTest::kAdapterId};
    uint64_t size = 7;
    // Grown by one disk: four members, three of them data.
    ASSERT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 1, 1, 3 * 655360), ORV_STS_OK);
    EXPECT_EQ(size, 720896u);
    // With the last two counts zero, the three present members leave two carrying data: 1,310,720
    // / 2 = 655,360, raised to 720,896.
    ASSERT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 0, 0, 2 * 655360), ORV_STS_OK);
    EXPECT_EQ(size, 720896u);
    size = 7;
    EXPECT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 0, 1, 655360),
              ORV_STS_TOO_FEW_MEMBERS);
    ORV_CONTAINER_ID none{9, 0, ConfigTest::kAdapterId};
    // Container 9 does not exist; like the refusal above, it leaves size at 7.
    EXPECT_EQ(OrvCalcReconfigureSize(c.handle, &size, &none, 2, 0, 0, 655360),
              ORV_STS_TOO_FEW_MEMBERS);
    EXPECT_EQ(size, 7u);
}

TEST_F(GrowthTest, VolumeSetGrowsByFreeSpaceAbove32MB) {
    ORVAPI_CONTEXT& c = openRw(kAdapter);
    ORV_CONTAINER_ID volume{1, 0, 0};
    ORV_FREE_SPACE space{};
    space.device.target = 1;
    space.start = 65536ull * 200;
    space.size = 33554432ull - 65536;  // the largest aligned size refused
    EXPECT_EQ(OrvGrowPrimaryVolumeSet(c.handle, &volume, &space, 0), ORV_STS_GROW_TOO_SMALL);
    space.size = 33554431;  // not a multiple of 64 KiB: the free-space check says so first
    EXPECT_EQ(OrvGrowPrimaryVolumeSet(c.handle, &volume, &space, 0), freespace::kNotAligned);
    EXPECT_EQ(containerDoc(1)["members"].size(), 1u);
    space.size = 33554432;
    // 33,554,432 / 512 = 65,536, the size recorded for the new second member.
    ASSERT_EQ(OrvGrowPrimaryVolumeSet(c.handle, &volume, &space, 0), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["members"].size(), 2u);
    EXPECT_EQ(containerDoc(1)["members"][1]["size"], 65536);
}

TEST_F(GrowthTest, AppendingNeedsANumberOutOfTheHostsSight) {
    ORVAPI_CONTEXT& c = openRw(kAdapter);
    c.generalInformation.containerCountWord = 64;
    ORV_CONTAINER_ID set{3, 0, 0}, appended{1, 0, 0};
    const std::string before = configuration();
    // Set 3 must refuse to take container 1 with the count word at 64, and the configuration must
    // stay exactly as it was.
    EXPECT_NE(OrvGrowSecondaryVolume(c.handle, &set, &appended, 0), ORV_STS_OK);
    EXPECT_EQ(configuration(), before);
}

}  // namespace
