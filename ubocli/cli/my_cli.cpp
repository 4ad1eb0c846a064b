#include "ubocli/cli/my_cli.h"

#include "ubocli/cli/fcux.h"

namespace ubo {

namespace {

// Page flags and modes of fcux_PrintOutput.
constexpr int kPaged = 1;
constexpr int kUnpaged = 0;
constexpr int kModeEcho = 0;
constexpr int kModeShown = 1;
constexpr int kModeQuit = 2;

// Output the user aborted with Ctrl-C at the page prompt ends the program.
int EndOnAbort(int result) {
    if (result == 0) ExitCli(1);
    return result;
}

void BuildPromptOfCli(CCliString& prompt) {
    MyCli.BuildPrompt(prompt);
}

void PrintBannerOfCli() {
    PrintBanner(MyCli);
}

}  // namespace

MyCli::MyCli() {
    FcuxInterpreterHooks hooks;
    hooks.buildPrompt = BuildPromptOfCli;
    hooks.printBanner = PrintBannerOfCli;
    fcux_BindInterpreter(hooks);
}

MyCli::~MyCli() = default;

int MyCli::Output(const char* text) {
    return EndOnAbort(
        fcux_PrintOutput(kPaged, fcux_IsOutputOn() != 0 ? kModeShown : kModeQuit, text));
}

int MyCli::OutputNoPage(const char* text) {
    return EndOnAbort(fcux_PrintOutput(kUnpaged, kModeQuit, text));
}

void MyCli::OutputStatus(const char* text) {
    fcux_PrintStatus(text);
}

const char* MyCli::OutputEcho(const char* text) {
    EndOnAbort(fcux_PrintOutput(kUnpaged, kModeEcho, text));
    return text;
}

namespace {
// Built by static initialisation, before main runs.
class MyCli TheInterpreter;
}  // namespace

CTreskCmdCLI& MyCli = TheInterpreter;

}  // namespace ubo
