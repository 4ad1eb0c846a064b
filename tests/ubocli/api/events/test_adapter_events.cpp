#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "emu/ubo/handlers.h"
#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/aif_translate.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/wire/orv_driver.h"

namespace {

using namespace ubo;
using ubotest::aif;
using ubotest::eventually;
using ubotest::post;
using ubotest::Received;

class EventTest : public ubotest::OpenTest {
  protected:
    ORV_HANDLE openAdapter(uint32_t access = ORV_ACC_READ_ONLY) {
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", access, &h), ORV_STS_OK);
        context_ = HandleToContext(h);
        return h;
    }
    uint32_t word(const std::vector<uint8_t>& b, size_t off) {
        uint32_t v;
        std::memcpy(&v, b.data() + off, 4);
        return v;
    }
    ORVAPI_CONTEXT* context_ = nullptr;
};

TEST_F(EventTest, RegistrationIsAcknowledgedAtOnceAndARefusedClassStaysAway) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = openAdapter();
    Received got;
    Closer closer{*this, h};
    got.refuse = kEventContainer;
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, Received::callback, &got), ORV_STS_OK);
    ASSERT_EQ(got.count(), 1u);
    EXPECT_EQ(got.events[0].eventClass, kEventAcknowledge);
    EXPECT_FALSE(got.events[0].hasBody);

    post(0, aif(1, {7, 3, 12}));  // container 3: a mirror drive failed
    ASSERT_TRUE(eventually([&] { return got.count(kEventContainer) == 1; }));
    post(0, aif(1, {7, 3, 16}));  // answered 0 before: no longer delivered
    post(0, aif(1, {3}));         // a configuration change still is
    ASSERT_TRUE(eventually([&] { return got.count(kEventConfigChange) == 1; }));
    EXPECT_EQ(got.count(kEventContainer), 1u);
    EXPECT_EQ(context_->generalCallbackMask & kEventContainer, 0u);
    // Driver events (kind 4) reach nobody.
    post(0, aif(4, {3}));
    post(0, aif(1, {9}));
    ASSERT_TRUE(eventually([&] { return got.count(kEventPaused) == 1; }));
    EXPECT_EQ(got.count(), 4u);
    closeNow(h);
    EXPECT_EQ(got.count(kEventClose), 1u);  // the close is the last event
}

// A class the callback refused comes back once the mask is registered anew,
// even when the registration comes while the event thread, back from the
// refusing callback, is still taking the class out of the old mask.
TEST_F(EventTest, ARefusedClassComesBackWithANewRegistration) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = openAdapter();
    Received got, again;
    Closer closer{*this, h};
    got.refuse = kEventContainer;
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, Received::callback, &got), ORV_STS_OK);
    post(0, aif(1, {7, 3, 12}));  // refused: the class leaves the mask
    ASSERT_TRUE(eventually([&] { return got.count(kEventContainer) == 1; }));
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, Received::callback, &again), ORV_STS_OK);
    post(0, aif(1, {7, 3, 12}));
    ASSERT_TRUE(eventually([&] { return again.count(kEventContainer) == 1; }));
    EXPECT_EQ(got.count(kEventContainer), 1u);
    EXPECT_EQ(again.count(kEventAcknowledge), 1u);
    closeNow(h);
}

TEST_F(EventTest, PausedAndResumedEventsGateTheRoutinesButReportsFromOthersChangeNothing) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = openAdapter();
    Received got;
    Closer closer{*this, h};
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, Received::callback, &got), ORV_STS_OK);
    // The adapter pauses on its own (the scenario asks it to): the event
    // thread learns it.
    load(R"({"ubo": {"adapters": [{"events": [{"event": "paused"}]}]}})");
    ASSERT_TRUE(eventually([&] { return context_->pausedNow(); }));
    uint32_t oem = 0;
    EXPECT_EQ(OrvGetAdapterOemId(h, &oem), ORV_STS_ADAPTER_PAUSED);
    post(0, aif(1, {10}));
    ASSERT_TRUE(eventually([&] { return !context_->pausedNow(); }));
    EXPECT_EQ(OrvGetAdapterOemId(h, &oem), ORV_STS_OK);

    // Another client's report that the adapter paused: delivered, but the
    // receiver's state stays as it is.
    uint8_t body[320];
    for (size_t i = 0; i < sizeof body; ++i) body[i] = static_cast<uint8_t>(i + 1);
    size_t before = got.count(kEventPaused);
    ASSERT_EQ(OrvSendApiReport(h, kEventPaused, body), ORV_STS_OK);
    ASSERT_TRUE(eventually([&] { return got.count(kEventPaused) == before + 1; }));
    EXPECT_FALSE(context_->pausedNow());
    {
        std::lock_guard<std::mutex> l(got.mu);
        const auto& report = got.events.back();
        EXPECT_EQ(report.body[59], 60);  // the first 60 bytes travel
        EXPECT_EQ(report.body[60], 0);   // the rest never does
    }
    closeNow(h);
}

TEST_F(EventTest, AJobProgressEventWithThreeReportsIsDeliveredThreeTimesInOrder) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = openAdapter();
    struct Progress {
        std::mutex mu;
        std::vector<uint32_t> ids;
        static void cb(int32_t, const void* d, void* data) {
            auto* p = static_cast<Progress*>(data);
            ORV_TASK_DETAILS details;
            std::memcpy(&details, d, sizeof details);
            std::lock_guard<std::mutex> l(p->mu);
            p->ids.push_back(details.taskId);
        }
    } progress;
    Closer closer{*this, h};
    ASSERT_EQ(OrvGetTaskProgress(h, 0, 0, Progress::cb, &progress), ORV_STS_OK);
    std::vector<uint32_t> words;
    for (uint32_t id : {5u, 6u, 7u})
        for (uint32_t w : {id, 106u, 1u, 0u, 102u, 100u, 10u * id, 0u, 0u}) words.push_back(w);
    std::vector<uint8_t> f = aif(2, {}, static_cast<uint16_t>(40 + 3 * 36));
    std::memcpy(f.data() + 40, words.data(), words.size() * 4);
    post(0, f);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> l(progress.mu);
        return progress.ids.size() == 3;
    }));
    EXPECT_EQ(progress.ids, (std::vector<uint32_t>{5, 6, 7}));
    closeNow(h);
}

// Counts from a FIB's Size: more than 480 data bytes can hold is never believed.
TEST_F(EventTest, JobReportCountsAreClampedToTheDataArea) {
    EXPECT_EQ(AifJobReportCount(0), 0u);
    EXPECT_EQ(AifJobReportCount(39), 0u);
    EXPECT_EQ(AifJobReportCount(40), 0u);
    EXPECT_EQ(AifJobReportCount(40 + 36), 1u);
    EXPECT_EQ(AifJobReportCount(40 + 13 * 36), 13u);
    EXPECT_EQ(AifJobReportCount(0xFFFF), 13u);
}

TEST_F(EventTest, AdapterEventsTranslateIntoClassesAndBodies) {
    load(R"({"ubo": {"adapters": [{}]}})");
    openAdapter();
    ORVAPI_CONTEXT& c = *context_;
    uint32_t id = c.adapterList[0].adapterId;
    struct Case {
        const char* what;
        std::vector<uint32_t> event;
        uint32_t translated, eventClass;
        std::vector<std::pair<size_t, uint32_t>> words;  // body offset, value
    } cases[] = {
        {"configuration change", {3}, 1, 0x4, {}},
        {"container event 12 is a mirror drive failure", {7, 3, 12}, 1, 0x100, {{0, 3}, {12, 9}}},
        {"rebuild done", {12, 4}, 1, 0x100, {{0, 4}, {12, 19}}},
        {"unknown container code", {7, 3, 2}, 0, 0x100, {}},
        {"disk failure", {5, (1u << 7) | 2}, 1, 0x8, {{0, 0}, {4, 0x0201}, {8, id}}},
        {"enclosure fan", {13, 1, 2, 1}, 1, 0x2000, {{0, 1}, {4, 2}, {8, 1}, {12, id}}},
        {"enclosure offline", {13, 1, 2, 26}, 1, 0x2000, {{8, 20}}},
        {"enclosure code 23 is a device event",
         {13, 1, 3, 23},
         1,
         0x100000,
         {{4, 0x0300}, {12, 2}}},
        {"battery from charged to low",
         {14, 0, 1, 3},
         1,
         0x4000,
         {{0, 1}, {4, 2}, {8, 7}, {12, id}}},
        {"battery unknown state", {14, 0, 9, 0}, 1, 0x4000, {{4, 0}, {8, 0}}},
        {"paused", {9}, 1, 0x400, {}},
        {"resumed", {10}, 1, 0x800, {}},
        {"failover beyond the containers", {11, 64}, 0, 0x1000, {}},
        {"failover", {11, 63}, 1, 0x1000, {{0, 63}}},
        {"partner arrived", {19, 1}, 1, 0x2000000, {{0, 2}}},
        {"partner left", {19, 2}, 1, 0x2000000, {{0, 1}}},
        {"cluster code 13",
         {20, 13, 1, 2, 3, 4},
         1,
         0x400000,
         {{0, 2}, {4, 1}, {8, 4}, {12, 3}, {32, 15}, {36, id}}},
        {"cluster code 40", {20, 40}, 1, 0x400000, {{32, 100}}},
        {"container added", {15, 5}, 1, 0x20000, {{0, 5}}},
        {"container deleted", {16, 5}, 1, 0x40000, {{0, 5}}},
        {"event 17 has no class", {17, 5}, 1, 0, {{0, 0}}},
        {"extended bad block recovery",
         {23, 0x00010005, 2, 0x00030201, 2},
         1,
         0x10000000,
         {{0, 2}, {4, 2}, {8, 6}, {12, 0x00030201}, {16, id}, {20, 2}}},
        {"extended unknown group", {23, 0x00090001, 7}, 1, 0x10000000, {{0, 0}, {4, 0}, {8, 0}}},
        {"extended unknown subtype", {23, 0x00010077, 1}, 1, 0x10000000, {{0, 1}, {4, 2}, {8, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        uint8_t event[400] = {};
        std::memcpy(event, k.event.data(), 4 * k.event.size());
        uint32_t cls = 0xDEAD;
        uint8_t body[320];
        EXPECT_EQ(AIF_TranslateEvent(c, nullptr, event, cls, body), k.translated);
        EXPECT_EQ(cls, k.eventClass);
        for (auto [off, value] : k.words) {
            uint32_t v;
            std::memcpy(&v, body + off, 4);
            EXPECT_EQ(v, value) << "at body offset " << off;
        }
    }
}

// The emulated seam on which the events the adapter queued before the open
// reach a callback while the open is still under way. The event thread, at
// the open of its event channel, waits until the open waits for the thread
// to report in; the open then waits, in that wait, until `got` holds the
// acknowledgement and `expected` events; the event thread registers `got`
// before its first read.
class EventsWithinTheOpen : public ubotest::FastClockSeam {
  public:
    EventsWithinTheOpen(Received& got, size_t expected)
        : got_(got), expected_(expected), platform_(ubo::sys::platformSeam()) {}
    void sleepMs(uint32_t ms) override {
        if (std::this_thread::get_id() == opener_ && threadArrived_ && !waited_) {
            openerWaiting_ = true;
            waited_ = true;
            delivered_ = eventually([&] { return got_.count() >= expected_ + 1; });
        }
        platform_.sleepMs(ms);  // the real pace: the start wait must not run out
    }
    uint64_t monotonicMs() override { return platform_.monotonicMs(); }
    int ioctl(int fd, unsigned long r, void* a) override {
        if (r == ORVCTL_OPEN_GET_ADAPTER_FIB && std::this_thread::get_id() != opener_) {
            threadArrived_ = true;
            eventually([&] { return openerWaiting_.load(); });
        }
        return FastClockSeam::ioctl(fd, r, a);
    }
    int getNextAdapterFib(int fd, uint32_t c, uint32_t w, void* f) override {
        if (!registered_.exchange(true)) {
            std::vector<ORVAPI_CONTEXT*> opening = HandleTableContexts();
            if (opening.size() == 1)
                registration_ = OrvRegisterGeneralCallback(opening[0]->handle, 0xFFFFFFFF,
                                                           Received::callback, &got_);
        }
        return FastClockSeam::getNextAdapterFib(fd, c, w, f);
    }
    // Whether the open waited for the events, and the registration's status.
    bool delivered() const { return waited_ && delivered_; }
    ORV_STATUS registration() const { return registration_; }

  private:
    Received& got_;
    size_t expected_;
    ubo::sys::OsSeam& platform_;
    const std::thread::id opener_ = std::this_thread::get_id();
    std::atomic<bool> threadArrived_{false}, openerWaiting_{false}, registered_{false};
    bool waited_ = false, delivered_ = false;
    std::atomic<ORV_STATUS> registration_{0};
};

// Events the adapter queued before the open are taken by the event thread
// while the open is still under way: they name this adapter all the same.
TEST_F(EventTest, EventsQueuedBeforeTheOpenNameTheAdapter) {
    load(R"({"ubo": {"adapters": [{"info": {"serial": 305419896},
        "events": [{"event": "container_added", "params": [5]},
                   {"type": 13, "params": [1, 2, 1]}]}]}})");
    Received got;
    ORV_HANDLE h = 0;
    {
        EventsWithinTheOpen seam(got, 2);
        ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_OK);
        ASSERT_TRUE(seam.delivered());
        EXPECT_EQ(seam.registration(), ORV_STS_OK);
    }
    Closer closer{*this, h};
    const uint32_t id = 305419896;
    EXPECT_EQ(HandleToContext(h)->adapterList[0].adapterId, id);
    std::lock_guard<std::mutex> l(got.mu);
    ASSERT_EQ(got.events.size(), 3u);
    EXPECT_EQ(got.events[0].eventClass, kEventAcknowledge);
    EXPECT_EQ(got.events[1].eventClass, kEventContainerAdded);
    EXPECT_EQ(word(got.events[1].body, 0), 5u);
    EXPECT_EQ(word(got.events[1].body, 8), id) << "the container's owner";
    EXPECT_EQ(got.events[2].eventClass, kEventEnclosure);
    EXPECT_EQ(word(got.events[2].body, 12), id) << "the enclosure's adapter";
}

TEST_F(EventTest, PollingTakesAnEventOnlyWhenTheBufferHoldsIt) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = openAdapter();
    uint8_t record[328];
    EXPECT_EQ(OrvPollForEvent(h, sizeof record, record), ORV_STS_NO_PENDING_EVENTS);
    post(0, aif(1, {7, 3, 12}));
    EXPECT_EQ(OrvPollForEvent(h, 320, record), ORV_STS_BUFFER_TOO_SMALL);
    ASSERT_EQ(OrvPollForEvent(h, sizeof record, record), ORV_STS_OK);
    uint32_t cls, code;
    std::memcpy(&cls, record, 4);
    std::memcpy(&code, record + 8 + 12, 4);
    EXPECT_EQ(cls, 0x100u);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(OrvPollForEvent(h, sizeof record, record), ORV_STS_NO_PENDING_EVENTS);
}

// A poll the driver refused is no empty queue: 479, whose text names the
// request and the driver's errno; only EAGAIN means nothing is queued.
TEST_F(EventTest, APollTheDriverRefusedIsNotAnEmptyQueue) {
    struct Case {
        const char* err;
        ORV_STATUS expected;
        const char* text;
    } cases[] = {
        {"EIO", ORV_STS_UX_IOCTL_FAILED,
         "The driver could not execute the requested IOCTL GET_NEXT_ADAPTER_FIB,   "
         "5=Input/output error."},
        {"ENODEV", ORV_STS_UX_IOCTL_FAILED,
         "The driver could not execute the requested IOCTL GET_NEXT_ADAPTER_FIB,  "
         "19=No such device."},
        {"EAGAIN", ORV_STS_NO_PENDING_EVENTS, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.err);
        load(std::string(R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "errno": ")") +
             k.err + R"(", "code": "0x420D4"}]}]}})");
        ORV_HANDLE h = openAdapter();
        Closer closer{*this, h};
        uint8_t record[328];
        EXPECT_EQ(OrvPollForEvent(h, sizeof record, record), k.expected);
        if (k.text == nullptr) continue;
        char text[kErrorTextSize];
        OrvGetErrorTextA(ORV_STS_UX_IOCTL_FAILED, text);
        EXPECT_STREQ(text, k.text);
    }
}

TEST_F(EventTest, WithoutAThreadTheCallerReadsTheEventsItself) {
    load(R"({"ubo": {"adapters": [{}]}})");
    OrvDisableEventThreads();
    ORV_HANDLE h = openAdapter();
    // The read waits for the next event; the adapter sends it once the read
    // has asked the driver for one and found none.
    const uint64_t from = uboemu::requestCount();
    std::thread adapter([&] {
        EXPECT_TRUE(eventually([&] {
            for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
                if (r.code == uboemu::kGetNextAdapterFib) return true;
            return false;
        }));
        post(0, aif(1, {3}));
    });
    uint32_t received = 0;
    uint8_t fib[512];
    ORV_STATUS st = OrvGetAif(h, &received, fib);
    adapter.join();
    ASSERT_EQ(st, ORV_STS_OK);
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(fib[40], 3);
    EXPECT_EQ(OrvGetAif(0x4242, &received, fib), ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(received, 0u);
}

// A client that runs the event loop itself has no thread of the library's,
// yet its loop posts the stopped semaphore on the way out: the stop waits for
// that post before it frees the semaphores. Here the adapter refuses the
// event channel, so the loop ends at once and the post is already there.
TEST_F(EventTest, AStopWaitsForTheLoopTheClientRuns) {
    load(R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "code": "0x420D0"}]}]}})");
    OrvDisableEventThreads();
    ORV_HANDLE h = openAdapter();
    ASSERT_EQ(OrvRunEventLoop(h), ORV_STS_OK);
    OrvUxDbgResetForTest();
    std::string level = "-L4", group = "-MINFRA";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    EXPECT_EQ(OrvStopEventLoop(h), ORV_STS_OK);
    OrvUxDbgResetForTest();
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    EXPECT_NE(log.find("<- WaitForSemaphore:"), std::string::npos) << log;
    EXPECT_EQ(context_->eventStopped, nullptr);
}

// An event thread that cannot register with the driver never reports in:
// the open waits its five seconds, stops the thread and fails, leaving
// nothing behind.
TEST_F(EventTest, AnEventThreadThatDoesNotStartFailsTheOpenCleanly) {
    load(R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "code": "0x420D0"}]}]}})");
    ORV_HANDLE h = 7;
    EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_UX_SEMA_WAIT);
    EXPECT_EQ(h, 0u);
    EXPECT_TRUE(HandleTableContexts().empty());
    load(R"({"ubo": {"adapters": [{}]}})");
    EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);  // the lock is free again
}

}  // namespace
