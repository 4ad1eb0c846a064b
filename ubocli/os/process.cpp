#include "ubocli/os/process.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <random>
#include <thread>

namespace ubo::sys {

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

pid_t processId() {
    return ::getpid();
}

uint64_t unforeseenNumber() {
    // One source for the process, used by one thread at a time; never
    // destroyed, so that a thread still running at exit finds it whole.
    static std::mutex* const mu = new std::mutex;
    const std::lock_guard<std::mutex> hold(*mu);
    try {
        static std::random_device* const source = new std::random_device;
        return (static_cast<uint64_t>((*source)()) << 32) | (*source)();
    } catch (const std::exception&) {
        return 0;
    }
}

void pauseThread(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace ubo::sys
