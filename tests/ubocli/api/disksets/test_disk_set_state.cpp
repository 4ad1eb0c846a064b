#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/api/disksets/disk_set_pair_fixture.h"
#include "ubocli/api/disksets/disk_set_ops.h"

namespace {

using namespace ubo;
using Json = emucommon::Json;
using ubotest::DiskSetPairTest;

uint64_t stateOwnerOf(size_t n, size_t set = 0) {
    return static_cast<uint64_t>(
        DiskSetPairTest::adapterDoc(n)["disk_sets"][set]["owner"].get<int64_t>());
}

class DiskSetStateTest : public DiskSetPairTest {
  protected:
    // The set as node A reads it, with the owner field as a selector.
    ORV_DISKSET_INFO current(size_t set, uint64_t selector) {
        ORV_DISKSET_ID id = idOf(set);
        ORV_DISKSET_INFO info{};
        EXPECT_EQ(OrvGetDiskSetInfoById(hA, &id, &info), ORV_STS_OK);
        info.owner = selector;
        return info;
    }
};

// Given up with both attributes cleared and no new label: the attributes
// still reach the firmware before the set is let go.
TEST_F(DiskSetStateTest, ReleasedWithItsAttributesCleared) {
    loadPair({{"Alpha", "A", false, true}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_INFO wanted = current(0, 2);
    wanted.sparePool = 0;
    ASSERT_EQ(OrvSetDiskSetInfo(hA, &id, &wanted, 0), ORV_STS_OK);
    Json a = adapterDoc(0);
    EXPECT_FALSE(a["disk_sets"][0]["spare"].get<bool>());
    EXPECT_EQ(a["disk_sets"][0]["label"], "Alpha");
    EXPECT_EQ(stateOwnerOf(0), 0u);
    EXPECT_EQ(stateOwnerOf(1), 0u);
}

// Wanted for the partner: the partner's adapter takes it, not this one.
TEST_F(DiskSetStateTest, HandedToThePartner) {
    loadPair({{"Alpha"}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_INFO wanted = current(0, 1);
    ASSERT_EQ(OrvSetDiskSetInfo(hA, &id, &wanted, 0), ORV_STS_OK);
    EXPECT_EQ(stateOwnerOf(0), kHostB);
    EXPECT_EQ(stateOwnerOf(1), kHostB);
    // Back to this node.
    wanted = current(0, 0);
    ASSERT_EQ(OrvSetDiskSetInfo(hA, &id, &wanted, 0), ORV_STS_OK);
    EXPECT_EQ(stateOwnerOf(1), kHostA);
    wanted.owner = 3;
    EXPECT_EQ(OrvSetDiskSetInfo(hA, &id, &wanted, 0), ORV_STS_DS_NOT_OWNER);
}

// A label another set carries is not written; the other changes are made
// and the caller hears about the label.
TEST_F(DiskSetStateTest, DuplicateLabelIsReportedAfterTheOtherChanges) {
    loadPair({{"Alpha"}, {"Beta"}}, {0, 1, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_INFO wanted = current(0, 0);
    std::memcpy(wanted.label, "Beta", 5);
    wanted.attached = 2;
    EXPECT_EQ(OrvSetDiskSetInfo(hA, &id, &wanted, 0), ORV_STS_LABEL_NOT_UNIQUE);
    Json a = adapterDoc(0);
    EXPECT_EQ(a["disk_sets"][0]["label"], "Alpha");
    EXPECT_TRUE(a["disk_sets"][0]["attached"].get<bool>());
}

}  // namespace
