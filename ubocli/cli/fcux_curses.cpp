// The curses screen: start, end and rebuild of the windows, the one routine
// that writes text, keys, and the terminal's restore from a signal handler.
#include "ubocli/cli/fcux_curses.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ubocli/cli/fcux.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/signals.h"

namespace ubo {

namespace {

constexpr int kKeyWaitMs = 50;  // a key read waits this long for a key

// What a fatal-signal handler needs to put the terminal back, prepared while
// curses starts: the modes before it started and the terminal's own restore
// sequence (leave the alternate screen, show the cursor, plain attributes).
struct SignalRestore {
    struct termios modes {};
    bool haveModes = false;
    char sequence[256] = {};
    size_t sequenceLength = 0;
};
SignalRestore g_restore;
bool g_screenUp = false;  // between InitCurses and EndCurses

// An exit while the screen is up (a library that ends the process, a
// handler that calls exit) still gives the terminal back.
void RestoreTerminalAtExit() {
    if (g_screenUp) RestoreTerminalFromSignal();
}

void AppendCapability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
    const size_t length = std::strlen(value);
    if (g_restore.sequenceLength + length >= sizeof g_restore.sequence) return;
    std::memcpy(g_restore.sequence + g_restore.sequenceLength, value, length);
    g_restore.sequenceLength += length;
}

// Keys keep their eighth bit: without meta mode curses strips it, and it
// turns meta mode on by itself only when the output is an 8-bit terminal
// (not when it is a file or a pipe), so that 0x83 would read as Ctrl-C and
// 0xD1 as Q. Only the reading is asked for: the terminal's meta-on sequence,
// which would change what its Alt key sends (for the shell after the program
// too), is never sent. meta() sends the string of the library's own copy of
// the terminal description, the one tigetstr returns (the term.h variable is
// another copy), so that string is emptied for the call and then put back.
void KeepEighthBit(WINDOW* window) {
    char* const sequence = tigetstr(const_cast<char*>("smm"));
    const bool present = sequence != nullptr && sequence != reinterpret_cast<char*>(-1);
    const char first = present ? sequence[0] : '\0';
    if (present) sequence[0] = '\0';
    meta(window, TRUE);
    if (present) sequence[0] = first;
}

// The windows for the current screen size.
void BuildWindows(FcuxTerminal& term) {
    term.SetScreen(stdscr);
    WINDOW* output = newwin(LINES - 1, COLS, 0, 0);
    if (output != nullptr) {
        scrollok(output, TRUE);
        keypad(output, TRUE);
        nodelay(output, TRUE);  // the key read waits by itself (ReadKey)
        KeepEighthBit(output);
    }
    term.SetOutputWindow(output);
    term.SetStatusWindow(newwin(1, 0, LINES - 1, 0));
}

void DropWindows(FcuxTerminal& term) {
    if (term.GetOutputWindow() != nullptr) delwin(term.GetOutputWindow());
    if (term.GetStatusWindow() != nullptr) delwin(term.GetStatusWindow());
    term.SetOutputWindow(nullptr);
    term.SetStatusWindow(nullptr);
}

class CursesBackend final : public FcuxScreen {
  public:
    int Lines() override { return LINES; }
    int Cols() override { return COLS; }

    void DoPrint(FcuxTerminal& term, int selector, int row, int column, const char* text,
                 int nextRow, int nextColumn, bool scroll) override {
        const uint32_t keptRow = term.GetOutputRow();
        const uint32_t keptCol = term.GetOutputCol();
        FCUX_AUTORELEASE_MUTEX lock(selector == kStatusWindow ? "STATUS" : "OUTPUT",
                                    term.GetMutex());
        WINDOW* output = term.GetOutputWindow();
        WINDOW* window = selector == kOutputWindow   ? output
                         : selector == kStatusWindow ? term.GetStatusWindow()
                                                     : term.GetScreen();
        if (window == nullptr || output == nullptr) return;  // the terminal has ended
        // Text reaching the last column of the bottom row scrolls by itself.
        if (scroll && row >= LINES - 2 && column + static_cast<int>(std::strlen(text)) >= COLS) {
            scroll = false;
        }
        if (wmove(window, row, column) != ERR) waddnstr(window, text, -1);
        if (selector == kStatusWindow) {
            touchwin(window);
            wrefresh(window);
            nextRow = static_cast<int>(keptRow);
            nextColumn = static_cast<int>(keptCol);
        }
        if (scroll) wscrl(output, 1);
        term.SetOutputCursor(static_cast<uint32_t>(nextRow), static_cast<uint32_t>(nextColumn));
        wmove(output, nextRow, nextColumn);
        wrefresh(output);
    }

    void PlaceCursor(FcuxTerminal& term, int row, int column) override {
        FCUX_AUTORELEASE_MUTEX lock("OUTPUT", term.GetMutex());
        if (WINDOW* output = term.GetOutputWindow()) {
            wmove(output, row, column);
            wrefresh(output);
        }
    }

    int ReadKey(FcuxTerminal& term) override {
        WINDOW* output = term.GetOutputWindow();
        if (output == nullptr) return kKeyNone;
        int key = wgetch(output);
        if (key != ERR) return key;
        // Nothing buffered: sleep until input is readable, a signal comes
        // or the wait is over. Readable and still no key is the input's end
        // (read gave 0 or failed), which curses reports like "no key".
        if (sys::os().waitForInput(STDIN_FILENO, kKeyWaitMs) <= 0) return kKeyNone;
        key = wgetch(output);
        return key == ERR ? kKeyEnd : key;
    }

    bool Rebuild(FcuxTerminal& term) override {
        FCUX_AUTORELEASE_MUTEX lock("ResetCurses", term.GetMutex());
        if (term.GetScreen() == nullptr) return false;
        endwin();
        // The program's own handler took the window-size signal: ask the
        // terminal for its size.
        struct winsize size {};
        if (sys::os().terminalSize(STDOUT_FILENO, &size) == 0 && size.ws_row > 1 &&
            size.ws_col > 0) {
            resizeterm(size.ws_row, size.ws_col);
        }
        refresh();
        DropWindows(term);
        BuildWindows(term);
        for (WINDOW* w : {term.GetOutputWindow(), term.GetStatusWindow()}) {
            if (w == nullptr) continue;
            touchwin(w);
            wrefresh(w);
        }
        noecho();
        raw();
        return true;
    }
};

}  // namespace

FcuxScreen& CursesScreen() {
    static CursesBackend backend;
    return backend;
}

void RestoreTerminalFromSignal() {
    if (g_restore.sequenceLength > 0) {
        (void)!sys::os().writeTerminal(STDOUT_FILENO, g_restore.sequence, g_restore.sequenceLength);
    }
    if (g_restore.haveModes) sys::os().setTerminalModes(STDIN_FILENO, &g_restore.modes);
}

void InitCurses(FcuxTerminal& term) {
    term.SetCursesActive();
    {
        FCUX_AUTORELEASE_MUTEX lock("InitCurses", term.GetMutex());
        g_restore.haveModes = sys::os().terminalModes(STDIN_FILENO, &g_restore.modes) == 0;
        // The screen size is the terminal's own, at the start as after a
        // resize: asked of the terminal, never what LINES or COLUMNS in the
        // environment or the terminal description say.
        use_env(FALSE);
        use_tioctl(TRUE);
        initscr();
        refresh();
        g_restore.sequenceLength = 0;
        for (const char* capability : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
            AppendCapability(capability);
        }
        BuildWindows(term);
        term.SetOutputCursor(0, 0);
        term.ClrLineCount();
        term.ClrPagingSuspended();
        noecho();
        raw();
        term.ClrNeedToResetCurses();
        OrvUxInitSignal(RestoreTerminalFromSignal, fcux_ResetWindow);
        static const bool atExit = (std::atexit(RestoreTerminalAtExit), true);
        (void)atExit;
        g_screenUp = true;
    }
    DrawModeIndicator(term);
    if (term.Hooks.printBanner != nullptr) term.Hooks.printBanner();
}

void EndCurses(FcuxTerminal& term) {
    FCUX_AUTORELEASE_MUTEX lock("EndCurses", term.GetMutex());
    echo();
    noraw();
    if (term.GetScreen() != nullptr) endwin();
    g_screenUp = false;
    DropWindows(term);
    term.SetScreen(nullptr);
    OrvUxInitSignal(nullptr, nullptr);
}

}  // namespace ubo
