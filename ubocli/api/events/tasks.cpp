// The public task routines: list, details, progress callbacks, control and
// waiting; all through AIF requests.
#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

// Turns one job entry of a list reply into task details; parseRecords keeps only its task id,
// function, device and container, and leaves the rest of the details unused.
void AIF_TranslateJobDescription(ORVAPI_CONTEXT& c, const uint8_t* report, ORV_TASK_DETAILS& d);

namespace {

// Every reply read here has a 32-byte header; the reply's status word sits at header + 4 and its
// entries start at header + 8.
constexpr size_t kFibHeader = 32;
// The adapter-wide job list packs 16-byte entries, while the per-container and per-device lists
// and the job report use 36-byte entries.
constexpr uint32_t kJobListEntryBytes = 16;
constexpr uint32_t kJobReportEntryBytes = 36;
// Reply codes found at header + 4; taskControl maps them to ORV statuses and
// internalGetTaskDetails tests the no-job and finished codes.
constexpr uint32_t kReplyDone = 1, kReplyNoJob = 4, kReplyFinished = 5, kReplySuspended = 6,
                   kReplyRunning = 7;
// Suspend and resume re-read the task at most 10 times, one second apart, so a call waits about 10
// seconds at the longest.
constexpr uint32_t kSuspendPolls = 10, kSuspendPollMs = 1000;
// Stopping functions 15, 16, 18 and 21 sends its own request 110 with sub-operation 3 instead of
// the generic stop request.
constexpr uint32_t kJobControlRequest = 110, kJobControlStop = 3;

// Reads a 32-bit word in host byte order at any offset; memcpy avoids an unaligned load.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// Sends request `code` with one parameter; the reply FIB into `reply`.
void request(ORVAPI_CONTEXT& c, uint32_t code, uint32_t parameter, uint8_t* reply) {
    // The request starts zero-filled, so every word after the code and the single parameter goes
    // out as 0.
    uint8_t req[kAifRequestBytes] = {};
    std::memcpy(req, &code, 4);
    std::memcpy(req + 4, &parameter, 4);
    AIF_SendRequestFib(c, req, sizeof req, reply, true);
}

// The entries of a reply (its Size counts the header and 8 data bytes),
// held to what the data area holds.
uint32_t entryCount(const uint8_t* reply, uint32_t entryBytes) {
    // The reply's 16-bit Size field sits at byte 8 of the header.
    uint16_t size;
    std::memcpy(&size, reply + 8, 2);
    constexpr uint32_t kOverhead = kFibHeader + 8;
    // A Size below header plus 8 would underflow the subtraction below, so it counts as no
    // entries.
    if (size < kOverhead) return 0;
    uint32_t n = (size - kOverhead) / entryBytes;
    // Caps the count at what a reply buffer can hold. For example, Size 112 with 36-byte entries
    // gives (112 - 40) / 36 = 2 entries.
    uint32_t most = (kAifSize - kOverhead) / entryBytes;
    return n > most ? most : n;
}

// Returns the reply's full entry count even when `records` is null or `capacity` is smaller, so
// callers can learn how many exist; only the first min(n, capacity) records are written, and their
// adapterId is left for fixUp.
uint32_t parseRecords(ORVAPI_CONTEXT& c, const uint8_t* reply, uint32_t entryBytes,
                      ORV_TASK_RECORD* records, uint32_t capacity) {
    uint32_t n = entryCount(reply, entryBytes);
    for (uint32_t i = 0; records != nullptr && i < n && i < capacity; ++i) {
        ORV_TASK_DETAILS d{};
        AIF_TranslateJobDescription(c, reply + kFibHeader + 8 + i * entryBytes, d);
        ORV_TASK_RECORD& r = records[i];
        // Zeroing the whole record clears adapterId and any padding before the four copied fields.
        std::memset(&r, 0, sizeof r);
        r.taskId = d.taskId;
        r.function = d.function;
        r.device = d.device;
        r.container = d.container;
    }
    return n;
}

// Stamps each record with the id of the context's first adapter-list entry. Functions 0, 1, 2 and
// 12 get that id as the device's host adapter. Functions 6, 10, 11, 13, 19 and above 21 are left
// as they are. Every other function has its container id rebuilt from its number.
void fixUp(ORVAPI_CONTEXT& c, ORV_TASK_RECORD* records, uint32_t n) {
    uint32_t id = c.adapterList[0].adapterId;
    for (uint32_t i = 0; i < n; ++i) {
        ORV_TASK_RECORD& r = records[i];
        r.adapterId = id;
        uint32_t f = r.function;
        if (f == 0 || f == 1 || f == 2 || f == 12) {
            r.device.hostAdapterId = id;
        } else if (!(f == 6 || f == 10 || f == 11 || f == 13 || f == 19 || f > 21)) {
            FillContainerId(c, r.container.number, r.container);
        }
    }
}

// Rejects an operation above stop before any request goes out. Reading the details first means a
// missing or finished task returns 100 or 111 and no control request is sent.
ORV_STATUS taskControl(ORVAPI_CONTEXT& c, uint32_t taskId, uint32_t operation) {
    if (operation > kTaskStop) return ORV_STS_BAD_TASK_OPERATION;
    // Indexed by the operation, 0 to 2, which the check above keeps in range.
    static constexpr uint32_t kCodes[] = {kAifReqSuspendJob, kAifReqResumeJob, kAifReqStopJob};
    ORV_TASK_DETAILS d{};
    ORV_STATUS st = internalGetTaskDetails(c, taskId, d);
    if (st != ORV_STS_OK) return st;
    uint32_t f = d.function;
    if (operation != kTaskStop) {
        // Functions 0, 1, 2 and 12 are refused with 155 and functions 15, 16 and 21 with 367, for
        // suspend and resume alike.
        if (f == 0 || f == 1 || f == 2 || f == 12) return ORV_STS_SCSI_TASK_NO_SUSPEND;
        if (f == 15 || f == 16 || f == 21) return ORV_STS_FORMAT_NO_SUSPEND;
    } else {
        // Functions 8 and 17 cannot be stopped. Functions 15, 16, 18 and 21 count as stopped only
        // when the two reply words at the header and at header + 4 read 0 and 1.
        if (f == 8 || f == 17) return ORV_STS_REBUILD_NO_STOP;
        if (f == 15 || f == 16 || f == 18 || f == 21) {
            uint8_t req[kAifRequestBytes] = {};
            uint32_t words[3] = {kJobControlRequest, taskId, kJobControlStop};
            std::memcpy(req, words, sizeof words);
            uint8_t reply[kAifSize];
            AIF_SendRequestFib(c, req, sizeof req, reply, true);
            return rd(reply, kFibHeader) == 0 && rd(reply, kFibHeader + 4) == 1
                       ? ORV_STS_OK
                       : ORV_STS_GENERAL_FAILURE;
        }
    }
    uint8_t reply[kAifSize];
    request(c, kCodes[operation], taskId, reply);
    // After a suspend or resume, polls until the task's state leaves running (suspend) or
    // suspended (resume), or its details can no longer be read. The returned status still comes
    // from the control reply, not from the polled state.
    if (operation != kTaskStop) {
        for (uint32_t i = 0; i < kSuspendPolls; ++i) {
            faos_Sleep(kSuspendPollMs);
            if (internalGetTaskDetails(c, taskId, d) != ORV_STS_OK) break;
            if (operation == kTaskSuspend && d.state != kTaskRunning) break;
            if (operation == kTaskResume && d.state != kTaskSuspended) break;
        }
    }
    switch (rd(reply, kFibHeader + 4)) {
        case kReplyDone:
            return ORV_STS_OK;
        case kReplyNoJob:
            return ORV_STS_NO_SUCH_TASK;
        case kReplyFinished:
            return ORV_STS_TASK_FINISHED;
        case kReplySuspended:
            return ORV_STS_TASK_SUSPENDED;
        case kReplyRunning:
            return ORV_STS_TASK_RUNNING;
        default:
            return ORV_STS_GENERAL_FAILURE;
    }
}

}  // namespace

// Reply code 4 gives 100 and code 5 gives 111. Every other code is treated as success and its
// first entry is translated, with no owner context.
ORV_STATUS internalGetTaskDetails(ORVAPI_CONTEXT& c, uint32_t taskId, ORV_TASK_DETAILS& details) {
    uint8_t reply[kAifSize];
    request(c, kAifReqJobReport, taskId, reply);
    uint32_t status = rd(reply, kFibHeader + 4);
    if (status == kReplyNoJob) return ORV_STS_NO_SUCH_TASK;
    if (status == kReplyFinished) return ORV_STS_TASK_FINISHED;
    AIF_TranslateJobReport(c, nullptr, reply + kFibHeader + 8, &details);
    return ORV_STS_OK;
}

// Parameter 0 asks for every job of the adapter, as 16-byte entries.
uint32_t AIF_GetJobList(ORVAPI_CONTEXT& c, ORV_TASK_RECORD* records, uint32_t capacity) {
    uint8_t reply[kAifSize];
    request(c, kAifReqJobList, 0, reply);
    return parseRecords(c, reply, kJobListEntryBytes, records, capacity);
}

uint32_t AIF_GetJobsForContainer(ORVAPI_CONTEXT& c, uint32_t number, ORV_TASK_RECORD* records,
                                 uint32_t capacity) {
    uint8_t reply[kAifSize];
    request(c, kAifReqContainerJobs, number, reply);
    return parseRecords(c, reply, kJobReportEntryBytes, records, capacity);
}

uint32_t AIF_GetJobsForDevice(ORVAPI_CONTEXT& c, uint16_t cookie, ORV_TASK_RECORD* records,
                              uint32_t capacity) {
    uint8_t reply[kAifSize];
    request(c, kAifReqDeviceJobs, cookie, reply);
    return parseRecords(c, reply, kJobReportEntryBytes, records, capacity);
}

// A device takes precedence over a container. A partner handle equal to this context's own handle
// is cleared so that callers do not forward the request to themselves.
uint32_t AIF_FindOwnerHandle(const ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device,
                             const ORV_CONTAINER_ID* container, ORV_HANDLE* partner) {
    *partner = 0;
    if (device != nullptr)
        *partner = FindPartnerHandleForDevice(c, *device);
    else if (container != nullptr)
        *partner = GetPartnerHandleForContainer(c, *container);
    if (*partner == c.handle) *partner = 0;  // never this adapter again
    return 1;
}

namespace {

ORV_STATUS taskList(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device,
                    const ORV_CONTAINER_ID* container, ORV_TASK_RECORD* buffer, uint32_t* count,
                    uint32_t size) {
    // Device and container together are refused; with neither, the whole adapter is listed.
    if (device != nullptr && container != nullptr) return ORV_STS_BAD_PARAMETER;
    if (count == nullptr) return ORV_STS_BAD_PARAMETER;
    // The tasks of a device or container the cluster partner owns are the
    // partner's; a device is named to it by its shared channel.
    ORV_HANDLE partner = 0;
    AIF_FindOwnerHandle(c, device, container, &partner);
    // Forwards through the public entry point with the partner's handle. A container goes across
    // unchanged, but a device is first turned into its shared id, and a failure of that conversion
    // is returned as it is.
    if (partner != 0) {
        if (device == nullptr)
            return OrvGetTaskList(partner, nullptr, container, buffer, count, size);
        ORV_DEVICE_ID shared{};
        const ORV_STATUS st = DS_DeviceIdToShared(c.handle, *device, &shared);
        if (st != ORV_STS_OK) return st;
        return OrvGetTaskList(partner, &shared, nullptr, buffer, count, size);
    }
    // A drovan-backed adapter answers the whole query itself, after the partner check.
    if (c.drovanAdapter != nullptr)
        return Drovan_GetTaskList(c.drovanAdapter, device, container, buffer, count, size);
    // Capacity in whole records. A size of 100 bytes holds 2 records of 36 bytes; a null buffer
    // gives 0, which turns the call into a count query.
    uint32_t capacity = buffer != nullptr ? size / sizeof(ORV_TASK_RECORD) : 0;
    uint32_t n;
    if (device != nullptr) {
        // The device cookie is narrowed to 16 bits to fit the request's parameter.
        int32_t cookie = DeviceIdToDevCookie(c, *device);
        n = AIF_GetJobsForDevice(c, static_cast<uint16_t>(cookie), buffer, capacity);
    } else if (container != nullptr) {
        n = AIF_GetJobsForContainer(c, container->number, buffer, capacity);
    } else {
        n = AIF_GetJobList(c, buffer, capacity);
    }
    *count = n;
    // With no buffer, only the count is reported, and the call succeeds.
    if (buffer == nullptr) return ORV_STS_OK;
    // Only the copied records are fixed up. For example, 5 tasks and room for 2 give a count of 5,
    // two filled records and BUFFER_TOO_SMALL.
    uint32_t copied = n < capacity ? n : capacity;
    fixUp(c, buffer, copied);
    return copied < n ? ORV_STS_BUFFER_TOO_SMALL : ORV_STS_OK;
}

}  // namespace

ORV_STATUS OrvGetTaskList(ORV_HANDLE handle, const ORV_DEVICE_ID* device,
                          const ORV_CONTAINER_ID* container, ORV_TASK_RECORD* buffer,
                          uint32_t* count, uint32_t size) {
    // The frame checks the handle and the read-only gate; then taskList does the work.
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetTaskList", [&](ORVAPI_CONTEXT& c) {
        return taskList(c, device, container, buffer, count, size);
    });
}

ORV_STATUS OrvGetTaskDetails(ORV_HANDLE handle, uint32_t taskId, ORV_TASK_DETAILS* details) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetTaskDetails", [&](ORVAPI_CONTEXT& c) {
        // The null check runs inside the frame, after the handle has been accepted.
        if (details == nullptr) return ORV_STS_BAD_PARAMETER;
        if (c.drovanAdapter != nullptr)
            return Drovan_GetTaskDetails(c.drovanAdapter, taskId, details);
        return internalGetTaskDetails(c, taskId, *details);
    });
}

ORV_STATUS OrvGetTaskProgress(ORV_HANDLE handle, uint32_t taskId, uint32_t resolution,
                              OrvTaskCallback callback, void* data) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetTaskProgress", [&](ORVAPI_CONTEXT& c) {
        // A null callback unregisters every entry registered for taskId and does nothing more.
        if (callback == nullptr) {
            c.taskList.RemoveEntries(taskId);
            return ORV_STS_OK;
        }
        c.taskList.AddEntry({taskId, callback, resolution, 0, data});
        if (c.drovanAdapter != nullptr) {
            DrovanAwaitProgress(c);
            return ORV_STS_OK;
        }
        // Primes the newly added callback by listing up to 100 tasks of the whole adapter and
        // delivering each one's current report. The entry stays registered even when the listing
        // fails, including BUFFER_TOO_SMALL for more than 100 tasks, which is returned.
        constexpr uint32_t kPrimeRecords = 100;
        ORV_TASK_RECORD records[kPrimeRecords];
        uint32_t n = 0;
        ORV_STATUS st = taskList(c, nullptr, nullptr, records, &n, sizeof records);
        if (st != ORV_STS_OK) return st;
        for (uint32_t i = 0; i < n && i < kPrimeRecords; ++i) {
            uint8_t reply[kAifSize];
            request(c, kAifReqJobReport, records[i].taskId, reply);
            // A report is delivered only when the task has not finished and the reply holds at
            // least one full 36-byte entry.
            if (rd(reply, kFibHeader + 4) != kReplyFinished &&
                entryCount(reply, kJobReportEntryBytes) >= 1)
                c.taskList.DeliverProgress(c, nullptr, reply + kFibHeader + 8);
        }
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvTask(ORV_HANDLE handle, uint32_t taskId, uint32_t operation) {
    return ApiFrame(handle, Gate::ClusterAccessDvnCap, "OrvTask", [&](ORVAPI_CONTEXT& c) {
        // Uses the cluster-access gate, unlike the read-only task queries.
        if (c.drovanAdapter != nullptr) return Drovan_Task(c.drovanAdapter, taskId, operation);
        return taskControl(c, taskId, operation);
    });
}

ORV_STATUS OrvWaitForTask(ORV_HANDLE handle, uint32_t taskId, const ORV_CONTAINER_ID* container,
                          const ORV_DEVICE_ID* device) {
    // Drovan-backed handles are refused before the frame is entered. Both this check and the frame
    // look up the handle.
    ORVAPI_CONTEXT* known = HandleToContext(handle);
    if (known != nullptr && known->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) {
        // A task id excludes a container or device; the wait itself is left to the context's task
        // list.
        if (taskId != 0) {
            if (container != nullptr || device != nullptr) return ORV_STS_BAD_PARAMETER;
            c.taskList.WaitForTask(c, taskId);
            return ORV_STS_OK;
        }
        // With no task id, exactly one of container and device must be given.
        if ((container == nullptr) == (device == nullptr)) return ORV_STS_BAD_PARAMETER;
        // Lists only the first task, with room for one record, so BUFFER_TOO_SMALL here just means
        // more tasks exist. Each pass waits for that task and lists again; the loop ends once the
        // list is empty or the task waited for was the only one.
        for (;;) {
            ORV_TASK_RECORD first{};
            uint32_t n = 0;
            ORV_STATUS st = taskList(c, device, container, &first, &n, sizeof first);
            if (st != ORV_STS_OK && st != ORV_STS_BUFFER_TOO_SMALL) return st;
            if (n == 0) break;
            c.taskList.WaitForTask(c, first.taskId);
            if (n <= 1) break;
        }
        return ORV_STS_OK;
    });
}

// Only ASCII letters change, and the walk stops at the terminating NUL.
char* StringToUpper(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return text;
}

char* StringToLower(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

}  // namespace ubo
