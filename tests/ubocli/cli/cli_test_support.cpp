/*
 * Implements the recording screen and its installation: FakeScreen logs every write and moves the
 * terminal's output cursor to the position the write reports, and TerminalTest puts the fake onto
 * the process-wide terminal and restores that terminal in TearDown.
 */
#include "tests/ubocli/cli/cli_test_support.h"

#include "ubocli/cli/fcux.h"
#include "ubocli/cli/fcux_curses.h"

namespace ubotest {

bool RecordingCli::outputOnNow() {
    return ubo::fcux_IsOutputOn() != 0;
}

void FakeScreen::DoPrint(ubo::FcuxTerminal& term, int selector, int row, int column,
                         const char* text, int nextRow, int nextColumn, bool scroll) {
    drawn.push_back({selector, row, column, text, nextRow, nextColumn, scroll});
    // Status-window writes are logged but leave the output cursor where the output window left it.
    if (selector == ubo::kStatusWindow) return;  // the output cursor stays
    term.SetOutputCursor(static_cast<uint32_t>(nextRow), static_cast<uint32_t>(nextColumn));
}

int FakeScreen::ReadKey(ubo::FcuxTerminal&) {
    // Past the scripted keys the user presses Enter, so no loop waits for ever.
    return nextKey < keys.size() ? keys[nextKey++] : '\n';
}

// Writes to other windows and writes with empty text are left out.
std::vector<std::string> FakeScreen::outputTexts() const {
    std::vector<std::string> texts;
    for (const Drawn& d : drawn) {
        if (d.selector == ubo::kOutputWindow && !d.text.empty()) texts.push_back(d.text);
    }
    return texts;
}

void TerminalTest::install(int lines, int cols) {
    screen = new FakeScreen(lines, cols);
    ubo::FcuxTerminal& term = ubo::Terminal();
    term.Backend = screen;
    term.CursesActive = 1;
    term.SetOutputCursor(0, 0);
}

// The curses screen is put back before the fake is deleted, so the terminal is not left pointing
// at freed memory.
void TerminalTest::TearDown() {
    ubo::FcuxTerminal& term = ubo::Terminal();
    term.Backend = &ubo::CursesScreen();
    term.CursesActive = 0;
    term.NeedToResetCurses = 0;
    term.InsertMode = 1;
    term.Hooks = {};
    ubo::fcux_ResetPaging();
    term.SetDoPage();
    term.SetOutputCursor(0, 0);
    delete screen;
    screen = nullptr;
}

}  // namespace ubotest
