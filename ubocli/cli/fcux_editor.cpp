// The full-screen terminal's keys and line editor: cursor movement, insert
// and overwrite, deletion and the command history.
#include <curses.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ubocli/cli/fcux.h"
#include "ubocli/cli/fcux_curses.h"
#include "ubocli/cli/text_list.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr int kEscapeSequenceKeys = 5;
constexpr int kEscapeKeyTries = 4;  // waits for each key of an escape sequence

bool IsPrintable(int key) {
    return key >= 32 && key <= 126;
}

// The line being edited and where it stands on the screen.
class LineEditor {
  public:
    LineEditor(FcuxTerminal& term, int n) : term_(term), limit_(n) {}

    int Length() const { return static_cast<int>(std::strlen(term_.InputBuffer)); }

    // Replaces the whole text (a history entry, or nothing).
    void ReplaceText(const char* text) {
        const int before = Length();
        std::strncpy(term_.InputBuffer, text, static_cast<size_t>(limit_ - 1));
        term_.InputBuffer[limit_ - 1] = '\0';
        const int after = Length();
        term_.InputCursor = after;
        PrintInput(term_, 0, after, kDisplayRest, before > after ? before - after : 0);
    }

    void Type(int key) {
        char* text = term_.InputBuffer;
        const int length = Length();
        int& cursor = term_.InputCursor;
        const bool inserting = term_.InsertMode == 1 && cursor < length;
        // The text never grows past what the caller's buffer holds.
        if ((inserting || cursor == length) && length >= limit_ - 1) return;
        if (inserting) {
            std::memmove(text + cursor + 1, text + cursor,
                         static_cast<size_t>(length - cursor + 1));
            text[cursor] = static_cast<char>(key);
            ++cursor;
            PrintInput(term_, cursor - 1, cursor, kDisplayRest, 0);
        } else {
            text[cursor] = static_cast<char>(key);
            ++cursor;
            PrintInput(term_, cursor - 1, cursor, kDisplayChar, 0);
        }
    }

    void Backspace() {
        int& cursor = term_.InputCursor;
        if (cursor <= 0) return;
        DeleteAt(cursor - 1);
        --cursor;
        PrintInput(term_, cursor, cursor, kDisplayRest, 1);
    }

    void Delete() {
        const int cursor = term_.InputCursor;
        if (cursor >= Length()) return;
        DeleteAt(cursor);
        PrintInput(term_, cursor, cursor, kDisplayRest, 1);
    }

    void MoveTo(int cursor) {
        term_.InputCursor = cursor;
        PrintInput(term_, cursor, cursor, kDisplayCursor, 0);
    }

  private:
    void DeleteAt(int index) {
        char* text = term_.InputBuffer;
        std::memmove(text + index, text + index + 1, std::strlen(text + index + 1) + 1);
    }

    FcuxTerminal& term_;
    int limit_;
};

}  // namespace

int GetChar(FcuxTerminal& term) {
    const int key = term.Backend->ReadKey(term);
    if (key == kKeyEnd) return kKeyEnd;
    if (key == kKeyNone) {
        // Waiting for a key is where a resize or a trace left by a signal
        // handler gets done.
        fcux_ServiceSignals();
        return kKeyNone;
    }
    return key == kKeyEscape ? ProcessEscSequence(term) : key;
}

int ProcessEscSequence(FcuxTerminal& term) {
    std::string keys;
    while (static_cast<int>(keys.size()) < kEscapeSequenceKeys) {
        int key = kKeyNone;
        for (int i = 0; i < kEscapeKeyTries && key == kKeyNone; ++i)
            key = term.Backend->ReadKey(term);
        if (key == kKeyNone || key == kKeyEnd) break;
        keys.push_back(static_cast<char>(key));
        if (key == '~') break;
    }
    return keys == "[2~" ? KEY_IC : kKeyEscape;
}

void PrintInput(FcuxTerminal& term, int from, int cursor, int display, int erase) {
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    if (term.PagingSuspended == 0) term.ClrDoPage();
    const int cols = term.ScreenWidth();
    const int bottom = term.ScreenHeight() - 2;
    if (cols <= 0) return;
    const int promptLength =
        term.PromptText != nullptr ? static_cast<int>(std::strlen(term.PromptText)) : 0;
    const int length = static_cast<int>(std::strlen(term.InputBuffer));
    // The rows the line and its cursor need must lie on the window: scroll
    // the window up and move the line with it.
    const int last = std::max(length + erase, cursor);
    const int lastRow = term.InputRow + (last + promptLength) / cols;
    for (int over = lastRow - bottom; over > 0; --over) {
        DoPrint(term, kOutputWindow, bottom, 0, "", bottom, 0, true);
        --term.InputRow;
    }
    auto rowOf = [&](int k) { return term.InputRow + (k + promptLength) / cols; };
    auto colOf = [&](int k) { return (k + promptLength) % cols; };

    std::string text;
    if (display == kDisplayRest) {
        text.assign(term.InputBuffer + std::min(from, length));
        text.append(static_cast<size_t>(erase), ' ');
    } else if (display == kDisplayChar && from < length) {
        text.assign(1, term.InputBuffer[from]);
    }
    if (!text.empty()) {
        DoPrint(term, kOutputWindow, rowOf(from), colOf(from), text.c_str(), rowOf(cursor),
                colOf(cursor), false);
    }
    term.Backend->PlaceCursor(term, rowOf(cursor), colOf(cursor));
}

int GetUserInput(FcuxTerminal& term, char* buffer, int n) {
    if (term.NeedToResetCurses != 0) ResetCurses(term);
    if (n <= 0) return 0;
    CCliString prompt;
    if (term.Hooks.buildPrompt != nullptr) term.Hooks.buildPrompt(prompt);
    term.PromptText = strdup(prompt.CStr());
    term.InputRow = static_cast<int32_t>(term.GetOutputRow());
    term.InputCursor = 0;
    term.InputBuffer = new char[static_cast<size_t>(n) + 1]();
    fcux_StartCommandRetrieval();
    term.SetInputActive();
    const bool suspendedHere = term.PagingSuspended == 0;
    if (suspendedHere) term.SetPagingSuspended();

    LineEditor editor(term, n);
    int result = 1;
    while (term.InputCursor < n) {
        const int key = GetChar(term);
        if (key == kKeyNone) {
            if (term.NeedToResetCurses != 0) ResetCurses(term);
            continue;
        }
        // Enter in every form it arrives in: a terminal that does not turn
        // the carriage return into a line feed sends '\r', and the keypad's
        // Enter key comes as KEY_ENTER. Taking all three is deliberate.
        if (key == '\n' || key == '\r' || key == KEY_ENTER) break;
        if (key == kKeyEnd) {
            // The input has ended: a line typed so far still runs, as the
            // last line of a file does; with none the session ends.
            if (editor.Length() == 0) result = 0;
            break;
        }
        if (key == kKeyCtrlC) {
            term.InputBuffer[0] = '\0';
            sys::os().signalSelf(SIGINT);
            result = 0;
            break;
        }
        const int length = editor.Length();
        switch (key) {
            case KEY_LEFT:
                if (term.InputCursor > 0) editor.MoveTo(term.InputCursor - 1);
                break;
            case KEY_RIGHT:
                if (term.InputCursor < length) editor.MoveTo(term.InputCursor + 1);
                break;
            case KEY_HOME:
                editor.MoveTo(0);
                break;
            case KEY_END:
                editor.MoveTo(length);
                break;
            case KEY_BACKSPACE:
                editor.Backspace();
                break;
            case kKeyDelete:
                editor.Delete();
                break;
            case KEY_IC:
                term.ToggleInsertMode();
                DrawModeIndicator(term);
                editor.MoveTo(term.InputCursor);
                break;
            case KEY_UP:
                if (const char* older = fcux_getPrevCommand()) editor.ReplaceText(older);
                break;
            case KEY_DOWN:
                if (const char* newer = fcux_getNextCommand()) {
                    editor.ReplaceText(newer);
                } else {
                    editor.ReplaceText("");
                    fcux_setLastCommand();
                }
                break;
            default:
                if (IsPrintable(key)) editor.Type(key);
                break;
        }
    }

    // Output goes on behind the line just entered.
    const int cols = term.ScreenWidth();
    const int promptLength = static_cast<int>(std::strlen(term.PromptText));
    const int end = editor.Length() + promptLength;
    if (cols > 0) {
        term.SetOutputCursor(static_cast<uint32_t>(term.InputRow + end / cols),
                             static_cast<uint32_t>(end % cols));
    }
    std::memcpy(buffer, term.InputBuffer, static_cast<size_t>(editor.Length()) + 1);
    term.ClrInputActive();
    if (suspendedHere) term.ClrPagingSuspended();
    delete[] term.InputBuffer;
    term.InputBuffer = nullptr;
    std::free(term.PromptText);
    term.PromptText = nullptr;
    return result;
}

}  // namespace ubo
