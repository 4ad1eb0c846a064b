/*
 * Checks the semaphore wrappers on a virtual clock from FastClockSeam, whose onSleep hook receives
 * the virtual milliseconds and lets a test act from inside a waiter's sleep. A wait that times out
 * throws an ORV_STATUS, which waitThrows returns instead so each case can compare it. The cases
 * cover the fixed length of finite waits, counted posts, an endless wait ended by a post, and
 * detached threads.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/orv_status.h"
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
    // The asked time does not matter: 180000, 1 and 0 each time out after kSemaWaitMs of virtual
    // time.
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
    // Both counted posts are taken without any sleep, so no virtual time passes.
    EXPECT_EQ(clock.virtualMs(), 0u);
    EXPECT_EQ(waitThrows(180000), ORV_STS_UX_SEMA_WAIT);
}

TEST_F(SemaTest, AnEndlessWaitOutlastsAnyTimeoutAndEndsAtThePost) {
    // The post comes at ten minutes of virtual time, from inside the
    // waiter's own sleep, so the moment is exact on any machine.
    uint64_t postedAt = 0;
    clock.onSleep = [&](uint64_t now) {
        // postedAt starts at 0, so the post is made once, at the first sleep at or past 600000
        // virtual ms.
        if (postedAt == 0 && now >= 600000) {
            postedAt = now;
            faos_SetSemaphore(s);
        }
    };
    EXPECT_EQ(waitThrows(kSemaWaitForever), ORV_STS_OK);
    // Cleared so no later sleep calls a hook that refers to this test's locals.
    clock.onSleep = nullptr;
    EXPECT_EQ(postedAt, 600000u);
    EXPECT_EQ(clock.virtualMs(), postedAt);  // taken at the next attempt
}

TEST_F(SemaTest, ThreadsRunDetachedAndMeetOnSemaphores) {
    struct Arg {
        CSemaHandle* go;
        CSemaHandle* done;
    } arg{s, faos_CreateSemaphore()};
    pthread_t t = faos_CreateThread(
        [](void* p) -> void* {
            auto* a = static_cast<Arg*>(p);
            faos_WaitForSemaphore(a->go, kSemaWaitForever);
            faos_SetSemaphore(a->done);
            return nullptr;
        },
        &arg);
    // The thread waits for `go`, so its identifier still names it here.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(t, &attr), 0);
    int state = 0;
    pthread_attr_getdetachstate(&attr, &state);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(state, PTHREAD_CREATE_DETACHED);
    faos_SetSemaphore(s);
    // Returns 1 once the thread has posted done, which it does only after go.
    EXPECT_EQ(faos_WaitForSemaphore(arg.done, kSemaWaitForever), 1);
    faos_DestroySemaphore(arg.done);
}

}  // namespace
