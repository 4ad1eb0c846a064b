#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/hidden_numbers_seam.h"
#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "tests/ubocli/api/engine/refused_move_seam.h"
#include "ubocli/api/engine/container_growth.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/mutex.h"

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
    for (auto r : rows)
        EXPECT_EQ(ReconfigureMemberSize(r.kind, r.members, r.total), r.size)
            << r.kind << "/" << r.members;
}

const std::string kContainerGrowthAdapter = ubotest::disks(4, 200000) + R"(, "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 3, "type": "raid5", "members": [{"disk": 1, "size": 3000}, {"disk": 2, "size": 3000},
                                               {"disk": 3, "size": 3000}]}])";

TEST_F(GrowthTest, ReconfigureSizeCountsThePresentMembers) {
    ORVAPI_CONTEXT& c = openRw(kContainerGrowthAdapter);
    ORV_CONTAINER_ID raid5{3, 0, ConfigTest::kAdapterId};
    uint64_t size = 7;
    // Grown by one disk: four members, three of them data.
    ASSERT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 1, 1, 3 * 655360), ORV_STS_OK);
    EXPECT_EQ(size, 720896u);
    ASSERT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 0, 0, 2 * 655360), ORV_STS_OK);
    EXPECT_EQ(size, 720896u);
    size = 7;
    EXPECT_EQ(OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 0, 1, 655360),
              ORV_STS_TOO_FEW_MEMBERS);
    ORV_CONTAINER_ID none{9, 0, ConfigTest::kAdapterId};
    EXPECT_EQ(OrvCalcReconfigureSize(c.handle, &size, &none, 2, 0, 0, 655360),
              ORV_STS_TOO_FEW_MEMBERS);
    EXPECT_EQ(size, 7u);
}

// The partition-cache mutex is taken before the cache is loaded and held
// through the count: once the load has sent its last request, the count
// does not take the mutex anew.
TEST_F(GrowthTest, ReconfigureSizeHoldsTheCacheMutexFromBeforeTheLoad) {
    ORVAPI_CONTEXT& c = openRw(kContainerGrowthAdapter);
    ASSERT_EQ(CT_LoadPartitionCache(c), ORV_STS_OK);
    char taken[64];
    std::snprintf(taken, sizeof taken, "-> waitForAndGetMutex-(%u,",
                  c.partitionCache->mutex()->id());
    char own[32];
    std::snprintf(own, sizeof own, "%5d %2d ", static_cast<int>(::getpid()),
                  static_cast<int>(::syscall(SYS_gettid)));
    OrvUxDbgResetForTest();
    std::string level = "-L5", group = "-MALL";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    ORV_CONTAINER_ID raid5{3, 0, ConfigTest::kAdapterId};
    uint64_t size = 0;
    const ORV_STATUS st = OrvCalcReconfigureSize(c.handle, &size, &raid5, 4, 1, 1, 655360);
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    OrvUxDbgResetForTest();
    ASSERT_EQ(st, ORV_STS_OK);
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, std::strlen(own), own) == 0) lines.push_back(l);
    size_t lastFib = 0, freshLocks = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("-> faos_SendReceiveFIB") != std::string::npos) lastFib = i;
    ASSERT_GT(lastFib, 0u);  // the cache was loaded again
    for (size_t i = lastFib; i < lines.size(); ++i)
        freshLocks += lines[i].find(taken) != std::string::npos &&
                      lines[i].find("OKToLock=TRUE") != std::string::npos;
    EXPECT_EQ(freshLocks, 0u);
}

TEST_F(GrowthTest, VolumeSetGrowsByFreeSpaceAbove32MB) {
    ORVAPI_CONTEXT& c = openRw(kContainerGrowthAdapter);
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
    ASSERT_EQ(OrvGrowPrimaryVolumeSet(c.handle, &volume, &space, 0), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["members"].size(), 2u);
    EXPECT_EQ(containerDoc(1)["members"][1]["size"], 65536);
}

TEST_F(GrowthTest, AppendingNeedsANumberOutOfTheHostsSight) {
    ORVAPI_CONTEXT& c = openRw(kContainerGrowthAdapter);
    c.generalInformation.containerCountWord = 64;
    ORV_CONTAINER_ID set{3, 0, 0}, appended{1, 0, 0};
    const std::string before = configuration();
    EXPECT_NE(OrvGrowSecondaryVolume(c.handle, &set, &appended, 0), ORV_STS_OK);
    EXPECT_EQ(configuration(), before);
}

// Only the first search for a hidden number is held to the numbers the host
// cannot see; the second one's answer is taken as it comes.
TEST_F(GrowthTest, TheSecondSearchForAHiddenNumberIsNotChecked) {
    ORVAPI_CONTEXT& c = openRw(ubotest::disks(4, 200000) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 3, "type": "volume"},
        {"number": 40, "type": "mirror", "parent": 3,
         "members": [{"disk": 1, "size": 3000}, {"disk": 2, "size": 3000}]}])");
    const ORV_GENERAL_INFO& g = c.generalInformation;
    ubotest::HiddenNumbersTakenLater seam(g.highestContainer, g.containerCountWord);
    ORV_CONTAINER_ID set{3, 0, 0}, appended{1, 0, 0};
    ASSERT_EQ(OrvGrowSecondaryVolume(c.handle, &set, &appended, 0), ORV_STS_OK);
    // Moved to the highest number that still read free.
    EXPECT_TRUE(containerDoc(1).is_null());
    EXPECT_EQ(containerDoc(g.containerCountWord - 1)["parent"], 3);
}

// A step that fails before the volume add takes the undo with it: a moved
// container goes back, the prepared removal is completed as failed, and
// what the undo itself meets is passed over: the failed step's status is the
// answer and the container stays where it was.
TEST_F(GrowthTest, AFailedStepIsAnsweredWhateverTheUndoMeets) {
    const std::string containers = ubotest::disks(4, 200000) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 3, "type": "volume"},
        {"number": 40, "type": "mirror", "parent": 3,
         "members": [{"disk": 1, "size": 3000}, {"disk": 2, "size": 3000}]}])";
    // The host's removal of a disk refused, whenever it comes.
    const std::string refused = R"(, "faults": [{"type": "errno", "code": 355, "errno": "EIO"}])";
    struct Case {
        const char* what;
        bool moveRefused;
        ORV_STATUS expected;
    } cases[] = {
        {"move refused, removal's end refused in the undo", true, ORV_STS_INVALID_CONTAINER},
        {"removal's end refused, and again in the undo", false, ORV_STS_UX_IOCTL_FAILED},
    };
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openRw(containers + refused);
        std::optional<ubotest::MovesRefused> seam;
        if (k.moveRefused) seam.emplace(3);  // onto the volume set's number
        ORV_CONTAINER_ID set{3, 0, 0}, appended{1, 0, 0};
        EXPECT_EQ(OrvGrowSecondaryVolume(c.handle, &set, &appended, 0), k.expected) << k.what;
        EXPECT_EQ(containerDoc(1)["type"], "volume") << k.what;
        EXPECT_FALSE(containerDoc(1).contains("parent")) << k.what;
    }
}

}  // namespace
