// Test driver for the shell's services.
//   vk_shell_tool env                  the style and log switches the Shell reads
//   vk_shell_tool confirm WARNING      the yes/no dialogue on standard input
//   vk_shell_tool capacity BLOCKS ...  capacity texts
//   vk_shell_tool cell WIDTH TEXT      a text cell, between brackets
//   vk_shell_tool lower WORD ...       lower-cased command words
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

int usage() {
    std::cerr << "usage: vk_shell_tool env | confirm WARNING | capacity BLOCKS... | "
                 "cell WIDTH TEXT | lower WORD...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    try {
        Shell shell;
        g_shell = &shell;
        if (command == "env") {
            std::cout << "output style: " << (shell.isNewStyle() ? "new" : "old") << "\n"
                      << "input style: " << (shell.isNewInputStyle() ? "new" : "old") << "\n"
                      << "management log: " << (g_actionLog->isEnabled() ? "on" : "off") << " "
                      << g_actionLog->getPath() << "\n";
        } else if (command == "confirm" && argc == 3) {
            bool yes = shell.askYesNo(argv[2]);
            std::cout << "answer: " << (yes ? "yes" : "no") << "\n";
        } else if (command == "capacity") {
            for (int i = 2; i < argc; ++i) {
                char text[Shell::kCapacityTextSize];
                Shell::formatCapacity(std::strtoull(argv[i], nullptr, 10), text);
                std::cout << argv[i] << " " << text << "\n";
            }
        } else if (command == "cell" && argc == 4) {
            std::cout << "[" << Shell::padString(argv[3], std::atoi(argv[2])) << "]\n";
        } else if (command == "lower") {
            for (int i = 2; i < argc; ++i) {
                std::string word = argv[i];
                Shell::lowerCaseWord(word);
                std::cout << word << "\n";
            }
        } else {
            return usage();
        }
    } catch (VK_Exception& e) {
        std::cerr << e.getMessage() << "\n\n";
        return 1;
    }
    g_shell = nullptr;
    return 0;
}
