// The library's paused flag against the adapter's own pause and resume
// events when the event thread applies them after the commands that caused
// them: the flag follows the order in which the adapter paused and resumed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/maintenance/pause_resume.h"

namespace {

using namespace ubo;

// Holds the event thread in the callback of a configuration change until
// let go, and notes the library's pause state as each pause or resume
// event is delivered (the callback runs once the event has been applied).
struct HeldThread {
    std::mutex mu;
    std::condition_variable cv;
    bool holding = false, letGo = false;
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // class, state at delivery

    static int32_t callback(ORV_HANDLE h, uint32_t cls, void*, void* data) {
        auto* t = static_cast<HeldThread*>(data);
        std::unique_lock<std::mutex> l(t->mu);
        if (cls == kEventConfigChange) {
            t->holding = true;
            t->cv.notify_all();
            t->cv.wait(l, [&] { return t->letGo; });
        } else if (cls == kEventPaused || cls == kEventResumed) {
            uint32_t state = 0;
            OrvPauseResumeIoStatus(h, &state);
            t->seen.emplace_back(cls, state);
            t->cv.notify_all();
        }
        return 1;
    }
    // Bounded only so that a broken build fails instead of hanging.
    template <class Done>
    bool waitFor(Done done) {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::minutes(1), done);
    }
    void release() {
        std::lock_guard<std::mutex> l(mu);
        letGo = true;
        cv.notify_all();
    }
};

class PauseEventTest : public ubotest::OpenTest {
  protected:
    ORV_HANDLE openAdapter() {
        load(R"({"ubo": {"adapters": [{}]}})");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        return h;
    }
    // Holds the event thread before anything the test does reaches it.
    void hold(HeldThread& held, ORV_HANDLE h) {
        ASSERT_EQ(OrvRegisterGeneralCallback(h, kEventConfigChange | kEventPaused | kEventResumed,
                                             HeldThread::callback, &held),
                  ORV_STS_OK);
        ubotest::post(0, ubotest::aif(1, {3}));  // a configuration change
        ASSERT_TRUE(held.waitFor([&] { return held.holding; }));
    }
    static uint32_t state(ORV_HANDLE h) {
        uint32_t s = 0;
        EXPECT_EQ(OrvPauseResumeIoStatus(h, &s), ORV_STS_OK);
        return s;
    }
};

constexpr uint32_t kPaused = ORV_STS_ADAPTER_PAUSED, kRunning = ORV_STS_NOT_PAUSED;

TEST_F(PauseEventTest, LateEventsOfOurOwnPausesAndResumesChangeNothing) {
    struct Case {
        const char* name;
        std::vector<int32_t> commands;  // seconds for OrvPauseResumeIo, in order
        size_t events;                  // pause and resume events they cause
        uint32_t after;                 // the state the last command leaves
    } cases[] = {
        // A resume of a running adapter pauses it first: two events.
        {"resume", {0}, 2, kRunning},
        {"resume then pause", {0, -1}, 3, kPaused},
        {"pause then resume", {-1, 0}, 2, kRunning},
        {"resume twice", {0, 0}, 4, kRunning},
        // More of our own events on the way than a short list of notes holds.
        {"resume six times", {0, 0, 0, 0, 0, 0}, 12, kRunning},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ORV_HANDLE h = openAdapter();
        HeldThread held;
        hold(held, h);
        for (int32_t seconds : k.commands) ASSERT_EQ(OrvPauseResumeIo(h, seconds), ORV_STS_OK);
        uint32_t oem = 0;
        EXPECT_EQ(OrvGetAdapterOemId(h, &oem),
                  k.after == kPaused ? ORV_STS_ADAPTER_PAUSED : ORV_STS_OK);
        held.release();
        ASSERT_TRUE(held.waitFor([&] { return held.seen.size() == k.events; }));
        // Every event came after the commands: none undoes what they left.
        for (auto [cls, at] : held.seen) EXPECT_EQ(at, k.after) << std::hex << cls;
        EXPECT_EQ(state(h), k.after);
        closeNow(h);
    }
}

TEST_F(PauseEventTest, AnotherClientsPauseBeforeOurResumeIsOlderThanIt) {
    ORV_HANDLE h = openAdapter();
    HeldThread held;
    hold(held, h);
    ASSERT_EQ(OrvPauseResumeIo(h, -1), ORV_STS_OK);
    ubotest::post(0, ubotest::aif(1, {9}));  // someone else pauses it too
    ASSERT_EQ(OrvPauseResumeIo(h, 0), ORV_STS_OK);
    held.release();
    ASSERT_TRUE(held.waitFor([&] { return held.seen.size() == 3; }));
    for (auto [cls, at] : held.seen) EXPECT_EQ(at, kRunning) << std::hex << cls;
    EXPECT_EQ(state(h), kRunning);
    // Once our own events are in, the adapter's events count again.
    ubotest::post(0, ubotest::aif(1, {9}));
    ASSERT_TRUE(held.waitFor([&] { return held.seen.size() == 4; }));
    EXPECT_EQ(held.seen.back().second, kPaused);
    closeNow(h);
}

// The event thread runs free: whenever it gets to the resume's events, the
// routines after the resume are never refused as paused.
TEST_F(PauseEventTest, RoutinesAfterAResumeRunEveryTime) {
    ORV_HANDLE h = openAdapter();
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(OrvPauseResumeIo(h, 0), ORV_STS_OK);
        for (int i = 0; i < 3; ++i) {
            uint32_t oem = 0;
            ASSERT_EQ(OrvGetAdapterOemId(h, &oem), ORV_STS_OK);
        }
    }
}

}  // namespace
