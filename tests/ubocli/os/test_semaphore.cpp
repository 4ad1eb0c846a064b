#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/orv_status.h"
#include "ubocli/os/semaphore.h"

namespace {

using namespace ubo;
using ubotest::FastClockSeam;

struct SemaTest : ::testing::Test {
    void SetUp() override { s = faos_CreateSemaphore(); }
    void TearDown() override { faos_DestroySemaphore(s); }
    ORV_STATUS waitThrows(uint32_t ms) {
        try {
            faos_WaitForSemaphore(s, ms);
        } catch (ORV_STATUS st) {
            return st;
        }
        return ORV_STS_OK;
    }
    CSemaHandle* s = nullptr;
    FastClockSeam clock;
};

TEST_F(SemaTest, EveryFiniteWaitLastsFiveSeconds) {
    for (uint32_t asked : {180000u, 1u, 0u}) {
        uint64_t before = clock.virtualMs();
        EXPECT_EQ(waitThrows(asked), ORV_STS_UX_SEMA_WAIT) << asked;
        EXPECT_EQ(clock.virtualMs() - before, kSemaWaitMs) << asked;
    }
}

TEST_F(SemaTest, TwoPostsLetTwoWaitsPassAndNoMore) {
    faos_SetSemaphore(s);
    faos_SetSemaphore(s);
    faos_ResetSemaphore(s);  // leaves the posts in place
    EXPECT_EQ(waitThrows(180000), ORV_STS_OK);
    EXPECT_EQ(waitThrows(180000), ORV_STS_OK);
    EXPECT_EQ(clock.virtualMs(), 0u);
    EXPECT_EQ(waitThrows(180000), ORV_STS_UX_SEMA_WAIT);
}

TEST_F(SemaTest, AnEndlessWaitOutlastsAnyTimeoutAndEndsAtThePost) {
    static std::atomic<uint64_t> tookAt{0};
    static std::atomic<bool> finished{false};
    tookAt = 0;
    finished = false;
    struct Arg {
        CSemaHandle* s;
        FastClockSeam* clock;
    } arg{s, &clock};
    pthread_t t = faos_CreateThread(
        [](void* p) -> void* {
            auto* a = static_cast<Arg*>(p);
            faos_WaitForSemaphore(a->s, kSemaWaitForever);
            tookAt = a->clock->virtualMs();
            finished = true;
            return nullptr;
        },
        &arg);
    // The thread is detached, and its identifier names it.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(t, &attr), 0);
    int state = 0;
    pthread_attr_getdetachstate(&attr, &state);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(state, PTHREAD_CREATE_DETACHED);

    ASSERT_TRUE(ubotest::waitUntil([&] { return clock.virtualMs() >= 600000; }));
    faos_SetSemaphore(s);
    uint64_t postedAt = clock.virtualMs();
    ASSERT_TRUE(ubotest::waitUntil([&] { return finished.load(); }));
    // Taken at the waiter's next attempt after the post.
    EXPECT_GE(tookAt.load(), 600000u);
    EXPECT_LE(tookAt.load(), postedAt + kSemaPollMs);
}

}  // namespace
