// The real OS seam's wait: any unsigned number of microseconds, waited in
// full also when a signal comes in between.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>
#include <climits>
#include <ctime>

#include "tests/vk_cli/linux_seam/watched_sleeps.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/wait_time.h"

namespace {

TEST(VkLinuxSeam, EveryWaitIsOneTimespec) {
    struct {
        unsigned microseconds;
        time_t seconds;
        long nanoseconds;
    } const rows[] = {
        {0u, 0, 0},
        {1000u, 0, 1000000},
        {999999u, 0, 999999000},
        {1000000u, 1, 0},  // usleep need not take it
        {1500000u, 1, 500000000},
        {static_cast<unsigned>(INT_MAX) + 1u, 2147, 483648000},
        {UINT_MAX, 4294, 967295000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.microseconds);
        const timespec t = vk::sys::waitTimespec(r.microseconds);
        EXPECT_EQ(t.tv_sec, r.seconds);
        EXPECT_EQ(t.tv_nsec, r.nanoseconds);
    }
}

// The seam's own call, watched at nanosleep: every unsigned wait, the long
// ones past INT_MAX microseconds too, is asked of the system whole, and one
// that signals break off goes on with the time still left until it is all
// slept.
TEST(VkLinuxSeam, TheSeamAsksTheSystemForTheWholeWait) {
    const unsigned waits[] = {
        0u,
        1u,
        999999u,
        1000000u,
        static_cast<unsigned>(INT_MAX),
        static_cast<unsigned>(INT_MAX) + 1u,
        3000000000u,
        UINT_MAX,
    };
    for (const unsigned us : waits) {
        for (const int interruptions : {0, 3}) {
            SCOPED_TRACE(testing::Message() << us << " us, " << interruptions << " signals");
            WatchedSleeps sleeps(interruptions);
            vk::sys::platformSeam().usleep(us);
            ASSERT_EQ(sleeps.asked.size(), static_cast<size_t>(interruptions) + 1u);
            EXPECT_EQ(sleeps.asked[0].tv_sec, static_cast<time_t>(us / 1000000u));
            EXPECT_EQ(sleeps.asked[0].tv_nsec, static_cast<long>(us % 1000000u) * 1000L);
            EXPECT_EQ(sleeps.sleptNs, static_cast<unsigned long long>(us) * 1000ULL);
        }
    }
}

volatile sig_atomic_t g_alarms = 0;
void onAlarm(int) {
    g_alarms = g_alarms + 1;
}

// Signals every 20 ms interrupt the wait; it still lasts the whole time.
TEST(VkLinuxSeam, SignalsDoNotCutAWaitShort) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
    itimerval every{{0, 20000}, {0, 20000}}, off{};
    g_alarms = 0;
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
    const auto start = std::chrono::steady_clock::now();
    vk::sys::platformSeam().usleep(1100000);
    const auto waited = std::chrono::steady_clock::now() - start;
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_GE(waited, std::chrono::microseconds(1100000));
    EXPECT_GT(g_alarms, 0);
}

}  // namespace
