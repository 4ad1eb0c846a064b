/*
 * Tests the ActionLog wrappers around controller, unit and drive calls. Each returns the library's
 * result and appends one line naming the operation, its arguments and Success or Failed. Every
 * line starts with the machine's fixed host time and "CLI [", so the expected log is built from
 * the case list. Also covered are switching the log off and the static helpers that turn
 * auto-rebuild policies and self-test flags into words.
 */
#include <gtest/gtest.h>

#include <functional>

#include "object_world.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/shell/action_log.h"

using namespace objtest;

namespace {

// Controller 0 of family 7 (release 37: task modes) with a battery, a RAID-5 unit 0 over p0-p2 and
// a single disk 1 on p3.
const char* kLoggedOperationsMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 7, "srl": 37, "ports": 4, "battery": {},
    "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 } ],
    "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2] },
               { "unit": 1, "type": "single", "ports": [3] } ] } ]
})json";

class LoggedOperations : public ObjectWorld {
  protected:
    // Each test reloads the machine and makes handles for controller 0, unit 1 and the drive on
    // port 3, which the log lines read back as controller=0, unit=1 and drive=3.
    void SetUp() override {
        load(kLoggedOperationsMachine);
        vk::api_make_controller_handle(0, &ctl);
        vk::api_make_unit_handle(0, 0xFF, 1, 0xFF, 0xFF, &unit1);
        vk::api_make_drive_handle(0, 3, &drive3);
    }
    vk::ApiHandle ctl, unit1, drive3;
};

}  // namespace

// Each case pairs a call with the result it must return and the text its log line must hold
// between "CLI [" and "]"; a failing call still writes its line, with Failed.
TEST_F(LoggedOperations, EachOperationWritesItsLineWithItsOutcome) {
    ActionLog& log = *g_actionLog;
    // The library takes rebuild rate 3 and refuses verify rate 9, so that call returns -1 and logs
    // Failed.
    int rate3 = 3, rate9 = 9;
    uint16_t flags3 = 3, flags0 = 0;
    uint8_t smart[512];
    char buffer[32768];
    struct Case {
        std::function<int()> call;
        int result;
        // Task starts: 0 prints Sun.00:00, 1560 Mon.02:00 and 10065 Sat.23:00, while 65535 and
        // 10066 print delete and the line then shows no duration. Flags print their names, 3 as
        // DMA|SMART and 0 as DISABLED; auto-rebuild policy 3 prints CBOD, JBOD; a unit name is
        // printed as given, %s included; the unit-list line has no outcome word.
        const char* line;
    } cases[] = {
        {[&] { return log.setRebuildRate(ctl, &rate3); }, 0,
         "Set Rebuild Rate(controller=0, rate=3): Success"},
        {[&] { return log.setVerifyRate(ctl, &rate9); }, -1,
         "Set Verify Rate(controller=0, rate=9): Failed"},
        {[&] { return log.setRebuildMode(ctl, 1); }, 0,
         "Set Rebuild Mode(controller=0, mode=1): Success"},
        {[&] { return log.setVerifyMode(ctl, 0); }, 0,
         "Set Verify Mode(controller=0, mode=0): Success"},
        {[&] { return log.setRebuildTask(ctl, 0, 65535, 0); }, 0,
         "Set Rebuild Task(controller=0, slot=0, start=delete: Success"},
        {[&] { return log.setRebuildTask(ctl, 1, 1560, 4); }, 0,
         "Set Rebuild Task(controller=0, slot=1, start=Mon.02:00, duration=4): Success"},
        {[&] { return log.setVerifyTask(ctl, 2, 10065, 1); }, 0,
         "Set Verify Task(controller=0, slot=2, start=Sat.23:00, duration=1): Success"},
        {[&] { return log.setVerifyTask(ctl, 2, 10066, 1); }, 0,
         "Set Verify Task(controller=0, slot=2, start=delete: Success"},
        {[&] { return log.setSelftestTask(ctl, 3, 0); }, 0,
         "Set Selftest Task(controller=0, slot=3, start=Sun.00:00): Success"},
        {[&] { return log.setSelftestFlags(ctl, &flags3); }, 0,
         "Set Selftest Flags(controller=0, flags=3(DMA|SMART)): Success"},
        {[&] { return log.setSelftestFlags(ctl, &flags0); }, 0,
         "Set Selftest Flags(controller=0, flags=0(DISABLED)): Success"},
        {[&] { return log.disableVerifySchedule(ctl); }, 0,
         "Disable Verify Schedule(controller=0): Success"},
        {[&] { return log.enableRebuildSchedule(ctl); }, 0,
         "Enable Rebuild Schedule(controller=0): Success"},
        {[&] { return log.enableMultiLunPolicy(ctl); }, 0,
         "Enable Multi-Lun Policy(controller=0): Success"},
        {[&] { return log.setAutoRebuild(ctl, 3); }, 0,
         "Set Auto Rebuild (controller=0, policy=3(CBOD, JBOD)): Success"},
        // A 2048 GB carve: the whole size, not its low word read as -1.
        {[&] { return log.setLunSize(ctl, 4294967295ull); }, 0,
         "Set LUN Size(controller=0, size=4294967295): Success"},
        {[&] { return log.setSpinupsAllowed(ctl, 4); }, 0,
         "Set Number Spinups Allowed(controller=0, spinups allowed=4): Success"},
        {[&] { return log.setStaggerTime(ctl, 2); }, 0,
         "Set Stagger Time(controller=0, stagger time=2): Success"},
        {[&] { return log.startBbuTest(ctl); }, 0, "Start BBU Battery Test(controller=0): Success"},
        {[&] { return log.disableBbu(ctl); }, 0, "Disable BBU(controller=0): Success"},
        {[&] { return log.enableBbu(ctl); }, 0, "Enable BBU(controller=0): Success"},
        {[&] { return log.getControllerDiagLog(ctl, buffer); }, 0,
         "Get Error Log Controller(controller=0): Success"},
        {[&] { return log.setUnitName(unit1, "db%s"); }, 0,
         "Set Unit Name(controller=0, unit=1, name=db%s): Success"},
        {[&] { return log.disableUnitQueuing(unit1); }, 0,
         "Disabled Unit Queuing(controller=0, unit=1): Success"},
        {[&] { return log.enableUnitQueuing(unit1); }, 0,
         "Enabled Unit Queuing(controller=0, unit=1): Success"},
        {[&] { return log.getDriveSmartData(drive3, smart); }, 0,
         "Get Drive SMART Data(controller=0, drive=3): Success"},
        {[&] { return log.logUnitList(ctl); }, 0,
         "Controller 0 Unit List: Unit0[RAID 5] Unit1[SINGLE DISK]"},
    };
    std::string expected;
    // Calls run in case order, and expected gains one line per call in that same order.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.line;
        // Every line starts with the machine's fixed host time in ctime form.
        expected += std::string("Thu Jan  8 14:03:27 2009 CLI [") + c.line + "]\n";
    }
    // The log is compared once and whole, so a missing, extra or reordered line fails the test.
    EXPECT_EQ(logText(), expected);
}

TEST_F(LoggedOperations, WithTheLogOffOnlyTheUnitListIsWritten) {
    // With the log off the calls still reach the library and return their results, -1 for verify
    // rate 9 and 0 for enableBbu, but write nothing; logUnitList writes its line all the same.
    g_actionLog->setEnabled(false);
    int rate = 9;
    EXPECT_EQ(g_actionLog->setVerifyRate(ctl, &rate), -1);
    EXPECT_EQ(g_actionLog->enableBbu(ctl), 0);
    EXPECT_EQ(g_actionLog->logUnitList(ctl), 0);
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Controller 0 Unit List: Unit0[RAID 5] "
              "Unit1[SINGLE DISK]]\n");
}

// The helpers are static and need no machine. The policy cases fit one word per set bit, 1 CBOD, 2
// JBOD and 4 FAILED DISK, joined by ", ", with 0 OFF, 255 ALL and 8 UNKNOWN; self-test flags 4 and
// 65535 have no name.
TEST(LoggedOperationTexts, AutoRebuildWordsAndScheduleStarts) {
    struct Words {
        unsigned policy;
        const char* words;
    } words[] = {
        {0, "OFF"},    {255, "ALL"}, {1, "CBOD"}, {3, "CBOD, JBOD"}, {6, "JBOD, FAILED DISK"},
        {8, "UNKNOWN"}};
    for (const Words& w : words) EXPECT_EQ(ActionLog::autoRebuildWords(w.policy), w.words);
    for (unsigned flags : {4u, 65535u})
        EXPECT_STREQ(ActionLog::selftestFlagsName(flags), "UNKNOWN");
}
