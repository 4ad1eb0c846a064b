// The program's interpreter: its output bound to the front end (the
// full-screen terminal or plain standard output).
#pragma once

#include "ubocli/cli/interpreter.h"

namespace ubo {

class MyCli final : public CTreskCmdCLI {
  public:
    // Binds the terminal's prompt and banner to this interpreter.
    MyCli();
    ~MyCli() override;

    // Output that may page; mode 1 while output is on, 2 once the user quit
    // it at the page prompt.
    int Output(const char* text) override;
    int OutputNoPage(const char* text) override;
    void OutputStatus(const char* text) override;
    // Shown behind "Executing: ".
    const char* OutputEcho(const char* text) override;
};

// Defined with the program's start-up code (main): the orderly exit (ends
// the terminal when it runs, then exits with the status) and the banner.
[[noreturn]] void ExitCli(int status);
void PrintBanner(CTreskCmdCLI& cli);

}  // namespace ubo
