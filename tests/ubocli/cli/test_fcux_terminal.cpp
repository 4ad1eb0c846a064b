/*
 * Drives the curses front end through the fake screen from TerminalTest, checking what it draws
 * and the output cursor it keeps. The output tests cover wrapping at the screen edge, the page
 * prompt at the bottom and the keys that answer it, quitting early, narrow prompts and the status
 * line with its mode indicator. The line editor tests feed key codes for cursor movement, insert
 * and overwrite, history, the caller's buffer size, the end of input and a resize. The last test
 * starts the real curses screen with bytes read from a pipe and checks that bytes above 127 act as
 * no command key.
 */
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ubocli/cli/cli_test_support.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/cli/fcux.h"
#include "ubocli/cli/fcux_curses.h"
#include "ubocli/cli/text_list.h"
#include "ubocli/os/signals.h"

namespace {

using ubo::fcux_PrintOutput;
using ubotest::Drawn;

// The full page prompt, drawn on wide screens; narrower screens get the shorter forms in
// NarrowScreensShowShorterPrompts.
constexpr const char* kLongPrompt =
    "( <SPACEBAR>:next screen, <Enter>:next line, <C>:Continuous, <Q>:Quit Early )";
constexpr int kResizeKey = -3;  // the fake screen changes size and signals it

class TerminalOutputTest : public ubotest::TerminalTest {
  protected:
    // Prints `count` numbered lines as a paged command would; the number of
    // lines printed before the output ended.
    int printLines(int count, int* result) {
        *result = 1;
        // The loop stops at the first line whose print returns 0 (an abort) and returns that
        // line's number.
        for (int i = 1; i <= count; ++i) {
            *result = fcux_PrintOutput(1, 1, ("line " + std::to_string(i) + "\n").c_str());
            if (*result == 0) return i;
        }
        return count;
    }
    // Exact matches are counted, because the prompt is drawn again each time it waits.
    int pagePrompts(const std::string& prompt) const {
        int n = 0;
        for (const std::string& t : screen->outputTexts()) n += t == prompt;
        return n;
    }
    bool shown(const std::string& text) const {
        for (const std::string& t : screen->outputTexts()) {
            if (t == text) return true;
        }
        return false;
    }
};

TEST_F(TerminalOutputTest, LongLinesWrapAtTheScreenEdge) {
    install(24, 80);
    // 80 + 80 + 40 characters on an 80-column screen fill rows 0 and 1 and leave the cursor at row
    // 2, column 40.
    const std::string text = std::string(80, 'a') + std::string(80, 'b') + std::string(40, 'c');
    ASSERT_EQ(fcux_PrintOutput(1, 1, text.c_str()), 1);
    EXPECT_EQ(screen->outputTexts(),
              (std::vector<std::string>{std::string(80, 'a'), std::string(80, 'b'),
                                        std::string(40, 'c')}));
    EXPECT_EQ(ubo::Terminal().GetOutputRow(), 2u);
    EXPECT_EQ(ubo::Terminal().GetOutputCol(), 40u);
    // Mode 0 echoes a command; a line feed ends a piece early.
    ASSERT_EQ(fcux_PrintOutput(0, 0, "container list\nx"), 1);
    EXPECT_EQ(screen->outputTexts().back(), "x");
    EXPECT_TRUE(shown("Executing: container list"));
    EXPECT_EQ(ubo::Terminal().GetOutputRow(), 3u);
}

TEST_F(TerminalOutputTest, AtTheBottomThePagePromptWaitsForAKey) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int lines;
        int prompts;
        int lastShown;  // the last numbered line that reached the screen
        int result;
    } cases[] = {
        {"space shows the next screenful", {' ', ' '}, 50, 2, 50, 1},
        {"enter shows one more line", {'\n', '\n', 'q'}, 50, 3, 25, 1},
        {"C shows the rest", {'C'}, 50, 1, 50, 1},
        // Other keys leave the prompt waiting (it is drawn again).
        {"Q swallows the rest", {'x', 'Q'}, 50, 2, 23, 1},
        {"Ctrl-C aborts", {3}, 50, 1, 23, 0},
        // No key will come once the input has ended: nothing is held back.
        {"the input's end shows the rest", {ubo::kKeyEnd}, 50, 1, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(24, 80);
        screen->keys = c.keys;
        int result = 1;
        printLines(c.lines, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(pagePrompts(kLongPrompt), c.prompts);
        EXPECT_TRUE(shown("line " + std::to_string(c.lastShown)));
        EXPECT_FALSE(shown("line " + std::to_string(c.lastShown + 1)));
        // Every key was read and no more was asked for.
        EXPECT_EQ(screen->nextKey, c.keys.size());
        // TearDown is called by hand because install is repeated within the one test.
        TearDown();
    }
}

TEST_F(TerminalOutputTest, AfterQuitOnlyErrorLinesAndTheNextPromptShow) {
    install(24, 80);
    // 'q' at the first prompt turns output off.
    screen->keys = {'q'};
    int result = 1;
    printLines(40, &result);
    EXPECT_EQ(ubo::fcux_IsOutputOn(), 0);
    // The print still reports success while output is off, but draws nothing.
    EXPECT_EQ(fcux_PrintOutput(1, 2, "swallowed\n"), 1);
    EXPECT_FALSE(shown("swallowed"));
    // Without this reset the prompt too would be swallowed.
    ubo::fcux_ResetPaging();  // the main loop, before the next prompt
    EXPECT_EQ(fcux_PrintOutput(1, 1, "CLI > "), 1);
    EXPECT_TRUE(shown("CLI > "));
}

TEST_F(TerminalOutputTest, UnpagedOutputNeverStops) {
    install(24, 80);
    // This output passes 23 lines without stopping.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(fcux_PrintOutput(0, 2, "x\n"), 1);
    EXPECT_EQ(pagePrompts(kLongPrompt), 0);
}

TEST_F(TerminalOutputTest, NarrowScreensShowShorterPrompts) {
    struct Case {
        int cols;
        std::string prompt;
    } cases[] = {
        {80, kLongPrompt},      {40, "(<SPACEBAR>,<Enter>,<C>,<Q>)"},
        {20, "(SPC,Entr,C,Q)"}, {14, "SPC,Entr,C,Q)"},
        {10, "Entr,C,Q)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        install(24, c.cols);
        screen->keys = {'c'};
        int result = 1;
        printLines(30, &result);
        EXPECT_EQ(pagePrompts(c.prompt), 1);
        TearDown();
    }
}

TEST_F(TerminalOutputTest, TheStatusLineKeepsTheIndicatorAtItsRightEnd) {
    install(24, 80);
    ubo::DrawModeIndicator(ubo::Terminal());
    ubo::fcux_PrintStatus("Task 1: 40%");
    ASSERT_EQ(screen->drawn.size(), 2u);
    const Drawn& indicator = screen->drawn[0];
    EXPECT_EQ(indicator.selector, ubo::kStatusWindow);
    // The status text is padded to 71 characters, ending where the indicator begins: "Task 1: 40%"
    // is 11 characters plus 60 blanks.
    EXPECT_EQ(indicator.column, 71);
    EXPECT_EQ(indicator.text, " <INS>");
    const Drawn& status = screen->drawn[1];
    EXPECT_EQ(status.column, 0);
    EXPECT_EQ(status.text, "Task 1: 40%" + std::string(71 - 11, ' '));
    // An empty status string draws nothing, so the drawn count stays at 2.
    ubo::fcux_PrintStatus("");  // ignored
    EXPECT_EQ(screen->drawn.size(), 2u);
}

class LineEditorTest : public TerminalOutputTest {
  protected:
    void SetUp() override {
        install(24, 80);
        // A prompt hook is set, so a redraw after a resize can print "CLI > " before the line.
        ubo::Terminal().Hooks.buildPrompt = [](ubo::CCliString& p) { p = "CLI > "; };
    }
    // Enter is appended to end the line. The buffer is prefilled with '#' so the terminator has to
    // be written. The check that every key was read catches an editor that stops early.
    std::string edit(std::vector<int> keys, int n = 1024, int* result = nullptr) {
        keys.push_back('\n');
        screen->keys = keys;
        screen->nextKey = 0;
        std::vector<char> buffer(static_cast<size_t>(n), '#');
        const int r = ubo::fcux_GetUserInput(buffer.data(), n);
        if (result != nullptr) *result = r;
        EXPECT_EQ(screen->nextKey, keys.size());
        return buffer.data();
    }
};

std::vector<int> Keys(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
}

TEST_F(LineEditorTest, EditsWithCursorKeysInsertAndOverwrite) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string line;
    } cases[] = {
        {"typing", Keys("open ubo0"), "open ubo0"},
        {"insert inside", {'a', 'b', 'c', KEY_LEFT, 'X'}, "abXc"},
        {"overwrite after the insert key", {'a', 'b', 'c', KEY_HOME, KEY_IC, 'X', 'Y'}, "XYc"},
        {"escape sequence of the insert key", {'a', 'b', KEY_HOME, 27, '[', '2', '~', 'Z'}, "Zb"},
        {"a lone escape is ignored", {'a', 27, -1, -1, -1, -1, 'b'}, "ab"},
        {"backspace deletes before the cursor", {'a', 'b', 'c', KEY_LEFT, KEY_BACKSPACE}, "ac"},
        {"delete removes at the cursor", {'a', 'b', 'c', KEY_HOME, 127}, "bc"},
        {"delete at the end does nothing", {'a', 'b', 127}, "ab"},
        {"end and right stop at the text's end", {'a', KEY_HOME, KEY_END, KEY_RIGHT, 'b'}, "ab"},
        {"left stops at the start", {KEY_LEFT, KEY_BACKSPACE, 'a'}, "a"},
        {"other keys are ignored", {'a', 1, KEY_F(1), 200, 'b'}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Insert mode is set again on each case, because the overwrite case toggles it with
        // KEY_IC.
        ubo::Terminal().InsertMode = 1;
        int result = -1;
        EXPECT_EQ(edit(c.keys, 1024, &result), c.line);
        EXPECT_EQ(result, 1);
    }
    // After each line the editor releases the caller's buffer and clears its active state.
    EXPECT_EQ(ubo::Terminal().InputActive, 0u);
    EXPECT_EQ(ubo::Terminal().InputBuffer, nullptr);
}

TEST_F(LineEditorTest, TheInsertKeySwitchesTheIndicator) {
    // The first KEY_IC switches to overwrite and draws " <OVR>" in the status window once; the
    // second switches back to insert.
    edit({KEY_IC});
    std::vector<std::string> indicators;
    for (const Drawn& d : screen->drawn) {
        if (d.selector == ubo::kStatusWindow) indicators.push_back(d.text);
    }
    EXPECT_EQ(indicators, std::vector<std::string>{" <OVR>"});
    edit({KEY_IC});
    EXPECT_EQ(ubo::Terminal().InsertMode, 1u);
}

// The caller's buffer holds n - 1 characters and the terminator: typing
// and inserting stop there, overwriting does not.
TEST_F(LineEditorTest, TheLineStopsAtTheCallersBuffer) {
    EXPECT_EQ(edit(Keys("abcdefgh"), 5), "abcd");
    // In insert mode a full buffer refuses the extra 'Z'. After KEY_IC, overwriting at the start
    // replaces 'a', because the length does not grow.
    EXPECT_EQ(edit({'a', 'b', 'c', 'd', KEY_HOME, 'Z'}, 5), "abcd");
    EXPECT_EQ(edit({'a', 'b', 'c', 'd', KEY_HOME, KEY_IC, 'Z'}, 5), "Zbcd");
    // The KEY_IC on the line above left overwrite mode on.
    ubo::Terminal().InsertMode = 1;
    // With n of 1 only the terminator fits, so nothing typed is kept.
    EXPECT_EQ(edit(Keys("abc"), 1), "");
}

TEST_F(LineEditorTest, ArrowKeysBringBackTheHistory) {
    for (const char* line : {"one", "two", "three"}) ubo::fcux_AddCommandToList(200, line);
    // The position in the history is kept between calls. Two Ups reach "two", then Down gives
    // "three", a further Down gives an empty line, and a fresh Up gives "three" again, with typing
    // continuing at its end.
    EXPECT_EQ(edit({KEY_UP, KEY_UP}), "two");
    EXPECT_EQ(edit({KEY_DOWN}), "three");
    EXPECT_EQ(edit({KEY_DOWN}), "");
    EXPECT_EQ(edit({KEY_UP, 'x'}), "threex");
    // A shorter entry erases what is left of a longer one.
    EXPECT_EQ(edit({'l', 'o', 'n', 'g', 'e', 'r', KEY_UP}), "two");
    const Drawn& last = screen->drawn.back();
    // The shorter "two" is padded with three blanks, one for each extra character of "longer".
    EXPECT_EQ(last.text, "two   ");
}

TEST_F(LineEditorTest, TheInputsEndEndsTheSessionAfterTheLastLine) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int result;
        // With nothing typed, the end of input returns 0. A partial line returns 1 with the text
        // typed so far.
        std::string line;
    } cases[] = {
        {"nothing typed ends the session", {ubo::kKeyEnd}, 0, ""},
        {"a line without its end still runs", {'a', 'b', ubo::kKeyEnd}, 1, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->keys = c.keys;
        screen->nextKey = 0;
        std::vector<char> buffer(1024, '#');
        EXPECT_EQ(ubo::fcux_GetUserInput(buffer.data(), 1024), c.result);
        EXPECT_EQ(std::string(buffer.data()), c.line);
        EXPECT_EQ(screen->nextKey, c.keys.size());
    }
    EXPECT_EQ(ubo::Terminal().InputActive, 0u);
}

TEST_F(LineEditorTest, OutputContinuesBehindTheEnteredLine) {
    ubo::Terminal().SetOutputCursor(3, 6);
    // From column 6, 100 characters reach 106, which wraps to row 4, column 26 on an 80-column
    // screen.
    edit(Keys(std::string(100, 'x')));
    EXPECT_EQ(ubo::Terminal().GetOutputRow(), 4u);
    EXPECT_EQ(ubo::Terminal().GetOutputCol(), 26u);
}

TEST_F(LineEditorTest, AResizeRedrawsTheLineAtTheTop) {
    // fcux_ResetWindow is installed as the resize handler for this test only, and the handler is
    // cleared at the end.
    ubo::OrvUxInitSignal(nullptr, ubo::fcux_ResetWindow);
    ubo::Terminal().SetOutputCursor(10, 6);
    struct ResizingScreen : ubotest::FakeScreen {
        using FakeScreen::FakeScreen;
        int ReadKey(ubo::FcuxTerminal& term) override {
            const int key = FakeScreen::ReadKey(term);
            if (key != kResizeKey) return key;
            resize(30, 100);
            ::raise(SIGWINCH);  // only marks it: the key wait rebuilds
            return ubo::kKeyNone;
        }
    };
    auto* resizing = new ResizingScreen(24, 80);
    ubo::FcuxTerminal& term = ubo::Terminal();
    term.Backend = resizing;
    // The fixture's screen is replaced, and the pointer is kept so TearDown frees the resizing
    // one.
    delete screen;
    screen = resizing;
    // After one rebuild the line is redrawn from row 0, column 0 as "CLI > ab". Typing 'c' leaves
    // the cursor at 6 + 3 = 9.
    EXPECT_EQ(edit({'a', 'b', kResizeKey, 'c'}), "abc");
    EXPECT_EQ(screen->rebuilds, 1);
    bool redrawn = false;
    for (const Drawn& d : screen->drawn) {
        redrawn |= d.row == 0 && d.column == 0 && d.text == "CLI > ab";
    }
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(term.GetOutputRow(), 0u);
    EXPECT_EQ(term.GetOutputCol(), 9u);
    ubo::OrvUxInitSignal(nullptr, nullptr);
}

// The real curses screen, its keys read from a pipe: a byte above 127 is
// a key of its own, never the key of its low seven bits (0x83 is no Ctrl-C,
// 0xD1 no Q, 0x8A no Enter). Each byte is typed in the line editor between
// two letters, and at the page prompt before Enter; a UTF-8 letter ("ă",
// C4 83) is typed at the editor too.
TEST(CursesKeysTest, BytesAbove127AreNoKeysOfTheEditorOrThePagePrompt) {
    // The seam records signals instead of sending them, so a byte read as Ctrl-C would show up as
    // a count rather than interrupting the test.
    struct SignalSeam : ubotest::FastClockSeam {
        int signalSelf(int signal) override {
            signals.push_back(signal);
            return 0;
        }
        std::vector<int> signals;
    } seam;
    struct Row {
        std::string typed, want;
    };
    std::vector<Row> editorRows, pageRows;
    for (int b = 128; b <= 255; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string name = "byte " + std::to_string(b) + ": ";
        // The editor should drop the high byte and keep "xy". At the page prompt, the byte is
        // ignored and the following Enter shows one more line, so the count goes from 5 to 6.
        editorRows.push_back({"x" + byte + "y\n", name + "line \"xy\", result 1, signals 0"});
        pageRows.push_back({byte + "\n", name + "result 1, lines 6, output on 1, suspended 0"});
    }
    editorRows.push_back({"x\xC4\x83y\n", "utf-8: line \"xy\", result 1, signals 0"});
    // All the input is written at once and the write end closed, so the end of input follows the
    // last row.
    std::string input;
    for (const Row& r : editorRows) input += r.typed;
    for (const Row& r : pageRows) input += r.typed;

    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(write(keys[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(keys[1]);
    std::fflush(stdout);
    const int savedIn = dup(STDIN_FILENO);
    const int savedOut = dup(STDOUT_FILENO);
    // Curses draws on standard output; it goes to /dev/null so gtest's own output is not mixed
    // with escape sequences.
    const int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    dup2(keys[0], STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    // TERM is set so curses can start without depending on the environment the tests run in.
    setenv("TERM", "xterm", 1);

    // Nothing is asserted while the screen is up: standard output is
    // /dev/null then.
    std::vector<std::string> got;
    ubo::FcuxTerminal& term = ubo::Terminal();
    term.Backend = &ubo::CursesScreen();
    ubo::InitCurses(term);
    for (size_t i = 0; i < editorRows.size(); ++i) {
        const size_t before = seam.signals.size();
        char line[1024] = "#";
        const int result = ubo::GetUserInput(term, line, sizeof line);
        got.push_back((i + 128 < 256 ? "byte " + std::to_string(i + 128) : std::string("utf-8")) +
                      ": line \"" + line + "\", result " + std::to_string(result) + ", signals " +
                      std::to_string(seam.signals.size() - before));
    }
    for (size_t i = 0; i < pageRows.size(); ++i) {
        // The paging state is reset before each row, then five lines are counted so DoOutputPaging
        // starts from a known count.
        ubo::fcux_ResetPaging();
        for (int n = 0; n < 5; ++n) term.IncLineCount();
        const int result = ubo::DoOutputPaging(term);
        got.push_back("byte " + std::to_string(i + 128) + ": result " + std::to_string(result) +
                      ", lines " + std::to_string(term.LineCount) + ", output on " +
                      std::to_string(term.OutputOn) + ", suspended " +
                      std::to_string(term.PagingSuspended));
    }
    int last = ubo::kKeyNone;
    while (last == ubo::kKeyNone) last = ubo::GetChar(term);
    ubo::EndCurses(term);
    // The active flag is cleared, so later tests do not find a curses screen in use.
    term.CursesActive = 0;
    ubo::fcux_ResetPaging();

    std::fflush(stdout);
    // The saved descriptors restore standard input and output before any assertion prints.
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    for (int fd : {savedIn, savedOut, null, keys[0]}) close(fd);

    std::vector<std::string> want;
    for (const Row& r : editorRows) want.push_back(r.want);
    for (const Row& r : pageRows) want.push_back(r.want);
    ASSERT_EQ(got.size(), want.size());
    std::string wrong;
    // All mismatched rows are gathered into one failure message.
    for (size_t i = 0; i < want.size(); ++i) {
        if (got[i] != want[i]) wrong += got[i] + "\n";
    }
    EXPECT_EQ(wrong, "") << "rows that differ from what was typed";
    // Every byte typed was read, and nothing more.
    EXPECT_EQ(last, ubo::kKeyEnd);
}

}  // namespace
