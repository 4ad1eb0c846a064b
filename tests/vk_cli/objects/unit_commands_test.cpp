/*
 * Runs unit commands on a family-8 controller loaded from JSON, the way the shell runs them. Each
 * run builds a fresh registry, points std::cin at canned prompt answers and captures standard
 * output and the ending error line separately. Because every run starts from a new registry, a
 * change made by one run is seen by the next only through the loaded machine. Checks compare exact
 * output, catalog error text, the status read back through the API and the log.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "object_world.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/objects/logical_disk.h"

using namespace objtest;

namespace {

// Controller 0 of family 8 (release 37, RAID-6, 16 drives a unit) without a
// battery module: a RAID-5 u0 over p0-p2 with its write cache off and Tavrel
// for rebuilds, a RAID-5 u1 missing its third drive, a RAID-6 u2 missing
// one, a spare u3 too small to take their places and the free drives p10 and
// p11.
const char* kFamily8 = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 8, "ports": 12,
    "params": { "0x402": { "21": [2] }, "0x403": { "40": 16 }, "0x300": { "28": 1 } },
    "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 4 }, { "port": 5 },
                { "port": 6 }, { "port": 7 }, { "port": 8 }, { "port": 9, "capacity": 1000000 },
                { "port": 10 }, { "port": 11 } ],
    "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2], "write_cache": false },
               { "unit": 1, "type": "raid5", "ports": [4, 5, null], "status": "degraded" },
               { "unit": 2, "type": "raid6", "ports": [6, 7, 8, null],
                 "groups": [ { "status": "degraded" } ] },
               { "unit": 3, "type": "spare", "ports": [9] } ] } ]
})json";

struct Outcome {
    std::string out;
    std::string error;
};

// Every test starts from kFamily8. Its lack of a battery module is what makes "set cache=on"
// prompt.
class UnitCommands : public ObjectWorld {
  protected:
    void SetUp() override { load(kFamily8); }

    // One command line on a unit of a registry built for it, as the shell
    // runs it: standard output and the error the line ends with.
    Outcome run(const std::string& unit, const std::string& line, const std::string& input = "") {
        // A registry per call means no object state carries over between runs.
        auto mgr = registry();
        LogicalDisk* u = mgr->getController("c0")->getUnit(unit);
        std::istringstream answers(input);
        // Prompts read std::cin, so its buffer is swapped for the answers. It is restored
        // afterwards so later tests do not read from a finished stream.
        std::streambuf* saved = std::cin.rdbuf(answers.rdbuf());
        Outcome o;
        o.out = stdoutOf([&] {
            o.error = errorOf([&] {
                std::istringstream words(line);
                u->execute(words);
            });
        });
        std::cin.rdbuf(saved);
        return o;
    }

    // Reads the status through the API handle rather than the unit object, so it reflects what the
    // controller holds. If the call fails, status stays 0.
    std::string unitStatus(int unit) {
        vk::ApiHandle h;
        vk::api_make_unit_handle(0, 0xFF, uint8_t(unit), 0xFF, 0xFF, &h);
        uint8_t status = 0;
        vk::api_get_unit_status(h, &status);
        return LogicalDisk::statusWord(status);
    }
};

// Builds the exact error line a refusal prints, with the code zero-padded to three digits. For
// example, catalog(8, "...") gives "Error: (CLI:008) ...\n".
std::string catalog(int code, const char* text) {
    char head[32];
    snprintf(head, sizeof head, "Error: (CLI:%03d) ", code);
    return head + std::string(text) + "\n";
}

}  // namespace

// Keywords are applied left to right, and the first refusal ends the line without undoing earlier
// ones. "set name=x foo" names the unit, then refuses foo with code 80. "quiet" skips the battery
// prompt, a 21-character name prints Failed and code 101, and after tavrel=disable a later
// tavrel=all is refused as plain output with no error.
TEST_F(UnitCommands, SetKeywordsApplyInOrderAndStopAtTheFirstRefusal) {
    struct Case {
        const char* unit;
        const char* line;
        std::string out;
        std::string error;
    } cases[] = {
        {"u0", "set cache=on quiet", "Setting Write Cache Policy on /c0/u0 to [on] ... Done.\n",
         ""},
        {"u0", "set cache=on name=x", "", catalog(81, "Invalid unit set cache command.")},
        {"u0", "set rdcache=on", "",
         catalog(160, "Invalid set read cache command [valid: basic|intelligent|off].")},
        {"u0", "set rdcache=intelligent",
         "Setting Read Cache Policy on /c0/u0 to [intelligent] ... Done.\n", ""},
        {"u0", "set writedpo=honor quiet", "", catalog(80, "Invalid unit set command.")},
        {"u0", "set writedpo=force", "Setting Write DPO policy on /c0/u0 to [force] ... Done.\n",
         ""},
        {"u0", "set name=x foo", "Naming unit /c0/u0 to [x] ... Done.\n",
         catalog(80, "Invalid unit set command.")},
        {"u0", "set name=abcdefghijklmnopqrstu",
         "Naming unit /c0/u0 to [abcdefghijklmnopqrstu] ... Failed.\n",
         catalog(101, "Specified unit name is too long.")},
        {"u0", "set autoverify=yes", "", catalog(82, "Invalid unit set autoverify command.")},
        {"u0", "set autoverify=on ignoreecc=on",
         "Setting Auto-Verify Policy on /c0/u0 to [on] ... Done.\n"
         "Setting Ignore ECC Policy on /c0/u0 to [on] ... Done.\n",
         ""},
        {"u3", "set ignoreecc=on", "Setting Ignore ECC Policy on /c0/u3 to [on] ... Failed.\n",
         catalog(25, "Invalid operation(s) for the specified unit.")},
        {"u0", "set qpolicy=off",
         "Setting Command Queuing Policy for unit /c0/u0 to [off] ... Done.\n", ""},
        {"u0", "set pellum=perform quiet",
         "Setting Command Pellum Policy for unit /c0/u0 to [perform] ... Done.\n", ""},
        {"u0", "set pellum=fast", "", catalog(108, "Invalid unit set pellum policy command.")},
        {"u0", "set identify=on", "Setting unit Identify on /c0/u0 to [on] ... N/A\n", ""},
        {"u0", "set tvr=none", "", catalog(80, "Invalid unit set command.")},
        {"u3", "set tavrel=all", "The Tavrel setting cannot be changed for this array type.\n", ""},
        {"u0", "set tavrel=rebuild", "Setting Tavrel policy on /c0/u0 to [rebuild] ... Done.\n",
         ""},
        {"u0", "set tavrel=disable q", "Setting Tavrel policy on /c0/u0 to [disable] ... Done.\n",
         ""},
        {"u0", "set tavrel=all", "Current Tavrel state is not changable.\n", ""},
        {"u0", "set", "", catalog(80, "Invalid unit set command.")},
    };
    // Output and error are both compared whole, so a partial "Done" before a refusal is checked
    // too.
    for (const Case& c : cases) {
        Outcome o = run(c.unit, c.line);
        EXPECT_EQ(o.out, c.out) << c.line;
        EXPECT_EQ(o.error, c.error) << c.line;
    }
    // The log must hold one success line for each change that went through, whatever order the
    // cases ran in.
    std::string log = logText();
    for (const char* line : {"[Enable Write Cache(controller=0, unit=0): Success]",
                             "[Enable Intelligent Read Cache(controller=0, unit=0): Success]",
                             "[Set Unit Name(controller=0, unit=0, name=x): Success]",
                             "[Enable Auto Verify(controller=0, unit=0): Success]",
                             "[Continue on ECC errors on rebuild(controller=0, unit=0): Success]",
                             "[Disabled Unit Queuing(controller=0, unit=0): Success]",
                             "[Set Pellum Mode(controller=0, unit=0, mode=perform): Success]",
                             "[Set Tavrel(controller=0, unit=0, tv_recovery=Disable): Success]"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The write DPO policy is the one change that is not logged.
    EXPECT_EQ(log.find("DPO"), std::string::npos);
}

// With no battery the prompt defaults to N, so "n" aborts. Reading wrcache back as off proves
// nothing was applied.
TEST_F(UnitCommands, WriteCacheAsksWithoutABatteryAndDecliningChangesNothing) {
    Outcome o = run("u0", "set cache=on", "n\n");
    EXPECT_EQ(o.out,
              "You do not have a battery backup unit installed, enabling write cache on\n"
              "/c0/u0 may cause loss of data in the event of power failure.\n"
              "Do you want to continue ? Y|N [N]: The command is aborted.\n");
    EXPECT_EQ(o.error, "");
    o = run("u0", "show wrcache");
    EXPECT_EQ(o.out, "/c0/u0 Write Cache = off\n");
    // A declined performance policy asks in its own words and changes nothing.
    o = run("u0", "set pellum=performance", "\n");
    EXPECT_EQ(o.out,
              "Warning: Unit /c0/u0 pellum policy is set to Performance which may cause data "
              "loss in the event of power failure.\n"
              "Do you want to continue ? Y|N [N]: The command is aborted.\n");
    // Neither declined change may reach the log.
    EXPECT_EQ(logText(), "");
}

// u1 is a degraded RAID-5. Every refused rebuild, pause, resume, stop or verify must leave it
// DEGRADED and write nothing to the log. The one valid line at the end then starts a rebuild with
// the keywords in reverse order.
TEST_F(UnitCommands, RefusedDrivesLeaveTheDegradedUnitAsItWas) {
    struct Case {
        const char* line;
        std::string out;
        std::string error;
    } cases[] = {
        // Past the controller's ports; a drive handle would keep only the
        // low byte of 256 and name port 0.
        {"start rebuild disk=12", "", catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild disk=256", "", catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild disk=99999999999999999999", "",
         catalog(144, "Invalid drive(s) specified.")},
        // Bounded before it is expanded.
        {"start rebuild disk=0-4294967295", "", catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild disk=10-10", "Disks specified in a range must be in ascending order.\n",
         catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild disk=10:10", "",
         catalog(8, "Invalid ID specified.  Found a specified ID already in use.")},
        {"start rebuild disk=x", "", catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild disk=10:", "", catalog(144, "Invalid drive(s) specified.")},
        {"start rebuild", "", catalog(68, "Invalid start command.")},
        {"start rebuild verify disk=10", "", catalog(68, "Invalid start command.")},
        {"start rebuild disk=10 now", "", catalog(68, "Invalid start command.")},
        {"pause rebuild", "", catalog(24, "Invalid operation(s) for the specified controller.")},
        {"resume rebuild", "", catalog(24, "Invalid operation(s) for the specified controller.")},
        {"pause rebuild now", "", catalog(74, "Invalid pause command.")},
        {"stop rebuild", "", catalog(71, "Invalid stop command.")},
        {"start verify", "",
         catalog(19, "Invalid operation for the current state of the specified unit.")},
    };
    // Each case runs on a fresh registry, so a refusal that changed the machine would show in the
    // status check.
    for (const Case& c : cases) {
        Outcome o = run("u1", c.line);
        EXPECT_EQ(o.out, c.out) << c.line;
        EXPECT_EQ(o.error, c.error) << c.line;
        EXPECT_EQ(unitStatus(1), "DEGRADED") << c.line;
    }
    EXPECT_EQ(logText(), "");
    // "disk=10 rebuild" is accepted in either order, and p10 is free, so the rebuild is sent and
    // the status turns REBUILDING.
    Outcome o = run("u1", "start disk=10 rebuild");
    EXPECT_EQ(o.out, "Sending rebuild start request to /c0/u1 on 1 disk(s) [10] ... Done.\n\n");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(unitStatus(1), "REBUILDING");
    EXPECT_NE(logText().find("[Rebuild Unit(controller=0, unit=1, drives=10, ignore ecc=no): "
                             "Success]"),
              std::string::npos);
}

// A degraded RAID-6 accepts start verify, while the degraded RAID-5 u1 above is refused with code
// 19. Stopping a verify that is not running also gets 19.
TEST_F(UnitCommands, VerifyStartsOnADegradedRaid6OnlyAndStopsWhatRuns) {
    Outcome o = run("u2", "start verify");
    EXPECT_EQ(o.out, "Sending start verify message to /c0/u2 ... Done.\n");
    EXPECT_EQ(o.error, "");
    o = run("u0", "stop verify");
    EXPECT_EQ(o.error,
              catalog(19, "Invalid operation for the current state of the specified unit."));
    o = run("u0", "start verify");
    EXPECT_EQ(o.out, "Sending start verify message to /c0/u0 ... Done.\n");
    EXPECT_EQ(unitStatus(0), "VERIFYING");
    // Stopping the running verify puts u0 back to OK.
    o = run("u0", "stop verify");
    EXPECT_EQ(o.out, "Stopped verify on /c0/u0\n");
    EXPECT_EQ(unitStatus(0), "OK");
}

// The attribute list depends on both type and family. The RAID-6 u2 adds parity, the spare u3
// drops rdcache, ignoreecc, pellum, qpolicy and tavrel, and a family-4 RAID-5 drops rdcache,
// pellum, qpolicy and tavrel.
TEST_F(UnitCommands, ShowAllListsTheAttributesOfTheFamilyAndType) {
    auto names = [&](const char* unit) {
        auto mgr = registry();
        std::ostringstream out;
        mgr->getController("c0")->getUnit(unit)->writeAllAttributeNames(out);
        return out.str();
    };
    EXPECT_EQ(names("u0"),
              "status rebuildstatus verifystatus initializestatus wrcache rdcache volumes name "
              "serial ignoreecc autoverify pellum qpolicy tavrel");
    EXPECT_EQ(names("u2"),
              "status rebuildstatus verifystatus initializestatus wrcache rdcache volumes name "
              "serial ignoreecc autoverify pellum qpolicy tavrel parity");
    EXPECT_EQ(names("u3"),
              "status rebuildstatus verifystatus initializestatus wrcache volumes name serial "
              "autoverify");
    // load replaces the machine, and names builds a new registry, so the next call sees family 4.
    load(R"json({ "controllers": [ { "host": 0, "family": 4, "ports": 4,
      "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 } ],
      "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2] } ] } ] })json");
    EXPECT_EQ(names("u0"),
              "status rebuildstatus verifystatus initializestatus wrcache volumes name serial "
              "ignoreecc autoverify");
    // Below family 6 neither Pellum, queuing nor the identify light are set.
    Outcome o = run("u0", "set pellum=balance");
    // On family 4 the Pellum set still prints its Setting line before failing, whereas identify is
    // refused outright.
    EXPECT_EQ(o.out, "Setting Command Pellum Policy for unit /c0/u0 to [balance] ... Failed.\n");
    EXPECT_EQ(o.error, catalog(108, "Invalid unit set pellum policy command."));
    o = run("u0", "set identify=on");
    EXPECT_EQ(o.error, catalog(105, "Invalid unit set identify command."));
}

// Each verb refuses bad trailing words with its own code. "import anything" is the one case here
// that ends with no error.
TEST_F(UnitCommands, VerbsAndTheirRefusals) {
    struct Case {
        const char* line;
        std::string error;
    } cases[] = {
        {"", catalog(39, "Invalid unit command syntax.")},
        {"foo", catalog(38, "Invalid unit command.")},
        {"import anything", ""},
        {"show all status", catalog(66, "Invalid unit show command.")},
        {"show help status", catalog(13, "Invalid argument in help command.")},
        {"flush now", catalog(67, "Invalid flush command.")},
        {"remove foo", catalog(79, "Invalid unit export command.")},
        {"del foo", catalog(78, "Invalid unit del command.")},
        {"migrate raid5", catalog(40, "Invalid unit command value.")},
        {"resume", catalog(76, "Invalid resume command.")},
        {"start verify verify", catalog(68, "Invalid start command.")},
    };
    for (const Case& c : cases) EXPECT_EQ(run("u0", c.line).error, c.error) << c.line;
    Outcome o = run("u0", "flush");
    EXPECT_EQ(o.out, "Flushing write-cache on unit /c0/u0 ...Done.\n");
    o = run("u0", "show status name");
    // An unnamed unit shows its name as a run of spaces, not an empty value.
    EXPECT_EQ(o.out, "/c0/u0 status = OK\n/c0/u0 name =                      \n");
}

// After deleting u3 and removing u0, two of the four units remain. noscan shows in the log as make
// os aware=no.
TEST_F(UnitCommands, DeleteAndRemoveTakeTheUnitAway) {
    Outcome o = run("u3", "del q");
    EXPECT_EQ(o.out, "Deleting unit c0/u3 ...Done.\n\n");
    o = run("u0", "remove noscan unitonly quiet");
    EXPECT_EQ(o.out, "Removing /c0/u0 ... Done.\n\n");
    auto mgr = registry();
    EXPECT_EQ(mgr->getController("c0")->getUnits().size(), 2u);
    EXPECT_NE(logText().find("[Export Unit(controller=0, unit=0, make os aware=no): Success]"),
              std::string::npos);
}

// An empty luns list must not fail show. The unit's own rows (u0-1) appear and no /v0 volume row
// does.
TEST_F(UnitCommands, AUnitWithoutVolumesShowsItsRowsWithoutVolumeRows) {
    load(R"json({ "controllers": [ { "host": 0, "family": 8, "ports": 4,
      "drives": [ { "port": 0 }, { "port": 1 } ],
      "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1], "luns": [] } ] } ] })json");
    Outcome o = run("u0", "show");
    EXPECT_EQ(o.error, "");
    EXPECT_NE(o.out.find("u0-1 "), std::string::npos);
    EXPECT_EQ(o.out.find("/v0"), std::string::npos);
}
