#include <gtest/gtest.h>

#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/cli/fcux.h"

namespace {

using ubotest::RecordingCli;

TEST(InterpreterPrint, StartsWithItsInitialState) {
    RecordingCli cli;
    EXPECT_EQ(cli.Flags, 0xFFFFFFFFu);
    EXPECT_STREQ(cli.Prompt.CStr(), "CLI > ");
    EXPECT_STREQ(cli.ContextPromptFormat.CStr(), "_%s> ");
    EXPECT_STREQ(cli.ContextPath.CStr(), "");
    EXPECT_EQ(cli.ContextCapacity, 16u);
    EXPECT_EQ(cli.ContextDepth, 0u);
    EXPECT_EQ(cli.HistorySize, 200u);
    EXPECT_EQ(cli.LogFile, -1);
    for (ubo::CCliString* name : cli.ContextNames) {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Length(), 0);
    }
    ASSERT_NE(cli.Session, nullptr);
    EXPECT_EQ(cli.Session->Handle, 0u);
    EXPECT_EQ(cli.Session->OpenCloseAllowed, 1u);
    EXPECT_STREQ(cli.OutputEcho("x"), "x");
}

// Formatted prints never pass their buffers: a longer text is cut there.
TEST(InterpreterPrint, EveryFormattedPrintIsCutAtItsBuffer) {
    RecordingCli cli;
    const std::string huge(5000, 'x');
    cli.Print("%s", huge.c_str());
    cli.PrintNoPage("%s", huge.c_str());
    cli.PrintStatusLine("%s", huge.c_str());
    EXPECT_EQ(cli.paged, std::string(1024, 'x'));
    EXPECT_EQ(cli.unpaged, std::string(1043, 'x'));
    EXPECT_EQ(cli.status, std::string(1043, 'x'));
}

TEST(InterpreterPrint, ParseErrorsPutTheCaretUnderTheColumn) {
    RecordingCli cli;
    cli.ShowParseError("Ambiguous command", "con", 0);
    EXPECT_EQ(cli.paged, "Parsing Error: <Ambiguous command>\n>>> con\n>>> ^\n");
    cli.paged.clear();
    cli.ShowParseError("Unrecognized switch for HELP command", "help /x", 5);
    EXPECT_EQ(cli.paged,
              "Parsing Error: <Unrecognized switch for HELP command>\n>>> help /x\n>>>      ^\n");
}

TEST(InterpreterPrint, FixedLinesAndHexWords) {
    RecordingCli cli;
    cli.PrintCommandNotFound();
    cli.PrintHex64(1, 2);
    EXPECT_EQ(cli.paged, "Command not found.\n0x0000000200000001");
}

// After the user quit the output at the page prompt, error lines still show.
TEST(InterpreterPrint, CommandErrorsOverrideAQuitOutput) {
    RecordingCli cli;
    ubo::fcux_SetOutputOff();
    cli.PrintCommandError("Adapter not open");
    EXPECT_EQ(cli.paged, "Command Error: <Adapter not open>\n");
    ASSERT_EQ(cli.outputOnWhilePrinting.size(), 1u);
    EXPECT_TRUE(cli.outputOnWhilePrinting[0]);
    EXPECT_EQ(ubo::fcux_IsOutputOn(), 0);
    ubo::fcux_SetOutputOn();
    cli.PrintCommandError("x");
    EXPECT_EQ(ubo::fcux_IsOutputOn(), 1);
}

class InterpreterLogTest : public ubotest::SandboxTest {};

TEST_F(InterpreterLogTest, TheLogGetsCommandsAndOutputButNoStatusLines) {
    RecordingCli cli;
    EXPECT_EQ(cli.CloseLogFile(), 0);
    ASSERT_EQ(cli.OpenLogFile("/cli.log", 0), 1);
    cli.EchoCommand("container list\n");
    cli.Print("Executing done %d\n", 3);
    cli.PrintStatusLine("progress 40%%");
    cli.PrintNoPage("unpaged\n");
    EXPECT_EQ(cli.CloseLogFile(), 1);
    EXPECT_EQ(cli.CloseLogFile(), 0);
    EXPECT_EQ(ubotest::readHostFile(inSandbox("/cli.log")),
              "COMMAND: container list\nExecuting: container list\nExecuting done 3\n");
    EXPECT_EQ(cli.paged, "Executing: container list\nExecuting done 3\n");

    // Append keeps what is there; a new log without it starts empty.
    ASSERT_EQ(cli.OpenLogFile("/cli.log", 1), 1);
    cli.Print("more\n");
    ASSERT_EQ(cli.OpenLogFile("/cli.log", 1), 1);  // closes the first one
    cli.Print("again\n");
    cli.CloseLogFile();
    EXPECT_EQ(
        ubotest::readHostFile(inSandbox("/cli.log")),
        "COMMAND: container list\nExecuting: container list\nExecuting done 3\nmore\nagain\n");
    ASSERT_EQ(cli.OpenLogFile("/cli.log", 0), 1);
    cli.CloseLogFile();
    EXPECT_EQ(ubotest::readHostFile(inSandbox("/cli.log")), "");
}

// The log is written as root at a path the user typed: a symbolic link or
// a directory there is refused, and a failed open leaves no log open.
TEST_F(InterpreterLogTest, TheLogRefusesLinksAndOtherFiles) {
    RecordingCli cli;
    ASSERT_EQ(cli.OpenLogFile("/cli.log", 0), 1);
    std::filesystem::create_directory(inSandbox("/dir"));
    ASSERT_EQ(::symlink(inSandbox("/target").c_str(), inSandbox("/link").c_str()), 0);
    EXPECT_EQ(cli.OpenLogFile("/link", 0), 0);
    EXPECT_EQ(cli.LogFile, -1);
    EXPECT_FALSE(std::filesystem::exists(inSandbox("/target")));
    EXPECT_EQ(cli.OpenLogFile("/dir", 1), 0);
    EXPECT_EQ(cli.OpenLogFile("/no/such/dir/log", 0), 0);
    EXPECT_EQ(cli.CloseLogFile(), 0);
}

}  // namespace
