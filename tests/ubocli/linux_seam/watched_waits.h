// The real seam's waits as the system sees them. This test program is
// linked with --wrap=poll and --wrap=clock_gettime, so every call of either
// comes through watched_waits.cpp. While a WatchedWaits lives, the polls
// without descriptors of its thread do not wait: each records its timeout
// and moves a monotonic clock of the watch's own by it at once, and
// CLOCK_MONOTONIC reads that clock on the thread. Every other call goes to
// the system.
#pragma once

#include <cstdint>
#include <vector>

struct WatchedWaits {
    // A clock at `startMs`; with `interrupted` each poll of more than 2 ms
    // ends a third of the way in with EINTR, as when a signal arrives.
    WatchedWaits(uint64_t startMs, bool interrupted);
    ~WatchedWaits();
    WatchedWaits(const WatchedWaits&) = delete;
    WatchedWaits& operator=(const WatchedWaits&) = delete;

    uint64_t nowMs;
    bool interrupted;
    // The timeout of every poll, in order. A negative one (a wait for ever)
    // or one past the thousandth moves the clock to kForEver, so that the
    // sleep that made it ends.
    std::vector<int> timeouts;
    static constexpr uint64_t kForEver = UINT64_C(1) << 60;
};
