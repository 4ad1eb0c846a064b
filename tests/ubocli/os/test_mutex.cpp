#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/os/mutex.h"

namespace {

using namespace ubo;
using ubotest::FastClockSeam;

struct MutexTest : ::testing::Test {
    void SetUp() override { m = faos_CreateMutex("UboWrapperMutexubo0"); }
    void TearDown() override {
        while (faos_ReleaseMutex(m) == 1) {
        }
        faos_DestroyMutex(m);
    }
    CMutexHandle* m = nullptr;
    FastClockSeam clock;
};

// Whether another thread would find the mutex free right now.
bool otherThreadCanTake(CMutexHandle* m) {
    bool free = false;
    std::thread([&] { free = !m->locked(); }).join();
    return free;
}

TEST_F(MutexTest, NestedLocksNeedAsManyReleasesWhileAnotherThreadWaits) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(faos_WaitForAndGetMutex(m), 1);
    EXPECT_EQ(m->depth(), 3);
    // The waiter parks in the sleep after each failed try until the holder
    // lets it try again, so every release below is followed by exactly one
    // try, however the threads are scheduled.
    std::mutex gate;
    std::condition_variable changed;
    uint64_t tries = 0, allowed = 1;
    clock.onSleep = [&](uint64_t) {
        std::unique_lock<std::mutex> lock(gate);
        ++tries;
        changed.notify_all();
        changed.wait(lock, [&] { return tries < allowed; });
    };
    auto triedAfterRelease = [&](uint64_t n) {
        std::unique_lock<std::mutex> lock(gate);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return tries == n; });
    };
    auto letTryAgain = [&](uint64_t upTo) {
        std::lock_guard<std::mutex> lock(gate);
        allowed = upTo;
        changed.notify_all();
    };
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        faos_WaitForAndGetMutex(m);
        got = true;
        faos_ReleaseMutex(m);
    });
    ASSERT_TRUE(triedAfterRelease(1));
    for (uint64_t i = 0; i < 2; ++i) {
        ASSERT_EQ(faos_ReleaseMutex(m), 1);
        letTryAgain(i + 2);
        EXPECT_TRUE(triedAfterRelease(i + 2));
        EXPECT_FALSE(got) << "after release " << i + 1;
        EXPECT_FALSE(otherThreadCanTake(m));
    }
    ASSERT_EQ(faos_ReleaseMutex(m), 1);
    letTryAgain(UINT64_MAX);
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(tries, 3u);
    EXPECT_TRUE(otherThreadCanTake(m));
}

TEST_F(MutexTest, ReleaseByANonHolderAnswersZeroAndChangesNothing) {
    EXPECT_EQ(faos_ReleaseMutex(m), 0);  // a free mutex
    faos_WaitForAndGetMutex(m);
    faos_WaitForAndGetMutex(m);
    int32_t answer = -1;
    std::thread([&] { answer = faos_ReleaseMutex(m); }).join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(m->depth(), 2);
    EXPECT_TRUE(m->heldByCaller());
    EXPECT_FALSE(otherThreadCanTake(m));
}

TEST_F(MutexTest, AWaiterGivesUpAfterTwoMinutesOfVirtualTime) {
    faos_WaitForAndGetMutex(m);
    std::atomic<uint32_t> polls{0};
    clock.onSleep = [&](uint64_t) { ++polls; };
    ORV_STATUS thrown = 0;
    std::thread([&] {
        try {
            faos_WaitForAndGetMutex(m);
        } catch (ORV_STATUS s) {
            thrown = s;
        }
    }).join();
    EXPECT_EQ(thrown, ORV_STS_UX_MUTEX_GET_LOCK);
    EXPECT_EQ(clock.virtualMs(), 120000u);
    // Two minutes of polling, every pause of it on the virtual clock.
    EXPECT_EQ(polls.load(), kMutexAttempts);
    EXPECT_EQ(m->depth(), 1);  // the holder keeps it
}

TEST_F(MutexTest, AReleaseAfterTenSecondsIsSeenAtTheNextPoll) {
    faos_WaitForAndGetMutex(m);
    // The waiter parks inside its first sleep at or past ten virtual seconds
    // until the holder has let go, so the moment of the release is exact
    // however the two threads are scheduled.
    std::mutex gate;
    std::condition_variable changed;
    bool parked = false;
    bool released = false;
    clock.onSleep = [&](uint64_t now) {
        if (now < 10000) return;
        std::unique_lock<std::mutex> lock(gate);
        if (released) return;
        parked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    uint64_t gotAt = 0;
    std::thread waiter([&] {
        faos_WaitForAndGetMutex(m);
        gotAt = clock.virtualMs();
        faos_ReleaseMutex(m);
    });
    uint64_t releasedAt = 0;
    {
        std::unique_lock<std::mutex> lock(gate);
        bool inTime = changed.wait_for(lock, std::chrono::minutes(1), [&] { return parked; });
        EXPECT_TRUE(inTime);
        releasedAt = clock.virtualMs();
        faos_ReleaseMutex(m);
        released = true;
    }
    changed.notify_all();
    waiter.join();
    // Taken at the waiter's next attempt, the one that follows that sleep.
    EXPECT_GE(gotAt, 10000u);
    EXPECT_EQ(gotAt, releasedAt);
}

TEST(MutexIds, TheTenThousandAndFirstMutexIsNumberedZeroAgain) {
    MutexResetIdsForTest();
    for (uint32_t i = 0; i < 10000; ++i) {
        CMutexHandle h(nullptr);
        if (i == 0 || i == 9999) {
            EXPECT_EQ(h.id(), i);
        }
    }
    CMutexHandle again("x");
    EXPECT_EQ(again.id(), 0u);
    EXPECT_EQ(faos_DestroyMutex(nullptr), 0);
}

TEST(MutexDestroy, AHeldMutexIsNotDestroyed) {
    CMutexHandle* m = faos_CreateMutex(nullptr);
    faos_WaitForAndGetMutex(m);
    EXPECT_THROW(faos_DestroyMutex(m), ORV_STATUS);
    faos_ReleaseMutex(m);
    EXPECT_EQ(faos_DestroyMutex(m), 1);
}

}  // namespace
