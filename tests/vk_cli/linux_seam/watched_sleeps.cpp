/*
 * Implements the nanosleep interposer declared in the header: calls reach __wrap_nanosleep through
 * the linker wrap, and while a WatchedSleeps is registered for the calling thread, the wrapper
 * records and simulates each sleep instead of waiting.
 */
#include "tests/vk_cli/linux_seam/watched_sleeps.h"

#include <cerrno>

extern "C" int __real_nanosleep(const struct timespec* request, struct timespec* remaining);

namespace {
// Per-thread registration, so sleeps on other threads still go to the system even while one thread
// is watching.
thread_local WatchedSleeps* watch = nullptr;
}  // namespace

WatchedSleeps::WatchedSleeps(int interruptionsFirst) : interruptions(interruptionsFirst) {
    watch = this;
}

WatchedSleeps::~WatchedSleeps() {
    watch = nullptr;
}

extern "C" int __wrap_nanosleep(const struct timespec* request, struct timespec* remaining) {
    // With no watcher registered, the call is passed to the system's own nanosleep unchanged.
    if (watch == nullptr) return __real_nanosleep(request, remaining);
    const timespec asked = *request;
    watch->asked.push_back(asked);
    if (asked.tv_sec < 0 || asked.tv_nsec < 0 || asked.tv_nsec >= 1000000000L) {
        errno = EINVAL;
        return -1;
    }
    const unsigned long long total = static_cast<unsigned long long>(asked.tv_sec) * 1000000000ULL +
                                     static_cast<unsigned long long>(asked.tv_nsec);
    if (watch->interruptions > 0) {
        --watch->interruptions;
        // An interrupted sleep counts a third as slept and hands back the other two thirds. A 3 s
        // request sleeps 1 s and leaves 2 s remaining, so a retry asks for 2 s.
        const unsigned long long slept = total / 3;
        watch->sleptNs += slept;
        if (remaining != nullptr) {
            const unsigned long long left = total - slept;
            remaining->tv_sec = static_cast<time_t>(left / 1000000000ULL);
            remaining->tv_nsec = static_cast<long>(left % 1000000000ULL);
        }
        errno = EINTR;
        return -1;
    }
    watch->sleptNs += total;
    return 0;
}
