#include "vk_cli/objects/phy.h"

#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

// Controller 0 of family 8 with five phys: a SAS drive on phy 0 whose link
// runs at 3.0, an enclosure on phy 1, an enclosure that reports an error on
// phy 2, nothing on phy 3 and a phy whose address begins with a zero byte.
// Controller 1 of family 7 has no phy support in its firmware. The I/O
// counters of controller 0 are shown with its phys' machine; the total
// counter has its top bit set (40000), which a signed scenario value spells
// as -25536.
const char* kPhyMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [
    { "host": 0, "family": 8, "ports": 2, "io": { "total": -25536, "ports": [ 17, 3 ] },
      "drives": [ { "port": 0, "interface": "sas" } ],
      "phys": [ { "speeds": 3, "control": 0 },
                { "device": "enclosure", "speeds": 1, "speed": 1, "control": 1 },
                { "device": "enclosure-error" },
                { "speeds": 0, "control": 2 },
                { "sas_address": "00AB000000000004" } ] },
    { "host": 1, "family": 7, "ports": 4 } ]
})json";

class Phys : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kPhyMachine);
        mgr = registry();
    }
    // Standard output of the command; the error it ends with, if any, in
    // error.
    std::string run(const std::string& phy, const std::string& words,
                    std::string* error = nullptr) {
        std::istringstream args(words);
        std::string failure;
        // errorOf runs inside stdoutOf, so a command that prints part of its line and then throws
        // still returns that part, as the refused link=2.0 shows.
        std::string out = stdoutOf([&] {
            failure = errorOf([&] { mgr->getController("c0")->getPhy(phy)->execute(args); });
        });
        // Without an error pointer, any failure counts as a test failure tagged with the words
        // that caused it.
        if (error)
            *error = failure;
        else
            EXPECT_EQ(failure, "") << words;
        return out;
    }
    std::unique_ptr<ControllerMgr> mgr;
};

const char* kHeader =
    "\n"
    "                             Device              --- Link Speed (Gbps) ---\n"
    "Phy     SAS Address          Type     Device     Supported  Enabled  Control\n"
    "-----------------------------------------------------------------------------\n";

}  // namespace

TEST_F(Phys, RowsShowTheDeviceItsDriveAndTheLinkSpeeds) {
    struct Row {
        const char* phy;
        const char* row;
    } rows[] = {
        {"phy0", "phy0    500605b000027200     SAS      /c0/p0     1.5-3.0    3.0      Auto   \n"},
        {"phy1", "phy1    500605b000027201     ENCL     N/A        1.5        1.5      1.5    \n"},
        {"phy2", "phy2    500605b000027202     ENCL-ERR -          -          -        -      \n"},
        {"phy3", "phy3    500605b000027203     -        -          -          -        -      \n"},
        {"phy4", "phy4    -                    -        -          -          -        -      \n"},
    };
    for (const Row& r : rows) {
        // show and show all print the same single row for a phy.
        EXPECT_EQ(run(r.phy, "show"), std::string(kHeader) + r.row) << r.phy;
        EXPECT_EQ(run(r.phy, "show all"), std::string(kHeader) + r.row) << r.phy;
    }
}

TEST_F(Phys, TheControllerHasOnePhyObjectPerPhyOfItsFamily) {
    // c1 is family 7 without phy support, so its list is empty, and a name past phy4 is refused
    // with code 136.
    EXPECT_EQ(mgr->getController("c0")->getPhys().size(), 5u);
    EXPECT_TRUE(mgr->getController("c1")->getPhys().empty());
    EXPECT_EQ(errorOf([&] { mgr->getController("c0")->getPhy("phy5"); }),
              "Error: (CLI:136) Invalid phy specified.\n");
}

TEST_F(Phys, SetLinkSpeedWritesTheControlAndNamesTheReboot) {
    EXPECT_EQ(run("phy0", "set link=3.0"),
              "Setting Link Speed Control on /c0/phy0 to [3.0 Gbps] ... Done.\n"
              "The link speed change will take effect after system reboot.\n");
    // The Control column now reads 3.0 where it read Auto before the set.
    EXPECT_EQ(run("phy0", "show"),
              std::string(kHeader) +
                  "phy0    500605b000027200     SAS      /c0/p0     1.5-3.0    3.0      3.0    \n");
    std::string error;
    // 2.0 is not a speed the command accepts, and the opening of the message is already printed
    // when the refusal is thrown.
    EXPECT_EQ(run("phy0", "set link=2.0", &error), "Setting Link Speed Control on /c0/phy0 to [");
    EXPECT_EQ(error, "Error: (CLI:137) Invalid phy command.\n");
}

TEST_F(Phys, WrongWordsAreRefused) {
    struct Case {
        const char* words;
        const char* error;
    } cases[] = {
        {"", "Error: (CLI:137) Invalid phy command.\n"},
        {"bogus", "Error: (CLI:137) Invalid phy command.\n"},
        {"set", "Error: (CLI:137) Invalid phy command.\n"},
        {"set speed=auto", "Error: (CLI:137) Invalid phy command.\n"},
        {"show x", "Error: (CLI:138) Invalid phy show command.\n"},
        {"show all x", "Error: (CLI:138) Invalid phy show command.\n"},
        {"show help x", "Error: (CLI:013) Invalid argument in help command.\n"},
    };
    // Each refusal is collected through run's error pointer, so the loop goes on past it and the
    // printed output is ignored.
    for (const Case& c : cases) {
        std::string error;
        run("phy0", c.words, &error);
        EXPECT_EQ(error, c.error) << c.words;
    }
}

// The scenario's -25536, read as an unsigned 16-bit counter, is 65536 - 25536 = 40000. p1 has a
// counter of 3 in the scenario but no drive, so its row is NOT-PRESENT with no count.
TEST_F(Phys, IostatShowsTheUnsignedTotalAndEveryPort) {
    std::istringstream args("show iostat");
    EXPECT_EQ(stdoutOf([&] { mgr->getController("c0")->execute(args); }),
              "\nObject  Status           Unit   P-IO\n"
              "------------------------------------\n"
              "/c0     -                -      40000   \n"
              "p0      OK               -      17      \n"
              "p1      NOT-PRESENT      -      -       \n");
}
