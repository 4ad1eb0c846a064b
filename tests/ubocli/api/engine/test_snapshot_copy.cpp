// A snapshot across two processes: one process has the controller make a
// normal snapshot; a second one finds the snapshot's copy among the
// adapter's tasks and follows it, and the backing space the snapshot state
// reports, on the emulated clock until the copy ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;

// A source of 40,000 sectors (1) and a backing container of 41,000 (2).
const std::string kSnapshotCopyAdapter = R"("disk_sets": [{"label": "a"}], "disks": [
    {"bus": 0, "target": 0, "capacity": 300000, "disk_set": 0},
    {"bus": 0, "target": 1, "capacity": 300000, "disk_set": 0}],
  "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
    {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 41000}]}])";

// The second process: what it sees of snapshot `number`, line by line.
std::string follow(uint32_t number) {
    std::string report;
    auto line = [&](const std::string& s) { report += s + "\n"; };
    ORV_HANDLE h = 0;
    if (OrvOpenAdapterW(L"ubo0", nullptr, ubotest::kAppBuild, ORV_ACC_READ_ONLY, &h, nullptr) !=
        ORV_STS_OK)
        return "open failed\n";
    ORV_CONTAINER_ID snap{};
    FillContainerId(*HandleToContext(h), number, snap);
    ORV_TASK_RECORD task{};
    uint32_t n = 0;
    if (OrvGetTaskList(h, nullptr, &snap, &task, &n, sizeof task) != ORV_STS_OK || n != 1)
        return report + "no task\n";
    line("task function " + std::to_string(task.function) + " on container " +
         std::to_string(task.container.number));
    ORV_SNAPSHOT_STATE first{}, last{};
    bool rising = true, ended = false;
    int polls = 0;
    for (; polls < 100 && !ended; ++polls) {
        ORV_TASK_DETAILS d{};
        const ORV_STATUS st = OrvGetTaskDetails(h, task.taskId, &d);
        ended = st == ORV_STS_TASK_FINISHED || (st == ORV_STS_OK && d.state == kTaskFinished);
        ORV_SNAPSHOT_STATE now{};
        if (OrvSnapshot(h, kSnapshotState, &snap, nullptr, &now, 0) != ORV_STS_OK) break;
        if (polls == 0) first = now;
        rising = rising && now.usedThousandths >= last.usedThousandths;
        last = now;
        faos_Sleep(1000);
    }
    line(std::string("backing used ") + (rising ? "rose" : "fell") + " from " +
         std::to_string(first.usedThousandths) + " over " +
         (polls > 2 ? "several polls" : "one poll") + (ended ? " until the copy ended" : ""));
    line("mode " + std::to_string(last.compact) + ", used " + std::to_string(last.usedThousandths) +
         " thousandths, " + std::to_string(last.copyIos) + " chunks copied");
    OrvCloseAdapter(h);
    return report;
}

using SnapshotCopy = ubotest::LifecycleTest;

TEST_F(SnapshotCopy, ASnapshotMadeInOneProcessIsFollowedInAnother) {
    // The host's clock stands still, so that only the second process's
    // sleeps move the copy on, however slowly the machine forks it.
    ORVAPI_CONTEXT& c = openRw(kSnapshotCopyAdapter, R"("host": {"time": 1800000000})");
    c.generalInformation.minChunkSize = 8192;
    c.generalInformation.maxChunkSize = 65536;
    c.generalInformation.featureFlags |= 1;
    c.isPartner = 1;  // the controller, not this host, makes the snapshot
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0}, out[2] = {};
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, out, 16), ORV_STS_OK);
    ASSERT_EQ(out[0].number, 2u);

    bool ok = false;
    const std::string report = ubotest::inSecondProcess([&] { return follow(out[0].number); }, ok);
    EXPECT_TRUE(ok);
    // Chunks of 32 sectors: the source's 1,250 copied into the backing
    // container's 1,282.
    EXPECT_EQ(report,
              "task function 18 on container 2\n"
              "backing used rose from 0 over several polls until the copy ended\n"
              "mode 0, used 975 thousandths, 1250 chunks copied\n");

    // With the copy done the snapshot is removed without force.
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotRemove, &out[0], nullptr, nullptr, 0), ORV_STS_OK);
}

}  // namespace
