/*
 * Tests the ActionLog wrappers of unit operations on a family-7 controller. Each wrapper returns
 * the library's result and writes one line with the controller, the unit, its arguments in words
 * and Success or Failed. The cases run in order against one machine, and the whole log is compared
 * at the end. A second test checks the grouped form of the migration line and that nothing is
 * written with the log off.
 */
#include <gtest/gtest.h>

#include <functional>

#include "object_world.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/shell/action_log.h"

using namespace objtest;

namespace {

// Controller 2 of family 7 (release 37: read cache and Tavrel): a RAID-5 unit
// 0 over p0-p2, a single disk 1 on p3 and a free drive on p4.
const char* kLoggedUnitOperationsMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 2, "family": 7, "srl": 37, "ports": 8,
    "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 }, { "port": 4 } ],
    "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2] },
               { "unit": 1, "type": "single", "ports": [3] } ] } ]
})json";

class LoggedUnitOperations : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kLoggedUnitOperationsMachine);
        // Unit handles for units 0 and 1 on controller 2.
        vk::api_make_unit_handle(2, 0xFF, 0, 0xFF, 0xFF, &unit0);
        vk::api_make_unit_handle(2, 0xFF, 1, 0xFF, 0xFF, &unit1);
        // The list is cleared before its count is set; it holds ports 4 and 7, of which only port
        // 4 carries a drive in this machine, and the rebuild and migrate lines print them as
        // "drives=4 7".
        drives.clear();
        drives.count = 2;
        vk::api_make_drive_handle(2, 4, &drives.handles[0]);
        vk::api_make_drive_handle(2, 7, &drives.handles[1]);
    }
    vk::ApiHandle unit0, unit1;
    vk::ApiHandleList128 drives;
};

}  // namespace

// Calls run in case order against one machine: the remove of unit 1 runs after its delete and
// fails. Modes print as words: Pellum mode 2 as perform and 7 as illegal, which the library still
// takes; Tavrel 1 as Rebuild and 3 as All. Migrate with a last argument of 0 prints type RAID 0
// and stripe 64 with no drives/subunit field.
TEST_F(LoggedUnitOperations, EachOperationWritesItsLineWithItsOutcome) {
    ActionLog& log = *g_actionLog;
    vk::ApiHandleList128 newUnits;
    // newUnits is cleared before splitMirror receives it.
    newUnits.clear();
    struct Case {
        std::function<int()> call;
        int result;
        const char* line;
    } cases[] = {
        {[&] { return log.enableWriteCache(unit0); }, 0,
         "Enable Write Cache(controller=2, unit=0): Success"},
        {[&] { return log.disableWriteCache(unit0); }, 0,
         "Disable Write Cache(controller=2, unit=0): Success"},
        {[&] { return log.disableReadCache(unit0); }, 0,
         "Disable Read Cache(controller=2, unit=0): Success"},
        {[&] { return log.enableBasicReadCache(unit0); }, 0,
         "Enable Basic Read Cache(controller=2, unit=0): Success"},
        {[&] { return log.enableIntelligentReadCache(unit0); }, 0,
         "Enable Intelligent Read Cache(controller=2, unit=0): Success"},
        {[&] { return log.continueOnEccErrors(unit0); }, 0,
         "Continue on ECC errors on rebuild(controller=2, unit=0): Success"},
        {[&] { return log.haltOnEccErrors(unit0); }, 0,
         "Halt on ECC errors on rebuild(controller=2, unit=0): Success"},
        // A single disk has no ignore-ECC policy.
        {[&] { return log.continueOnEccErrors(unit1); }, -1,
         "Continue on ECC errors on rebuild(controller=2, unit=1): Failed"},
        {[&] { return log.enableAutoVerify(unit0); }, 0,
         "Enable Auto Verify(controller=2, unit=0): Success"},
        {[&] { return log.disableAutoVerify(unit0); }, 0,
         "Disable Auto Verify(controller=2, unit=0): Success"},
        {[&] { return log.setPellumMode(unit0, 2); }, 0,
         "Set Pellum Mode(controller=2, unit=0, mode=perform): Success"},
        {[&] { return log.setPellumMode(unit0, 7); }, 0,
         "Set Pellum Mode(controller=2, unit=0, mode=illegal): Success"},
        {[&] { return log.setTavrel(unit0, 1); }, 0,
         "Set Tavrel(controller=2, unit=0, tv_recovery=Rebuild): Success"},
        {[&] { return log.setTavrel(unit0, 3); }, 0,
         "Set Tavrel(controller=2, unit=0, tv_recovery=All): Success"},
        {[&] { return log.flushWriteCache(unit0); }, 0,
         "Flush Write Cache(controller=2, unit=0): Success"},
        {[&] { return log.verifyUnit(unit0); }, 0, "Veify Unit(controller=2, unit=0): Success"},
        // Nothing of the RAID-5 is missing: there is nothing to rebuild.
        {[&] { return log.rebuildUnit(unit0, &drives, true); }, -1,
         "Rebuild Unit(controller=2, unit=0, drives=4 7, ignore ecc=yes): Failed"},
        {[&] { return log.splitMirror(unit0, false, &newUnits); }, -1,
         "Split Mirror(controller=2, unit=0, make os aware=no): Failed"},
        {[&] { return log.deleteUnit(unit1, false); }, 0,
         "Delete Unit(controller=2, unit=1, make os aware=no): Success"},
        {[&] { return log.migrateUnit(unit0, &drives, 0, 7, true, 0); }, -1,
         "Start Migrate Unit(controller=2, unit=0, drives=4 7, type=RAID 0, stripe=64, make os "
         "aware=yes): Failed"},
        {[&] { return log.removeUnit(unit1, true); }, -1,
         "Remove Unit(controller=2, unit=1, make os aware=yes): Failed"},
        {[&] { return log.exportUnit(unit0, false); }, 0,
         "Export Unit(controller=2, unit=0, make os aware=no): Success"},
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.line;
        // Every expected line starts with the machine's fixed host time and "CLI [".
        expected += std::string("Thu Jan  8 14:03:27 2009 CLI [") + c.line + "]\n";
    }
    // The log is compared once and whole, so order and count of lines both matter.
    EXPECT_EQ(logText(), expected);
}

TEST_F(LoggedUnitOperations, GroupedMigrationLineKeepsItsFormAndTheLogOffWritesNothing) {
    vk::ApiHandleList128 twelve;
    twelve.clear();
    twelve.count = 12;
    // Twelve handles on ports 0 to 11 of controller 2.
    for (int i = 0; i < 12; ++i) vk::api_make_drive_handle(2, uint8_t(i), &twelve.handles[i]);
    // Type 8 prints RAID 50, and the last argument 4 adds drives/subunit=4 to the line.
    EXPECT_EQ(g_actionLog->migrateUnit(unit0, &twelve, 8, 7, false, 4), -1);
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Start Migrate Unit(controller=2 unit=0, "
              "drives=0 1 2 3 4 5 6 7 8 9 10 11, type=RAID 50, stripe=64, drives/subunit=4, "
              "make os aware=no): Failed]\n");
    // The log as it stands before switching off; afterwards both calls return 0 and the text stays
    // as it was.
    std::string before = logText();
    g_actionLog->setEnabled(false);
    EXPECT_EQ(g_actionLog->flushWriteCache(unit0), 0);
    EXPECT_EQ(g_actionLog->enableWriteCache(unit1), 0);
    EXPECT_EQ(logText(), before);
}
