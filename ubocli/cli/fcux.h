// The front end: the only way the interpreter reaches the user's terminal.
// Each routine uses the full-screen terminal once it runs, plain standard
// input and output otherwise.
#pragma once

#include <cstdint>

#include "ubocli/cli/fcux_terminal.h"

namespace ubo {

// Status text (task progress): the status line, or standard output.
void fcux_PrintStatus(const char* text);
// Command output. `page` 1 lets it stop at the page prompt; `mode` 0 puts
// "Executing: " in front (modes 1 and 2 print it unchanged). 0 when the
// user ended the output with Ctrl-C at the page prompt, else 1. Plain mode
// writes the text unchanged whatever the flags.
int fcux_PrintOutput(int page, int mode, const char* text);
// One line of at most n - 1 characters into `buffer`, without its line end.
// 1, or 0 at the end of the input.
int fcux_GetUserInput(char* buffer, int n);
int fcux_IsOutputOn();
void fcux_SetOutputOn();
void fcux_SetOutputOff();
// The width handlers format for: COLS - 1 on the terminal, 79 without it.
int fcux_GetScreenWidth();
// Before every prompt: output on, line count 0, paging no longer suspended.
void fcux_ResetPaging();
// Starts the full-screen terminal (and shows the banner in it).
void fcux_InitCurses();
// Restores the terminal; nothing before fcux_InitCurses.
void fcux_EndCurses();
// A window-size change: the screen is rebuilt by the next drawing routine.
void fcux_ResetWindow();

// Binds the terminal to the interpreter's prompt and banner.
void fcux_BindInterpreter(const FcuxInterpreterHooks& hooks);
// Runs what signals left for an ordinary thread and rebuilds the screen
// after a window-size change. The terminal's key wait calls it; the main
// loop calls it before every prompt.
void fcux_ServiceSignals();

}  // namespace ubo
