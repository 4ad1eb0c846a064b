// The event thread of a Drovan adapter: the poll, the rescan it counts, the
// event store shared by every handle and process, task progress from the
// adapter's event log, and the task routines.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/events/aif_translate.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanEvents : public ubotest::DrovanApiTest {
  protected:
    void SetUp() override {
        DrovanApiTest::SetUp();
        load(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    }
    // Polls until an event of the class arrives (emulated time passes).
    bool pollFor(DROVAN_HANDLE* d, uint32_t cls, uint8_t* event) {
        for (int i = 0; i < 4000; ++i) {
            if (Drovan_PollForEvent(d, 328, event) == ORV_STS_OK && get32(event, 0) == cls)
                return true;
            faos_Sleep(5);
        }
        return false;
    }
};

TEST_F(DrovanEvents, APollTooSmallConsumesTheEventAndOnlyEventsAfterTheFirstPollArrive) {
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    DrovanPostEvent(*d, PostTarget::Queue, kEvConfigChanged, nullptr, 0);
    uint8_t event[328];
    EXPECT_EQ(Drovan_PollForEvent(d, 328, event), 336u);  // posted before the first poll
    DrovanPostEvent(*d, PostTarget::Queue, kEvRescanDone, nullptr, 0);
    EXPECT_EQ(Drovan_PollForEvent(d, 300, event), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(Drovan_PollForEvent(d, 328, event), 336u);
    EXPECT_EQ(OrvPollForEvent(h, 328, event), 336u);
    EXPECT_EQ(Drovan_PollForEvent(nullptr, 328, event), 6u);
}

TEST_F(DrovanEvents, ARescanIsWaitedForUntilTheEventThreadCountsItsCompletion) {
    ORV_HANDLE h = openDvn();
    listen(h);
    ASSERT_TRUE(awaitFirstPass(backend(h)));
    ORVAPI_CONTEXT* c = HandleToContext(h);
    EXPECT_EQ(DrovanPauseResumeIo(*c, 5), 31u);
    EXPECT_EQ(DrovanPauseResumeIo(*c, 1), ORV_STS_OK);
    EXPECT_EQ(Drovan_GetEventCount(backend(h)), 0u);
    ASSERT_EQ(DrovanPauseResumeIo(*c, 0), ORV_STS_OK);
    EXPECT_EQ(Drovan_GetEventCount(backend(h)), 1u);
    ASSERT_TRUE(awaitClasses(2));
    const std::vector<uint32_t> got = classes();
    auto at = std::find(got.begin(), got.end(), 1u << 11);
    ASSERT_NE(at, got.end());
    ASSERT_NE(at + 1, got.end());
    EXPECT_EQ(*(at + 1), 1u << 2);
}

// Whether thread `tid` of this process is blocked in the kernel on a futex,
// as a join is (a sleep is not).
bool blockedOnAFutex(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return (in >> number) && number == SYS_futex;  // "running" otherwise
}

// The event thread can wait for the back-end mutex far longer than any
// fixed number of polls (another entry holds it through slow commands); the
// stop waits for the thread itself before the queue and the handle go.
TEST_F(DrovanEvents, StoppingWaitsForAThreadHeldUpInItsStep) {
    ORV_HANDLE h = openDvn();
    ORVAPI_CONTEXT* c = HandleToContext(h);
    DROVAN_HANDLE& d = *c->drovanAdapter;
    const pid_t stopper = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> held{false}, giveUp{false};
    std::atomic<uint32_t> waitingAtRelease{0}, stoppedAtRelease{1};
    // Another entry holds the mutex until the stop, asked for, has blocked.
    std::thread holder([&] {
        DrovanLock lock;
        held = true;
        while (!giveUp && !(d.stopRequested && blockedOnAFutex(stopper))) std::this_thread::yield();
        waitingAtRelease = DrovanMutexWaitersForTest();
        stoppedAtRelease = d.threadStopped.load();
    });
    // Only the event thread can be the waiter: nothing else here takes the mutex.
    if (!ubotest::eventually([&] { return held && DrovanMutexWaitersForTest() == 1; })) {
        giveUp = true;
        holder.join();
        FAIL() << "the event thread never waited for the back-end mutex";
    }
    EXPECT_EQ(Drovan_StopEventThread(*c), ORV_STS_OK);
    holder.join();
    EXPECT_EQ(waitingAtRelease.load(), 1u) << "the thread was still waiting when the stop began";
    EXPECT_EQ(stoppedAtRelease.load(), 0u);
    EXPECT_EQ(d.threadStopped.load(), 1u);
    EXPECT_FALSE(d.thread.joinable()) << "the stop left the thread to run on";
    EXPECT_EQ(DrovanMutexWaitersForTest(), 0u);
}

// The controller's requests in the adapter's event log are answered on a
// read-only open too, and so is an event that the log leaves out (its
// status is out of range).
TEST_F(DrovanEvents, AReadOnlyOpenAnswersTheControllersRequests) {
    load(drovanScenario(
        "[" + sataChannel(4) + "]",
        "[" + array("raid1", 11, {0, 1}) + "]" +
            R"(, "events": [{"path": [32], "status": 128, "qualifier": 7, "key": 6, "code": 82},
                            {"path": [32], "status": 144, "qualifier": 7, "key": 6, "code": 88}])"));
    uint64_t since = uboemu::requestCount();
    openDvn(ORV_ACC_READ_ONLY);
    std::vector<int> verifies;  // the flags of each verify sent
    for (int i = 0; i < 2000 && verifies.size() < 2; ++i) {
        faos_Sleep(5);
        const uint64_t now = uboemu::requestCount();
        for (const uboemu::RecordedRequest& r : uboemu::requestsSince(since))
            if (r.number <= now && r.record[60] == 0xBB && r.record[61] == 5)
                verifies.push_back(r.record[62]);
        since = now;
    }
    // With notification, no repair; then neither.
    EXPECT_EQ(verifies, (std::vector<int>{1, 0}));
}

TEST_F(DrovanEvents, TheStoreReachesOtherHandlesOnlyWithEventsPostedAfterTheyOpened) {
    ORV_HANDLE a = openDvn();
    DROVAN_HANDLE* da = backend(a);
    ORV_DEVICE_ID dev{};
    DrovanPostEvent(*da, PostTarget::Store, kEvSpareChanged, &dev, sizeof dev);
    ORV_HANDLE b = openDvn(ORV_ACC_READ_ONLY);
    DROVAN_HANDLE* db = backend(b);
    uint8_t event[328];
    Drovan_PollForEvent(db, 328, event);  // polling on from here
    ORV_CONTAINER_ID id{0, 11, 0};
    DrovanPostEvent(*da, PostTarget::Store, kEvContainerCreated, &id, sizeof id);
    ASSERT_TRUE(pollFor(db, 1u << 17, event));
    // B names the container by its own number for the UID.
    EXPECT_EQ(get32(event, 8), 0u);
    EXPECT_EQ(get32(event, 12), 11u);
    while (Drovan_PollForEvent(db, 328, event) == ORV_STS_OK)
        EXPECT_NE(get32(event, 0), 1u << 12) << "an event from before the open";
}

// An extended event from the store names its container by the posting
// process's number; the reader's number for the UID replaces it where the
// group and subtype carry a container (11 is the mirror, container 0 here;
// 99 is no container of this adapter).
TEST_F(DrovanEvents, StoredExtendedEventsNameTheirContainerByThisHandlesNumber) {
    constexpr uint32_t kTheirs = 5, kNone = 0xFFFFFFFF;
    struct Row {
        const char* what;
        uint32_t group, subtype, word36, uid;
        uint32_t at12, at24;  // the numbers read back
    };
    const Row rows[] = {
        {"container generic", 3, 1, 0, 11, 0, kTheirs},
        {"container medium error", 3, 2, 0, 11, 0, kTheirs},
        {"medium error with a block", 3, 6, 0, 11, 0, kTheirs},
        {"dedicated spare replaced a member", 3, 4, 1, 11, kTheirs, 0},
        {"global spare replaced a member", 3, 4, 0, 11, kTheirs, kTheirs},
        {"PPI update", 3, 3, 0, 11, kTheirs, kTheirs},
        {"cluster generic", 4, 1, 0, 11, 0, kTheirs},
        {"cluster, another subtype", 4, 2, 0, 11, kTheirs, kTheirs},
        {"SCSI group", 2, 1, 0, 11, kTheirs, kTheirs},
        {"a UID this adapter does not hold", 3, 1, 0, 99, kNone, kTheirs},
    };
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);  // polling on from here
    for (const Row& r : rows) {
        uint8_t body[320] = {};
        put32(body, 4, r.group);
        put32(body, 8, r.subtype);
        put32(body, 12, kTheirs);
        put32(body, 16, r.uid);
        put32(body, 24, kTheirs);
        put32(body, 28, r.uid);
        put32(body, 36, r.word36);
        DrovanPostEvent(*d, PostTarget::Store, kEvExtended, body, sizeof body);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(pollFor(d, 1u << 28, event));
        EXPECT_EQ(get32(event, 8 + 4), r.group);
        EXPECT_EQ(get32(event, 8 + 8), r.subtype);
        EXPECT_EQ(get32(event, 8 + 12), r.at12);
        EXPECT_EQ(get32(event, 8 + 16), r.uid);
        EXPECT_EQ(get32(event, 8 + 24), r.at24);
        EXPECT_EQ(get32(event, 8 + 28), r.uid);
    }
}

// The store's numbers go on from its last record, so the one after
// 0xFFFFFFFF is 0: what the store held at the open stays undelivered and
// each event posted after it arrives once, however many reads follow.
TEST_F(DrovanEvents, StoreNumbersThatWrapDeliverEachEventOnce) {
    constexpr uint32_t kOld = 0xEE;
    const auto extended = [](uint32_t tag) {
        std::array<uint8_t, 320> body{};
        put32(body.data(), 4, 2);  // a group that names no container
        put32(body.data(), 8, 1);
        put32(body.data(), 40, tag);
        return body;
    };
    {
        drovan::StorShMem store(512, "-0-orv");
        drovan::StorShMem::Record r{};
        put32(r.data(), 0, 340);
        uint8_t* payload = r.data() + 6;
        put32(payload, 0, 1);
        put32(payload, 4, 0xFFFFFFFF);
        put32(payload, 8, 340);
        put32(payload, 12, 1u << 28);
        std::memcpy(payload + 12 + 8, extended(kOld).data(), 320);
        ASSERT_TRUE(store.append(r.data()));
    }
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);  // polling on from here
    // Each post is waited for before the next: every arrival is a read of
    // the store that holds the events before it too.
    std::vector<uint32_t> arrived;
    for (uint32_t tag = 1; tag <= 3; ++tag) {
        DrovanPostEvent(*d, PostTarget::Store, kEvExtended, extended(tag).data(), 320);
        bool got = false;
        for (int i = 0; i < 4000 && !got; ++i) {
            while (Drovan_PollForEvent(d, 328, event) == ORV_STS_OK) {
                if (get32(event, 0) != 1u << 28) continue;
                arrived.push_back(get32(event, 8 + 40));
                got = arrived.back() == tag;
            }
            if (!got) faos_Sleep(5);
        }
        ASSERT_TRUE(got) << "event " << tag << " never arrived";
    }
    EXPECT_EQ(arrived, (std::vector<uint32_t>{1, 2, 3}));
}

// A handle that found the store empty takes every record that appears in it
// later, whatever its number (another hand's store may number from high up),
// and goes on from there.
TEST_F(DrovanEvents, AStoreEmptyAtTheOpenDeliversRecordsNumberedFromHighUp) {
    const auto extended = [](uint32_t tag) {
        std::array<uint8_t, 320> body{};
        put32(body.data(), 4, 2);  // a group that names no container
        put32(body.data(), 8, 1);
        put32(body.data(), 40, tag);
        return body;
    };
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);  // polling on from here
    {
        drovan::StorShMem store(512, "-0-orv");
        drovan::StorShMem::Record r{};
        put32(r.data(), 0, 340);
        uint8_t* payload = r.data() + 6;
        put32(payload, 0, 1);
        put32(payload, 4, 0x90000000);
        put32(payload, 8, 340);
        put32(payload, 12, 1u << 28);
        std::memcpy(payload + 12 + 8, extended(1).data(), 320);
        ASSERT_TRUE(store.append(r.data()));
    }
    std::vector<uint32_t> arrived;
    for (uint32_t tag = 1; tag <= 2; ++tag) {
        if (tag == 2) DrovanPostEvent(*d, PostTarget::Store, kEvExtended, extended(2).data(), 320);
        bool got = false;
        for (int i = 0; i < 4000 && !got; ++i) {
            while (Drovan_PollForEvent(d, 328, event) == ORV_STS_OK) {
                if (get32(event, 0) != 1u << 28) continue;
                arrived.push_back(get32(event, 8 + 40));
                got = arrived.back() == tag;
            }
            if (!got) faos_Sleep(5);
        }
        ASSERT_TRUE(got) << "event " << tag << " never arrived";
    }
    EXPECT_EQ(arrived, (std::vector<uint32_t>{1, 2}));
}

// The adapter log numbers its entries on from its newest and wraps past
// 0xFFFFFFFF: the entries from before the wrap, taken already, are not
// taken again at each later read of the log; those after it are, once.
TEST_F(DrovanEvents, AdapterLogNumbersThatWrapDeliverEachEventOnce) {
    // An array-changed event (information, key 6, code 130) names its
    // tag in the third byte of its path; each becomes a device event.
    const auto scenarioWith = [](std::vector<int> tags) {
        std::string events;
        for (int tag : tags)
            events += std::string(events.empty() ? "" : ", ") + R"({"path": [32, 0, )" +
                      std::to_string(tag) + R"(], "qualifier": 7, "key": 6, "code": 130})";
        return drovanScenario("[" + sataChannel(4) + "]",
                              "[" + array("raid1", 11, {0, 1}) + "], \"events\": [" + events + "]");
    };
    const std::string log = inSandbox("/var/lock/StorShMem-512-0-evt");
    load(scenarioWith({0xDD}));
    {
        ORV_HANDLE first = openDvn();
        ASSERT_TRUE(awaitFirstPass(backend(first)));
        closeNow(first);
    }
    {
        // The log's one entry is given the number before the last.
        std::fstream f(log, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f) << "no adapter log";
        const uint32_t n = 0xFFFFFFFE;
        f.seekp(6 + 8);
        f.write(reinterpret_cast<const char*>(&n), 4);
        ASSERT_TRUE(f);
    }
    load(scenarioWith({0xEE}));  // numbered 0xFFFFFFFF by the next open
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    ASSERT_TRUE(awaitFirstPass(d));
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);  // polling on from here
    load(scenarioWith({1, 2}));          // numbered 0 and 1
    std::vector<int> tags;
    for (int step = 0; step < 4; ++step) {
        {
            DrovanLock lock;
            DrovanAdapterLogStep(*d, false);
        }
        while (Drovan_PollForEvent(d, 328, event) == ORV_STS_OK)
            if (get32(event, 0) == eventClass(kEvDevice)) tags.push_back(event[8 + 4]);
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int>{1, 2}));
}

TEST_F(DrovanEvents, AVerifyOfAMirrorReportsItsProgressAsFunction7) {
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);
    ASSERT_TRUE(awaitFirstPass(d));
    ORV_CONTAINER_ID id{0, 11, 0};
    ASSERT_EQ(Drovan_Container(d, &id, 21, nullptr), ORV_STS_OK);
    ASSERT_TRUE(pollFor(d, 1u << 15, event));
    EXPECT_EQ(get32(event, 8 + 0), 100u);  // task id: container 0 + 100
    EXPECT_EQ(get32(event, 8 + 4), 7u);
    EXPECT_EQ(get32(event, 8 + 20), 0u);
    EXPECT_EQ(get32(event, 8 + 24), 11u);
    ORV_TASK_DETAILS details{};
    ASSERT_EQ(OrvGetTaskDetails(h, 100, &details), ORV_STS_OK);
    EXPECT_EQ(details.function, 7u);
    EXPECT_EQ(details.container.uid, 11u);
    EXPECT_EQ(OrvGetTaskDetails(h, 99, &details), 11u);
    EXPECT_EQ(OrvTask(h, 100, 0), 31u);  // suspend
    EXPECT_EQ(OrvTask(h, 100, 1), 31u);  // resume
    EXPECT_EQ(OrvTask(h, 100, 2), ORV_STS_OK);
    EXPECT_EQ(OrvTask(h, 100, 2), 100u);  // nothing runs any more
}

// A verify a quarter done fixes a block while its progress cannot be read:
// the report of the fix keeps the progress last reported, not 0.
TEST_F(DrovanEvents, AReportWhoseProgressCannotBeReadKeepsTheLastOne) {
    const auto machine = [](const std::string& more) {
        return drovanScenario(
            "[" + sataChannel(4) + "]",
            "[" +
                array("raid1", 11, {0, 1},
                      R"(, "task": {"kind": "verify", "total": 1000, "done": 250})") +
                "]" + more);
    };
    load(machine(""));
    ORV_HANDLE h = openDvn();
    DROVAN_HANDLE* d = backend(h);
    uint8_t event[328];
    Drovan_PollForEvent(d, 328, event);
    // The thread's first progress poll has taken the verify's slot at 25 %.
    ASSERT_TRUE(awaitFirstPass(d));
    // Every progress read refused from now on; the adapter reports a block
    // the verify fixed (code 23) on the mirror.
    load(machine(
        R"(, "faults": [{"type": "status", "status": 2, "key": 5, "asc": 36, "opcode": 90}],)"
        R"( "events": [{"path": [32], "key": 1, "code": 23}])"));
    bool fixed = false;
    while (!fixed && pollFor(d, 1u << 15, event)) fixed = get32(event, 8 + 44) == 1;
    ASSERT_TRUE(fixed) << "the fix was not reported";
    EXPECT_EQ(get32(event, 8 + 40), 250u);
}

// The failover of the open rebuilds the degraded mirror (UID 11) onto its
// dedicated spare; the controller reports the rebuild's start for the member
// it rebuilds (the mirror's path and the member's byte). The start names the
// mirror, and its progress is reported as the mirror's task.
TEST_F(DrovanEvents, ARebuildStartedForAMemberIsItsArraysTask) {
    load(drovanScenario("[" + sataChannel(4) + "]", R"([
        {"raid": "raid1", "unique_id": 11, "status": 2, "members": [
            {"channel": 0, "id": 0, "blocks": 50000},
            {"channel": 0, "id": 1, "blocks": 50000, "state": "failed"}]},
        {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0}])"));
    struct Seen {
        std::mutex m;
        std::vector<std::vector<uint8_t>> events;  // class, then the body
    } seen;
    auto onEvent = [](ORV_HANDLE, uint32_t cls, void* body, void* data) -> int32_t {
        auto* s = static_cast<Seen*>(data);
        std::vector<uint8_t> e(4 + 320);
        put32(e.data(), 0, cls);
        if (body != nullptr) std::memcpy(e.data() + 4, body, 320);
        std::lock_guard<std::mutex> hold(s->m);
        s->events.push_back(e);
        return 1;
    };
    ORV_HANDLE h = openDvn();
    Closer closer{*this, h};
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, onEvent, &seen), ORV_STS_OK);
    auto first = [&](uint32_t cls, uint32_t word12) -> std::optional<std::vector<uint8_t>> {
        std::lock_guard<std::mutex> hold(seen.m);
        for (const std::vector<uint8_t>& e : seen.events)
            if (get32(e.data(), 0) == cls && (cls != 1u << 8 || get32(e.data() + 4, 12) == word12))
                return e;
        return std::nullopt;
    };
    std::optional<std::vector<uint8_t>> started, progress;
    for (int i = 0; i < 4000 && !(started && progress); ++i) {
        faos_Sleep(5);
        started = first(1u << 8, 4);
        progress = first(1u << 15, 0);
    }
    ASSERT_TRUE(started) << "no failover start";
    EXPECT_EQ(get32(started->data() + 4, 0), 0u);
    EXPECT_EQ(get32(started->data() + 4, 4), 11u);
    ASSERT_TRUE(progress) << "the rebuild was not reported";
    const uint8_t* task = progress->data() + 4;
    EXPECT_EQ(get32(task, 0), 100u);  // container 0 + 100
    EXPECT_EQ(get32(task, 4), 17u);   // mirror rebuild
    EXPECT_EQ(get32(task, 20), 0u);
    EXPECT_EQ(get32(task, 24), 11u);
    EXPECT_EQ(get32(task, 36), 0u);  // running
}

// The event thread's start, body and stop are traced like the public
// routines: each writes its "In" and its "Out" line.
TEST_F(DrovanEvents, TheEventThreadIsTraced) {
    { std::ofstream touch(inSandbox(kApiTraceFile)); }
    closeNow(openDvn());
    std::vector<std::string> lines;
    std::istringstream in(ubotest::readHostFile(inSandbox(kApiTraceFile)));
    for (std::string l; std::getline(in, l);)
        if (l.find(" Drovan_") != std::string::npos) lines.push_back(l.substr(13));
    auto at = [&](const char* line) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    ASSERT_EQ(lines.size(), 6u);
    const auto startIn = at("Drovan_StartEventThread In"),
               startOut = at("Drovan_StartEventThread Out");
    const auto bodyIn = at("Drovan_EventThreadProcessing In");
    const auto bodyOut = at("Drovan_EventThreadProcessing Out");
    const auto stopIn = at("Drovan_StopEventThread In"), stopOut = at("Drovan_StopEventThread Out");
    EXPECT_EQ(startIn, 0);
    EXPECT_LT(startOut, stopIn);
    EXPECT_LT(bodyIn, bodyOut);
    EXPECT_LT(stopIn, bodyOut);  // the stop waits for the thread to end
    EXPECT_LT(bodyOut, stopOut);
}

}  // namespace
