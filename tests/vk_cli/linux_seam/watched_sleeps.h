// The real seam's sleeps as the system sees them. This test program is
// linked with --wrap=nanosleep, so every call of it comes through
// watched_sleeps.cpp. While a WatchedSleeps lives, the nanosleeps of its
// thread do not wait: each records the time it was asked for and answers as
// the system would, at once. Every other call goes to the system.
#pragma once

#include <ctime>
#include <vector>

struct WatchedSleeps {
    // The first `interruptions` sleeps end a third of the way in with EINTR,
    // the time still to wait left in the second argument, as when a signal
    // arrives.
    explicit WatchedSleeps(int interruptions);
    ~WatchedSleeps();
    WatchedSleeps(const WatchedSleeps&) = delete;
    WatchedSleeps& operator=(const WatchedSleeps&) = delete;

    int interruptions;
    // The time each sleep was asked for, in order. One the system refuses
    // (EINVAL: a negative time, or nanoseconds past a second) is recorded
    // too, and sleeps nothing.
    std::vector<timespec> asked;
    // The nanoseconds slept in all, by the sleeps the system took.
    unsigned long long sleptNs = 0;
};
