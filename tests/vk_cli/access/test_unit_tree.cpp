/*
 * Drives the firmware unit-descriptor tree through its C entry points. The rig's fake firmware is
 * loaded with a flat, depth-first list of entries (nodes with child counts, and disks), which
 * corvane_read_unit_descriptors copies into a buffer of 20-byte entries closed by two 0xFF bytes.
 * The tests then resolve path, drive and group handles against that buffer. They cover skipped
 * status groups, child counts that run past the list, the four-level depth limit, oversized lists,
 * absent units, and which error code a failure leaves behind.
 */
#include <gtest/gtest.h>

#include "tests/vk_cli/support/fake_firmware_units.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::disk;
using vktest::driveOn;
using vktest::node;
using vktest::unitPath;

namespace {

// Each test builds its own rig and descriptor buffer, so fake firmware contents never carry over
// between tests.
struct Tree : ::testing::Test {
    vktest::UnitRig rig;
    // Filled by corvane_read_unit_descriptors before find or any walk is called on it.
    uint8_t list[desc::kBufferSize];
    // Index of the entry a handle names, -1 when not found.
    int find(ApiHandle h) {
        const uint8_t* e = nullptr;
        if (corvane_find_descriptor(h, list, &e) != 0 || e == nullptr) return -1;
        // The pointer's byte offset divided by the 20-byte entry size gives the entry index: an
        // entry at offset 100 is entry 5.
        return int(e - list) / 20;
    }
};

}  // namespace

TEST_F(Tree, RaidTenPathsNameTheirEntries) {
    // Depth-first layout: entry 0 is the root with two children, entry 1 is child 0 with disks 0
    // and 1 at entries 2 and 3, and entry 4 is child 1 with disks 2 and 3 at entries 5 and 6.
    rig.fw.setUnit(0, {node(2, 0), node(2, 1), disk(0), disk(1), node(2, 1), disk(2), disk(3)});
    ASSERT_EQ(0, corvane_read_unit_descriptors(unitPath({0}), list));
    // The end marker follows the seventh entry.
    EXPECT_EQ(0xFF, list[7 * 20]);
    EXPECT_EQ(0xFF, list[7 * 20 + 1]);
    struct Case {
        ApiHandle h;
        int entry;
    } cases[] = {
        {unitPath({0}), 0},        {unitPath({0, 0}), 1},    {unitPath({0, 1}), 4},
        {unitPath({0, 1, 0}), 5},  {unitPath({0, 0, 1}), 3}, {unitPath({0, 1, 1}), 6},
        {driveOn(2), 5},           {driveOn(3), 6},          {unitPath({0, 2}), -1},
        {unitPath({0, 1, 2}), -1}, {driveOn(9), -1},
    };
    // The failing cases cover a third child of a two-child root, a third disk under child 1, and a
    // drive port that no leaf carries; each gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(c.entry, find(c.h)) << int(c.h.depth()) << int(c.h.port());

    // The walk's own handle names the drive's leaf.
    rig.fw.setDrive(3, 0);
    ApiHandle unit;
    // api_get_drive_unit reports the path the search walked to reach the drive, so drive 3 gives
    // root, child 1, leaf 1.
    ASSERT_EQ(0, api_get_drive_unit(driveOn(3), &unit));
    EXPECT_EQ(unitPath({0, 1, 1}), unit);
}

TEST_F(Tree, RaidSixStatusGroupsAreNotChildren) {
    vktest::Entry r6 = node(4, 7);
    r6.groups = 1;
    // The entry right after the RAID-6 node is a status group with no children. Child 0 therefore
    // resolves to entry 2 and not entry 1, and child 3 to entry 5.
    rig.fw.setUnit(0, {r6, node(0, 0x30), disk(4), disk(5), disk(6), disk(7)});
    ASSERT_EQ(0, corvane_read_unit_descriptors(unitPath({0}), list));
    EXPECT_EQ(2, find(unitPath({0, 0})));
    EXPECT_EQ(5, find(unitPath({0, 3})));
    ApiHandle g = unitPath({0});
    // A RAID-6 member handle picks entries by the position in its third byte. Positions 0 and 1
    // land on entries 0 and 1, the root and its single group.
    g.b[0] = kHandleRaid6Member;
    const uint8_t* e;
    for (uint8_t pos : {0, 1}) {
        g.b[2] = pos;
        ASSERT_EQ(0, corvane_descriptor_at_index(g, list, &e));
        EXPECT_EQ(pos * 20, e - list);
    }
    g.b[2] = 2;  // beyond the group count
    // The failed lookup also clears the out pointer.
    EXPECT_EQ(-1, corvane_descriptor_at_index(g, list, &e));
    EXPECT_EQ(nullptr, e);
}

TEST_F(Tree, PathPastTheChildrenFailsWithoutNewError) {
    rig.fw.setUnit(0, {node(2, 1), disk(0), disk(1)});
    // A prior error code is planted so the test can show that the failed lookup leaves it as it
    // was.
    err_api(45);
    uint32_t type;
    EXPECT_EQ(-1, api_get_unit_type(unitPath({0, 2}), &type));
    EXPECT_EQ(45, err_get_api_code());
}

TEST_F(Tree, ChildCountsBeyondTheListStopAtTheEndMarker) {
    // Three children claimed, two present: the third path names the marker.
    rig.fw.setUnit(0, {node(3, 1), disk(0), disk(1)});
    uint8_t status = 0;
    // Child 2 of a three-child node resolves to the end marker itself, so the status read still
    // succeeds; child 3 lies beyond the marker and fails.
    ASSERT_EQ(0, api_get_unit_status(unitPath({0, 2}), &status));
    EXPECT_EQ(0x11, status);
    EXPECT_EQ(-1, api_get_unit_status(unitPath({0, 3}), &status));
}

TEST_F(Tree, WalkNeverGoesBelowFourLevels) {
    // Five nested levels under child 0, then a drive under child 1.
    rig.fw.setUnit(
        0, {node(2, 0), node(1, 0), node(1, 0), node(2, 0), disk(7), disk(8), node(1, 1), disk(9)});
    // Entries 1-3 are levels two to four. Disks 7 and 8 would be a fifth level, entry 6 is the
    // root's child 1, and disk 9 sits under it.
    ASSERT_EQ(0, corvane_read_unit_descriptors(unitPath({0}), list));
    EXPECT_EQ(3, find(unitPath({0, 0, 0, 0})));
    EXPECT_EQ(-1, find(driveOn(7)));
    EXPECT_EQ(-1, find(driveOn(8)));
    // The deep subtree is passed over as a whole: what follows is still found.
    EXPECT_EQ(6, find(unitPath({0, 1})));
    EXPECT_EQ(7, find(driveOn(9)));

    // A walk is set up by hand (init, then start on the buffer) so its handle and stack top can be
    // checked after the search.
    DescriptorWalk w;
    corvane_walk_init(&w, 0);
    corvane_walk_start(&w, list, 0);
    const uint8_t* e = nullptr;
    int32_t found = 0;
    ASSERT_EQ(0, corvane_walk_search(driveOn(9), &w, &e, &found));
    EXPECT_EQ(unitPath({0, 1, 0}), w.handle);
    // The stack top stays within a fixed bound even after a subtree deeper than the walk descends
    // into.
    EXPECT_LE(w.top, 7u);
}

TEST_F(Tree, OversizedListsAreRefusedButLunSlotsAreCut) {
    struct Case {
        uint16_t n;
        uint8_t size;
        int32_t rc;
    } cases[] = {{98, 20, 0}, {99, 20, -1}, {90, 24, -1}, {60, 33, 0}, {300, 20, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(size_t(c.n) * c.size, 0);  // all leaves
        rig.fw.setUnitRaw(0, raw, c.n, c.size);
        // A 0xAB fill shows whether a refused read wrote anything into the caller's buffer.
        std::memset(list, 0xAB, sizeof list);
        EXPECT_EQ(c.rc, corvane_read_unit_descriptors(unitPath({0}), list)) << c.n;
        if (c.rc != 0) {
            EXPECT_EQ(13, err_get_api_code());
            EXPECT_EQ(0xAB, list[0]);  // nothing handed back
        }
    }
    uint8_t luns[desc::kLunBufferSize];
    // Slot counts of 65, 66 and 255 all exceed what the LUN buffer holds, yet each read still
    // returns 0.
    for (uint8_t v : {65, 66, 255}) {
        rig.fw.setBytes(0x300, 16, {v});
        rig.fw.setBytes(0x300, 24, {0, 0});
        rig.fw.setBytes(0x300, 25, std::vector<uint8_t>(v * 20, 0));
        // More slots than the buffer holds: read as far as it goes.
        EXPECT_EQ(0, corvane_read_lun_descriptors(unitPath({0}), luns)) << int(v);
    }
}

TEST_F(Tree, AbsentUnitIsNoUnitWithoutListReads) {
    // The trailing 0 is the unit's status byte; the disk entry is present but must not be read.
    rig.fw.setUnit(0, {disk(0)}, 0);  // status byte 0: no unit
    uint8_t status;
    uint32_t type;
    int32_t progress;
    EXPECT_EQ(-1, api_get_unit_status(unitPath({0}), &status));
    EXPECT_EQ(63, err_get_api_code());
    EXPECT_EQ(-1, api_get_unit_type(unitPath({0}), &type));
    EXPECT_EQ(-1, api_get_unit_progress(unitPath({0}), &progress));
    EXPECT_EQ(63, err_get_api_code());
    // The firmware counter shows the descriptor list was never fetched for the absent unit.
    EXPECT_EQ(0, rig.fw.reads(0x300, 9));
    EXPECT_EQ(0, corvane_unit_exists(unitPath({0}), 32));
}

TEST_F(Tree, SubunitChecks) {
    rig.fw.setUnit(0, {node(2, 1), disk(0), disk(1)});
    EXPECT_EQ(1, corvane_subunit_exists(unitPath({0}), 1));
    EXPECT_EQ(0, corvane_subunit_exists(unitPath({0}), 2));
    rig.seam.ioctls = 0;
    // A handle already four levels deep cannot have a subunit, so the check answers 0 without
    // issuing any ioctl.
    EXPECT_EQ(0, corvane_subunit_exists(unitPath({0, 0, 0, 0}), 0));
    EXPECT_EQ(0, rig.seam.ioctls);
    // A handle of another kind cannot be searched for.
    ASSERT_EQ(0, corvane_read_unit_descriptors(unitPath({0}), list));
    ApiHandle lun = unitPath({0});
    // Switching the handle's kind byte to LUN makes corvane_find_descriptor refuse it with code
    // 34.
    lun.b[0] = kHandleLun;
    const uint8_t* e;
    EXPECT_EQ(-1, corvane_find_descriptor(lun, list, &e));
    EXPECT_EQ(34, err_get_api_code());
}
