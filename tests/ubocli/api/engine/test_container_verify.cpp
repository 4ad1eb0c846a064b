#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_verify.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/soft_errors.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using VerifyTest = ubotest::LifecycleTest;

const std::string kDisks = ubotest::disks(3);

std::string withTask(const char* state, bool stubborn = false) {
    return kDisks + R"(, "tasks": [{"id": 7, "job": "container_verify", "state": ")" + state +
           "\"" + (stubborn ? R"(, "stubborn": true)" : "") + "}]";
}

std::string taskState(uint32_t id) {
    const ubotest::Json a = ubotest::Json::parse(uboemu::scenarioText())["ubo"]["adapters"][0];
    for (const ubotest::Json& t : a["tasks"])
        if (t.value("id", 0u) == id) return t.value("state", std::string("running"));
    return "";
}

TEST_F(VerifyTest, StartResumesOrRefusesARunningVerification) {
    ORV_CONTAINER_VERIFY mode2{};
    mode2.mode = 2;

    ORVAPI_CONTEXT& running = openRw(withTask("running"));
    EXPECT_EQ(OrvSetContainerVerify(running.handle, kVerifyStart, &mode2), ORV_STS_VERIFY_RUNNING);

    ORVAPI_CONTEXT& suspended = openRw(withTask("suspended"));
    EXPECT_EQ(OrvSetContainerVerify(suspended.handle, kVerifyStart, &mode2), ORV_STS_OK);
    EXPECT_EQ(taskState(7), "running");

    // Without parameters the verification starts but has no mode to take.
    ORVAPI_CONTEXT& idle = openRw(kDisks);
    EXPECT_EQ(OrvSetContainerVerify(idle.handle, kVerifyStart, nullptr), ORV_STS_BAD_PARAMETER);
    ORV_CONTAINER_VERIFY_TASK task{};
    ORV_CONTAINER_VERIFY status{};
    EXPECT_EQ(OrvGetContainerVerify(idle.handle, &task, &status), ORV_STS_OK);
    EXPECT_EQ(task.found, 1u);

    ORVAPI_CONTEXT& fresh = openRw(kDisks);
    EXPECT_EQ(OrvEnableContainerVerify(fresh.handle, 1), ORV_STS_OK);
    EXPECT_EQ(OrvSetContainerVerify(fresh.handle, kVerifySetMode, &mode2), ORV_STS_OK);
    EXPECT_EQ(OrvGetContainerVerify(fresh.handle, &task, &status), ORV_STS_OK);
    EXPECT_EQ(status.mode, 2u);
    EXPECT_EQ(OrvEnableContainerVerify(fresh.handle, 0), ORV_STS_OK);
    EXPECT_EQ(OrvGetContainerVerifyTask(fresh.handle, &task), ORV_STS_OK);
    EXPECT_EQ(task.found, 0u);
}

TEST_F(VerifyTest, BadRequestsAreRefused) {
    ORVAPI_CONTEXT& c = openRw(kDisks);
    ORV_CONTAINER_VERIFY_TASK task{};
    EXPECT_EQ(OrvSetContainerVerify(c.handle, kVerifyStop, nullptr), ORV_STS_VERIFY_NOT_RUNNING);
    EXPECT_EQ(OrvSetContainerVerify(c.handle, 3, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvSetContainerVerify(c.handle, -1, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvSetContainerVerify(c.handle, kVerifySetMode, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvGetContainerVerify(c.handle, &task, nullptr), ORV_STS_BAD_PARAMETER);
}

// The lookup reads the job list in five rounds, 200 ms apart, also after a
// find; the task found last is the one it gives. The first task here ends
// after 300 ms.
TEST_F(VerifyTest, TheTaskLookupRunsFiveRoundsAndKeepsTheLastFind) {
    ORVAPI_CONTEXT& c = openRw(kDisks + R"(, "tasks": [
        {"id": 7, "job": "container_verify", "done": 90, "step": 10, "interval_ms": 300},
        {"id": 8, "job": "container_verify"}])");
    const uint64_t slept = uboemu::sleptMilliseconds();
    ORV_TASK_DETAILS d{};
    EXPECT_TRUE(CT_FindContainerVerifyTask(c, &d));
    EXPECT_EQ(d.taskId, 8u);
    EXPECT_EQ(uboemu::sleptMilliseconds() - slept, 1000u);
}

// A verification that does not end keeps the stop waiting 50 seconds after
// the stop command, not a second per look (the lookup before the command and
// the one under way when the time is up take their second each); a
// verification still running then refused to stop: a failure.
TEST_F(VerifyTest, StopWaitsAtMostFiftySeconds) {
    ORVAPI_CONTEXT& c = openRw(withTask("running", true));
    uint64_t slept = uboemu::sleptMilliseconds();
    EXPECT_EQ(OrvSetContainerVerify(c.handle, kVerifyStop, nullptr), ORV_STS_GENERAL_FAILURE);
    uint64_t waited = uboemu::sleptMilliseconds() - slept;
    EXPECT_GE(waited, 40000u);
    EXPECT_LE(waited, 52100u);

    // A verification that ends at once: only the lookup before the command
    // reads the job list; afterwards the adapter reports it inactive.
    ORVAPI_CONTEXT& plain = openRw(withTask("running"));
    slept = uboemu::sleptMilliseconds();
    EXPECT_EQ(OrvSetContainerVerify(plain.handle, kVerifyStop, nullptr), ORV_STS_OK);
    EXPECT_EQ(uboemu::sleptMilliseconds() - slept, 1000u);
    EXPECT_EQ(taskState(7), "terminated");
}

// Soft errors: the drives' list read in batches.
struct VerifySeen {
    std::vector<std::vector<int>> calls;
};
void record(int32_t bus, int32_t target, int32_t lun, uint32_t f1, uint32_t f2, void* user) {
    static_cast<VerifySeen*>(user)->calls.push_back(
        {bus, target, lun, static_cast<int>(f1), static_cast<int>(f2)});
}

std::string softErrors(int drives, const std::string& extra = "") {
    std::string s = kDisks + R"(, "soft_errors": {"mode": 1)" + extra + R"(, "drives": [)";
    for (int i = 0; i < drives; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i % 16) +
             R"(, "flags": 3, "key": )" + std::to_string(2 * i) + "}";
    return s + "]}";
}

class SoftErrorTest : public VerifyTest {
  protected:
    ORVAPI_CONTEXT& openSoft(const std::string& adapter) {
        ORVAPI_CONTEXT& c = openRw(adapter);
        c.generalInformation.featureFlags |= 0x100;
        return c;
    }
    // The (count, start key) of each list request since `from`.
    static std::vector<std::pair<uint32_t, uint32_t>> listRequests(uint64_t from) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
            if (r.code == uboemu::kSendFib && word(r.record, 32 + 16) == 85 &&
                word(r.record, 52) == 7)
                out.emplace_back(word(r.record, 56), word(r.record, 60));
        return out;
    }
};

TEST_F(SoftErrorTest, ListComesInBatchesOf28) {
    ORVAPI_CONTEXT& c = openSoft(softErrors(57));
    VerifySeen seen;
    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvEnumSoftErrors(c.handle, record, &seen), ORV_STS_OK);
    ASSERT_EQ(seen.calls.size(), 57u);
    EXPECT_EQ(seen.calls[56], (std::vector<int>{0, 56 % 16, 0, 1, 2}));
    using Req = std::pair<uint32_t, uint32_t>;
    // The total first, then each batch from the last key it got plus 1.
    EXPECT_EQ(listRequests(from), (std::vector<Req>{{0, 0}, {28, 0}, {28, 55}, {1, 111}}));

    ORVAPI_CONTEXT& none = openSoft(softErrors(0));
    seen.calls.clear();
    from = uboemu::requestCount();
    EXPECT_EQ(OrvEnumSoftErrors(none.handle, record, &seen), ORV_STS_OK);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(listRequests(from).size(), 1u);
}

// A reply that claims more entries than it can hold delivers the 28 it has
// and ends the list.
TEST_F(SoftErrorTest, AReplyCountAbove28IsNotTrusted) {
    ORVAPI_CONTEXT& c = openSoft(softErrors(57, R"(, "reply_count": 4000)"));
    VerifySeen seen;
    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvEnumSoftErrors(c.handle, record, &seen), ORV_STS_OK);
    EXPECT_EQ(seen.calls.size(), 28u);
    EXPECT_EQ(listRequests(from).size(), 2u);
}

TEST_F(SoftErrorTest, Modes) {
    ORVAPI_CONTEXT& c = openSoft(softErrors(1));
    uint32_t mode = 9;
    EXPECT_EQ(OrvGetSoftErrorMode(c.handle, &mode), ORV_STS_OK);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(OrvSetSoftErrorMode(c.handle, 2), ORV_STS_OK);
    EXPECT_EQ(OrvGetSoftErrorMode(c.handle, &mode), ORV_STS_OK);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(OrvSetSoftErrorMode(c.handle, 3), ORV_STS_BAD_OPERATION);

    ORVAPI_CONTEXT& odd = openSoft(kDisks + R"(, "soft_errors": {"mode": 5})");
    EXPECT_EQ(OrvGetSoftErrorMode(odd.handle, &mode), ORV_STS_SOFT_ERROR_REPLY);

    // Without the adapter's feature nothing is asked, not even a bad mode.
    ORVAPI_CONTEXT& plain = openRw(softErrors(1));
    VerifySeen seen;
    EXPECT_EQ(OrvSetSoftErrorMode(plain.handle, 3), ORV_STS_NO_SOFT_ERRORS_FEATURE);
    EXPECT_EQ(OrvGetSoftErrorMode(plain.handle, &mode), ORV_STS_NO_SOFT_ERRORS_FEATURE);
    EXPECT_EQ(OrvEnumSoftErrors(plain.handle, record, &seen), ORV_STS_NO_SOFT_ERRORS_FEATURE);
}

TEST_F(VerifyTest, AdapterHelpers) {
    ORVAPI_CONTEXT& c = openRw(kDisks + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 2, "type": "volume", "members": [{"disk": 0, "size": 4000}]}])");
    uint32_t n = 0;
    EXPECT_EQ(OrvGetMaxPartitionsPerDisk(c.handle, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvGetMaxPartitionsPerDisk(c.handle, &n), ORV_STS_OK);
    EXPECT_GT(n, 0u);
    uint8_t bus = 0, target = 0, lun = 0;
    EXPECT_EQ(OrvFindNumberOfCtrPartitionsonDisk(c.handle, &bus, &target, &lun, &n), ORV_STS_OK);
    EXPECT_EQ(n, 2u);
    target = 1;
    EXPECT_EQ(OrvFindNumberOfCtrPartitionsonDisk(c.handle, &bus, &target, &lun, &n), ORV_STS_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(OrvFindNumberOfCtrPartitionsonDisk(c.handle, &bus, nullptr, &lun, &n),
              ORV_STS_BAD_PARAMETER);

    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvCommitDriveConfiguration(c.handle), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(from), 152), 1u);

    ORV_CONTAINER_ID id{2, 0, 0};
    EXPECT_EQ(OrvSendContainerReport(c.handle, &id, 4), ORV_STS_OK);
}

}  // namespace
