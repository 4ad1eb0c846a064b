/*
 * Calls the action log's configuration methods on a family-8 machine and checks both what each
 * call returns and the exact lines it appends to the log. SetUp makes handles for the controller,
 * ports 4 and 5 and drive 4, and drives() builds handle lists on controller 0. The cases run in
 * order against one machine and share the rescan lists and the unit and drive out-handles, so an
 * earlier call can decide a later one: the first rescan finding p5 is why adding p5 fails. The
 * second test shows that a disabled log writes no line while the call still runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "object_world.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/shell/action_log.h"

using namespace objtest;

namespace {

// Controller 0 of family 8: a RAID-5 over p0-p2, free drives on p3 and p4,
// and a drive on p5 that the controller has not detected yet.
const char* kConfigurationLogMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 8, "ports": 8,
    "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 }, { "port": 4 },
                { "port": 5, "detected": false } ],
    "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2] } ] } ]
})json";

class ConfigurationLog : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kConfigurationLogMachine);
        vk::api_make_controller_handle(0, &ctl);
        vk::api_make_port_handle(0, 4, &port4);
        vk::api_make_port_handle(0, 5, &port5);
        vk::api_make_drive_handle(0, 4, &drive4);
    }
    // Clears the list and zeroes its count, then appends each drive at position count. An empty
    // braced list gives an empty list, which the rescans use as out-parameters.
    vk::ApiHandleList128 drives(std::initializer_list<int> numbers) {
        vk::ApiHandleList128 list;
        list.clear();
        list.count = 0;
        for (int n : numbers) {
            vk::ApiHandle h;
            vk::api_make_drive_handle(0, static_cast<uint8_t>(n), &h);
            list.append(h, list.count);
        }
        return list;
    }
    vk::ApiHandle ctl, port4, port5, drive4;
};

}  // namespace

TEST_F(ConfigurationLog, EachChangeWritesItsLineWithItsOutcome) {
    ActionLog& log = *g_actionLog;
    vk::ApiHandleList128 mirror = drives({3, 4}), none = drives({}), three = drives({0, 1, 2});
    vk::ApiHandleList128 found = drives({}), foundDrives = drives({});
    vk::ApiHandle unit = vk::ApiHandle::blank(), drive = vk::ApiHandle::blank();
    // Each case holds the call, its expected return and every log line it should add. lines[0]
    // labels a failure, so each case needs at least one line.
    struct Case {
        std::function<int()> call;
        int result;
        std::vector<const char*> lines;
    } cases[] = {
        {[&] { return log.rescanController(ctl, true, &found, &foundDrives); },
         0,
         {"Rescan Controller(controller=0, make os aware=yes): Success",
          "    Rescan found drive on port5"}},
        {[&] { return log.rescanController(ctl, false, &found, &foundDrives); },
         0,
         {"Rescan Controller(controller=0, make os aware=no): Success (nothing found)"}},
        {[&] { return log.createUnit(&mirror, 2, 0, true, &unit); },
         0,
         {"Create Unit(controller=0 drives=3 4, type=RAID 1, stripe=n/a, make os aware=yes, unit "
          "created=1): Success"}},
        // An empty list names no controller: 255.
        {[&] { return log.createUnit(&none, 0, 7, false, &unit); },
         -1,
         {"Create Unit(controller=255 drives=, type=RAID 0, stripe=64, make os aware=no): Failed"}},
        {[&] { return log.createUnitGrouped(&three, 8, 7, true, &unit, 3); },
         -1,
         {"Create Unit(controller=0 drives=0 1 2, type=RAID 50, stripe=64, drives/subunit=3, make "
          "os aware=yes): FAILED"}},
        {[&] { return log.removeDrive(drive4); },
         0,
         {"Remove Drive(controller=0, drive=4): Success"}},
        {[&] { return log.addDrive(port4, &drive); },
         0,
         {"Add Drive(controller=0, drive=4): Success"}},
        // The rescan found p5 already; no drive handle comes back.
        {[&] {
             // Reset so the handle returned by the previous add does not stay in drive; the
             // expected line then shows drive=0.
             drive = vk::ApiHandle::blank();
             return log.addDrive(port5, &drive);
         },
         -1,
         {"Add Drive(controller=0, drive=0): Failed"}},
        {[&] { return log.identifyPort(drive4, true); },
         -1,
         {"Identify Port(controller=0, port=4, enable=yes): Failed"}},
        {[&] { return log.downloadFirmware(ctl, "no-such.img"); },
         -1,
         {"Download firmware(controller=0, filename=no-such.img): Failed"}},
    };
    // The expected text is every case's lines in case order, each wrapped in the same timestamp
    // and CLI brackets.
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.lines[0];
        for (const char* line : c.lines)
            expected += std::string("Thu Jan  8 14:03:27 2009 CLI [") + line + "]\n";
    }
    // The log is compared whole, so a missing, extra or reordered line fails.
    EXPECT_EQ(logText(), expected);
}

TEST_F(ConfigurationLog, AFailedRescanWritesOnlyItsFirstLineAndTheLogOffWritesNothing) {
    vk::ApiHandleList128 found = drives({}), foundDrives = drives({});
    vk::ApiHandle absent;
    vk::api_make_controller_handle(5, &absent);
    // Controller 5 is not in the machine, so the rescan fails and its line says nothing was found.
    EXPECT_NE(g_actionLog->rescanController(absent, true, &found, &foundDrives), 0);
    // Logging is turned off after the failure, so the successful rescan below adds no line.
    g_actionLog->setEnabled(false);
    EXPECT_EQ(g_actionLog->rescanController(ctl, true, &found, &foundDrives), 0);
    // The rescan still runs with logging off, and one entry in total comes back across both lists.
    EXPECT_EQ(found.count + foundDrives.count, 1);
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=5, make os aware=yes): "
              "Failed (nothing found)]\n");
}
