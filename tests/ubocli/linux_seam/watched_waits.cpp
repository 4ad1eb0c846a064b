/*
 * Defines the wrapped poll and clock_gettime that WatchedWaits steers: while a watch lives on the
 * calling thread, a poll without descriptors moves the watch's clock by its timeout instead of
 * waiting, and CLOCK_MONOTONIC reads that clock.
 */
#include "tests/ubocli/linux_seam/watched_waits.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

extern "C" int __real_poll(struct pollfd* fds, nfds_t count, int timeout);
extern "C" int __real_clock_gettime(clockid_t clock, struct timespec* ts);

namespace {
// Per thread, so the polls and clock reads of other threads reach the system.
thread_local WatchedWaits* watch = nullptr;
}  // namespace

WatchedWaits::WatchedWaits(uint64_t startMs, bool interruptedWaits)
    : nowMs(startMs), interrupted(interruptedWaits) {
    watch = this;
}

WatchedWaits::~WatchedWaits() {
    watch = nullptr;
}

extern "C" int __wrap_poll(struct pollfd* fds, nfds_t count, int timeout) {
    if (watch == nullptr || count != 0) return __real_poll(fds, count, timeout);
    watch->timeouts.push_back(timeout);
    if (timeout < 0 || watch->timeouts.size() > 1000) {
        watch->nowMs = WatchedWaits::kForEver;
        return 0;
    }
    // With timeout 9 the clock moves by 3 and the poll fails with EINTR; a timeout of 1 or 2
    // completes, so a sleep that is retried still ends.
    if (watch->interrupted && timeout > 2) {
        watch->nowMs += static_cast<uint64_t>(timeout / 3);
        errno = EINTR;
        return -1;
    }
    watch->nowMs += static_cast<uint64_t>(timeout);
    return 0;
}

extern "C" int __wrap_clock_gettime(clockid_t clock, struct timespec* ts) {
    if (watch == nullptr || clock != CLOCK_MONOTONIC) return __real_clock_gettime(clock, ts);
    ts->tv_sec = static_cast<time_t>(watch->nowMs / 1000);
    // nowMs 1234 reads as 1 s and 234000000 ns.
    ts->tv_nsec = static_cast<long>(watch->nowMs % 1000 * 1000000);
    return 0;
}
