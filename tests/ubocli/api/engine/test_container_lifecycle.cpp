// A container's life across two processes on one emulated machine: one
// process creates a labelled RAID-5; a second one finds it in the container
// list and in the host's SCSI devices, follows its scrub to the end on the
// emulated clock, deletes it and finds no partition of it on any disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;
using ubotest::procScsi;

// The host's clock stands still, so that only the processes' sleeps move
// the scrub on, however slowly the machine runs them.
const std::string kMachine = R"({"host": {"time": 1800000000}, "ubo": {"adapters": [{"host": 0,
    "disk_sets": [{"label": "set"}], "disks": [
    {"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0}]}]}})";

// The partition entries, on the controller and on every disk, that still
// belong to container `number`.
uint32_t partitionsLeft(ORVAPI_CONTEXT& c, uint32_t number) {
    auto count = [&](const std::vector<CT_PARTITION>& table) {
        uint32_t n = 0;
        for (const CT_PARTITION& p : table)
            n += p.primaryType != 0 && p.sectorCount != 0 && p.primaryContainer == number;
        return n;
    };
    std::vector<CT_PARTITION> table(CT_GetPartitionCount(c));
    CT_ReadPartitionRecords(c, table.data(), static_cast<uint32_t>(table.size()));
    uint32_t left = count(table);
    for (uint32_t slice = 0; slice < CT_GetSliceCount(c); ++slice) {
        uint32_t header[7] = {};
        if (!CT_ReadMbr(c, slice, header)) continue;
        std::vector<CT_PARTITION> own(header[1]);
        CT_ReadSlicePartitionRecords(c, slice, own.data(), header[1]);
        left += count(own);
    }
    return left;
}

// The second process: what it sees, line by line.
std::string secondProcess() {
    std::string report;
    auto line = [&](const std::string& s) { report += s + "\n"; };
    ORV_HANDLE h = 0;
    if (OrvOpenAdapterW(L"ubo0", nullptr, ubotest::kAppBuild, ORV_ACC_READ_WRITE, &h, nullptr) !=
        ORV_STS_OK)
        return "open failed\n";
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    const ORV_CONTAINER_ID* from = nullptr;
    ORV_CONTAINER_ID at{};
    while (OrvGetContainerInfo(h, 1, from, info, kContainerInfoListBytes) == ORV_STS_OK) {
        line("container " + std::to_string(info->id.number) + " type " +
             std::to_string(info->type) + " " + std::string(info->name, 4) + " of " +
             std::to_string(info->count));
        at = info->id;
        from = &at;
    }
    report += procScsi();

    ORV_TASK_RECORD task{};
    uint32_t n = 0;
    ORV_CONTAINER_ID id{};
    FillContainerId(*HandleToContext(h), 0, id);
    if (OrvGetTaskList(h, nullptr, &id, &task, &n, sizeof task) != ORV_STS_OK || n != 1)
        return report + "no task\n";
    uint32_t last = 0, reports = 0;
    bool rising = true, ended = false;
    for (int polls = 0; polls < 100 && !ended; ++polls) {
        ORV_TASK_DETAILS d{};
        const ORV_STATUS st = OrvGetTaskDetails(h, task.taskId, &d);
        // A finished task is reported once more as finished, then no more.
        ended = st == ORV_STS_TASK_FINISHED || (st == ORV_STS_OK && d.state == kTaskFinished);
        if (st != ORV_STS_OK) break;
        rising = rising && d.progress >= last;
        last = d.progress;
        ++reports;
        faos_Sleep(1000);
    }
    line("scrub function " + std::to_string(task.function) + (rising ? " rose" : " fell") +
         (reports > 2 ? " over several polls" : " at once") + (ended ? " and ended" : " and runs"));
    line("delete " + std::to_string(OrvContainer(h, &id, kCtrDelete, nullptr)));
    line("partitions left " + std::to_string(partitionsLeft(*HandleToContext(h), 0)));
    OrvCloseAdapter(h);
    return report;
}

using ContainerLifecycle = ubotest::OpenTest;

TEST_F(ContainerLifecycle, ARaid5MadeInOneProcessIsScrubbedAndDeletedInAnother) {
    load(kMachine);
    ORV_HANDLE h = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
    std::vector<ORV_FREE_SPACE> three(3);
    for (uint8_t t = 0; t < 3; ++t) {
        three[t].device.target = t;
        three[t].start = 128 * 512;
        three[t].size = 20480 * 512;
    }
    const char label[16] = {'D', 'A', 'T', 'A', ' ', ' ', ' ', ' ',
                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    ORV_CONTAINER_ID id{};
    ASSERT_EQ(OrvCreatePrimaryContainer(h, &id, 4, label, 3, three.data(), 0, nullptr), ORV_STS_OK);
    closeNow(h);

    bool ok = false;
    const std::string report = ubotest::inSecondProcess(secondProcess, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(report,
              "container 0 type 4 DATA of 3\n"
              "Attached devices:\n"
              "scsi add-single-device 0 0 0 0\n"
              "scrub function 9 rose over several polls and ended\n"
              "delete 1\n"
              "partitions left 0\n");
    // The second process's delete reached this one's view too.
    EXPECT_EQ(procScsi(),
              "Attached devices:\nscsi add-single-device 0 0 0 0\n"
              "scsi remove-single-device 0 0 0 0\n");
    const nlohmann::json adapter =
        nlohmann::json::parse(uboemu::scenarioText())["ubo"]["adapters"][0];
    for (const nlohmann::json& k : adapter["containers"]) EXPECT_FALSE(k.contains("type"));
}

}  // namespace
