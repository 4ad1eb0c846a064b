#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

// Controller 0 of family 8 with a drive on p2 it has not detected yet and a
// foreign mirror on p3 and p4, found as a unit with its drives; controller 1 of family 7 with
// nothing new.
const char* kRescanMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [
    { "host": 0, "family": 8, "ports": 8,
      "drives": [ { "port": 0 }, { "port": 2, "detected": false },
                  { "port": 3, "detected": false, "foreign": { "type": "raid1", "ports": [3, 4] } },
                  { "port": 4, "detected": false } ] },
    { "host": 1, "family": 7, "ports": 4 } ]
})json";

const char* kNothing =
    "Found the following unit(s): [none].\n"
    "Found the following drive(s): [none].\n";

class Rescans : public ObjectWorld {
  protected:
    void SetUp() override { load(kRescanMachine); }
    // Output of one command on a fresh registry; its error, if any, in error.
    std::string run(const std::function<void(ControllerMgr&, std::istream&)>& command,
                    const std::string& words, std::string* error) {
        auto mgr = registry();
        std::istringstream args(words);
        std::string failure;
        std::string out = stdoutOf([&] { failure = errorOf([&] { command(*mgr, args); }); });
        *error = failure;
        return out;
    }
    static void controllerVerb(ControllerMgr& mgr, std::istream& args) {
        mgr.getController("c0")->execute(args);
    }
    static void registryRescan(ControllerMgr& mgr, std::istream& args) { mgr.rescanCommand(args); }
};

}  // namespace

TEST_F(Rescans, ARescanNamesWhatItFoundAndTheNextFindsNothing) {
    std::string error;
    EXPECT_EQ(run(controllerVerb, "rescan", &error),
              "Rescanning controller /c0 for units and drives ...Done.\n"
              "Found the following unit(s): [/c0/u0].\n"
              "Found the following drive(s): [/c0/p2].\n");
    EXPECT_EQ(error, "");
    // Every noscan word is one rescan.
    EXPECT_EQ(run(controllerVerb, "rescan noscan noscan", &error),
              std::string("Rescanning controller /c0 for units and drives ...Done.\n") + kNothing +
                  "Rescanning controller /c0 for units and drives ...Done.\n" + kNothing);
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=yes): "
              "Success]\n"
              "Thu Jan  8 14:03:27 2009 CLI [    Rescan found unit 0 (RAID 1)]\n"
              "Thu Jan  8 14:03:27 2009 CLI [    Rescan found drive on port2]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=no): "
              "Success (nothing found)]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Rescan Controller(controller=0, make os aware=no): "
              "Success (nothing found)]\n");
}

TEST_F(Rescans, WordsAreCheckedAsTheGrammarSays) {
    const std::string c0 = "Rescanning controller /c0 for units and drives ...Done.\n";
    const std::string c1 = "Rescanning controller /c1 for units and drives ...Done.\n";
    std::string error;
    EXPECT_EQ(run(controllerVerb, "rescan foo", &error), "");
    EXPECT_EQ(error, "Error: (CLI:032) Invalid controller command syntax.\n");
    // Every word is checked before any controller is asked.
    EXPECT_EQ(run(registryRescan, "c1 x", &error), "");
    EXPECT_EQ(error, "Error: (CLI:016) Invalid argument in maint command.\n");
    // Names are lower-cased; an unknown name stops the command after the
    // controllers named before it.
    EXPECT_EQ(run(registryRescan, "C1 c9 noscan", &error), c1 + kNothing);
    EXPECT_EQ(error, "Error: (CLI:003) Specified controller does not exist.\n");
    // No name: every controller in name order.
    std::string out = run(registryRescan, "noscan", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(out.find(c0), 0u);
    EXPECT_NE(out.find(c1), std::string::npos);
}
