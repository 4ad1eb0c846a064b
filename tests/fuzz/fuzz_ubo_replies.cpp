// What family-B adapters hand back: FIB replies, the two-phase replies of
// container commands, disk-set and VM_Ioctl replies, the driver's records and
// the kernel's files. The library enumerates and opens the emulated adapters
// and reads their configuration, disk sets, tasks and parameters while the
// input spoils the answers (see ubo_fuzz_seam.h). Every status a spoiled
// answer makes the library throw is what a caller gets; a crash, a hang or
// a sanitizer report is a finding.
//
// The input is two bytes that choose what the library is asked, then the
// bytes that spoil the answers. The first byte names two operations, its low
// half first: 0-9 a step of kAdapterSteps on an open adapter, 10 the
// enumeration, 11 the look-up by disk set, 12 an open and a close alone,
// 13-15 nothing. Bit 0 of the second byte opens the second adapter instead of
// the first. An adapter is opened at most once an input, at its first
// operation that needs it, and closed at the end. A byte the input lacks
// reads as 0. Each input drives a short sequence, so an execution stays
// cheap; every sequence of two is reachable.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "tests/fuzz/ubo_fuzz_seam.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/controller_parameters.h"

namespace {

using namespace ubo;

// Two adapters: the first with a disk set, a mirror and a RAID-5 over it, a
// volume outside it, a missing disk and two tasks.
constexpr const char* kMachine = R"({"ubo": {"adapters": [
  {"host": 0, "info": {"shared_channels": [255, 3]},
   "disk_sets": [{"label": "set A", "stamp": 1234567, "creator": 42}],
   "disks": [{"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
             {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 0},
             {"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0},
             {"bus": 1, "target": 3, "capacity": 200128}],
   "missing_disks": [{"target": 9}],
   "containers": [
     {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]},
     {"number": 2, "type": "raid5", "members": [{"disk": 0, "size": 2000}, {"disk": 1, "size": 2000},
                                                {"missing_disk": 0, "size": 2000}]},
     {"number": 3, "type": "volume", "members": [{"disk": 3, "size": 5000}]}],
   "tasks": [{"id": 7, "job": "raid5_rebuild", "container": 2, "done": 30, "step": 10},
             {"id": 8, "job": "device_verify", "device": {"bus": 0, "target": 2}}]},
  {"host": 1, "disks": [{"bus": 0, "target": 0, "capacity": 100128}]}]}})";

template <class F>
void guarded(F f) {
    try {
        f();
    } catch (ORV_STATUS) {
        // A refused or garbled answer ends the call with its status.
    }
}

uint32_t countAdapter(uint32_t, ORV_ADAPTER_RECORD*, void* data) {
    ++*static_cast<int*>(data);
    return 1;
}
int32_t countSet(int32_t, void* data, const ORV_DISKSET_INFO*) {
    ++*static_cast<int*>(data);
    return 1;
}
int32_t countMember(int32_t, void* data, const ORV_DEVICE_ID*) {
    ++*static_cast<int*>(data);
    return 1;
}

// What the library is asked of one open adapter, one step an operation.
using Step = void (*)(ORV_HANDLE, ORVAPI_CONTEXT&);
constexpr Step kAdapterSteps[] = {
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        ORV_GENERAL_INFO info;
        guarded([&] { OrvGetGeneralInformation(h, &info); });
    },
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        uint32_t word = 0, other = 0;
        guarded([&] { OrvIsAdapterPaused(h, &word); });
        guarded([&] { OrvGetAdapterOemId(h, &word); });
        guarded([&] { OrvSerialNumber(h, 0, &word, &other); });
        guarded([&] { OrvBootParameter(h, 0, "BootDelay", &word); });
    },
    [](ORV_HANDLE, ORVAPI_CONTEXT& c) { guarded([&] { CT_LoadPartitionCache(c); }); },
    [](ORV_HANDLE, ORVAPI_CONTEXT& c) {
        guarded([&] {
            uint32_t n = 0;
            std::free(CT_GetSortedPartitionList(c, &n, 1));
        });
    },
    [](ORV_HANDLE, ORVAPI_CONTEXT& c) {
        for (uint32_t number : {1u, 2u, 3u, 30u}) {
            guarded([&] { CT_IsContainerInCache(c, number); });
            guarded([&] { CT_GetContainerSizeBytes(c, number); });
            guarded([&] { CT_GetContainerUsage(c, number); });
            guarded([&] {
                uint32_t uid = 0;
                CT_GetContainerUid(c, number, &uid);
            });
        }
    },
    [](ORV_HANDLE, ORVAPI_CONTEXT& c) {
        guarded([&] {
            ORV_DEVICE_ID devices[2] = {};
            devices[1].target = 1;
            ORV_CONTAINER_ID first[4], second[4];
            uint32_t firstCount = 0, secondCount = 0;
            CT_GetContainersOnDevices(c, devices, 2, first, sizeof first, &firstCount, second,
                                      sizeof second, &secondCount);
        });
    },
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        int n = 0;
        guarded([&] { OrvEnumDiskSets(h, nullptr, countSet, &n); });
        ORV_DISKSET_ID set{1234567, 42, {}};
        guarded([&] { OrvEnumDiskSetMembers(h, &set, countMember, &n); });
    },
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        guarded([&] {
            ORV_DISKSET_INFO ds;
            uint32_t shared = 0;
            OrvGetDiskSetInfo(h, 0, &ds, &shared);
        });
        guarded([&] {
            char label[64];
            uint32_t size = sizeof label;
            OrvGetDefaultDiskSetLabel(h, &size, label);
        });
    },
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        guarded([&] {
            char name[kNodeNameBytes];
            uint8_t field[16];
            uint32_t id[2], mask = 0, capacity = 2;
            DsChannelMapEntry map[4];
            DS_GetNodeInfo(h, name, field, id, &mask, &capacity, map);
        });
    },
    [](ORV_HANDLE h, ORVAPI_CONTEXT&) {
        guarded([&] {
            ORV_TASK_RECORD tasks[8];
            uint32_t count = 0;
            if (OrvGetTaskList(h, nullptr, nullptr, tasks, &count, sizeof tasks) == ORV_STS_OK)
                for (uint32_t i = 0; i < count && i < 8; ++i) {
                    ORV_TASK_DETAILS d;
                    OrvGetTaskDetails(h, tasks[i].taskId, &d);
                }
        });
    },
};
constexpr unsigned kStepCount = std::size(kAdapterSteps);
// The operations after the adapter steps.
constexpr unsigned kEnumerate = kStepCount, kBySet = kStepCount + 1, kOpenOnly = kStepCount + 2;
static_assert(kOpenOnly < 16, "an operation is half a byte");

// The adapter of this input, opened at its first use.
class OpenAdapter {
  public:
    explicit OpenAdapter(bool second) : name_(second ? L"ubo1" : L"ubo0") {}
    ~OpenAdapter() {
        if (h_ != 0) OrvCloseAdapter(h_);
    }
    OpenAdapter(const OpenAdapter&) = delete;
    OpenAdapter& operator=(const OpenAdapter&) = delete;
    // The handle's context, or null when the adapter did not open.
    ORVAPI_CONTEXT* context() {
        if (!tried_) {
            tried_ = true;
            if (OrvOpenAdapterW(name_, nullptr, 7420, ORV_ACC_READ_ONLY, &h_, nullptr) !=
                ORV_STS_OK)
                h_ = 0;
        }
        return h_ != 0 ? HandleToContext(h_) : nullptr;
    }
    ORV_HANDLE handle() const { return h_; }

  private:
    const wchar_t* name_;
    ORV_HANDLE h_ = 0;
    bool tried_ = false;
};

void run(unsigned op, OpenAdapter& adapter) {
    if (op < kStepCount) {
        if (ORVAPI_CONTEXT* c = adapter.context()) kAdapterSteps[op](adapter.handle(), *c);
    } else if (op == kEnumerate) {
        int adapters = 0;
        guarded([&] { OrvEnumAdaptersW(nullptr, nullptr, &adapters, countAdapter); });
    } else if (op == kBySet) {
        guarded([&] {
            ORV_DISKSET_ID set{1234567, 42, {}};
            ORV_HANDLE h = 0;
            if (OrvGetAdapterByDiskSet(&set, &h, nullptr) == ORV_STS_OK) OrvCloseAdapter(h);
        });
    } else if (op == kOpenOnly) {
        adapter.context();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ubofuzz::SpoilingSeam& seam = ubofuzz::seam();
    seam.use(nullptr);
    ubofuzz::startFrom(kMachine);
    FreeHandleTable();
    ResetOpenSwitchesForTest();
    OrvDisableEventThreads();

    const uint8_t ops = size > 0 ? data[0] : 0;
    const uint8_t flags = size > 1 ? data[1] : 0;
    const size_t skip = std::min<size_t>(size, 2);
    FuzzedDataProvider in(data + skip, size - skip);
    seam.use(&in);
    {
        OpenAdapter adapter(flags & 1);
        run(ops & 15u, adapter);
        run(ops >> 4, adapter);
    }
    FreeHandleTable();
    ubofuzz::finish();
    return 0;
}
