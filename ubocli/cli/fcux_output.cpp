// The full-screen terminal's output: command output wrapped at the screen
// edge and paged, the status line with the insert/overwrite indicator, and
// the rebuild after a window-size change.
#include <cstdio>
#include <cstring>
#include <string>

#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/cli/fcux_curses.h"
#include "ubocli/os/debug_log.h"

namespace ubo {

namespace {

constexpr const char* kExecutingPrefix = "Executing: ";
// This is the widest status text; the line buffer below holds it plus its terminator.
constexpr int kMaxStatusWidth = 2047;
constexpr size_t kMaxIndicatorText = 250;  // file name and mode text together
constexpr uint32_t kPagePromptBuffer = 500;

// The debug log's file name while the log is in use; null otherwise.
const char* DebugLogShown() {
    return OrvUxDbgFileInUse() == 1 ? OrvUxDbgGetFileName() : nullptr;
}

// Room left of the indicator on the status line.
int StatusRoom(int cols, const char* logName) {
    // The indicator sits right of this column. For example, with 80 columns and a log named
    // "a.log", 80 - 7 - 11 = 62; with no log, 80 - 9 = 71.
    return logName != nullptr ? cols - 7 - (static_cast<int>(std::strlen(logName)) + 6) : cols - 9;
}

// The page prompt's Enter: a line feed, or the carriage return of a terminal
// that does not translate it. Deliberately both, so that Enter moves one
// line on from any terminal.
bool IsEnter(int key) {
    return key == '\n' || key == '\r';
}

}  // namespace

void DoPrint(FcuxTerminal& term, int selector, int row, int column, const char* text, int nextRow,
             int nextColumn, bool scroll) {
    // A pending rebuild runs first, so the text lands in windows that match the current size.
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    term.Backend->DoPrint(term, selector, row, column, text, nextRow, nextColumn, scroll);
}

void ResetCurses(FcuxTerminal& term) {
    // The mark is cleared before rebuilding, because the drawing calls below check it and would
    // otherwise start the rebuild again.
    term.ClrNeedToResetCurses();
    if (!term.Backend->Rebuild(term)) return;
    term.ClrLineCount();
    term.SetOutputCursor(0, 0);
    DrawModeIndicator(term);
    // The line being edited comes back at the top of the new window.
    if (term.InputActive != 0 && term.PromptText != nullptr && term.InputBuffer != nullptr) {
        std::string line = std::string(term.PromptText) + term.InputBuffer;
        DoPrint(term, kOutputWindow, 0, 0, line.c_str(), 0, 0, false);
        term.InputRow = static_cast<int32_t>(term.GetOutputRow());
        PrintInput(term, 0, term.InputCursor, kDisplayCursor, 0);
    }
}

void PrintStatus(FcuxTerminal& term, int column, const char* text) {
    DoPrint(term, kStatusWindow, 0, column, text, static_cast<int>(term.GetOutputRow()),
            static_cast<int>(term.GetOutputCol()), false);
}

void DrawModeIndicator(FcuxTerminal& term) {
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    const int cols = term.ScreenWidth();
    const char* logName = DebugLogShown();
    const char* mode = term.GetInsertModeText();
    // A log name and mode text longer than 250 characters together skip the indicator entirely.
    // The buffer's 16 extra bytes hold " <", "> " and the terminator.
    if (logName != nullptr && std::strlen(logName) + std::strlen(mode) > kMaxIndicatorText) return;
    char text[kMaxIndicatorText + 16];
    if (logName != nullptr) {
        std::snprintf(text, sizeof text, " <%s> %s", logName, mode);
    } else {
        std::snprintf(text, sizeof text, " %s", mode);
    }
    int column = StatusRoom(cols, logName);
    if (column < 0) column = 0;
    const int room = cols - column;
    // The text is cut to the columns left from the clamped start, so it never runs past the screen
    // edge.
    if (room >= 0 && static_cast<size_t>(room) < std::strlen(text)) text[room] = '\0';
    PrintStatus(term, column, text);
}

void PrintStatusText(FcuxTerminal& term, const char* text) {
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    if (text == nullptr || text[0] == '\0') return;
    const int cols = term.ScreenWidth();
    int width = StatusRoom(cols, DebugLogShown());
    if (width < 0) width = cols;
    if (width > cols) width = cols;
    if (width > kMaxStatusWidth) width = kMaxStatusWidth;
    char line[kMaxStatusWidth + 1];
    // The text is padded with spaces or cut to exactly `width` characters, so it overwrites any
    // older, longer status text.
    std::snprintf(line, sizeof line, "%-*.*s", width, width, text);
    PrintStatus(term, 0, line);
}

int FormatOutputText(FcuxTerminal& term, int page, int mode, const char* text) {
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    // Pausing happens only when the caller asks for it and no earlier 'c', 'q' or Ctrl-C at the
    // prompt has suspended paging.
    const bool pages = page == 1 && term.PagingSuspended == 0;
    pages ? term.SetDoPage() : term.ClrDoPage();
    // While output is off, text is dropped but the call still returns 1.
    if (term.OutputOn == 0 || text == nullptr || text[0] == '\0') return 1;

    const std::string line = mode == 0 ? std::string(kExecutingPrefix) + text : std::string(text);
    const size_t cols = static_cast<size_t>(term.ScreenWidth());
    size_t pos = 0;
    int row = static_cast<int>(term.GetOutputRow());
    size_t column = term.GetOutputCol();
    int result = 1;
    bool wrapped = false;
    // Each pass prints one row's piece, either up to a line feed that fits in the room left or a
    // full row when the text wraps. The tail without a line feed is printed after the loop. For
    // example, with 10 columns at column 0, "abcdefghijklmno" prints "abcdefghij", then "klmno"
    // with the cursor at column 5.
    while (result != 0) {
        const size_t rest = line.size() - pos;
        const size_t room = column < cols ? cols - column : 0;
        const size_t feed = line.find('\n', pos);
        size_t cut;
        size_t skip = 0;
        if (feed != std::string::npos && feed - pos <= room) {
            cut = feed - pos;  // the line ends inside the room left on this row
            skip = 1;
        } else if (rest > room) {
            cut = room;  // wraps: no pause inside or after a wrapped line
            if (!wrapped) term.ClrDoPage();
            wrapped = true;
        } else {
            break;
        }
        const std::string piece = line.substr(pos, cut);
        result = PrintOutput(term, row, static_cast<int>(column), piece.c_str(), row + 1, 0);
        row = static_cast<int>(term.GetOutputRow());
        column = term.GetOutputCol();
        pos += cut + skip;
    }
    if (result == 0) return 0;
    // Paging that was turned off for the wrapped pieces is turned back on for the lines after
    // them.
    if (wrapped && pages) term.SetDoPage();
    if (pos < line.size()) {
        const std::string piece = line.substr(pos);
        result = PrintOutput(term, row, static_cast<int>(column), piece.c_str(), row,
                             static_cast<int>(column + piece.size()));
    }
    return result;
}

int PrintOutput(FcuxTerminal& term, int row, int column, const char* text, int nextRow,
                int nextColumn) {
    // The line count grows only when the output moves to a new row.
    if (row < nextRow) term.IncLineCount();
    const int lines = term.ScreenHeight();
    const int bottom = lines - 2;
    bool scroll = false;
    bool pause = false;
    if (row > bottom || nextRow > bottom) {
        row = bottom;
        nextRow = bottom;
        scroll = true;
        // Output past the bottom is drawn on the bottom row and scrolls. With 25 lines, the pause
        // comes once the count passes 20.
        pause = term.DoPage == 1 && term.LineCount > lines - 5;
    }
    DoPrint(term, kOutputWindow, row, column, text, nextRow, nextColumn, scroll);
    return pause ? DoOutputPaging(term) : 1;
}

int DoOutputPaging(FcuxTerminal& term) {
    const int cols = term.ScreenWidth();
    const int bottom = term.ScreenHeight() - 2;
    char prompt[kPagePromptBuffer] = "";
    // The prompt is the longest form that fits the width. A failed catalog lookup leaves it empty.
    for (uint32_t id : {kMsgPagePromptLong, kMsgPagePromptShort, kMsgPagePromptTiny}) {
        uint32_t size = sizeof prompt;
        if (MsgGetText(prompt, size, id) != 0) prompt[0] = '\0';
        if (static_cast<int>(std::strlen(prompt)) <= cols) break;
    }
    const int length = static_cast<int>(std::strlen(prompt));
    // A screen narrower than the shortest form shows the prompt's end.
    const char* shown = length >= cols && cols > 0 ? prompt + (length - (cols - 1)) : prompt;
    const int shownLength = static_cast<int>(std::strlen(shown));

    const int row = static_cast<int>(term.GetOutputRow());
    const int column = static_cast<int>(term.GetOutputCol());
    int key = kKeyNone;
    for (;;) {
        // The prompt is drawn again on every pass because GetChar may rebuild the screen after a
        // resize. Keys not in the list are ignored.
        DoPrint(term, kOutputWindow, bottom, 0, shown, bottom, shownLength, false);
        key = GetChar(term);
        if (key == 'Q' || key == 'q' || key == 'C' || key == 'c' || key == ' ' || IsEnter(key) ||
            key == kKeyCtrlC || key == kKeyEnd) {
            break;
        }
    }
    const std::string blanks(static_cast<size_t>(shownLength), ' ');
    // The prompt is blanked and the cursor goes back to where the output stood.
    DoPrint(term, kOutputWindow, bottom, 0, blanks.c_str(), row, column, false);

    switch (key) {
        case 'Q':
        case 'q':
            DoPrint(term, kOutputWindow, bottom, 0, "", bottom, 0, true);
            term.ClrOutputOn();
            term.SetPagingSuspended();
            return 1;
        case 'C':
        case 'c':
        case kKeyEnd:  // no key will come: the rest is shown without pauses
            term.SetPagingSuspended();
            return 1;
        case ' ':
            term.ClrLineCount();
            term.ClrPagingSuspended();
            return 1;
        case kKeyCtrlC:
            term.ClrOutputOn();
            term.SetPagingSuspended();
            // The 0 passes up through FormatOutputText to fcux_PrintOutput's caller as the signal
            // that the user stopped the output.
            return 0;
        default:  // Enter: one more line
            // The count is already past the pause threshold, so the next new row pauses again.
            if (term.LineCount > 0) term.IncLineCount();
            return 1;
    }
}

}  // namespace ubo
