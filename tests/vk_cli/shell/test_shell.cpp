/*
 * Checks the Shell's own logic through ShellSeam, whose fields set the host name, log directory
 * and uname result that a Shell built afterwards sees. The areas covered are environment switches,
 * host name handling, table cells, capacity and legacy unit texts, word lower-casing, the yes/no
 * dialogue and the host architecture check. EnvVar objects set or unset one variable while they
 * are in scope. Most tests are tables of rows checked in a loop, and a SCOPED_TRACE or a streamed
 * value names the row that failed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <sstream>

#include "shell_seam.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

// ---------------------------------------------------------------------------
// Environment

struct EnvCase {
    const char* variable;
    const char* value;  // null: unset
    // Expected isNewStyle() of both the shell and its help object.
    bool newOutput;
    // Expected isNewInputStyle().
    bool newInput;
    // Expected log switch, for the shell and for g_actionLog alike.
    bool logOn;
};

// Only the whole word old, in any case, turns VK_CLI_STYLE to the old output, so OLD1, an empty
// value and new all leave it new. VK_CLI_INPUT_STYLE=Old changes the input style alone. Only off,
// in any case, turns the log off, and the log path stays the same in every row.
TEST(ShellEnvironment, EachVariableIsComparedWholeIgnoringCase) {
    const EnvCase cases[] = {
        {"VK_CLI_STYLE", nullptr, true, true, true},
        {"VK_CLI_STYLE", "old", false, true, true},
        {"VK_CLI_STYLE", "OLD", false, true, true},
        {"VK_CLI_STYLE", "oLd", false, true, true},
        {"VK_CLI_STYLE", "OLD1", true, true, true},
        {"VK_CLI_STYLE", "", true, true, true},
        {"VK_CLI_STYLE", "new", true, true, true},
        {"VK_CLI_INPUT_STYLE", "Old", true, false, true},
        {"VK_CLI_INPUT_STYLE", "OFF", true, true, true},
        {"VK_CLI_LOG", "off", true, true, false},
        {"VK_CLI_LOG", "OFF", true, true, false},
        {"VK_CLI_LOG", "no", true, true, true},
        {"VK_CLI_LOG", "old", true, true, true},
    };
    ShellSeam seam;
    // All three variables are unset around the whole loop, so a value from the caller's
    // environment cannot change any row; each row then sets just one of them.
    EnvVar clearStyle("VK_CLI_STYLE", nullptr), clearInput("VK_CLI_INPUT_STYLE", nullptr),
        clearLog("VK_CLI_LOG", nullptr);
    for (const EnvCase& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
        EnvVar set(c.variable, c.value);
        // A new Shell for each row, built after that row's variable is set.
        Shell shell;
        EXPECT_EQ(shell.isNewStyle(), c.newOutput);
        EXPECT_EQ(shell.getHelp()->isNewStyle(), c.newOutput);
        EXPECT_EQ(shell.isNewInputStyle(), c.newInput);
        EXPECT_EQ(shell.isLogEnabled(), c.logOn);
        // A global action log is expected once a Shell exists; ASSERT_NE ends the test before a
        // null pointer would be dereferenced.
        ASSERT_NE(g_actionLog, nullptr);
        EXPECT_EQ(g_actionLog->isEnabled(), c.logOn);
        EXPECT_EQ(g_actionLog->getPath(), "/var/log/vk_mgmt.log");
    }
}

// With the log off, log and logf open no path and leave no vk_mgmt.log in the seam's log
// directory; the same call with the log on creates that file.
TEST(ShellEnvironment, LogSwitchedOffCreatesNoFile) {
    TempDir dir;
    ShellSeam seam;
    // The seam's log directory is the temporary one, so the stat checks below look there.
    seam.logDir = dir.path;
    {
        EnvVar off("VK_CLI_LOG", "off");
        Shell shell;
        g_actionLog->log("Flush Write Cache(controller=0, unit=0): Success");
        g_actionLog->logf("Set Rebuild Rate(controller=%d, rate=%d): %s", 0, 3, "Success");
        EXPECT_TRUE(seam.openedPaths.empty());
    }
    // A non-zero result from stat means the file is absent even after the shell has gone.
    struct stat st;
    EXPECT_NE(stat(dir.file("vk_mgmt.log").c_str(), &st), 0);

    // The same calls with the log on reach the file.
    EnvVar on("VK_CLI_LOG", nullptr);
    Shell shell;
    g_actionLog->log("Flush Write Cache(controller=0, unit=0): Success");
    EXPECT_EQ(stat(dir.file("vk_mgmt.log").c_str(), &st), 0);
}

// ---------------------------------------------------------------------------
// Host name, focus and prompt

TEST(ShellHostName, FocusAndPromptUseTheShortName) {
    // Each row gives the name the seam reports, the full name the Shell keeps, and the focus made
    // from the part before the first dot. An empty name, or a short part holding a blank or a tab,
    // falls back to localhost.
    struct Case {
        const char* host;
        const char* fullName;
        const char* focus;
    } cases[] = {
        {"node7.lab", "node7.lab", "//node7"},
        {"node7", "node7", "//node7"},
        {"node7.lab.example.com", "node7.lab.example.com", "//node7"},
        {"", "localhost", "//localhost"},
        {"my node.lab", "localhost", "//localhost"},
        {"my\tnode", "localhost", "//localhost"},
        // Only the short form is examined for blanks.
        {"n7.my lab", "n7.my lab", "//n7"},
    };
    ShellSeam seam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        seam.hostName = c.host;
        Shell shell;
        EXPECT_EQ(shell.getHostName(false), c.fullName);
        EXPECT_EQ(shell.getFocus(), c.focus);
        // The prompt is the focus followed by "> ", for example //node7> .
        EXPECT_EQ(shell.getPrompt(), std::string(c.focus) + "> ");
    }
}

// When the seam's host name lookup fails with EPERM, building a Shell throws a VK_Exception whose
// message is the strerror text plus a newline.
TEST(ShellHostName, FailureCarriesTheSystemErrorText) {
    ShellSeam seam;
    seam.hostNameErrno = EPERM;
    try {
        Shell shell;
        // Reached only if the constructor did not throw.
        FAIL() << "no exception";
    } catch (VK_Exception& e) {
        EXPECT_EQ(e.getMessage(), std::string(strerror(EPERM)) + "\n");
    }
}

// A 300-character name comes back as its first 255 characters.
TEST(ShellHostName, LongNameIsCutNotOverrun) {
    ShellSeam seam;
    seam.hostName = std::string(300, 'h');
    Shell shell;
    EXPECT_EQ(shell.getHostName(false), std::string(255, 'h'));
}

// ---------------------------------------------------------------------------
// Table cells and fixed texts

TEST(ShellCells, TextCellsCutWithABlankAndNumbersNeverCut) {
    // Text longer than the width is cut to width-1 characters plus a blank, so Status at width 4
    // gives "Sta ". Text that fits exactly is kept, shorter text is padded with blanks, and a null
    // text gives blanks only. Numbers are padded on the right but never cut, so 123456 at width 4
    // stays whole.
    struct Case {
        std::string cell;
        std::string expected;
    } cases[] = {
        {Shell::padString("Status", 4), "Sta "},
        {Shell::padString("OK", 4), "OK  "},
        {Shell::padString("Unit", 4), "Unit"},
        {Shell::padString("Units", 5), "Units"},
        {Shell::padString("", 3), "   "},
        {Shell::padText("Status", 4), "Sta "},
        {Shell::padText(nullptr, 2), "  "},
        {Shell::padInt(123456, 4), "123456"},
        {Shell::padInt(1234, 4), "1234"},
        {Shell::padInt(-5, 4), "-5  "},
        {Shell::padUnsigned(4294967295u, 12), "4294967295  "},
        {Shell::padUInt64(18446744073709551615ull, 3), "18446744073709551615"},
        {Shell::padUInt64(7, 3), "7  "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cell, c.expected);
}

// The rows use 2048 blocks to the MB, so 2038 blocks is 0.9951 MB and prints 1.00 MB. 2097151
// blocks is 1023.9995 MB: MB is chosen first and rounding then gives 1024.00 MB. 1<<31 blocks is
// 1024*1024 MB, which prints 1.00 TB.
TEST(ShellCapacity, BlocksReadInTheLargestUnitRoundedToHundredths) {
    struct Case {
        uint64_t blocks;
        const char* text;
    } cases[] = {
        {0, "0.00 MB"},          {2038, "1.00 MB"},        // 0.995 MB rounds up into the next whole
        {2037, "0.99 MB"},                                 // 0.994 MB stays
        {2304, "1.13 MB"},                                 // 1.125 rounds half up
        {3072, "1.50 MB"},       {2097151, "1024.00 MB"},  // the unit is chosen before rounding
        {2097152, "1.00 GB"},    {1ull << 31, "1.00 TB"},
        {3ull << 31, "3.00 TB"}, {(1ull << 31) * 1000 + (1ull << 30), "1000.50 TB"},
    };
    for (const Case& c : cases) {
        char buf[Shell::kCapacityTextSize];
        ASSERT_EQ(Shell::formatCapacity(c.blocks, buf), 0);
        EXPECT_STREQ(buf, c.text) << c.blocks;
    }
    // A null buffer is rejected with -1.
    EXPECT_EQ(Shell::formatCapacity(1, nullptr), -1);
}

// One number feeds both texts. The status depends only on the low byte, so 0x1FF reads OK like 255
// and 0x100 reads INOPERABLE like 0, while the type text gives UNKNOWN for both. Values not listed
// fall back to UNKNOWN or UNKNOWN MODE.
TEST(ShellLegacyTexts, UnitTypeAndStatus) {
    struct Case {
        unsigned value;
        const char* type;
        const char* status;
    } cases[] = {
        {0, "RAID 0", "INOPERABLE"},      {1, "RAID 1", "UNKNOWN MODE"},
        {2, "RAID 1", "UNKNOWN MODE"},    {3, "UNKNOWN", "UNKNOWN MODE"},
        {6, "RAID 10", "UNKNOWN MODE"},   {7, "RAID 6", "UNKNOWN MODE"},
        {8, "RAID 50", "UNKNOWN MODE"},   {11, "Single Disk", "UNKNOWN MODE"},
        {12, "CBOD", "UNKNOWN MODE"},     {14, "RAID SUBUNIT", "UNKNOWN MODE"},
        {15, "JBOD", "UNKNOWN MODE"},     {175, "UNKNOWN", "MIGRATING"},
        {223, "UNKNOWN", "REBUILDING"},   {239, "UNKNOWN", "DEGRADED"},
        {247, "UNKNOWN", "INITIALIZING"}, {251, "UNKNOWN", "VERIFYING"},
        {255, "UNKNOWN", "OK"},           {0x1FF, "UNKNOWN", "OK"},
        {0x100, "UNKNOWN", "INOPERABLE"},
    };
    for (const Case& c : cases) {
        char type[Shell::kLegacyUnitTypeTextSize], status[Shell::kLegacyUnitStatusTextSize];
        ASSERT_EQ(Shell::getLegacyUnitTypeText(c.value, type), 0);
        ASSERT_EQ(Shell::getLegacyUnitStatusText(c.value, status), 0);
        EXPECT_STREQ(type, c.type) << c.value;
        EXPECT_STREQ(status, c.status) << c.value;
    }
    // A null buffer gives -1 for either text.
    EXPECT_EQ(Shell::getLegacyUnitTypeText(0, nullptr), -1);
    EXPECT_EQ(Shell::getLegacyUnitStatusText(0, nullptr), -1);
}

// Words are lower-cased whole except the value after fw=, so a firmware path keeps its case while
// name=Foo is lowered fully.
TEST(ShellWords, LowerCasingKeepsTheCaseOfAFirmwareFileName) {
    struct Case {
        std::string word;
        const char* expected;
    } cases[] = {
        {"FW=/Tmp/A.BIN", "fw=/Tmp/A.BIN"},
        {"Fw", "fw"},
        {"F", "f"},
        {"", ""},
        {"SHOW", "show"},
        {"/C0/U1", "/c0/u1"},
        {"Name=Foo", "name=foo"},
    };
    for (Case& c : cases) {
        Shell::lowerCaseWord(c.word);
        EXPECT_EQ(c.word, c.expected);
    }
    std::string path = "/c0/u1:x";
    // Every '/' becomes a blank and every other character stays, so ":x" is untouched.
    Shell::replaceWithBlanks(path, '/');
    EXPECT_EQ(path, " c0 u1:x");
}

// The OS version is "Linux " plus uname's release, and just "Linux " when the seam makes uname
// fail.
TEST(ShellFixedTexts, LogPathAndOsVersion) {
    EXPECT_EQ(getManagementLogPath(), "/var/log/vk_mgmt.log");
    ShellSeam seam;
    struct utsname names;
    // The real uname gives the release the next check expects.
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(getOsVersion(), std::string("Linux ") + names.release);
    seam.unameFails = true;
    EXPECT_EQ(getOsVersion(), "Linux ");
}

// ---------------------------------------------------------------------------
// Confirmation

class ShellConfirm : public ::testing::Test {
  protected:
    // Runs the dialogue over the given input; returns its answer.
    bool ask(const std::string& input, std::string* output) {
        std::istringstream in(input);
        // std::cin reads the given input while askYesNo runs, and its old buffer is put back
        // afterwards.
        std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
        ::testing::internal::CaptureStdout();
        bool answer = shell.askYesNo("Deleting unit u0 destroys its data.");
        *output = ::testing::internal::GetCapturedStdout();
        std::cin.rdbuf(oldIn);
        // Resets end-of-file or fail flags a row may leave on std::cin, so the next row reads
        // normally.
        std::cin.clear();
        return answer;
    }

    // Members are built in declaration order, so the seam exists before the Shell.
    ShellSeam seam;
    Shell shell;
};

// Y or yes in any case means yes. N, No, an empty line or end of input means no, and the abort
// line follows. Any other answer, a lone blank included, repeats the warning and question. An
// over-long line counts as one wrong answer in full, however it ends.
TEST_F(ShellConfirm, AsksUntilTheAnswerIsYesOrNo) {
    const std::string warning = "Deleting unit u0 destroys its data.\n";
    const std::string question = "Do you want to continue ? Y|N [N]: ";
    const std::string aborted = "The command is aborted.\n";
    struct Case {
        const char* name;
        std::string input;
        bool answer;
        int questions;
    } cases[] = {
        {"maybe then YES", "maybe\nYES\n", true, 2},
        {"Y", "Y\n", true, 1},
        {"yes", "yes\nno\n", true, 1},
        {"N", "N\n", false, 1},
        {"No", "No\n", false, 1},
        {"empty line", "\ny\n", false, 1},
        {"end of input", "", false, 1},
        {"end of input after a wrong answer", "ok", false, 2},
        {"blank is not empty", " \nn\n", false, 2},
        // The tail of an over-long answer is not the next answer.
        {"long line ending in y", std::string(254, 'x') + "y\nno\n", false, 2},
        {"long line of y", std::string(1000, 'y') + "\nyes\n", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(ask(c.input, &out), c.answer);
        std::string expected;
        // Each question asked prints the warning and then the prompt; the abort line comes only
        // after a no.
        for (int i = 0; i < c.questions; ++i) expected += warning + question;
        if (!c.answer) expected += aborted;
        EXPECT_EQ(out, expected);
    }
}

// confirm prints the stream's text as the warning, then the same question.
TEST_F(ShellConfirm, ConfirmShowsTheStreamText) {
    std::istringstream in("y\n");
    std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
    std::stringstream warning;
    warning << "Removing port p3.";
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(shell.confirm(warning));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Removing port p3.\nDo you want to continue ? Y|N [N]: ");
    std::cin.rdbuf(oldIn);
}

}  // namespace

// With an x86 build, x86_64 and a86_64 are refused while i686 and an empty name are accepted. With
// an x86_64 build every listed machine is accepted, aarch64 included.
TEST(HostArchitecture, OnlyAKernelWiderThanTheBuildIsRefused) {
    struct Case {
        const char* machine;
        const char* build;
        bool accepted;
    };
    const Case cases[] = {
        {"x86_64", "x86_64", true}, {"x86_64", "x86", false}, {"a86_64", "x86", false},
        {"i686", "x86", true},      {"i686", "x86_64", true}, {"aarch64", "x86_64", true},
        {"", "x86", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostArchitectureAccepted(c.machine, c.build), c.accepted) << c.machine << c.build;
}
