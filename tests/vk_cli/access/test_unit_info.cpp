/*
 * Checks the unit queries of the access API against fake firmware units. Each test loads unit
 * entry lists or raw parameter bytes into the rig's firmware. It then asks for types, statuses,
 * progress, group and LUN lists, capacities and simple parameters through handles built with
 * unitPath. Entries come from node and disk, and with() overrides their status, progress word and
 * port. The UnitInfo fixture gives each test a fresh rig, so units set in one test never carry
 * into the next. Failures are checked through the return value -1 together with the API error code
 * or the last error text.
 */
#include <gtest/gtest.h>

#include "tests/vk_cli/support/fake_firmware_units.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::disk;
using vktest::Entry;
using vktest::lastText;
using vktest::node;
using vktest::unitPath;

namespace {

// Returns a copy of the entry with status, progress word and port replaced. Port defaults to 0xFF,
// the value the RAID-6 test shows coming back as a blank drive handle.
Entry with(Entry e, uint8_t status, uint16_t progress = 0, uint8_t port = 0xFF) {
    e.status = status, e.progress = progress, e.port = port;
    return e;
}

struct UnitInfo : ::testing::Test {
    vktest::UnitRig rig;
    // A RAID-10 of two mirrors whose statuses and progress words are given.
    void raid10(uint8_t s0, uint16_t p0, uint8_t s1, uint16_t p1) {
        // The top entry comes first, then each mirror followed by its two disks, so mirror 0 owns
        // disks 0 and 1 and mirror 1 owns disks 2 and 3.
        rig.fw.setUnit(0, {node(2, 0), with(node(2, 1), s0, p0), disk(0), disk(1),
                           with(node(2, 1), s1, p1), disk(2), disk(3)});
    }
};

}  // namespace

// For a top entry whose first child is a node, the type comes from that child rather than the top
// entry. Children node(2,1) and node(2,2) both give 6 and node(3,5) gives 8. A parent over plain
// disks gives 0, and a lone node(0,11) reports its own 11.
TEST_F(UnitInfo, TypeOfStripedUnitsFollowsTheFirstChild) {
    struct Case {
        std::vector<Entry> list;
        uint32_t type;
    } cases[] = {
        {{node(2, 0), node(2, 1), disk(0), disk(1), node(2, 1), disk(2), disk(3)}, 6},
        {{node(2, 0), node(2, 2), disk(0), disk(1), node(2, 2), disk(2), disk(3)}, 6},
        {{node(1, 0), node(3, 5), disk(0), disk(1), disk(2)}, 8},
        {{node(2, 0), disk(0), disk(1)}, 0},
        {{node(0, 11)}, 11},
    };
    for (const Case& c : cases) {
        // The entries are concatenated into one raw buffer, so setUnitRaw gets exactly the case's
        // bytes and its entry count.
        std::vector<uint8_t> raw;
        for (const Entry& e : c.list) {
            auto b = e.bytes();
            raw.insert(raw.end(), b.begin(), b.end());
        }
        rig.fw.setUnitRaw(0, raw, uint16_t(c.list.size()), 20);
        // Starts at 99 so that a call returning 0 without writing the type fails the check.
        uint32_t type = 99;
        ASSERT_EQ(0, api_get_unit_type(unitPath({0}), &type));
        EXPECT_EQ(c.type, type);
    }
}

// The combined status depends only on which values appear, not their order. 0xDF beats 0xFF, 0xEF
// beats 0xFB, a 0x11 subunit becomes 0xEF, 0x00 beats 0xEF but loses to 0xBF, and 0xAF beats 0xFF
// but loses to 0xF7. An unknown value such as 0x42, or an empty list, yields 0x11.
TEST(UnitStatusCombination, PrecedenceOverSubunits) {
    struct Case {
        std::vector<uint8_t> subs;
        uint8_t combined;
    } cases[] = {
        {{0xFF, 0xDF}, 0xDF}, {{0xDF, 0xFF}, 0xDF}, {{0xEF, 0xFB}, 0xEF}, {{0xFB, 0xEF}, 0xEF},
        {{0x11, 0xFF}, 0xEF}, {{0xFF, 0x11}, 0xEF}, {{0xBF, 0x00}, 0xBF}, {{0x00, 0xBF}, 0xBF},
        {{0xEF, 0x00}, 0x00}, {{0xF7, 0xAF}, 0xF7}, {{0xAF, 0xFF}, 0xAF}, {{0xFF, 0xFF}, 0xFF},
        {{0xFF, 0x42}, 0x11}, {{}, 0x11},
    };
    // The failure message prints the first subunit status, or 0 for the empty case, to tell the
    // rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.combined, unit_combine_status(c.subs.data(), int32_t(c.subs.size())))
            << int(c.subs.size() ? c.subs[0] : 0);
}

TEST_F(UnitInfo, RaidTenStatusAndProgressComeFromItsMirrors) {
    // 70 is the mean of the two mirrors with the 0xFF one counted as complete: (100 + 40) / 2 =
    // 70.
    raid10(0xFF, 0, 0xDF, 410);  // 410/1024 = 40 %
    uint8_t status = 0;
    int32_t progress = -1;
    ASSERT_EQ(0, api_get_unit_status(unitPath({0}), &status));
    EXPECT_EQ(0xDF, status);
    ASSERT_EQ(0, api_get_unit_progress(unitPath({0}), &progress));
    EXPECT_EQ(70, progress);

    // Setting unit 0 again replaces it, so the same handle now sees the new mirror statuses and
    // combines 0xEF with 0xFB into 0xEF.
    raid10(0xEF, 0, 0xFB, 0);
    ASSERT_EQ(0, api_get_unit_status(unitPath({0}), &status));
    EXPECT_EQ(0xEF, status);
}

// The cases show a running flag in 0x8000 and the percentage taken out of 0x0400. 0x8200 gives 50
// % running, 0x0200 gives 50 % not running and 0x8400 gives 100 %. 0x0401, above 0x0400, is
// refused with the text below.
TEST_F(UnitInfo, ProgressWord) {
    struct Case {
        uint16_t word;
        int32_t rc, percent;
        uint8_t running;
    } cases[] = {{0x8200, 0, 50, 1}, {0x0200, 0, 50, 0}, {0x8400, 0, 100, 1}, {0x0401, -1, 0, 0}};
    for (const Case& c : cases) {
        rig.fw.setUnit(0, {with(node(2, 1), 0xDF, c.word), disk(0), disk(1)});
        int32_t percent = -1;
        EXPECT_EQ(c.rc, api_get_unit_progress(unitPath({0}), &percent));
        if (c.rc == 0) {
            EXPECT_EQ(c.percent, percent);
            // Starts at 9, so only a written 0 or 1 can pass.
            uint8_t running = 9;
            ASSERT_EQ(0, api_get_unit_task_running(unitPath({0}), &running));
            EXPECT_EQ(c.running, running);
        } else {
            EXPECT_EQ("(0x0B:0x0011): Failed to get percentage complete", lastText());
        }
    }
    // A top-level disk has no progress of its own.
    rig.fw.setUnit(1, {node(0, 12)});
    int32_t percent;
    EXPECT_EQ(-1, api_get_unit_progress(unitPath({1}), &percent));
    EXPECT_EQ(55, err_get_api_code());
}

// The parent's port field names the member its status concerns. A 0xEF parent passes 0xEF only to
// that member, and 0xDF, or an 0x00 member under 0xFF, both report 0xEF. A 0xFB parent leaves the
// member's own 0xFF.
TEST_F(UnitInfo, MemberStatusFollowsItsParent) {
    struct Case {
        uint8_t parentStatus, parentMember, ownStatus, child, expected;
    } cases[] = {
        {0xEF, 1, 0xFF, 1, 0xEF}, {0xEF, 1, 0xFF, 0, 0xFF}, {0xFF, 0, 0x00, 0, 0xEF},
        {0xDF, 0, 0xFF, 0, 0xEF}, {0xFB, 0, 0xFF, 0, 0xFF},
    };
    for (const Case& c : cases) {
        Entry m = with(disk(0), c.ownStatus);
        // Only the child under test carries ownStatus; the other child stays a plain disk.
        rig.fw.setUnit(
            0, {with(node(2, 1), c.parentStatus, 0, c.parentMember), c.child == 0 ? m : disk(0),
                c.child == 1 ? with(disk(1), c.ownStatus) : disk(1)});
        uint8_t status = 0x42;
        ASSERT_EQ(0, api_get_unit_status(unitPath({0, c.child}), &status));
        EXPECT_EQ(c.expected, status) << int(c.parentStatus) << " child " << int(c.child);
    }
}

// One group entry follows the RAID-6 entry, so the group list holds two handles, with the group at
// index 1 tagged kHandleRaid6Member.
TEST_F(UnitInfo, RaidSixGroupsAndTheirDrives) {
    Entry r6 = with(node(4, 7), 0xFF);
    r6.groups = 1;
    // 0x8100 is the running flag plus 0x100 of 0x400, which is 25 %. Port 2 names the member.
    Entry g = with(node(0, 0x30), 0xDF, 0x8100, 2);  // rebuilding member 2, 25 %
    rig.fw.setUnit(0, {r6, g, disk(4), disk(5), disk(6), disk(7)});
    ApiHandleList128 groups;
    ASSERT_EQ(0, api_get_unit_group_list(unitPath({0}), &groups));
    ASSERT_EQ(2, groups.count);
    EXPECT_EQ(kHandleRaid6Member, groups.handles[1].b[0]);
    EXPECT_EQ(1, groups.handles[1].index());
    uint8_t status;
    ASSERT_EQ(0, api_get_unit_status(groups.handles[1], &status));
    EXPECT_EQ(0xDF, status);
    ApiHandle drive;
    ASSERT_EQ(0, api_get_group_drive(groups.handles[1], &drive));
    // The group sits at index 1; one group plus member 2 is three entries on, which is index 4,
    // disk(6).
    EXPECT_EQ(6, drive.port());  // (group count + member) entries further on
    int32_t percent;
    // Path {0, 2} names member 2, the one the group's port points to, so it reports the group's 25
    // %. Member 1 has no progress and gets code 112.
    ASSERT_EQ(0, api_get_unit_progress(unitPath({0, 2}), &percent));
    EXPECT_EQ(25, percent);
    EXPECT_EQ(-1, api_get_unit_progress(unitPath({0, 1}), &percent));
    EXPECT_EQ(112, err_get_api_code());
    Raid6Status pair;
    ASSERT_EQ(0, corvane_get_raid6_status(unitPath({0}), &pair));
    EXPECT_EQ(0xFF, pair.unit_status);
    // The unit entry keeps the default port 0xFF, so no drive is named. The group's drive reports
    // port 2 straight from its port field.
    EXPECT_EQ(ApiHandle::blank(), pair.unit_drive);
    EXPECT_EQ(0xDF, pair.group_status);
    EXPECT_EQ(2, pair.group_drive.port());

    // A mirror without groups has no group list and is refused with code 2.
    rig.fw.setUnit(1, {node(2, 1), disk(0), disk(1)});
    EXPECT_EQ(-1, api_get_unit_group_list(unitPath({1}), &groups));
    EXPECT_EQ(2, err_get_api_code());
}

TEST_F(UnitInfo, SimpleParameters) {
    rig.fw.setUnit(0, {node(2, 1), disk(0), disk(1)});
    // The name fills all 21 bytes with no terminator, so it is compared as 21 raw bytes. The
    // serial buffer is pre-filled with 'x', so std::string stops at 20 only if the call writes a
    // terminator.
    rig.fw.setText(0x300, 17, std::string(21, 'N'), 21);
    rig.fw.setText(0x300, 18, std::string(20, 'S'), 20);
    char name[21], serial[21];
    std::memset(serial, 'x', sizeof serial);
    ASSERT_EQ(0, api_get_unit_name(unitPath({0}), name));
    EXPECT_EQ(std::string(21, 'N'), std::string(name, 21));
    ASSERT_EQ(0, api_get_unit_serial_number(unitPath({0}), serial));
    EXPECT_EQ(std::string(20, 'S'), std::string(serial));

    // The ioctl counter is reset before the flags query. On a subunit the query answers 0x7F, and
    // the check below shows parameter 3 was never read.
    rig.seam.ioctls = 0;
    uint8_t flags = 0;
    ASSERT_EQ(0, api_get_unit_flags(unitPath({0, 1}), &flags));
    EXPECT_EQ(0x7F, flags);
    EXPECT_EQ(0, rig.fw.reads(0x300, 3));

    // A parameter 13 byte of 0x05 reads back as write cache on (1).
    rig.fw.setBytes(0x300, 13, {0x05});
    uint8_t cache;
    ASSERT_EQ(0, api_get_unit_write_cache(unitPath({0}), &cache));
    EXPECT_EQ(1, cache);

    struct Pellum {
        uint8_t p21;
        uint16_t p22, p23;
        uint8_t mode;
    } modes[] = {{1, 0x0100, 1, 0}, {0, 0x0200, 0x0100, 1}, {0, 1, 0, 2}, {1, 1, 1, 0xFF}};
    // Each row sets parameter 21 as a byte and parameters 22 and 23 as little-endian words. The
    // rows map to modes 0, 1 and 2, and to 0xFF when all three are one.
    for (const Pellum& p : modes) {
        rig.fw.setBytes(0x300, 21, {p.p21});
        rig.fw.setBytes(0x300, 22, {uint8_t(p.p22), uint8_t(p.p22 >> 8)});
        rig.fw.setBytes(0x300, 23, {uint8_t(p.p23), uint8_t(p.p23 >> 8)});
        uint8_t mode = 0x42;
        ASSERT_EQ(0, api_get_unit_pellum_mode(unitPath({0}), &mode));
        EXPECT_EQ(p.mode, mode);
    }
}

TEST_F(UnitInfo, CapacityAndStripe) {
    Entry src = node(2, 1), dst = node(3, 5);
    src.capacity = 1000, dst.capacity = 2000;
    rig.fw.setUnit(0, {node(2, 32), src, disk(0), disk(1), dst, disk(0), disk(1), disk(2)});
    // Parameter 12 holds two little-endian 32-bit words read into blocks[0] and blocks[1]. Subunit
    // {0, 1} instead reports the 7 from parameter 19, not the 2000 in its entry.
    rig.fw.setBytes(0x300, 12, {1, 0, 0, 0, 2, 0, 0, 0});
    rig.fw.setBytes(0x300, 19, {7, 0, 0, 0, 0, 0, 0, 0});
    uint32_t blocks[2];
    ASSERT_EQ(0, api_get_unit_capacity(unitPath({0}), blocks));
    EXPECT_EQ(1u, blocks[0]);
    EXPECT_EQ(2u, blocks[1]);
    ASSERT_EQ(0, api_get_unit_capacity(unitPath({0, 1}), blocks));
    EXPECT_EQ(7u, blocks[0]);

    Entry r50 = node(1, 0), r5 = node(3, 5);
    r50.stripe = 1, r5.stripe = 7;
    Entry plain = node(2, 1);
    plain.capacity = 555;
    rig.fw.setUnit(1, {r50, r5, disk(3), disk(4), disk(5)});
    rig.fw.setUnit(2, {plain, disk(6), disk(7)});
    int32_t kb = 0;
    // The top entry's stripe field is 1 and its child's is 7, and the unit reports 64. The plain
    // mirror has no stripe size and is refused with code 60.
    ASSERT_EQ(0, api_get_unit_stripe_size(unitPath({1}), &kb));
    EXPECT_EQ(64, kb);
    EXPECT_EQ(-1, api_get_unit_stripe_size(unitPath({2}), &kb));
    EXPECT_EQ(60, err_get_api_code());
    ApiHandle sub = unitPath({1, 0});
    // The subunit's capacity has 0 in its high word.
    ASSERT_EQ(0, api_get_unit_capacity(sub, blocks));
    EXPECT_EQ(0u, blocks[1]);
}

TEST_F(UnitInfo, SubunitsAndInitialization) {
    raid10(0xFF, 0, 0xFF, 0);
    ApiHandleList128 subs;
    ASSERT_EQ(0, api_get_subunit_list(unitPath({0}), &subs));
    ASSERT_EQ(2, subs.count);
    EXPECT_EQ(unitPath({0, 1}), subs.handles[1]);
    uint8_t init = 9;
    // Both mirrors keep the flags node gives them, so the unit reports initialized. Clearing the
    // flags of only the second mirror makes it report 0.
    ASSERT_EQ(0, api_get_unit_initialized(unitPath({0}), &init));
    EXPECT_EQ(1, init);
    Entry fresh = node(2, 1);
    fresh.flags = 0;
    rig.fw.setUnit(0, {node(2, 0), node(2, 1), disk(0), disk(1), fresh, disk(2), disk(3)});
    ASSERT_EQ(0, api_get_unit_initialized(unitPath({0}), &init));
    EXPECT_EQ(0, init);
    // A three-level path is refused with code 77.
    EXPECT_EQ(-1, api_get_unit_initialized(unitPath({0, 0, 0}), &init));
    EXPECT_EQ(77, err_get_api_code());
}

TEST_F(UnitInfo, LunsListAtMostSixtyFour) {
    rig.fw.setUnit(0, {node(2, 1), disk(0), disk(1)});
    // Builds v slots of 20 bytes: byte 1 set to 0x80 marks a LUN present and byte 2 holds its
    // number, i + 10. With more than two slots, slot 1 is emptied and slot 2 gets capacity 9 at
    // byte 12. Parameter 16 holds the slot count.
    auto luns = [&](uint8_t v) {
        std::vector<uint8_t> raw(size_t(v) * 20, 0);
        for (size_t i = 0; i < v; ++i) raw[i * 20 + 1] = 0x80, raw[i * 20 + 2] = uint8_t(i + 10);
        if (v > 2) {
            raw[1 * 20 + 1] = 0;   // slot 1 holds no LUN
            raw[2 * 20 + 12] = 9;  // capacity of slot 2
        }
        rig.fw.setBytes(0x300, 16, {v});
        rig.fw.setBytes(0x300, 24, {0, 0});
        rig.fw.setBytes(0x300, 25, raw);
    };
    ApiHandleList128 list;
    // With 65 or 70 slots reported, only slots 0 to 63 are listed. Dropping empty slot 1 leaves 63
    // handles, the last with index 63.
    for (uint8_t v : {65, 70}) {
        luns(v);
        ASSERT_EQ(0, api_get_unit_lun_list(unitPath({0}), &list)) << int(v);
        EXPECT_EQ(63, list.count) << int(v);  // slots 0..63 without slot 1
        EXPECT_EQ(63, list.handles[62].index()) << int(v);
    }
    uint8_t number;
    uint32_t blocks[2];
    // handles[1] is slot 2, so its number is 2 + 10 = 12 and its capacity is the 9 set above.
    ASSERT_EQ(0, api_get_lun_number(list.handles[1], &number));
    EXPECT_EQ(12, number);
    ASSERT_EQ(0, api_get_lun_capacity(list.handles[1], blocks));
    EXPECT_EQ(9u, blocks[0]);
    ApiHandle lun1 = list.handles[0];
    // Pointing the handle at empty slot 1 is refused with code 108. A slot count of zero refuses
    // the whole list with 107.
    lun1.b[2] = 1;
    EXPECT_EQ(-1, api_get_lun_number(lun1, &number));
    EXPECT_EQ(108, err_get_api_code());
    luns(0);
    EXPECT_EQ(-1, api_get_unit_lun_list(unitPath({0}), &list));
    EXPECT_EQ(107, err_get_api_code());
}

TEST_F(UnitInfo, FamiliesOutsideAGetterAreRefused) {
    rig.fw.setUnit(0, {node(2, 1), disk(0), disk(1)});
    // After the family is set to 4, os_mgr_reinit runs before the calls. The LUN count is then
    // refused with code 2, while status and the unit list still answer.
    rig.fw.set32(0x402, 14, 4);  // family 4
    os_mgr_reinit();
    uint8_t count;
    EXPECT_EQ(-1, api_get_unit_lun_count(unitPath({0}), &count));
    EXPECT_EQ(2, err_get_api_code());
    uint8_t status;
    EXPECT_EQ(0, api_get_unit_status(unitPath({0}), &status));
    ApiHandleList128 units;
    ASSERT_EQ(0, api_get_unit_list(unitPath({0}), &units));
    EXPECT_EQ(1, units.count);
}
