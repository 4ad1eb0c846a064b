// Initialising a disk's partition table for containers.
#include <cstring>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

constexpr size_t kFibHeaderBytes = 32;
constexpr uint32_t kSliceInitialized = 3;
// Replies to a job stop that leave the disk free of that job: stopped, no
// such job, finished, suspended, running (it stops as it can).
constexpr uint32_t kStopAccepted[] = {1, 4, 5, 6, 7};
constexpr uint32_t kMostDiskTasks = 64;
constexpr uint32_t kOrdinaryDiskBus = 1;  // the bus kind of drives that are not shared

// Stops every task on the disk and waits for each to end.
ORV_STATUS stopDiskTasks(ORVAPI_CONTEXT& c, uint16_t cookie) {
    std::vector<ORV_TASK_RECORD> tasks(kMostDiskTasks);
    uint32_t n = AIF_GetJobsForDevice(c, cookie, tasks.data(), kMostDiskTasks);
    if (n > kMostDiskTasks) n = kMostDiskTasks;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t request[kAifRequestBytes] = {};
        uint32_t words[2] = {kAifReqStopJob, tasks[i].taskId};
        std::memcpy(request, words, sizeof words);
        uint8_t reply[kAifSize] = {};
        AIF_SendRequestFib(c, request, sizeof request, reply, true);
        uint32_t code;
        std::memcpy(&code, reply + kFibHeaderBytes + 4, 4);
        bool accepted = false;
        for (uint32_t ok : kStopAccepted) accepted = accepted || code == ok;
        if (!accepted) return ORV_STS_GENERAL_FAILURE;
    }
    for (uint32_t i = 0; i < n; ++i) {
        try {
            c.taskList.WaitForTask(c, tasks[i].taskId);
        } catch (ORV_STATUS) {
            // A task that cannot be read any more is not waited for.
        }
    }
    faos_Sleep(kStopTaskPauseMs);
    return ORV_STS_OK;
}

// The cluster branch for a disk on a shared channel: the disk's owner
// initialises it. 0 when this node owns it and goes on itself.
ORV_STATUS forPartner(ORVAPI_CONTEXT& c, uint32_t always, const ORV_DEVICE_ID& device,
                      uint32_t unconditional, uint32_t cookie) {
    if (c.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;
    ORV_DISKSET_INFO set{};
    uint32_t indicator = 0;
    ORV_STATUS st = OrvGetDiskSetInfo(c.handle, cookie, &set, &indicator);
    if (st == ORV_STS_DISK_NOT_OWNED) return st;
    if (st != ORV_STS_OK) return unconditional == 0 ? st : 0;
    if (set.owner == DS_GetLocalHostId(c.handle)) return 0;
    if (set.owner != DS_GetPartnerHostId(c.handle, 0)) return ORV_STS_DISK_NOT_OWNED;
    ORV_DEVICE_ID shared = device;
    shared.bus = DS_GetSharedChannelId(c.handle, device.bus);
    if (shared.bus == kNoSharedChannel) return ORV_STS_DISK_SETS_SPANNED;
    return OrvInitStorageDeviceForOrv(c.partnerHandle, always, &shared, unconditional);
}

ORV_STATUS initDisk(ORVAPI_CONTEXT& c, uint32_t always, const ORV_DEVICE_ID* device,
                    uint32_t unconditional) {
    if (device == nullptr) return ORV_STS_BAD_PARAMETER;
    const int32_t cookie = DeviceIdToDevCookie(c, *device);
    if (c.partnerHandle != 0 && DS_GetSharedChannelId(c.handle, device->bus) != kNoSharedChannel) {
        ORV_STATUS st =
            forPartner(c, always, *device, unconditional, static_cast<uint32_t>(cookie));
        if (st != 0) return st;
    }
    if (c.drovanAdapter != nullptr) return Drovan_InitStorageDevice(c.drovanAdapter, device);
    PCK_ValidateDeviceList(&c, kOrdinaryDiskBus, device, 1);
    const auto devCookie = static_cast<uint16_t>(cookie);
    if (unconditional != 0) {
        ORV_STATUS st = stopDiskTasks(c, devCookie);
        if (st != ORV_STS_OK) return st;
    }
    if (AIF_GetJobsForDevice(c, devCookie, nullptr, 0) != 0) return ORV_STS_TASK_IN_PROGRESS;
    uint32_t separate = 0;
    int32_t slice = CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), false, &separate);
    uint8_t header[kMbrBytes];
    if (slice < 0 || !CT_ReadMbr(c, static_cast<uint32_t>(slice), header))
        return ORV_STS_DEVICE_NOT_FOUND;
    if (always == 0 && unconditional == 0) {
        uint32_t signature;
        std::memcpy(&signature, header, 4);
        if (signature == kDiskTableSignature ||
            CT_GetSliceInfo(c, static_cast<uint32_t>(slice)).state == kSliceInitialized)
            return ORV_STS_ALREADY_INITIALIZED;
    }
    if (unconditional == 0) {
        // The containers that use the disk; they are never deleted here.
        ORV_CONTAINER_ID ids[kOccurrencesPerDrive], others[kOccurrencesPerDrive];
        uint32_t n = 0, m = 0;
        ORV_DEVICE_ID owned{};
        DevCookieToDeviceId(c, owned, devCookie);
        CT_GetContainersOnDevices(c, &owned, 1, ids, sizeof ids, &n, others, sizeof others, &m);
        if (n + m != 0) return ORV_STS_DISK_IN_USE;
    }
    CT_WriteMbr(c, static_cast<uint32_t>(slice));
    CT_Reconfig(c, 0);
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS OrvInitStorageDeviceForOrv(ORV_HANDLE handle, uint32_t always,
                                      const ORV_DEVICE_ID* device, uint32_t unconditional) {
    return ApiFrame(handle, Gate::ReadWriteDvnCap, "OrvInitStorageDeviceForOrv",
                    [&](ORVAPI_CONTEXT& c) { return initDisk(c, always, device, unconditional); });
}

}  // namespace ubo
