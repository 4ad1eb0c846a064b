// Tasks: the adapter's long-running jobs, listed, read, suspended, resumed,
// stopped and waited for through AIF requests, and their progress.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NO_SUCH_TASK = 100;
constexpr ORV_STATUS ORV_STS_TASK_FINISHED = 111;
constexpr ORV_STATUS ORV_STS_TASK_SUSPENDED = 112;
constexpr ORV_STATUS ORV_STS_TASK_RUNNING = 113;
constexpr ORV_STATUS ORV_STS_BAD_TASK_OPERATION = 92;
constexpr ORV_STATUS ORV_STS_SCSI_TASK_NO_SUSPEND = 155;
constexpr ORV_STATUS ORV_STS_REBUILD_NO_STOP = 176;
constexpr ORV_STATUS ORV_STS_FORMAT_NO_SUSPEND = 367;

#pragma pack(push, 4)
struct ORV_TASK_RECORD {
    uint32_t taskId;
    uint32_t function;
    ORV_DEVICE_ID device;
    ORV_CONTAINER_ID container;
    uint32_t adapterId;
};
struct ORV_TASK_DETAILS {
    uint32_t taskId;
    uint32_t function;
    ORV_DEVICE_ID device;
    ORV_CONTAINER_ID container;
    uint32_t unused;
    uint32_t state;
    uint32_t progress;  // tenths of a per cent
    uint32_t specific1;
    uint32_t specific2;
    uint32_t adapterId;
};
#pragma pack(pop)
static_assert(sizeof(ORV_TASK_RECORD) == 36, "task record");
static_assert(sizeof(ORV_TASK_DETAILS) == 56, "task details");

enum TaskState : uint32_t {
    kTaskRunning = 0,
    kTaskSuspended = 1,
    kTaskFinished = 2,
    kTaskFailure = 3,
    kTaskTerminated = 4,
    kTaskUnknown = 5,
};
enum TaskOperation : uint32_t { kTaskSuspend = 0, kTaskResume = 1, kTaskStop = 2 };
constexpr int32_t kProgressReport = 1, kProgressLast = 99;
constexpr uint32_t kProgressComplete = 1000;

// A 36-byte job report as the task details.
void AIF_TranslateJobReport(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* report,
                            void* details);
// Reads the task's details (request 103): 1, 100 or 111; a failed send is thrown.
ORV_STATUS internalGetTaskDetails(ORVAPI_CONTEXT& context, uint32_t taskId,
                                  ORV_TASK_DETAILS& details);
// The jobs of the adapter, of a container or of a device (up to `capacity`
// records into `records`, which may be null); their number.
uint32_t AIF_GetJobList(ORVAPI_CONTEXT& context, ORV_TASK_RECORD* records, uint32_t capacity);
// The cluster partner's handle when the device (or else the container)
// lives on the partner, else 0; always 1.
uint32_t AIF_FindOwnerHandle(const ORVAPI_CONTEXT& context, const ORV_DEVICE_ID* device,
                             const ORV_CONTAINER_ID* container, ORV_HANDLE* partner);
uint32_t AIF_GetJobsForContainer(ORVAPI_CONTEXT& context, uint32_t number, ORV_TASK_RECORD* records,
                                 uint32_t capacity);
uint32_t AIF_GetJobsForDevice(ORVAPI_CONTEXT& context, uint16_t cookie, ORV_TASK_RECORD* records,
                              uint32_t capacity);

ORV_STATUS OrvGetTaskList(ORV_HANDLE handle, const ORV_DEVICE_ID* device,
                          const ORV_CONTAINER_ID* container, ORV_TASK_RECORD* buffer,
                          uint32_t* count, uint32_t size);
ORV_STATUS OrvGetTaskDetails(ORV_HANDLE handle, uint32_t taskId, ORV_TASK_DETAILS* details);
ORV_STATUS OrvGetTaskProgress(ORV_HANDLE handle, uint32_t taskId, uint32_t resolution,
                              OrvTaskCallback callback, void* data);
ORV_STATUS OrvTask(ORV_HANDLE handle, uint32_t taskId, uint32_t operation);
// OrvTask on the entry of the handle's adapter list whose adapter id matches
// (the own adapter when none does): a task of either controller of a cluster.
ORV_STATUS OrvTaskOnAdapter(ORV_HANDLE handle, uint32_t adapterId, uint32_t taskId,
                            uint32_t operation);
ORV_STATUS OrvWaitForTask(ORV_HANDLE handle, uint32_t taskId, const ORV_CONTAINER_ID* container,
                          const ORV_DEVICE_ID* device);

// Byte-wise case changes of a narrow text, in place: exactly the letters.
char* StringToUpper(char* text);
char* StringToLower(char* text);

}  // namespace ubo
