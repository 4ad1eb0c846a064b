/*
 * Thin wrappers over the C library for environment lookups and ignoring SIGPIPE.
 */
#include "vk_cli/access/os/process.h"

#include <csignal>
#include <cstdlib>

namespace vk::sys {

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

void ignoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vk::sys
