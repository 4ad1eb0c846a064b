// ubocli: the command-line program of the family-B controllers. Reads the
// options, shows the banner, pushes the root command lists, runs the
// commands given on the command line and then, unless they end the program,
// reads commands from the terminal or standard input until its end.

#include <cstring>

#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/fcux.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/my_cli.h"
#include "ubocli/cli/process.h"
#include "ubocli/cli/text_list.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/signals.h"
#include "ubocli/os/standard_descriptors.h"

namespace ubo {
namespace {

// Descriptors 0, 1 and 2 left closed are opened on /dev/null before
// anything else opens a file: otherwise the first file opened takes the free
// number, and what the program prints is written into that file, or its
// commands are read from it. Runs before every other static initialiser of
// the program.
__attribute__((constructor(101))) void openClosedStandardDescriptors() {
    faux_OpenClosedStandardDescriptors();
}

constexpr size_t kLineBuffer = 1024;  // the command-line text and each input line
constexpr ORV_STATUS kDebugFileInUse = 1;
constexpr ORV_STATUS kDebugFileUnusable = 502;
constexpr size_t kStatusTextBuffer = 320;

// Joins the arguments left after the options, each followed by a blank.
// False when they do not all fit: a command cut short, or missing a word,
// must not run as some other command.
bool JoinCommandWords(int argc, char** argv, char* text) {
    size_t length = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const size_t n = std::strlen(argv[i]);
        if (length + n + 1 > kLineBuffer - 1) return false;
        std::memcpy(text + length, argv[i], n);
        length += n;
        text[length++] = ' ';
        text[length] = '\0';
    }
    return true;
}

[[noreturn]] void InteractiveLoop(CTreskCmdCLI& cli, char* line) {
    for (;;) {
        // Work that signals left for an ordinary thread, and a resized window.
        fcux_ServiceSignals();
        fcux_ResetPaging();
        CCliString prompt;
        cli.BuildPrompt(prompt);
        cli.Print("%s", prompt.CStr());
        if (fcux_GetUserInput(line, static_cast<int>(kLineBuffer)) == 0) ExitCli(1);
        cli.Print("\n");
        fcux_AddCommandToList(cli.GetHistorySize(), line);
        if (line[0] != '\0') {
            cli.ExecuteLine(line);
            std::memset(line, 0, kLineBuffer);
        } else {
            cli.PopContext();
        }
    }
}

}  // namespace
}  // namespace ubo

int main(int argc, char** argv) {
    using namespace ubo;
    // A closed output shows as failed writes, not as the end of the process:
    // a command that started runs to its end.
    faux_IgnoreBrokenPipe();
    static char line[kLineBuffer];
    std::memset(line, 0, sizeof line);
    CommandSeparator[0] = ':';
    CTreskCmdCLI& cli = MyCli;
    if (!ParseCommandLineOptions(argc, argv, cli)) return 1;
    if (HaveCommandWords && !JoinCommandWords(argc, argv, line)) {
        // The joined words end in a blank, which the limit counts.
        cli.Print(
            "The commands given on the command line are too long: at most %d characters "
            "are accepted.\n",
            static_cast<int>(kLineBuffer) - 2);
        return 1;
    }

    ORV_STATUS s = OrvUxDbgFileInUse();
    if (s == kDebugFileInUse) s = OrvUxDbgFileOpenEmptyClose();
    if (s == kDebugFileUnusable) {
        // Without its debug log the program does not start.
        char text[kStatusTextBuffer];
        OrvGetErrorTextA(s, text);
        cli.PrintCommandError(text);
        return 1;
    }

    if (UseCurses)
        fcux_InitCurses();
    else
        PrintBanner(cli);
    cli.ComputeContextFlags();
    cli.AddRootList(&kGeneralRootList);
    if (ConfigSetEnabled) cli.AddRootList(&kConfigRootList);
    cli.AddRootList(&kMainRootList);
    if (TestSetsEnabled) cli.AddRootList(&kTestRootList);

    if (HaveCommandWords) {
        for (char* piece = std::strtok(line, CommandSeparator); piece != nullptr;
             piece = std::strtok(nullptr, CommandSeparator)) {
            cli.Print("\n");
            fcux_AddCommandToList(cli.GetHistorySize(), piece);
            cli.ExecuteLine(piece);
        }
        if (ExitAfterCommands) ExitCli(1);
        std::memset(line, 0, sizeof line);
    }
    InteractiveLoop(cli, line);
}
