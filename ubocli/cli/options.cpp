// The command-line options: access words, modes, the command separator and
// the debug-log options.

#include <cstring>

#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/process.h"

namespace ubo {
namespace {

// An access word: the setting's value, or its default while it is unset.
const char* AccessWord(const char* variable, const char* fallback) {
    const char* word = sys::environmentValue(variable);
    return word != nullptr && *word != '\0' ? word : fallback;
}

// "-d" followed by one character, or by three whose first and third are
// equal (a bar between two double quotes), selects the separator.
void SelectSeparator(const char* chars) {
    const size_t n = std::strlen(chars);
    if (n == 1) CommandSeparator[0] = chars[0];
    if (n == 3 && chars[0] == chars[2]) CommandSeparator[0] = chars[1];
}

}  // namespace

bool ParseCommandLineOptions(int argc, char** argv, CTreskCmdCLI& cli) {
    const char* configWord = AccessWord(kConfigWordVariable, kConfigWordDefault);
    const char* testWord = AccessWord(kTestWordVariable, kTestWordDefault);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) continue;
        if (std::strcmp(arg, configWord) == 0) {
            ConfigSetEnabled = 1;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, testWord) == 0) {
            TestSetsEnabled = 1;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, "clusterforall") == 0) {
            ClusterForAll = 1;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, "-k") == 0) {
            ExitAfterCommands = 0;
            UseCurses = 0;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, "-s") == 0) {
            UseCurses = 0;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, "-h") == 0) {
            argv[i] = nullptr;
            PrintUsage(cli);
            ExitCli(0);
        } else if (std::strcmp(arg, "-qa") == 0) {
            SetQaMode();
            ExitAfterCommands = 0;
            UseCurses = 0;
            argv[i] = nullptr;
        } else if (std::strcmp(arg, "-lab") == 0) {
            SetLabMode();
            ExitAfterCommands = 0;
            UseCurses = 0;
            argv[i] = nullptr;
        } else if (std::strlen(arg) == 2 && i == argc - 1) {
            // A last argument of two characters is passed over.
        } else if (arg[0] != '-') {
            HaveCommandWords = 1;
            UseCurses = 0;
        } else {
            // An option text; a bare two-character option takes the next
            // argument as its value.
            const bool takesNext = std::strlen(arg) == 2 && i + 1 < argc && argv[i + 1] != nullptr;
            char option[kOptionBuffer];
            const size_t length = std::strlen(arg) + (takesNext ? std::strlen(argv[i + 1]) : 0);
            if (length >= sizeof option) {
                cli.Print("The option '%s%s' is too long: at most %d characters are accepted.\n",
                          arg, takesNext ? argv[i + 1] : "", kOptionBuffer - 1);
                return false;
            }
            std::strcpy(option, arg);
            if (takesNext) std::strcat(option, argv[i + 1]);
            bool consumed = true;
            if (std::strncmp(option, "-d", 2) == 0)
                SelectSeparator(option + 2);
            else
                consumed = OrvUxDbgParseOption(option) == 1;
            if (consumed) {
                argv[i] = nullptr;
                if (takesNext) argv[++i] = nullptr;
            }
        }
    }
    return true;
}

}  // namespace ubo
