#include "ubocli/os/process.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ubo::sys {

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

pid_t processId() {
    return ::getpid();
}

void pauseThread(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace ubo::sys
