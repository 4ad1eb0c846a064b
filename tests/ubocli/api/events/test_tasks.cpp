/*
 * Exercises the task API against the emulated adapter. Each test loads a one-adapter scenario
 * whose JSON task list the emulator runs. The tests translate raw job reports, fill and filter
 * task lists, and map control operations to status codes. They also follow progress callbacks and
 * waits as the emulated clock advances. openAdapter builds the scenario and opens ubo0 read-write,
 * while aifRequests counts recorded requests by FIB code and request word, so a test can show that
 * a refused control sent nothing. Calls is written by the event thread and read by the test
 * thread, both under its mutex. Two standalone tests check the case helpers and the mutex calls
 * logged while a task list is built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "tests/ubocli/os/debug_log_fixture.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using ubotest::eventually;

class TaskTest : public ubotest::OpenTest {
  protected:
    // Wraps the tasks array into a whole scenario, so "[]" becomes {"ubo": {"adapters": [{"tasks":
    // []}]}}. EXPECT_EQ is used rather than ASSERT so the helper can return a value; if the open
    // fails, h stays 0.
    ORV_HANDLE openAdapter(const char* tasks) {
        load(std::string(R"({"ubo": {"adapters": [{"tasks": )") + tasks + "}]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        return h;
    }
    // FIB 700 requests with this request code since `from`.
    static size_t aifRequests(uint64_t from, uint32_t code) {
        size_t count = 0;
        for (const auto& request : uboemu::requestsSince(from)) {
            const auto& r = request.record;
            uint16_t fib = 0;
            uint32_t req = 0;
            // Records under 40 bytes are skipped, so both fixed-offset reads below stay inside the
            // record.
            if (r.size() < 40) continue;
            // The 16-bit FIB code sits at offset 4 and the request word at offset 32. memcpy reads
            // them without assuming the record's bytes are aligned.
            std::memcpy(&fib, r.data() + 4, 2);
            std::memcpy(&req, r.data() + 32, 4);
            // The comparison yields a bool, so each matching record adds exactly 1.
            count += fib == 700 && req == code;
        }
        return count;
    }
};

// Lays out nine 32-bit words in host order: id, description, object, a zero word, status, total,
// done, then 11 and 22. The first of these trailing words comes back as specific1. r needs at
// least 36 bytes; returning it lets the call sit directly in the translate argument.
uint8_t* report(uint8_t* r, uint32_t id, uint32_t description, uint32_t object, uint32_t status,
                uint32_t total, uint32_t done) {
    uint32_t w[9] = {id, description, object, 0, status, total, done, 11, 22};
    std::memcpy(r, w, sizeof w);
    return r;
}

TEST_F(TaskTest, JobReportsTranslateIntoTaskDetails) {
    ORV_HANDLE h = openAdapter("[]");
    ORVAPI_CONTEXT& c = *HandleToContext(h);
    // The first five inputs are the report's words; function, state and progress are what the
    // translation must produce. The progress values follow done*1000/total: 100 of 400 gives 250,
    // and 5 of 10 gives 500. A zero total gives 0, while status 1 or 2 gives 1000 even for 40 of
    // 100.
    struct Case {
        const char* what;
        uint32_t description, object, status, total, done;
        uint32_t function, state, progress;
    } cases[] = {
        {"a finished job is complete whatever its count", 106, 3, 2, 100, 40, 8, 2, 1000},
        {"status 1 is finished too", 106, 3, 1, 100, 40, 8, 2, 1000},
        {"a running job", 103, 3, 102, 400, 100, 5, 0, 250},
        {"a suspended job", 107, 3, 101, 400, 100, 9, 1, 250},
        {"a terminated job", 3, (1u << 7) | 4, 3, 10, 5, 1, 4, 500},
        {"a failed job", 2, 0, 4, 10, 5, 0, 3, 500},
        {"an unknown status", 2, 0, 77, 10, 5, 0, 5, 500},
        {"a job without a total has no progress", 106, 3, 102, 0, 5, 8, 0, 0},
        {"an unknown description", 999, 3, 102, 10, 5, 20, 0, 500},
    };
    for (const Case& k : cases) {
        // Names the failing case in gtest's output, since every case runs through the same
        // assertions.
        SCOPED_TRACE(k.what);
        uint8_t r[36];
        ORV_TASK_DETAILS d{};
        AIF_TranslateJobReport(
            c, nullptr, report(r, 9, k.description, k.object, k.status, k.total, k.done), &d);
        EXPECT_EQ(d.taskId, 9u);
        EXPECT_EQ(d.function, k.function);
        EXPECT_EQ(d.state, k.state);
        EXPECT_EQ(d.progress, k.progress);
        EXPECT_EQ(d.specific1, 11u);
        // The expected adapter id is read from the context's first adapter entry.
        EXPECT_EQ(d.adapterId, c.adapterList[0].adapterId);
    }
    uint8_t r[36];
    ORV_TASK_DETAILS d{};
    // Description 3 with object 132 = (1<<7)|4 comes back as device bus 1, target 4, with
    // container number 0xFFFFFFFF for "none".
    AIF_TranslateJobReport(c, nullptr, report(r, 1, 3, (1u << 7) | 4, 102, 10, 1), &d);
    EXPECT_EQ(d.device.bus, 1);
    EXPECT_EQ(d.device.target, 4);
    EXPECT_EQ(d.container.number, 0xFFFFFFFFu);
    // The same d is reused. Description 106 with object 3 fills container 3 and sets the device
    // kind to 1.
    AIF_TranslateJobReport(c, nullptr, report(r, 1, 106, 3, 102, 10, 1), &d);
    EXPECT_EQ(d.device.kind, 1u);
    EXPECT_EQ(d.container.number, 3u);
}

TEST_F(TaskTest, TheTaskListFillsWhatFitsAndCountsAll) {
    ORV_HANDLE h = openAdapter(R"([
        {"id": 1, "job": "raid5_rebuild", "container": 3, "total": 100, "done": 10},
        {"id": 2, "job": "mirror_scrub", "container": 4, "total": 100},
        {"id": 3, "job": "device_verify", "device": {"bus": 0, "target": 2}, "total": 100},
        {"id": 4, "job": "raid5_scrub", "container": 3, "state": "finished"}])");
    ORV_TASK_RECORD one[1];
    uint32_t n = 0;
    // A buffer of one record gets task 1 and BUFFER_TOO_SMALL, yet n is still 3. The finished task
    // 4 is left out of both the records and the count.
    EXPECT_EQ(OrvGetTaskList(h, nullptr, nullptr, one, &n, sizeof one), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(one[0].taskId, 1u);
    EXPECT_EQ(one[0].function, 8u);
    EXPECT_EQ(one[0].container.number, 3u);
    ORV_TASK_RECORD all[4];
    // With room for four records, the same three tasks come back and the status is OK.
    EXPECT_EQ(OrvGetTaskList(h, nullptr, nullptr, all, &n, sizeof all), ORV_STS_OK);
    EXPECT_EQ(all[2].function, 1u);
    EXPECT_EQ(all[2].device.target, 2);
    // For a device task, the device's host adapter id equals the record's adapter id.
    EXPECT_EQ(all[2].device.hostAdapterId, all[2].adapterId);
    ORV_CONTAINER_ID ctr{3, 0, 0};
    // A null buffer of size 0 only counts. Container 3 has tasks 1 and 4, but 4 is finished, so n
    // is 1.
    EXPECT_EQ(OrvGetTaskList(h, nullptr, &ctr, nullptr, &n, 0), ORV_STS_OK);
    EXPECT_EQ(n, 1u);
    ORV_DEVICE_ID dev{0, 0, 2, 0, 0, 0};
    EXPECT_EQ(OrvGetTaskList(h, &dev, nullptr, nullptr, &n, 0), ORV_STS_OK);
    EXPECT_EQ(n, 1u);
    // A device filter and a container filter together are refused.
    EXPECT_EQ(OrvGetTaskList(h, &dev, &ctr, nullptr, &n, 0), ORV_STS_BAD_PARAMETER);
}

TEST_F(TaskTest, TaskControlMapsTheAdaptersAnswers) {
    ORV_HANDLE h = openAdapter(R"([
        {"id": 1, "job": "raid5_scrub", "container": 3, "state": "suspended"},
        {"id": 2, "job": "mirror_scrub", "container": 4},
        {"id": 3, "job": "device_verify", "device": {"bus": 0, "target": 2}},
        {"id": 4, "job": "raid5_rebuild", "container": 5},
        {"id": 5, "job": "raid5_scrub", "container": 3, "state": "finished"}])");
    struct Case {
        uint32_t id, operation;
        ORV_STATUS status;
    } cases[] = {
        {1, kTaskSuspend, 112},  // already suspended (6)
        {2, kTaskResume, 113},   // already running (7)
        {9, kTaskStop, 100},     // no such job (4)
        {5, kTaskStop, 111},     // already finished (5)
        {3, kTaskSuspend, 155},  // drive tasks are stopped, never suspended
        {4, kTaskStop, 176},     // a rebuild runs to its end
        {2, 3, 92},
        {2, kTaskSuspend, 1},
        {2, kTaskResume, 1},
        {2, kTaskStop, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "task " << k.id << " operation " << k.operation);
        uint64_t from = uboemu::requestCount();
        EXPECT_EQ(OrvTask(h, k.id, k.operation), k.status);
        // Status 155 (a drive task asked to suspend) and 176 (a rebuild asked to stop) are decided
        // by the library. No FIB 700 request with code 104 or 105 may reach the adapter for them.
        if (k.status == 155 || k.status == 176) {
            EXPECT_EQ(aifRequests(from, 105) + aifRequests(from, 104), 0u);
        }
    }
    ORV_TASK_DETAILS d{};
    // The last case stopped task 2, so its details now report TASK_FINISHED.
    EXPECT_EQ(OrvGetTaskDetails(h, 2, &d), ORV_STS_TASK_FINISHED);
}

// Records one (code, progress) pair per callback. Callbacks run on the event thread, so seen is
// touched only under mu, either in cb, in size(), or in an explicit lock.
struct Calls {
    std::mutex mu;
    std::vector<std::pair<int32_t, uint32_t>> seen;  // code, progress
    // details points to an ORV_TASK_DETAILS. It is copied out with memcpy before the lock is
    // taken, so the lock covers only the push.
    static void cb(int32_t code, const void* details, void* data) {
        auto* c = static_cast<Calls*>(data);
        ORV_TASK_DETAILS d;
        std::memcpy(&d, details, sizeof d);
        std::lock_guard<std::mutex> l(c->mu);
        c->seen.push_back({code, d.progress});
    }
    size_t size() {
        std::lock_guard<std::mutex> l(mu);
        return seen.size();
    }
};

// Progress advances with the emulated clock: the task of 10 steps sends a
// report per step; a callback for that task with resolution 250 hears every
// 250 and its last report (code 99) once, after which its entry is gone.
TEST_F(TaskTest, ProgressCallbacksHearTheirResolutionAndTheEnd) {
    // Total 1000 and step 100 give ten reports, with progress 100, 200, ... 1000.
    ORV_HANDLE h = openAdapter(R"([
        {"id": 7, "job": "raid5_scrub", "container": 3, "total": 1000, "step": 100}])");
    Calls every, coarse;
    Closer closer{*this, h};
    // Task id 0 with resolution 0 registers for every task. The next call registers only for task
    // 7, hearing it every 250.
    ASSERT_EQ(OrvGetTaskProgress(h, 0, 0, Calls::cb, &every), ORV_STS_OK);
    ASSERT_EQ(OrvGetTaskProgress(h, 7, 250, Calls::cb, &coarse), ORV_STS_OK);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> l(coarse.mu);
        return !coarse.seen.empty() && coarse.seen.back().first == kProgressLast;
    }));
    // The event thread takes the entry off once its last callback has
    // returned: only the entry for all tasks stays.
    EXPECT_TRUE(eventually([&] {
        // The list's own mutex is held while counting, because the event thread removes entries
        // concurrently.
        CTaskList& list = HandleToContext(h)->taskList;
        CAutoMutex lock(list.mutex());
        return list.count() == 1u;
    }));
    // The handle is closed before the coarse entries are read under their lock.
    closeNow(h);
    std::lock_guard<std::mutex> l(coarse.mu);
    ASSERT_GE(coarse.seen.size(), 2u);
    // The last entry is left out of the gap check and checked for 1000 below. Each earlier
    // neighbour must rise by at least 250; for example, 100 must be followed by 350 or more.
    for (size_t i = 1; i + 1 < coarse.seen.size(); ++i)
        EXPECT_GE(coarse.seen[i].second, coarse.seen[i - 1].second + 250);
    EXPECT_EQ(coarse.seen.back().second, 1000u);
    // The all-tasks callback hears at least every report the coarse one does.
    EXPECT_GE(every.size(), coarse.seen.size());
}

TEST_F(TaskTest, WaitingForAContainerWaitsForEachOfItsTasks) {
    ORV_HANDLE h = openAdapter(R"([
        {"id": 1, "job": "raid5_scrub", "container": 3, "total": 1000, "step": 100},
        {"id": 2, "job": "container_clear", "container": 3, "total": 1000, "step": 50},
        {"id": 3, "job": "mirror_scrub", "container": 4, "total": 1000, "step": 1}])");
    Calls every;
    Closer closer{*this, h};
    ASSERT_EQ(OrvGetTaskProgress(h, 0, 0, Calls::cb, &every), ORV_STS_OK);
    ORV_CONTAINER_ID ctr{3, 0, 0};
    // Waits on container 3 only, so tasks 1 and 2 end. Task 3, at 1 per step out of 1000, is still
    // running afterwards.
    EXPECT_EQ(OrvWaitForTask(h, 0, &ctr, nullptr), ORV_STS_OK);
    ORV_TASK_DETAILS d{};
    EXPECT_EQ(OrvGetTaskDetails(h, 1, &d), ORV_STS_TASK_FINISHED);
    EXPECT_EQ(OrvGetTaskDetails(h, 2, &d), ORV_STS_TASK_FINISHED);
    EXPECT_EQ(OrvGetTaskDetails(h, 3, &d), ORV_STS_OK);  // another container's task runs on
    EXPECT_EQ(d.state, kTaskRunning);
    EXPECT_EQ(OrvWaitForTask(h, 0, &ctr, nullptr), ORV_STS_OK);  // nothing left to wait for
    // A wait needs either a task id or a container: neither is refused, and both together are
    // refused too.
    EXPECT_EQ(OrvWaitForTask(h, 0, nullptr, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvWaitForTask(h, 1, &ctr, nullptr), ORV_STS_BAD_PARAMETER);
    closeNow(h);
}

// A wait does not rely on the event thread alone: with no thread at all it
// still ends when the task does.
TEST_F(TaskTest, AWaitEndsEvenWithoutAnEventThread) {
    // With no event thread, only the wait's own polling can see task 1 end.
    OrvDisableEventThreads();
    ORV_HANDLE h = openAdapter(R"([
        {"id": 1, "job": "raid5_scrub", "container": 3, "total": 1000, "step": 100}])");
    EXPECT_EQ(OrvWaitForTask(h, 1, nullptr, nullptr), ORV_STS_OK);
    ORV_TASK_DETAILS d{};
    EXPECT_EQ(OrvGetTaskDetails(h, 1, &d), ORV_STS_TASK_FINISHED);
    // An unknown id fails at once with NO_SUCH_TASK instead of waiting.
    EXPECT_EQ(OrvWaitForTask(h, 9, nullptr, nullptr), ORV_STS_NO_SUCH_TASK);
}

TEST(CaseChanges, ExactlyTheLettersChange) {
    // Surrounds the letters with their ASCII neighbours '`', '{', '@' and '[', plus a digit and a
    // byte above 0x7F. Only a-z and A-Z may change.
    char upper[] = "`az@AZ{[z0\x80";
    EXPECT_STREQ(StringToUpper(upper), "`AZ@AZ{[Z0\x80");
    char lower[] = "`az@AZ{[Z0\x80";
    EXPECT_STREQ(StringToLower(lower), "`az@az{[z0\x80");
}

using TaskListLogTest = ubotest::DebugLogTest;

// A new list is emptied under its own mutex: the mutex it creates is taken
// and given back before the list is handed out.
TEST_F(TaskListLogTest, TheConstructorClearsTheListUnderItsMutex) {
    // The log is enabled before the list is constructed, so the constructor's mutex calls appear
    // in logText.
    enable("-L5", "-MALL");
    CTaskList list;
    std::string text = logText();
    const std::string created = "<- createMutex-(";
    size_t at = text.find(created);
    ASSERT_NE(at, std::string::npos) << text;
    at += created.size();
    // The id includes the trailing comma, so "(7," cannot match "(17,". The searches below
    // therefore find only this mutex.
    std::string id = text.substr(at, text.find(',', at) + 1 - at);
    // The wait is looked for after the creation, and the release after the wait, which checks the
    // order create, take, give back.
    size_t wait = text.find("-> waitForAndGetMutex-(" + id, at);
    ASSERT_NE(wait, std::string::npos) << text;
    EXPECT_NE(text.find("<- releaseMutex-(" + id, wait), std::string::npos) << text;
    EXPECT_EQ(list.count(), 0u);
}

}  // namespace
