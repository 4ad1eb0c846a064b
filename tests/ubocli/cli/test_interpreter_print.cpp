#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/fcux.h"
#include "ubocli/cli/param_list.h"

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

// An interpreter whose output and status lines go to one screen, as on the
// terminal, so that their order shows.
class OneScreenCli : public RecordingCli {
  public:
    int Output(const char* text) override {
        screen += text;
        return 1;
    }
    void OutputStatus(const char* text) override { screen += text; }
    std::string screen;
};

// The adapter-event thread's status lines go between whole lines of a
// command's output: one waits while a line is being printed in pieces, and
// the recursive hold of a command echo lets its own print through.
TEST(InterpreterPrint, StatusLinesFromAnotherThreadGoBetweenWholeLines) {
    OneScreenCli cli;
    cli.StatusLineWait = std::chrono::hours(1);  // never printed regardless here
    constexpr int kLines = 300, kStatusLines = 60;
    std::thread events([&cli] {
        for (int i = 0; i < kStatusLines; ++i) cli.PrintStatusLine("Stat:%d\n", i);
    });
    for (int i = 0; i < kLines; ++i) {
        if (i % 10 == 0) cli.EchoCommand("task list\n");
        cli.Print("line %d", i);
        cli.Print(" of the output\n");
    }
    events.join();
    std::istringstream in(cli.screen);
    int line = 0, status = 0;
    for (std::string text; std::getline(in, text);) {
        if (text == "Executing: task list") continue;
        if (text.rfind("Stat:", 0) == 0) {
            EXPECT_EQ(text, "Stat:" + std::to_string(status++));
        } else {
            EXPECT_EQ(text, "line " + std::to_string(line++) + " of the output");
        }
    }
    EXPECT_EQ(line, kLines);
    EXPECT_EQ(status, kStatusLines);
}

// Past its wait a status line is printed regardless: after a line that does
// not end, and while the command's output is held (the pager waiting on
// the user).
TEST(InterpreterPrint, AStatusLineIsPrintedRegardlessOnceItsWaitIsOver) {
    OneScreenCli cli;
    cli.StatusLineWait = std::chrono::milliseconds(10);
    cli.Print("Continue? ");
    cli.PrintStatusLine("Stat:a\n");
    EXPECT_EQ(cli.screen, "Continue? Stat:a\n");

    struct HeldCli : RecordingCli {
        int Output(const char*) override {
            entered.set_value();
            release.get_future().wait();
            return 1;
        }
        std::promise<void> entered, release;
    } held;
    held.StatusLineWait = std::chrono::milliseconds(10);
    std::thread command([&held] { held.Print("a page\n"); });
    held.entered.get_future().wait();
    held.PrintStatusLine("Stat:b\n");
    EXPECT_EQ(held.status, "Stat:b\n");
    held.release.set_value();
    command.join();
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

// The log file's descriptor as a full disk or a size limit leaves it: the
// file takes `room` more bytes (a write across the edge is cut there), then
// every write fails; its close fails with `closeError`.
class FullLogSeam : public ubotest::FastClockSeam {
  public:
    int fd = -1;
    size_t room = 0;
    int closeError = 0;
    ssize_t write(int f, const void* b, size_t n) override {
        if (f != fd) return FastClockSeam::write(f, b, n);
        if (room == 0) {
            errno = EFBIG;
            return -1;
        }
        n = std::min(n, room);
        room -= n;
        return FastClockSeam::write(f, b, n);
    }
    int close(int f) override {
        const int rc = FastClockSeam::close(f);
        if (f != fd || closeError == 0) return rc;
        errno = closeError;
        return -1;
    }
};

// A log that could not be written to is said once on standard error, the
// file stops where the failure began, and logfile end tells the user; the
// terminal gets every line all along.
TEST_F(InterpreterLogTest, AFailedWriteOrCloseIsReportedAndTheLogStops) {
    struct Case {
        size_t room;
        int closeError;
        std::string file, errors, end;
    } cases[] = {
        {12, 0, "File /cli.lo",
         "Could not write to log file /cli.log: File too large. The log ends here.\n",
         "Command Error: <Log file /cli.log is incomplete: writing to it failed (File too "
         "large).>\n"},
        {4096, EIO, "File /cli.log receiving all output.\nfirst\nsecond\n", "",
         "Command Error: <Could not close log file /cli.log: Input/output error.>\n"},
        {0, EIO, "", "Could not write to log file /cli.log: File too large. The log ends here.\n",
         "Command Error: <Log file /cli.log is incomplete: writing to it failed (File too "
         "large).>\nCommand Error: <Could not close log file /cli.log: Input/output "
         "error.>\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.room);
        FullLogSeam seam;
        RecordingCli cli;
        ASSERT_EQ(cli.OpenLogFile("/cli.log", 0), 1);
        seam.fd = cli.LogFile;
        seam.room = k.room;
        seam.closeError = k.closeError;
        testing::internal::CaptureStderr();
        cli.Print("File /cli.log receiving all output.\n");
        cli.Print("first\n");
        seam.room += 4096;  // room again: a log that failed stays ended, with no hole
        cli.Print("second\n");
        EXPECT_EQ(cli.paged, "File /cli.log receiving all output.\nfirst\nsecond\n");
        cli.paged.clear();
        ubo::CParamList params;
        const int done = ubo::CmdLogfileEnd(cli, params);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.errors);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(cli.paged, k.end);
        EXPECT_EQ(cli.LogFile, -1);
        EXPECT_EQ(ubotest::readHostFile(inSandbox("/cli.log")), k.file);
    }
}

// A log closed on the way (by the next one, or at the end) has nobody to
// answer to: its failed close is said on standard error.
TEST_F(InterpreterLogTest, AFailedCloseOnTheWayIsSaidOnStandardError) {
    FullLogSeam seam;
    RecordingCli cli;
    ASSERT_EQ(cli.OpenLogFile("/first.log", 0), 1);
    seam.fd = cli.LogFile;
    seam.room = 4096;
    seam.closeError = ENOSPC;
    testing::internal::CaptureStderr();
    ASSERT_EQ(cli.OpenLogFile("/second.log", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not close log file /first.log: No space left on device.\n");
    seam.fd = -1;
    ubo::CParamList params;
    EXPECT_EQ(ubo::CmdLogfileEnd(cli, params), 1);
    EXPECT_EQ(cli.paged, "Log file closed.");
}

}  // namespace
