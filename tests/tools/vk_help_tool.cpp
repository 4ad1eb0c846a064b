// Test driver for the help pages: runs the help command on its arguments.
//   vk_help_tool [--focus] help [topic ...]
// --focus asks for the general page of the interactive mode. A refusal is
// reported on standard error as the program reports errors, with status 1.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"

int main(int argc, char** argv) {
    int i = 1;
    std::string mode = "all";
    if (i < argc && std::strcmp(argv[i], "--focus") == 0) {
        mode = "focus";
        ++i;
    }
    if (i >= argc || std::strcmp(argv[i], "help") != 0) {
        std::cerr << "usage: vk_help_tool [--focus] help [topic ...]\n";
        return 2;
    }
    std::string words;
    for (++i; i < argc; ++i) words += std::string(argv[i]) + " ";
    try {
        Help help;
        std::istringstream args(words);
        help.showTopic(args, mode);
    } catch (VK_Exception& e) {
        std::cout.flush();
        std::cerr << e.getMessage() << "\n\n";
        return 1;
    }
    return 0;
}
