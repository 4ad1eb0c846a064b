// The full-screen terminal's routines: start, end and rebuild, the output
// window with wrapping and the page prompt, the status line with the
// insert/overwrite indicator, and the line editor. All work on the one
// terminal state; its screen backend draws.
#pragma once

#include "ubocli/cli/fcux_terminal.h"

namespace ubo {

// Catalog messages of the page prompt, longest first.
constexpr uint32_t kMsgPagePromptLong = 1249;
constexpr uint32_t kMsgPagePromptShort = 1250;
constexpr uint32_t kMsgPagePromptTiny = 1251;

// Keys the terminal reads besides the curses key codes.
constexpr int kKeyNone = -1;
constexpr int kKeyEnd = -2;  // the input has ended: no key will come
constexpr int kKeyCtrlC = 3;
constexpr int kKeyEscape = 27;
constexpr int kKeyDelete = 127;

// Window selectors of DoPrint.
constexpr int kStatusWindow = 0;
constexpr int kOutputWindow = 1;

void InitCurses(FcuxTerminal& term);
void EndCurses(FcuxTerminal& term);
// Rebuilds the screen for the current size; redraws an edited line.
void ResetCurses(FcuxTerminal& term);
void DoPrint(FcuxTerminal& term, int selector, int row, int column, const char* text, int nextRow,
             int nextColumn, bool scroll);
void PrintStatus(FcuxTerminal& term, int column, const char* text);
void PrintStatusText(FcuxTerminal& term, const char* text);
void DrawModeIndicator(FcuxTerminal& term);
int FormatOutputText(FcuxTerminal& term, int page, int mode, const char* text);
int PrintOutput(FcuxTerminal& term, int row, int column, const char* text, int nextRow,
                int nextColumn);
int DoOutputPaging(FcuxTerminal& term);
int GetChar(FcuxTerminal& term);
int ProcessEscSequence(FcuxTerminal& term);
// How PrintInput redraws: nothing (the cursor only), one character, or the
// text from the index on.
enum InputDisplay { kDisplayCursor = 0, kDisplayChar = 1, kDisplayRest = 2 };
void PrintInput(FcuxTerminal& term, int from, int cursor, int display, int erase);
int GetUserInput(FcuxTerminal& term, char* buffer, int n);

// Restores the terminal from a fatal-signal handler: only async-signal-safe
// calls (the saved terminal modes and the terminal's own restore sequence).
void RestoreTerminalFromSignal();

}  // namespace ubo
