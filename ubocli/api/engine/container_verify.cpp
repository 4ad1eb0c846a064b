// The controller's background verification and the adapter-wide helpers of
// the container module.
#include "ubocli/api/engine/container_verify.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The task appears a moment after the start: five looks, 100 ms apart.
constexpr uint32_t kStartLooks = 5, kLookPauseMs = 100;
// A stop waits for the task to go, but never holds the adapter longer than
// this in all (the lookups themselves take time too).
constexpr uint64_t kStopDeadlineMs = 50000;
// Used only by startVerify, to resume a task that exists but is not running.
constexpr uint32_t kTaskResume = 1;  // OrvTask operation
// The size of the zeroed body OrvSendContainerReport sends; only its leading bytes carry the
// container id.
constexpr uint32_t kApiReportBodyBytes = 320;

// True when the adapter lists a container verification task; `d` then holds that task's details,
// such as its state and id.
bool findTask(ORVAPI_CONTEXT& c, ORV_TASK_DETAILS& d) {
    return CT_FindContainerVerifyTask(c, &d);
}

// A running task gives ORV_STS_VERIFY_RUNNING. A task that is present but not running is resumed
// through OrvTask, without applying the mode. With no task, the verification is started, looked
// for, then given its mode.
ORV_STATUS startVerify(ORVAPI_CONTEXT& c, const ORV_CONTAINER_VERIFY* parameters) {
    ORV_TASK_DETAILS d{};
    if (findTask(c, d)) {
        if (d.state == kTaskRunning) return ORV_STS_VERIFY_RUNNING;
        return OrvTask(c.handle, d.taskId, kTaskResume);
    }
    CT_StartStopContainerVerify(c, 1);
    // At most five lookups, with a 100 ms pause after each miss, about half a second in all. A
    // task that never appears is not an error, and the mode is still set.
    for (uint32_t look = 0; look < kStartLooks; ++look) {
        if (findTask(c, d)) break;
        sys::os().sleepMs(kLookPauseMs);
    }
    // Started either way; without parameters there is no mode to give it.
    if (parameters == nullptr) return ORV_STS_BAD_PARAMETER;
    CT_SetContainerVerifyMode(c, parameters->mode);
    return ORV_STS_OK;
}

// Answers ORV_STS_VERIFY_NOT_RUNNING when there is nothing to stop. Otherwise it requests the stop
// and polls every 100 ms until the task is gone or the deadline passes.
ORV_STATUS stopVerify(ORVAPI_CONTEXT& c) {
    ORV_TASK_DETAILS d{};
    if (!findTask(c, d)) return ORV_STS_VERIFY_NOT_RUNNING;
    CT_StartStopContainerVerify(c, 0);
    // The deadline is taken on the monotonic clock after the stop request, so changes to the
    // system clock do not alter the wait.
    const uint64_t deadline = sys::os().monotonicMs() + kStopDeadlineMs;
    bool running;
    // findTask runs before the clock test, so `running` always holds a lookup result. For example,
    // a task gone after 3 s ends the loop with false, and the call answers ORV_STS_OK.
    while ((running = findTask(c, d)) && sys::os().monotonicMs() < deadline)
        sys::os().sleepMs(kLookPauseMs);
    // A verification still running at the deadline refused to stop.
    return running ? ORV_STS_GENERAL_FAILURE : ORV_STS_OK;
}

}  // namespace

// Dispatches on `operation` under the read-write gate; any value other than the three
// VerifyOperation ones gives ORV_STS_BAD_PARAMETER.
ORV_STATUS OrvSetContainerVerify(ORV_HANDLE handle, int32_t operation,
                                 const ORV_CONTAINER_VERIFY* parameters) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        switch (operation) {
            case kVerifySetMode:
                if (parameters == nullptr) return ORV_STS_BAD_PARAMETER;
                CT_SetContainerVerifyMode(c, parameters->mode);
                return ORV_STS_OK;
            case kVerifyStart:
                return startVerify(c, parameters);
            case kVerifyStop:
                return stopVerify(c);
            default:
                return ORV_STS_BAD_PARAMETER;
        }
    });
}

// Any nonzero `enable` starts the verification with mode 1, and zero stops it. The nested call
// passes through ApiFrame and the read-write gate again with the same handle.
ORV_STATUS OrvEnableContainerVerify(ORV_HANDLE handle, uint32_t enable) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_CONTAINER_VERIFY parameters{};
        parameters.mode = 1;
        return enable != 0 ? OrvSetContainerVerify(handle, kVerifyStart, &parameters)
                           : OrvSetContainerVerify(handle, kVerifyStop, nullptr);
    });
}

// Answers ORV_STS_OK whether or not a task exists. With none, `*task` is all zeros; otherwise
// `found` is 1 and the two words come from the task details.
ORV_STATUS OrvGetContainerVerifyTask(ORV_HANDLE handle, ORV_CONTAINER_VERIFY_TASK* task) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (task == nullptr) return ORV_STS_BAD_PARAMETER;
        *task = {};
        ORV_TASK_DETAILS d{};
        if (findTask(c, d)) *task = {1, d.specific1, d.specific2};
        return ORV_STS_OK;
    });
}

// `*status` is cleared so its reserved bytes are 0, then gets the adapter's current mode. The
// call's result is that of the nested task query.
ORV_STATUS OrvGetContainerVerify(ORV_HANDLE handle, ORV_CONTAINER_VERIFY_TASK* task,
                                 ORV_CONTAINER_VERIFY* status) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (task == nullptr || status == nullptr) return ORV_STS_BAD_PARAMETER;
        *status = {};
        status->mode = CT_GetContainerVerifyMode(c);
        return OrvGetContainerVerifyTask(handle, task);
    });
}

// CT_CommitConfig throws when the adapter's reply is not 218, so ORV_STS_OK is reached only after
// an accepted commit.
ORV_STATUS OrvCommitDriveConfiguration(ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::ReadWrite, "OrvCommitDriveConfiguration", [&](ORVAPI_CONTEXT& c) {
        CT_CommitConfig(c);
        return ORV_STATUS{ORV_STS_OK};
    });
}

ORV_STATUS OrvGetMaxPartitionsPerDisk(ORV_HANDLE handle, uint32_t* count) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (count == nullptr) return ORV_STS_BAD_PARAMETER;
        *count = CT_GetMaxPartitionsPerDisk(c);
        return ORV_STS_OK;
    });
}

// Packs the three single-byte pointers into one bus, target, lun address. A Drovan adapter answers
// through its backend, and any other adapter through CT_CountDevicePartitions.
ORV_STATUS OrvFindNumberOfCtrPartitionsonDisk(ORV_HANDLE handle, const uint8_t* bus,
                                              const uint8_t* target, const uint8_t* lun,
                                              uint32_t* count) {
    return ApiFrame(
        handle, Gate::ReadOnlyDvnCap, "OrvFindNumberOfCtrPartitionsonDisk",
        [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            if (bus == nullptr || target == nullptr || lun == nullptr || count == nullptr)
                return ORV_STS_BAD_PARAMETER;
            const uint8_t address[3] = {*bus, *target, *lun};
            if (c.drovanAdapter != nullptr)
                return Drovan_FindNumberOfCtrPartitionsOnDisk(c.drovanAdapter, address, count);
            *count = CT_CountDevicePartitions(c, address);
            return ORV_STS_OK;
        });
}

ORV_STATUS OrvGetContainersOnDevices(ORV_HANDLE handle, const ORV_DEVICE_ID* devices,
                                     uint32_t deviceCount, ORV_CONTAINER_ID* first,
                                     uint32_t firstSize, uint32_t* firstCount,
                                     ORV_CONTAINER_ID* second, uint32_t secondSize,
                                     uint32_t* secondCount) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        return CT_GetContainersOnDevices(c, devices, deviceCount, first, firstSize, firstCount,
                                         second, secondSize, secondCount);
    });
}

// Only `container->number` is taken from the caller. FillContainerId builds a full id from it for
// this adapter, and that id is copied to the front of the zeroed body.
ORV_STATUS OrvSendContainerReport(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t eventKind) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        // The report carries a whole body; the container id leads it.
        uint8_t body[kApiReportBodyBytes] = {};
        ORV_CONTAINER_ID id{};
        FillContainerId(c, container->number, id);
        std::memcpy(body, &id, sizeof id);
        AIF_SendApiReport(c, eventKind, body);
        return ORV_STS_OK;
    });
}

}  // namespace ubo
