/*
 * Drives the unit maintenance calls against an emulated controller loaded from JSON scenarios.
 * Each test builds an EmuRig, loads a scenario and calls the API. It then checks the return value,
 * the error text or code, which opcodes were sent with which bytes, and the unit state read back
 * through the query calls. Refusal cases also compare the scenario text before and after. The
 * rebuild tests reload an edited scenario with a later host time to move a rebuild forward. The
 * policy tests hook the scenario file's rename to disturb the driver lock's write-back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "emu/common/sandbox.h"
#include "tests/support/scenario_forms.h"
#include "tests/vk_cli/support/emu_rig.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/corvane/params.h"

using namespace vk;
using vktest::apiCode;
using vktest::drive;
using vktest::drives;
using vktest::EmuRig;
using vktest::errText;
using vktest::unit;

namespace {

// u0 RAID-5 (64K) on 0-2, u1 single disk on 4, u2 RAID-0 on 8 and 9, u3
// RAID-1 on 10 and 11; ports 3, 5, 6 and 7 free.
const char* kUnits = R"({"host": {"time": 1000}, "controllers": [{"host": 0, "family": 8,
  "task_rate": 0, "params": {"0x402": {"21": [2]}},
  "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}, {"port": 5},
             {"port": 6}, {"port": 7}, {"port": 8}, {"port": 9}, {"port": 10}, {"port": 11}],
  "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
            {"unit": 1, "type": "single", "ports": [4]},
            {"unit": 2, "type": "raid0", "ports": [8, 9]},
            {"unit": 3, "type": "raid1", "ports": [10, 11]}]}]})";

// Starts at 99 and ignores the return code, so a failed query shows up as type 99.
uint32_t typeOf(ApiHandle u) {
    uint32_t t = 99;
    api_get_unit_type(u, &t);
    return t;
}

}  // namespace

TEST(UnitMaintenance, RefusalsWithTheirTextsLeaveTheHardwareAlone) {
    EmuRig rig;
    rig.load(kUnits);
    // Snapshot of the scenario text, so the end of the test can show that no refused call changed
    // it.
    const std::string before = rig.text();
    // same repeats unit 0's drives and fewer drops one of them. taken mixes the single-disk unit's
    // drive 4 with drive 8 of the RAID-0.
    ApiHandleList128 same = drives({0, 1, 2}), fewer = drives({0, 1}), taken = drives({4, 8});
    ApiHandleList128 out;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        const char* text;
    } cases[] = {
        {"migrate to the same layout",
         [&] { return api_migrate_unit(unit(0, 0), &same, 5, 7, 0, 0); },
         "(0x0B:0x005B): Source and destination units have the same drives, configuration and "
         "stripe size"},
        {"a new stripe onto fewer drives",
         [&] { return api_migrate_unit(unit(0, 0), &fewer, 5, 9, 0, 0); },
         "(0x0B:0x0069): All drives in source unit have to be in the destination unit."},
        {"migrate onto fewer drives",
         [&] { return api_migrate_unit(unit(0, 0), &fewer, 5, 7, 0, 0); },
         "(0x0B:0x0069): All drives in source unit have to be in the destination unit."},
        {"mirror with a drive of another unit",
         [&] { return api_migrate_unit(unit(0, 1), &taken, 2, 0, 0, 0); },
         "(0x0B:0x001F): One or more of the specified drives belong to another unit"},
        {"split a RAID-5", [&] { return api_split_mirror(unit(0, 0), 0, &out); },
         "(0x0B:0x0050): Unit configuration is not a mirror"},
        {"stop a verify that does not run", [&] { return api_stop_unit_verify(unit(0, 0)); },
         "(0x0B:0x0048): Invalid verify operation for the given unit mode"},
        {"ignore ECC on a RAID-0", [&] { return api_enable_unit_ignore_ecc(unit(0, 2)); },
         "(0x0B:0x0052): Invalid unit configuration for ECC policy"},
        {"pause a rebuild", [&] { return api_pause_unit_rebuild(unit(0, 0)); },
         "(0x0B:0x0002): Feature not supported"},
    };
    for (const Case& c : cases) {
        // Labels failures with the case name, since all cases share one loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(-1, c.call());
        EXPECT_EQ(c.text, errText());
    }
    // None of the opcodes that the other tests see for migration, disk records, verify and write
    // cache was sent.
    EXPECT_EQ(0, EmuRig::sent(0x6F) + EmuRig::sent(0x74) + EmuRig::sent(0x05) + EmuRig::sent(0x53));
    EXPECT_EQ(before, rig.text());
}

TEST(UnitMaintenance, MigrationOntoANewDriveIsSentAsAReconfiguration) {
    EmuRig rig;
    rig.load(kUnits);
    ApiHandleList128 wider = drives({0, 1, 3});
    // With drives 0, 1 and 3 the call succeeds and a 0x6F command goes out with byte 3 = 0. The
    // unit then reports type 32 and status 0xAF.
    ASSERT_EQ(0, api_migrate_unit(unit(0, 0), &wider, 5, 7, 0, 0)) << errText();
    std::vector<uint8_t> cmd = EmuRig::commandOf(0x6F), data = EmuRig::dataOf(0x6F);
    EXPECT_EQ(0, cmd[3]);
    EXPECT_EQ(80u, data.size());  // unit and three drives, no volumes
    EXPECT_EQ(32u, typeOf(unit(0, 0)));
    uint8_t status = 0;
    ASSERT_EQ(0, api_get_unit_status(unit(0, 0), &status));
    EXPECT_EQ(0xAF, status);
}

TEST(UnitMaintenance, ASingleDiskBecomesAMirrorOfAFreeDrive) {
    EmuRig rig;
    rig.load(kUnits);
    ApiHandleList128 pair = drives({4, 5});
    // Unit 1's drive 4 plus free drive 5 goes out as a 20-byte 0x74 record, whose byte 3 names
    // port 5, and then a 0x6F command. Byte 11 of that command is 4, the lowest number free while
    // units 0 to 3 exist.
    ASSERT_EQ(0, api_migrate_unit(unit(0, 1), &pair, 2, 0, 0, 0)) << errText();
    std::vector<uint8_t> disk = EmuRig::dataOf(0x74), mirror = EmuRig::commandOf(0x6F);
    ASSERT_EQ(20u, disk.size());
    EXPECT_EQ(12, disk[1]);
    EXPECT_EQ(5, disk[3]);
    EXPECT_EQ(1, mirror[3]);
    EXPECT_EQ(8, mirror[10]);
    EXPECT_EQ(4, mirror[11]);  // the disk unit took the lowest free number
    EXPECT_EQ(2u, typeOf(unit(0, 1)));
    ApiHandleList128 members;
    ASSERT_EQ(0, api_get_unit_drive_list(unit(0, 1), &members));
    EXPECT_EQ(2, members.count);

    ApiHandleList128 split;
    // Unit 1 is refused while its new mirror rebuilds. Healthy mirror unit 3 splits, and the
    // split-off half comes back as unit 4; both halves report type 11.
    ASSERT_EQ(-1, api_split_mirror(unit(0, 1), 0, &split));  // still rebuilding
    ASSERT_EQ(0, api_split_mirror(unit(0, 3), 0, &split)) << errText();
    ASSERT_EQ(1, split.count);
    EXPECT_EQ(4, split.handles[0].b[4]);
    EXPECT_EQ(11u, typeOf(unit(0, 3)));
    EXPECT_EQ(11u, typeOf(split.handles[0]));
}

TEST(UnitMaintenance, VerifyStartsOnAHealthyUnitOnlyAndStops) {
    EmuRig rig;
    rig.load(kUnits);
    uint8_t status = 0;
    // Start sends 0x05 with byte 7 = 0x01 and the unit shows 0xFB. A second start is refused with
    // code 72. Stop sends byte 7 = 0x80 and the status returns to 0xFF.
    ASSERT_EQ(0, api_start_unit_verify(unit(0, 0)));
    EXPECT_EQ(0x01, EmuRig::commandOf(0x05)[7]);
    ASSERT_EQ(0, api_get_unit_status(unit(0, 0), &status));
    EXPECT_EQ(0xFB, status);
    EXPECT_EQ(-1, api_start_unit_verify(unit(0, 0)));
    EXPECT_EQ(72, apiCode());
    ASSERT_EQ(0, api_stop_unit_verify(unit(0, 0)));
    EXPECT_EQ(0x80, EmuRig::commandOf(0x05)[7]);
    ASSERT_EQ(0, api_get_unit_status(unit(0, 0), &status));
    EXPECT_EQ(0xFF, status);
}

namespace {

// A RAID-6 on ports 0-4 that lost the drives of its members 3 and 4; free
// drives on 5 and 7, a mirror on 6 and 8.
const char* kDoubleDegraded = R"({"host": {"time": 1000}, "controllers": [{"host": 0,
  "family": 8, "task_rate": 0, "params": {"0x402": {"21": [2]}},
  "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 5}, {"port": 6}, {"port": 7},
             {"port": 8}],
  "units": [{"unit": 0, "type": "raid6", "ports": [0, 1, 2, null, null],
             "status": "degraded", "member": 3,
             "groups": [{"status": "degraded", "member": 4}]},
            {"unit": 1, "type": "raid1", "ports": [6, 8]}]}]})";

// Zero-initialized, and the return code is ignored, so a failed query leaves every field zero.
Raid6Status pair() {
    Raid6Status s{};
    corvane_get_raid6_status(unit(0, 0), &s);
    return s;
}

// A drive counts as free only when bit 0x80 of its status is set and its owning unit handle
// carries 0xFF in byte 4.
bool isFree(uint8_t port) {
    ApiHandle owner;
    uint8_t status = 0;
    api_get_drive_status(drive(0, port), &status);
    return (status & 0x80) && api_get_drive_unit(drive(0, port), &owner) == 0 && owner.b[4] == 0xFF;
}

}  // namespace

// Drive 5 is free but drive 6 belongs to the mirror. One 0x09 and one 0x17 go out for the first
// drive, then a 0x0A whose byte 7 is 5 hands drive 5 back. Both halves stay at 0xEF, and the unit
// still lists all five slots.
TEST(UnitRebuild, TheFirstDriveIsGivenBackWhenTheSecondFails) {
    EmuRig rig;
    rig.load(kDoubleDegraded);
    ApiHandleList128 replacements = drives({5, 6});
    EXPECT_EQ(-1, api_rebuild_unit(unit(0, 0), &replacements, 1));
    // The reason is the second drive's, not a step of the roll-back.
    EXPECT_EQ("(0x0B:0x0035): Replacement drive configuration is invalid for rebuild operation",
              errText());
    EXPECT_EQ(1, EmuRig::sent(0x09));
    EXPECT_EQ(1, EmuRig::sent(0x17));
    EXPECT_EQ(5, EmuRig::commandOf(0x0A)[7]);
    EXPECT_TRUE(isFree(5));
    Raid6Status s = pair();
    EXPECT_EQ(0xEF, s.unit_status);
    EXPECT_EQ(0xEF, s.group_status);
    ApiHandleList128 members;
    ASSERT_EQ(0, api_get_unit_drive_list(unit(0, 0), &members));
    EXPECT_EQ(5, members.count);  // three drives and the two empty slots
}

TEST(UnitRebuild, RunsOnTwoDrivesAndWatchesToTheEnd) {
    EmuRig rig;
    rig.load(kDoubleDegraded);
    ApiHandleList128 replacements = drives({5, 7});
    // Free drives 5 and 7 start the rebuild, and both the unit and its group report 0xDF.
    ASSERT_EQ(0, api_rebuild_unit(unit(0, 0), &replacements, 0)) << errText();
    Raid6Status s = pair();
    EXPECT_EQ(0xDF, s.unit_status);
    EXPECT_EQ(0xDF, s.group_status);
    // A third drive finds it rebuilding: the rebuild runs, nothing is rolled back.
    ApiHandleList128 more = drives({7, 5});
    EXPECT_EQ(-1, api_rebuild_unit(unit(0, 0), &more, 0));
    EXPECT_EQ(50, apiCode());
    // Code 50 is returned and no 0x0A is sent, so neither running drive is handed back.
    EXPECT_EQ(0, EmuRig::sent(0x0A));

    // The controller runs it at 20 % a second of the host's clock.
    nlohmann::json d = rig.doc();
    for (auto& g :
         {&d["controllers"][0]["units"][0], &d["controllers"][0]["units"][0]["groups"][0]}) {
        (*g)["rate"] = 20;
        (*g)["since"] = 1000;
    }
    // Three seconds after since, at 20 % a second, gives 3 × 20 = 60 % on the group.
    d["host"]["time"] = 1003;
    vkemu::loadScenarioText(d.dump());
    int32_t progress = 0;
    ApiHandleList128 groups;
    ASSERT_EQ(0, api_get_unit_group_list(unit(0, 0), &groups));
    ASSERT_EQ(0, api_get_unit_progress(groups.handles[0], &progress));
    EXPECT_EQ(60, progress);
    d = rig.doc();
    // At 1010, ten seconds have passed, 200 % worth at that rate, so both halves report 0xFF.
    d["host"]["time"] = 1010;
    vkemu::loadScenarioText(d.dump());
    s = pair();
    EXPECT_EQ(0xFF, s.unit_status);
    EXPECT_EQ(0xFF, s.group_status);
}

TEST(UnitRebuild, ReplacementsThatCannotServe) {
    EmuRig rig;
    rig.load(kDoubleDegraded);
    ApiHandleList128 member = drives({6});
    // Drive 6 belongs to mirror unit 1, so the call is refused with code 53 before any 0x09 is
    // sent.
    EXPECT_EQ(-1, api_rebuild_unit(unit(0, 0), &member, 0));
    EXPECT_EQ(53, apiCode());
    EXPECT_EQ(0, EmuRig::sent(0x09));
}

// The scenario changed by another hand at the exchange of the driver lock's
// write-back: the lock is not taken. Once, the library's next attempt takes
// it on what the scenario then holds, and the change is made under it; every
// time, the change is never sent.
TEST(UnitPolicies, WriteCacheWhenTheLockCannotBeWrittenBack) {
    for (const bool everyTime : {false, true}) {
        SCOPED_TRACE(everyTime ? "every time" : "once");
        // Each pass loads a fresh rig, so the lock and scenario state of one mode do not leak into
        // the other.
        EmuRig rig;
        rig.load(kUnits);
        const std::string path = rig.root.path() + "/scenario.json";
        int acted = 0;
        // The hook runs just before the scenario file's rename and moves its time of writing, so
        // the write-back finds the file changed. In once mode it acts only on its first call.
        emucommon::ScenarioFile::setBeforeRenameForTest([&] {
            if (everyTime || acted == 0) {
                ++acted;
                scenarioforms::moveTimeOfWriting(path);
            }
        });
        ::testing::internal::CaptureStderr();
        const int32_t rc = api_disable_unit_write_cache(unit(0, 0));
        const std::string why = errText();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The hook is cleared before the checks, so the reads below and later tests do not trip
        // it.
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        EXPECT_EQ(err, "vk-emu: cannot write " + path +
                           ": it changed since it was read and is not written over\n");
        // The hook fired ten times when it acts every time, and once otherwise.
        EXPECT_EQ(acted, everyTime ? 10 : 1);
        // Either way no lock remains, neither in the emulator nor in the scenario document.
        EXPECT_FALSE(vkemu::driverLockHeld(0));
        EXPECT_FALSE(rig.doc()["controllers"][0].contains("lock"));
        uint8_t on = 9;
        ASSERT_EQ(0, api_get_unit_write_cache(unit(0, 0), &on));
        // When every write-back fails, the call reports Already locked, sends no 0x53 and the
        // cache stays on. Otherwise the change goes through and reads back as off.
        if (everyTime) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ("(0x06:0x1002): Already locked", why);
            EXPECT_EQ(0, EmuRig::sent(0x53));
            EXPECT_EQ(1, on);
        } else {
            EXPECT_EQ(0, rc);
            EXPECT_EQ(0, on);
        }
    }
}

TEST(UnitPolicies, WriteCacheUnderTheLockAndNewerFirmwareSettings) {
    EmuRig rig;
    rig.load(kUnits);
    uint8_t on = 9;
    // Disabling and then enabling the write cache reads back 0 and then 1. No driver lock is left
    // held after the call.
    ASSERT_EQ(0, api_disable_unit_write_cache(unit(0, 0)));
    ASSERT_EQ(0, api_get_unit_write_cache(unit(0, 0), &on));
    EXPECT_EQ(0, on);
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    ASSERT_EQ(0, api_enable_unit_write_cache(unit(0, 0)));
    ASSERT_EQ(0, api_get_unit_write_cache(unit(0, 0), &on));
    EXPECT_EQ(1, on);
    // Flush sends 0x0E with byte 3 = 0.
    ASSERT_EQ(0, api_flush_unit_write_cache(unit(0, 0)));
    EXPECT_EQ(0, EmuRig::commandOf(0x0E)[3]);

    ASSERT_EQ(0, api_enable_unit_auto_verify(unit(0, 0)));
    ASSERT_EQ(0, api_get_unit_auto_verify(unit(0, 0), &on));
    EXPECT_EQ(1, on);
    ASSERT_EQ(0, api_set_unit_tavrel(unit(0, 0), 0x102));  // SRL 37: served, low byte written
    ASSERT_EQ(0, api_get_unit_tavrel(unit(0, 0), &on));
    EXPECT_EQ(2, on);

    // Reloading with a family 7 controller at SRL 35 makes the DPO policy call refuse with code 2.
    rig.load(R"({"controllers": [{"host": 0, "family": 7, "srl": 35, "drives": [{"port": 0}],
        "units": [{"unit": 0, "type": "single", "ports": [0]}]}]})");
    EXPECT_EQ(-1, api_set_unit_dpo_policy(unit(0, 0), 1));
    EXPECT_EQ(2, apiCode());
}
