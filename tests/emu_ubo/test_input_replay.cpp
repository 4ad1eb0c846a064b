// The reset the fuzz targets make between inputs, with the library on the
// machine kept in memory: a walk that runs after another one changed the
// machine, the clock and the library's tables sends the same requests, byte
// for byte, as when it ran first (the adapter's transfer handles and the host
// buffers' addresses are in those bytes). A finding then reproduces from its
// input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;

constexpr const char* kMachine = R"({"ubo": {"adapters": [
  {"host": 0,
   "disk_sets": [{"label": "set A", "stamp": 1234567, "creator": 42}],
   "disks": [{"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
             {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 0}],
   "containers": [
     {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]},
     {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 2000}]}],
   "tasks": [{"id": 7, "job": "device_verify", "device": {"bus": 0, "target": 1}}]},
  {"host": 1, "disks": [{"bus": 0, "target": 0, "capacity": 100128}]}]}})";

int32_t countSet(int32_t, void* data, const ORV_DISKSET_INFO*) {
    ++*static_cast<int*>(data);
    return 1;
}

// What `steps` sent, started as a fuzz input starts.
std::vector<uboemu::RecordedRequest> sent(const std::function<void()>& steps) {
    uboemu::restoreLoadedScenario();
    FreeHandleTable();
    ResetOpenSwitchesForTest();
    OrvDisableEventThreads();
    try {
        steps();
    } catch (ORV_STATUS) {
    }
    FreeHandleTable();
    return uboemu::requestsSince(0);
}

void onAdapter(const wchar_t* name, const std::function<void(ORV_HANDLE)>& f) {
    ORV_HANDLE h = 0;
    if (OrvOpenAdapterW(name, nullptr, 7420, ORV_ACC_READ_ONLY, &h, nullptr) != ORV_STS_OK) return;
    f(h);
    OrvCloseAdapter(h);
}

class InputReplayTest : public ubotest::SandboxTest {
  protected:
    void TearDown() override {
        FreeHandleTable();
        uboemu::resetForTest(root_.path());
    }
};

TEST_F(InputReplayTest, AWalkSendsTheSameRequestsAfterAnotherWalk) {
    uboemu::keepInMemory();
    load(kMachine);
    const auto first = [] {
        onAdapter(L"ubo0", [](ORV_HANDLE h) {
            ORVAPI_CONTEXT* c = HandleToContext(h);
            ASSERT_NE(c, nullptr);
            uint32_t n = 0;
            std::free(CT_GetSortedPartitionList(*c, &n, 1));
            ORV_TASK_RECORD tasks[8];
            uint32_t count = 0;
            OrvGetTaskList(h, nullptr, nullptr, tasks, &count, sizeof tasks);
        });
    };
    // Another walk: a node made, time gone by, host buffers mapped, both
    // adapters open.
    const auto other = [] {
        ASSERT_EQ(sys::os().mknod("/dev/ubo5", S_IFCHR | 0600, makedev(251, 5)), 0);
        sys::os().sleepMs(60000);
        onAdapter(L"ubo1", [](ORV_HANDLE) {});
        onAdapter(L"ubo0", [](ORV_HANDLE h) {
            int n = 0;
            OrvEnumDiskSets(h, nullptr, countSet, &n);
        });
    };
    const std::vector<uboemu::RecordedRequest> alone = sent(first);
    ASSERT_FALSE(alone.empty());
    ASSERT_LT(alone.size(), 1000u);  // all of it in the request log
    sent(other);
    const std::vector<uboemu::RecordedRequest> again = sent(first);
    ASSERT_EQ(again.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(again[i].host, alone[i].host) << "request " << i;
        EXPECT_EQ(again[i].code, alone[i].code) << "request " << i;
        EXPECT_EQ(again[i].record, alone[i].record) << "request " << i;
    }
}

}  // namespace
