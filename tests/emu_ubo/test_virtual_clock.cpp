// The emulated clock against the program's own threads: a wait runs on the
// virtual clock, yet never runs out while the thread it waits for is still
// running, however slowly a loaded machine lets it run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/semaphore.h"

namespace {

using ubotest::SandboxTest;
using VirtualClock = SandboxTest;

// 180 s asked, 5 s granted, polled every 50 ms.
constexpr uint32_t kStartWaitMs = 180000;
constexpr uint64_t kPolls = ubo::kSemaWaitMs / ubo::kSemaPollMs;

// The thread stands for an adapter-event thread that a loaded machine runs
// late: it is busy for longer than a hundred polls of the virtual clock take
// in real time, and only then reports in.
TEST_F(VirtualClock, AWaitDoesNotRunOutWhileTheThreadItWaitsForIsStillRunning) {
    ubo::CSemaHandle* started = ubo::faos_CreateSemaphore();
    std::thread late([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until) {
        }
        ubo::faos_SetSemaphore(started);
    });
    int32_t answer = 0;
    try {
        answer = ubo::faos_WaitForSemaphore(started, kStartWaitMs);
    } catch (ubo::ORV_STATUS st) {
        ADD_FAILURE() << "the wait ran out with status " << st;
    }
    late.join();
    EXPECT_EQ(answer, 1);
    EXPECT_LT(uboemu::sleepsOfLength(ubo::kSemaPollMs), kPolls);
    ubo::faos_DestroySemaphore(started);
}

// A thread that waits too (here for a condition nobody signals) holds
// nothing back: the wait runs out after its hundred polls.
TEST_F(VirtualClock, AWaitNobodyAnswersRunsOutAfterItsPollsWhileOthersWait) {
    ubo::CSemaHandle* never = ubo::faos_CreateSemaphore();
    std::mutex mu;
    std::condition_variable cv;
    bool over = false;
    std::thread waiting([&] {
        std::unique_lock<std::mutex> l(mu);
        cv.wait(l, [&] { return over; });
    });
    EXPECT_THROW(ubo::faos_WaitForSemaphore(never, kStartWaitMs), ubo::ORV_STATUS);
    {
        std::lock_guard<std::mutex> l(mu);
        over = true;
    }
    cv.notify_all();
    waiting.join();
    EXPECT_EQ(uboemu::sleepsOfLength(ubo::kSemaPollMs), kPolls);
    EXPECT_EQ(uboemu::virtualOffsetMs(), static_cast<int64_t>(ubo::kSemaWaitMs));
    ubo::faos_DestroySemaphore(never);
}

// The polls of the other waits for a thread: each row's polls together take
// far less real time than the thread runs, unless they wait for it.
TEST_F(VirtualClock, PollsOfAWaitForAThreadOutlastThatThread) {
    struct Row {
        const char* wait;
        uint32_t pollMs, polls;
    };
    for (const Row& r : {Row{"a mutex, two minutes", 50, 2400},
                         Row{"the close's wait for the identify threads, 30 s", 400, 75},
                         Row{"a resume's wait for the rescan's event, four minutes", 2500, 96}}) {
        std::atomic<bool> done{false};
        std::thread late([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < until) {
            }
            done = true;
        });
        uint32_t polled = 0;
        for (; polled < r.polls && !done; ++polled) ubo::sys::os().sleepMs(r.pollMs);
        late.join();
        EXPECT_LT(polled, r.polls) << r.wait;
    }
}

}  // namespace
