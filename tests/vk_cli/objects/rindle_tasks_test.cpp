/*
 * Tests the background-task rate and mode commands and the diagnostic log dump of the newer
 * controller families. RindleWorld loads a JSON machine, rebuilds the controller manager and runs
 * one command line on a named controller, capturing standard output and error text separately.
 * Half the tests reload their own machine with injected faults or a controller log. The rest use
 * the fixture's default, where only c0 has task modes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "rindle_world.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/core/api_error.h"

using namespace objtest;

namespace {

// c0 family 7 with task modes (rebuild rate 1, verify rate 4), c1 family 8
// without them.
const char* kRindleTasksMachine = R"json({
  "controllers": [ { "host": 0, "family": 7, "srl": 37, "ports": 4,
                     "schedule": { "rebuild_rate": 1, "verify_rate": 4 } },
                   { "host": 1, "family": 8, "srl": 36, "ports": 4 } ]
})json";

// The default machine gives c0 a rebuild rate of 1, which is the one rate that triggers the
// low-latency warning.
class RindleTasks : public RindleWorld {
  protected:
    void SetUp() override { reload(kRindleTasksMachine); }
};

}  // namespace

// Every malformed or unsupported setting must be refused with its code before anything reaches
// standard output. For example, rebuildrate=9 is all digits yet still gets CLI:150, and a stray
// word after a valid rate gets CLI:031 instead.
TEST_F(RindleTasks, SettingWordsAreCheckedBeforeAnythingPrints) {
    struct Case {
        const char* ctl;
        const char* words;
        const char* code;
    };
    const Case cases[] = {
        {"c0", "set rebuildrate=abc", "(CLI:150)"},
        {"c0", "set rebuildrate=-1", "(CLI:150)"},
        {"c0", "set verifyrate=", "(CLI:150)"},
        {"c0", "set rebuildrate=9", "(CLI:150)"},  // digits, but out of range
        {"c0", "set rebuildrate=3 x", "(CLI:031)"},
        {"c0", "set verifymode=LowLatency", "(CLI:159)"},
        {"c0", "set verifymode", "(CLI:159)"},
        {"c1", "set verifymode=adaptive", "(CLI:149)"},
    };
    // Only the code is searched for, since the error text carries a longer message around it; the
    // empty output proves validation runs before the "Setting ..." line.
    for (const Case& c : cases) {
        auto [out, error] = run(c.ctl, c.words);
        EXPECT_NE(error.find(c.code), std::string::npos) << c.words << ": " << error;
        EXPECT_EQ(out, "") << c.words;
    }
}

// c0's rebuild rate is 1 and its verify rate is 4, so setting low latency warns for rebuild but
// not for verify.
TEST_F(RindleTasks, LowLatencyWarnsAtRateOneOnly) {
    EXPECT_EQ(run("c0", "set rebuildmode=lowlatency").first,
              "\nWARNING: For the background task, setting mode to 'low latency' and\n"
              "rate=1 (fastest I/O; slowest rebuild) may cause the task to never\n"
              "complete if host I/O is active.\n\n"
              "Setting Rebuild background task mode of /c0 to [lowlatency] ... Done\n");
    EXPECT_EQ(run("c0", "set verifymode=lowlatency").first,
              "Setting Verify background task mode of /c0 to [lowlatency] ... Done\n");
    // The show form spells the mode "Low Latency", unlike the lower-case word it was set with.
    EXPECT_EQ(run("c0", "show rebuildmode verifymode").first,
              "/c0 Rebuild background task mode = Low Latency\n"
              "/c0 Verify background task mode = Low Latency\n");
    EXPECT_NE(logText().find("Set Rebuild Mode(controller=0, mode=1): Success"), std::string::npos);
    // Setting adaptive at the same rate 1 prints no warning, so the warning depends on both the
    // mode and the rate.
    EXPECT_EQ(run("c0", "set rebuildmode=adaptive").first,
              "Setting Rebuild background task mode of /c0 to [adaptive] ... Done\n");
}

TEST_F(RindleTasks, RatesAndModesShownLongAndShort) {
    EXPECT_EQ(run("c0", "show rebuildrate verifyrate").first,
              "/c0 Rebuild background task rate = 1 (fastest I/O; slowest Rebuild)\n"
              "/c0 Verify background task rate = 4 (faster Verify; slower I/O)\n");
    // From the expected text, the first argument picks rebuild (0) or verify (1) and the second
    // picks mode (0) or rate (1). c1 has no task modes, so its mode call prints nothing at all.
    auto shortForm = stdoutOf([&] {
        ctl("c0").showBackgroundTask(0, 1, true);
        ctl("c0").showBackgroundTask(0, 0, true);
        ctl("c1").showBackgroundTask(1, 1, true);
        ctl("c1").showBackgroundTask(1, 0, true);  // no task modes: nothing
    });
    EXPECT_EQ(shortForm,
              "/c0 Rebuild Rate = 1\n/c0 Rebuild Mode = Adaptive\n/c1 Verify Rate = 5\n");
    // Asked for through a command line, the same missing mode on c1 becomes a CLI:149 error.
    EXPECT_NE(run("c1", "show rebuildmode").second.find("(CLI:149)"), std::string::npos);
}

// A rate or mode the controller did not give is an error, not a value.
// A rate or mode that cannot be read is the read's error, never a refusal:
// it stands in place of its line, the words after it are still shown, and
// the command ends as failed.
TEST_F(RindleTasks, FailedReadsAreErrors) {
    reload(R"({"controllers": [{"host": 0, "family": 7, "srl": 37, "faults": [
        {"type": "param", "table": "0x840C", "id": 5, "op": "get"},
        {"type": "param", "table": "0x840C", "id": 14, "op": "get"}]}]})");
    // Each fault fails one parameter read, and each command meets one of them. The words after the
    // failed read must still print.
    for (const char* words : {"show rebuildrate model", "show verifymode model"}) {
        std::pair<std::string, std::string> shown;
        // The read error goes to standard error, not to the error text run returns, which stays
        // empty because the command was not refused.
        const std::string err = stderrOf([&] { shown = run("c0", words); });
        EXPECT_EQ(shown.first, "/c0 Model = VK-F7\n") << words;
        EXPECT_EQ(shown.second, "") << words;
        EXPECT_EQ(err, " Parameter index does not exist\n\n") << words;
        // The failed read is recorded so the command ends as failed even though its other lines
        // printed.
        EXPECT_TRUE(failedReadNoted()) << words;
    }
}

// The log up to its first NUL, CR LF made LF, control bytes shown as "?".
TEST_F(RindleTasks, DiagEndsWithTheControllerLog) {
    // The log holds CR LF pairs and an ESC byte. They should come out as "a\nb\n?[31mc", each CR
    // LF made LF and ESC shown as "?".
    reload(R"({"host": {"hostname": "box"}, "controllers": [{"host": 0, "family": 7,
               "controller_log": "a\r\nb\r\n\u001b[31mc"}]})");
    std::string out = stdoutOf([&] { ctl("c0").showDiag(); });
    const std::string rule(74, '-');
    const std::string tail =
        "\n" + rule + "\n//box/c0 Controller Log Information ...\n" + rule + "\n\na\nb\n?[31mc\n";
    ASSERT_GE(out.size(), tail.size());
    // Only the tail is compared, because the diagnostic text before the log is not fixed here.
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("Diagnostic Information on Controller //box/c0"), std::string::npos);
}

TEST_F(RindleTasks, FailedLogReadPrintsNothingOfTheLog) {
    reload(R"({"controllers": [{"host": 0, "family": 7, "faults": [
        {"type": "param", "table": "0x403", "id": 14, "op": "get"}]}]})");
    std::string error;
    // Both captures wrap showDiag, so its output and its error are checked from one call.
    std::string out = stdoutOf([&] { error = errorOf([&] { ctl("c0").showDiag(); }); });
    EXPECT_NE(out.find("Diagnostic Information"), std::string::npos);
    // A failed log read must drop the log header too, not print a header with no log under it.
    EXPECT_EQ(out.find("Controller Log Information"), std::string::npos);
    EXPECT_NE(error.find("Parameter index does not exist"), std::string::npos) << error;
    EXPECT_NE(logText().find("Get Error Log Controller(controller=0): Failed"), std::string::npos);
}
