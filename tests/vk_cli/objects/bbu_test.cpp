/*
 * Runs /cN/bbu command lines against a machine where c0 has a weak battery and c1 has none. Each
 * run swaps std::cin for the given answers, captures stdout with error text nested inside, and
 * then restores std::cin. The cases cover show word order, the "all" list, command-line refusals,
 * the confirmation prompt for disable, and the log entries that test, disable and enable write.
 */
#include "vk_cli/objects/bbu.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

// The host time is fixed, so every log line below carries the same timestamp; c1 has no battery
// section, which gives the not-present refusals.
const char* kBbuMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 4, "battery": { "status": "weak",
      "serial": "BB0001", "firmware": "BBU 1.04", "bootloader": "BL 1.00", "pcb": 3,
      "installed": "14-Mar-2013", "last_test": "02-Jun-2014", "celsius": 31,
      "capacity_hours": 72 } },
    { "host": 1, "family": 4 } ]
})json";

// SetUp loads the same machine before each test, so nothing carries over between tests.
class Battery : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kBbuMachine);
        mgr = registry();
    }
    // Runs a /cN/bbu command line with the given answers on standard input.
    std::string run(const char* ctl, const std::string& line, std::string* err,
                    const std::string& answers = "") {
        std::istringstream input(answers);
        // The previous buffer is kept and put back after the run. Leaving std::cin on the local
        // stream would leave it pointing at a destroyed buffer.
        std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
        std::string out = stdoutOf([&] {
            *err = errorOf([&] {
                std::stringstream args(line);
                mgr->getController(ctl)->getBbu()->execute(args);
            });
        });
        std::cin.rdbuf(saved);
        return out;
    }
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace

TEST_F(Battery, ShowAttributesInTheOrderGiven) {
    std::string err;
    // Words print in the order given, duplicates included: "cap" and "capacity" each print the
    // capacity line. The unknown "xyz" gets a notice and does not stop the rest.
    EXPECT_EQ(run("c0", "show xyz status temp tempval cap capacity module battery ready", &err),
              "'xyz' is not a valid bbu parameter of the show command.\n"
              "/c0/bbu BBU Status                = Weak Battery\n"
              "/c0/bbu Battery Temperature Status= OK\n"
              "/c0/bbu Battery Temperature Value = 31 deg C\n"
              "/c0/bbu Estimated Backup Capacity = 72 Hours\n"
              "/c0/bbu Estimated Backup Capacity = 72 Hours\n"
              "/c0/bbu Online State              = On\n"
              "/c0/bbu Battery Pack              = Present\n"
              "/c0/bbu BBU Ready                 = Yes\n");
    EXPECT_EQ(err, "");
}

TEST_F(Battery, AllAnywhereInTheLineShowsTheFixedList) {
    std::string err;
    std::string expected =
        "/c0/bbu Firmware Version          = BBU 1.04\n"
        "/c0/bbu Serial Number             = BB0001\n"
        "/c0/bbu Online State              = On\n"
        "/c0/bbu BBU Ready                 = Yes\n"
        "/c0/bbu BBU Status                = Weak Battery\n"
        "/c0/bbu Battery Voltage           = OK\n"
        "/c0/bbu Battery Temperature Status= OK\n"
        "/c0/bbu Estimated Backup Capacity = 72 Hours\n"
        "/c0/bbu Last Capacity Test        = 02-Jun-2014\n"
        "/c0/bbu Battery Installation Date = 14-Mar-2013\n"
        "/c0/bbu Bootloader Version        = BL 1.00\n"
        "/c0/bbu PCB Revision              = 3\n";
    EXPECT_EQ(run("c0", "show all", &err), expected);
    // Even without the exact word "all", this line prints the same fixed list, and "status" is not
    // printed on its own.
    EXPECT_EQ(run("c0", "show status firewall", &err), expected);
}

// Each refusal prints nothing to stdout and gives a single error line. An empty line, unknown
// options and extra words are syntax errors (52), an unknown verb is 51, and on c1 any command is
// 59.
TEST_F(Battery, RefusalsOfTheCommandLine) {
    struct Case {
        const char* ctl;
        const char* line;
        const char* err;
    } cases[] = {
        {"c0", "", "Error: (CLI:052) Invalid BBU command syntax.\n"},
        {"c0", "start", "Error: (CLI:051) Invalid BBU command.\n"},
        {"c0", "help all", "Error: (CLI:013) Invalid argument in help command.\n"},
        {"c0", "disable q", "Error: (CLI:052) Invalid BBU command syntax.\n"},
        {"c0", "enable quiet", "Error: (CLI:052) Invalid BBU command syntax.\n"},
        {"c1", "show", "Error: (CLI:059) Battery Backup Unit is not present.\n"},
        {"c1", "test quiet", "Error: (CLI:059) Battery Backup Unit is not present.\n"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.ctl, c.line, &err), "") << c.line;
        EXPECT_EQ(err, c.err) << c.line;
    }
    // A refused command writes no log entry.
    EXPECT_EQ(logText(), "");
}

TEST_F(Battery, TestAndDisableAskFirstAndLogWhatTheyDo) {
    std::string err;
    // "quiet" skips any question, so no answers are needed on std::cin.
    EXPECT_EQ(run("c0", "test quiet", &err),
              "Sending battery capacity test message to /c0/bbu ... Done.\n"
              "The write cache will be resumed when the test is completed\nwith no error.\n");
    const std::string question =
        "Disabling BBU will leave the write cache on controller /c0 unprotected\n"
        "against power failure.\nDo you want to continue? Y|N [N]: ";
    // An empty answer, or the end of input, aborts; "maybe" asks again.
    for (const char* answers : {"\n", ""}) {
        EXPECT_EQ(run("c0", "disable", &err, answers),
                  question + "Command aborted.  The BBU is not disabled on controller /c0.\n");
        EXPECT_EQ(err, "");
    }
    // An answer other than Y or N repeats the full question, so it appears twice before the Y is
    // read.
    EXPECT_EQ(run("c0", "disable", &err, "maybe\nY\n"),
              question + question +
                  "Sending disable BBU message to /c0/bbu ... Done.\n"
                  "Disabling of all unit write caching on controller /c0 is recommended.\n");
    EXPECT_EQ(run("c0", "enable", &err), "Sending enable BBU message to /c0/bbu ... Done.\n");
    // Only commands that were carried out are logged: the two aborted disables add no entries.
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Start BBU Battery Test(controller=0): Success]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Disable BBU(controller=0): Success]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Enable BBU(controller=0): Success]\n");
}
