// The event service's smaller requests: the service requests 108 and 109,
// job control by handle, tasks by adapter id and the container-change report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"

namespace {

using namespace ubo;
using ubotest::eventually;
using ubotest::Received;

// Each openAdapter call reloads the scenario with just the given adapter object before opening
// ubo0, so one test can reopen the device with other replies or another access.
class AifRequestTest : public ubotest::OpenTest {
  protected:
    ORV_HANDLE openAdapter(const std::string& adapter, uint32_t access = ORV_ACC_READ_WRITE) {
        load(R"({"ubo": {"adapters": [)" + adapter + "]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", access, &h), ORV_STS_OK);
        return h;
    }
};

TEST_F(AifRequestTest, ServiceRequestsAnswerTheAdaptersWord) {
    ORV_HANDLE h = openAdapter(R"({"service_replies": {"108": 77, "109": 5}})");
    EXPECT_EQ(AIF_Request108(h, 1, 2), 77u);
    // Request 109 does not echo the configured word: with 5 configured it gives 2, and with no
    // replies configured it gives 1.
    EXPECT_EQ(AIF_Request109(h, 1, 2), 2u);
    closeNow(h);
    ORV_HANDLE quiet = openAdapter("{}");
    EXPECT_EQ(AIF_Request108(quiet, 1, 2), 0u);
    EXPECT_EQ(AIF_Request109(quiet, 1, 2), 1u);
    closeNow(quiet);
    // A handle nobody opened: nothing is sent and nothing succeeds.
    EXPECT_EQ(AIF_Request108(quiet, 1, 2), 0u);
    // A closed handle gives 4 here, not the 1 of a quiet adapter, so the two cases stay apart.
    EXPECT_EQ(AIF_Request109(quiet, 1, 2), 4u);
}

TEST_F(AifRequestTest, JobControlStopsAFormatOnce) {
    ORV_HANDLE h = openAdapter(R"({"tasks": [{"id": 4, "job": "format_fat", "container": 1}]})");
    EXPECT_EQ(AIF_RequestJobControl(h, 4, 3), 1u);
    // Once stopped, job 4 answers the same 3 as job 9, which never existed.
    EXPECT_EQ(AIF_RequestJobControl(h, 4, 3), 3u);  // no such running job any more
    EXPECT_EQ(AIF_RequestJobControl(h, 9, 3), 3u);
    closeNow(h);
}

TEST_F(AifRequestTest, TasksOnAdapterGoToTheAdapterOfTheId) {
    ORV_HANDLE h = openAdapter(R"({"tasks": [{"id": 2, "job": "mirror_scrub", "container": 4}]})");
    // The adapter's own id, taken from the context's list, routes the task to this adapter.
    uint32_t own = HandleToContext(h)->adapterList[0].adapterId;
    ORV_TASK_DETAILS d{};
    ASSERT_EQ(OrvTaskOnAdapter(h, own, 2, kTaskSuspend), ORV_STS_OK);
    ASSERT_EQ(OrvGetTaskDetails(h, 2, &d), ORV_STS_OK);
    // A suspended task reads state 1, and the resume below brings it back to 0.
    EXPECT_EQ(d.state, 1u);
    // An id that names no entry of the list acts on the open adapter itself.
    EXPECT_EQ(OrvTaskOnAdapter(h, own + 1, 2, kTaskResume), ORV_STS_OK);
    ASSERT_EQ(OrvGetTaskDetails(h, 2, &d), ORV_STS_OK);
    EXPECT_EQ(d.state, 0u);
    // Action 7 is no task action the call accepts, so it answers 92 instead of acting.
    EXPECT_EQ(OrvTaskOnAdapter(h, own, 2, 7), 92u);
    closeNow(h);
    ORV_HANDLE ro = openAdapter(R"({"tasks": [{"id": 2, "job": "mirror_scrub", "container": 4}]})",
                                ORV_ACC_READ_ONLY);
    EXPECT_EQ(OrvTaskOnAdapter(ro, own, 2, kTaskSuspend), 122u);  // needs read-write access
    closeNow(ro);
}

TEST_F(AifRequestTest, AContainerChangeReachesTheClientsWithItsId) {
    ORV_HANDLE h = openAdapter("{}", ORV_ACC_READ_ONLY);
    Received got;
    Closer closer{*this, h};  // closed before `got` goes
    ASSERT_EQ(OrvRegisterGeneralCallback(h, 0xFFFFFFFF, Received::callback, &got), ORV_STS_OK);
    ASSERT_EQ(OrvNotifyContainerChange(h, 3), ORV_STS_OK);
    // Delivery runs on the event thread, so the test waits for it rather than checking at once.
    ASSERT_TRUE(eventually([&] { return got.count(128) == 1; }));
    std::lock_guard<std::mutex> l(got.mu);
    // The list also holds the registration's acknowledgement, so only class-128 events are checked
    // for the container number in their first body word.
    for (const auto& e : got.events) {
        if (e.eventClass != 128) continue;
        ASSERT_TRUE(e.hasBody);
        uint32_t number;
        std::memcpy(&number, e.body.data(), 4);
        EXPECT_EQ(number, 3u);
    }
}

}  // namespace
