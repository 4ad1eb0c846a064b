#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    clock.realUsPerSleep = 1000;  // the waiter polls for 2.4 s of real time
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        faos_WaitForAndGetMutex(m);
        got = true;
        faos_ReleaseMutex(m);
    });
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(faos_ReleaseMutex(m), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(got) << "after release " << i + 1;
        EXPECT_FALSE(otherThreadCanTake(m));
    }
    ASSERT_EQ(faos_ReleaseMutex(m), 1);
    waiter.join();
    EXPECT_TRUE(got);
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
    auto start = std::chrono::steady_clock::now();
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(m->depth(), 1);  // the holder keeps it
}

TEST_F(MutexTest, AReleaseAfterTenSecondsIsSeenAtTheNextPoll) {
    faos_WaitForAndGetMutex(m);
    uint64_t gotAt = 0;
    std::thread waiter([&] {
        faos_WaitForAndGetMutex(m);
        gotAt = clock.virtualMs();
        faos_ReleaseMutex(m);
    });
    ASSERT_TRUE(ubotest::waitUntil([&] { return clock.virtualMs() >= 10000; }));
    faos_ReleaseMutex(m);
    uint64_t releasedAt = clock.virtualMs();
    waiter.join();
    // Taken at the waiter's next attempt after the release.
    EXPECT_GE(gotAt, 10000u);
    EXPECT_LE(gotAt, releasedAt + kMutexPollMs);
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
