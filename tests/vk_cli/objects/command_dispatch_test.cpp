/*
 * Drives a family-7 controller through its command words and checks what each one prints or
 * refuses. SetUp loads the one-controller machine and builds the manager from it. Every test then
 * reaches controller c0 through that manager, so state changed by one call stays for the next call
 * in the same test. errorOfLine feeds a line of words to the controller's execute as a stream and
 * returns only standard error, and the rebuild test does the same around setCommand.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

// One controller of family 7 with task modes, and one unit.
const char* kCommandDispatchMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 7, "srl": 37, "ports": 4, "battery": {},
    "drives": [ { "port": 0 }, { "port": 1 } ],
    "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] } ] } ]
})json";

class CommandDispatch : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kCommandDispatchMachine);
        mgr = registry();
    }
    // Standard output is captured only to keep it out of the test's own output, so a command that
    // succeeds returns an empty string here.
    std::string errorOfLine(const std::string& words) {
        std::stringstream args(words);
        std::string out;
        std::string error;
        out = stdoutOf([&] { error = errorOf([&] { mgr->getController("c0")->execute(args); }); });
        return error;
    }
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace

// Only the code must appear, found anywhere in the message, so the wording around it may change.
// An empty or blank line gets the same 032 as a verb with nothing after it.
TEST_F(CommandDispatch, RefusalsCarryTheirCodes) {
    struct Case {
        const char* words;
        const char* code;
    };
    const Case cases[] = {
        {"", "(CLI:032)"},
        {"   ", "(CLI:032)"},
        {"bogus", "(CLI:031)"},
        {"set", "(CLI:032)"},
        {"set foo=1", "(CLI:031)"},
        {"show all x", "(CLI:056)"},
        {"show help x", "(CLI:013)"},
        {"show alarms x", "(CLI:031)"},
        {"update", "(CLI:032)"},
        {"update force", "(CLI:092)"},
        {"update fw=a.img bogus", "(CLI:095)"},
        {"del", "(CLI:032)"},
        {"del foo", "(CLI:033)"},
        {"start foo", "(CLI:033)"},
        {"stop", "(CLI:032)"},
        {"start mediascan", "(CLI:024)"},
    };
    for (const Case& c : cases)
        EXPECT_NE(errorOfLine(c.words).find(c.code), std::string::npos) << c.words;
}

// Each line must leave standard error empty, whether help comes first, right after a verb, or
// after an argument.
TEST_F(CommandDispatch, HelpAndShowAllRunWithoutError) {
    for (const char* words : {"help extra", "set help", "show help", "update fw=a.img help"})
        EXPECT_EQ(errorOfLine(words), "") << words;
}

// The list is the whole output: each word followed by one space, the last one included, in a fixed
// order.
TEST_F(CommandDispatch, AttributeListFollowsTheFamily) {
    std::stringstream list;
    mgr->getController("c0")->writeAttributeList(list);
    EXPECT_EQ(list.str(),
              "driver model memory firmware bios monitor serial pcb pchip achip numports "
              "numdrives numunits allunitstatus exportjbod spinup stagger autocarve carvesize "
              "autorebuild rebuildmode rebuildrate verifymode verifyrate ctlbus unitstatus "
              "drivestatus bbustatus ");
}

// Rates 0 and 6 are refused with 150 just like text, a minus sign and a number too large to fit.
// An unknown controller gives 003, and a missing or surplus word gives 014.
TEST_F(CommandDispatch, RebuildRateIsCheckedSetAndLogged) {
    struct Case {
        const char* words;
        const char* result;
    };
    const Case cases[] = {
        {"rebuild c0 0", "(CLI:150)"},
        {"rebuild c0 6", "(CLI:150)"},
        {"rebuild c0 abc", "(CLI:150)"},
        {"rebuild c0 -3", "(CLI:150)"},
        {"rebuild c0 99999999999999999999", "(CLI:150)"},
        {"rebuild c9 3", "(CLI:003)"},
        {"rebuild c0", "(CLI:014)"},
        {"cache c0 u0 on x", "(CLI:014)"},
    };
    for (const Case& c : cases) {
        std::stringstream args(c.words);
        std::string error;
        stdoutOf([&] { error = errorOf([&] { mgr->setCommand(args); }); });
        EXPECT_NE(error.find(c.result), std::string::npos) << c.words;
    }
    // The rate is the number at the start; what follows it is ignored.
    for (const char* words :
         {"rebuild c0 3 x", "rebuild c0 3x", "rebuild c0 003", "rebuild c0 +3"}) {
        // Each accepted form gets its own stream and must print the same line with rate 3.
        std::stringstream args(words);
        std::string error;
        std::string out = stdoutOf([&] { error = errorOf([&] { mgr->setCommand(args); }); });
        EXPECT_EQ(error, "") << words;
        EXPECT_EQ(out,
                  "Setting Rebuild task rate on /c0 to [3] (Balanced Rebuild and I/O) ... Done.\n")
            << words;
    }
    // This is checked once after all four runs, and find only proves that at least one such line
    // was logged.
    EXPECT_NE(logText().find("CLI [Set Rebuild Rate(controller=0, rate=3): Success]"),
              std::string::npos)
        << logText();
}

TEST_F(CommandDispatch, CommitPrintsItsProgress) {
    std::string out = stdoutOf([&] { mgr->getController("c0")->commit(); });
    EXPECT_EQ(out, "Committing transactions on controller /c0 ...Done.\n\n");
}
