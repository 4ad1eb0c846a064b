// Test driver: prints the command-line message catalog or one message.
#include <cstdlib>
#include <iostream>

#include "vk_cli/core/message_catalog.h"
#include "vk_cli/core/vk_exception.h"

int main(int argc, char** argv) {
    if (argc == 1) {
        MessageCatalog::getInstance()->printAll();
        return 0;
    }
    for (int i = 1; i < argc; ++i) std::cout << VK_Exception(std::atoi(argv[i])).getMessage();
    return 0;
}
