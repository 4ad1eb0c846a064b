// Attaching a disk set to this node (bringing it online and showing its
// containers to the host) and detaching it (taking it offline), and the
// stops of the tasks on its member disks that a detach needs first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The reply's status code lies in the second word after the 32-byte header, at offset 36.
constexpr size_t kFibHeaderBytes = 32;
// Replies to a job stop that leave the job stopping or gone: stopped, no
// such job, finished, suspended, running.
constexpr uint32_t kStopAccepted[] = {1, 4, 5, 6, 7};
constexpr uint32_t kMostDeviceJobs = 64;
// At most 64 jobs per device are listed. Twenty polls of 500 ms each wait up to 10 seconds for
// them to go.
constexpr uint32_t kStopPolls = 20, kStopPollMs = 500;

ORV_STATUS readInfo(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id, ORV_DISKSET_INFO& info) {
    // Any failure to read the set becomes ORV_STS_NO_DISK_SETS.
    return DS_GetDiskSetInfoById(c, id, &info) == ORV_STS_OK ? ORV_STS_OK : ORV_STS_NO_DISK_SETS;
}

// The record carries only the set's stamp and creator, with the owner passed alongside.
ORV_STATUS sendAttach(ORVAPI_CONTEXT& c, uint32_t sub, const ORV_DISKSET_ID& id, uint64_t owner) {
    DsRecord r;
    r.stamp = id.stamp;
    r.creator = id.creator;
    return DsSendRecord(c, sub, r, owner, 0);
}

struct MemberStop {
    ORVAPI_CONTEXT* c;
    ORV_STATUS last = ORV_STS_OK;
};

// Callbacks that are not items, or have no device, return 1 to continue. A failed stop returns 0,
// which ends the walk with the status kept in `last`.
int32_t stopMember(int32_t code, void* data, const ORV_DEVICE_ID* device) {
    auto& s = *static_cast<MemberStop*>(data);
    if (code != kDsItem || device == nullptr) return 1;
    s.last = DS_StopDeviceTasks(*s.c, static_cast<uint32_t>(DeviceIdToDevCookie(*s.c, *device)));
    return s.last == ORV_STS_OK ? 1 : 0;
}

}  // namespace

ORV_STATUS DS_Attach(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (readInfo(c, id, info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    // Attaching an already attached set succeeds without a request. Private sets skip the owner
    // check and go straight to DSC_ATTACH.
    if (info.attached == kDsAttached) return ORV_STS_OK;
    if (info.shared == kDsMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if (info.shared == kDsShared) {
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_OWNED);
        // The owning partner attaches it with its own attach.
        if (st == kDsPartnerOwns) return DsForward(c, kDsAttachOnly, id, nullptr, kDsNotifyChange);
        if (st != ORV_STS_OK) return st;
    }
    return sendAttach(c, DSC_ATTACH, *id, info.owner);
}

ORV_STATUS DS_Detach(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    // The change notice goes out before the set is read, so it is sent even when the set is
    // missing or already detached.
    DS_Notify(c, kDsNotifyChange);
    ORV_DISKSET_INFO info;
    if (readInfo(c, id, info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.attached == kDsNotAttached) return ORV_STS_OK;
    if (info.shared == kDsMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if (info.shared == kDsShared) {
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_NOT_OWNER);
        if (st == kDsPartnerOwns) return DsForward(c, kDsDetachOnly, id, nullptr, kDsNotifyChange);
        if (st != ORV_STS_OK) return st;
    }
    // The member disks' tasks must stop first; if they do not, the detach request is not sent.
    ORV_STATUS st = DS_StopMemberTasks(c, id);
    if (st != ORV_STS_OK) return st;
    return sendAttach(c, DSC_DETACH, *id, info.owner);
}

ORV_STATUS DS_ResourceOnline(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsUnconditionalOptions& o) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (readInfo(c, id, info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.shared == kDsMixed) return ORV_STS_DS_MIXED_CHANNELS;
    // A private set is brought online by a plain attach and never linked to the host here.
    if (info.shared == kDsPrivate) return DS_Attach(c, id);
    if (info.shared == kDsShared) {
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_NOT_OWNER);
        if (st == kDsPartnerOwns)
            return DsForward(c, kDsOnline, id, reinterpret_cast<ORV_DISKSET_OPTIONS*>(&o),
                             kDsNotifyChange);
        if (st != ORV_STS_OK) return st;
    }
    if (info.attached == kDsAttached) return ORV_STS_OK;
    if (info.osManaged != 0 && o.unconditional == 0) return ORV_STS_DS_HOST_MANAGED;
    // Any attach failure is reported as ORV_STS_DS_ATTACH_FAILED.
    if (DS_Attach(c, id) != ORV_STS_OK) return ORV_STS_DS_ATTACH_FAILED;
    ORV_STATUS st = DS_AttachList(c, 1, id);
    // The firmware takes the set in only once I/O has paused for a moment.
    if (st == ORV_STS_DS_PAUSE_NEEDED) st = DS_PauseReleaseIo(c);
    if (st != ORV_STS_OK) return st;
    return DS_LinkToHost(c, id, info.osManaged);
}

// Containers are exposed when the set has any. For host-managed sets the listing status is
// returned and nothing more is done. Otherwise each container is shown to the OS, and OK is
// returned even if the listing failed.
ORV_STATUS DS_LinkToHost(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id, uint32_t osManaged) {
    uint32_t n = 0;
    ORV_CONTAINER_ID ids[kDiskSetContainersMax];
    ORV_STATUS st = DS_GetContainersByDiskSet(c, id, &n, ids, 0);
    if (st == ORV_STS_OK && n > 0) OrvExposeContainers(c.handle);
    if (osManaged != 0) return st;
    if (st == ORV_STS_OK)
        for (uint32_t i = 0; i < n; ++i) faux_ExposeCtrToOs(c.handle, ids[i].number);
    return ORV_STS_OK;  // the host's view of the containers is a courtesy here
}

ORV_STATUS DS_ResourceOffline(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsUnconditionalOptions& o) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (readInfo(c, id, info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.shared == kDsMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if (info.shared == kDsPrivate) return DS_Detach(c, id);
    if (info.shared == kDsShared) {
        // A shared set that is unattached or has owner 0 counts as already offline.
        if (info.attached == kDsNotAttached || info.owner == 0) return ORV_STS_OK;
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_OWNED);
        if (st == kDsPartnerOwns)
            return DsForward(c, kDsOffline, id, reinterpret_cast<ORV_DISKSET_OPTIONS*>(&o),
                             kDsNotifyChange);
        if (st != ORV_STS_OK) return st;
    }
    if (info.osManaged != 0 && o.unconditional == 0) return ORV_STS_DS_HOST_MANAGED;
    uint32_t n = 0;
    ORV_CONTAINER_ID ids[kDiskSetContainersMax];
    ORV_STATUS result = DS_GetContainersByDiskSet(c, id, &n, ids, 1);
    if (result == ORV_STS_OK) {
        for (uint32_t i = 0; i < n; ++i) {
            ORV_STATUS st = FaclPrepareCtrForOffline(c.handle, info.osManaged, ids[i].number);
            // `result` keeps the last failing preparation.
            if (st != ORV_STS_OK) result = st;
        }
        // With `unconditional` set, drain, detach and offline still run after a failed
        // preparation, but that failure is still returned.
        if (result == ORV_STS_OK || o.unconditional != 0) {
            for (uint32_t i = 0; i < n; ++i) CT_LockDrainIo(c, ids[i].number);
            DS_Detach(c, id);
            for (uint32_t i = 0; i < n; ++i) CT_ContainerOffline(c, ids[i].number);
        }
    }
    // Reconfiguration runs even when listing or preparation failed.
    CT_Reconfig(c, 1);
    return result;
}

ORV_STATUS DsStopJob(ORVAPI_CONTEXT& c, uint32_t taskId) {
    uint8_t request[kAifRequestBytes] = {};
    uint32_t words[2] = {kAifReqStopJob, taskId};
    std::memcpy(request, words, sizeof words);
    uint8_t reply[kAifSize] = {};
    // The request holds two words, the stop code and the task id; any reply code outside the
    // accepted list throws instead of returning.
    AIF_SendRequestFib(c, request, sizeof request, reply, true);
    uint32_t code;
    std::memcpy(&code, reply + kFibHeaderBytes + 4, 4);
    for (uint32_t ok : kStopAccepted)
        if (code == ok) return ORV_STS_OK;
    throw ORV_STATUS{ORV_STS_GENERAL_FAILURE};
}

ORV_STATUS DS_StopDeviceTasks(ORVAPI_CONTEXT& c, uint32_t cookie) {
    std::vector<ORV_TASK_RECORD> jobs(kMostDeviceJobs);
    uint16_t device = static_cast<uint16_t>(cookie);
    uint32_t n =
        std::min(AIF_GetJobsForDevice(c, device, jobs.data(), kMostDeviceJobs), kMostDeviceJobs);
    // Each listed job is stopped, and a refused stop throws out of this loop. Only after that are
    // the jobs polled until none remain, up to 20 times 500 ms; jobs still present give
    // ORV_STS_TASK_IN_PROGRESS.
    for (uint32_t i = 0; i < n; ++i) DsStopJob(c, jobs[i].taskId);
    for (uint32_t poll = 0; poll < kStopPolls && n > 0; ++poll) {
        faos_Sleep(kStopPollMs);
        n = AIF_GetJobsForDevice(c, device, nullptr, 0);
    }
    return n > 0 ? ORV_STS_TASK_IN_PROGRESS : ORV_STS_OK;
}

ORV_STATUS DS_StopMemberTasks(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id) {
    MemberStop s{&c};
    ORV_STATUS st = OrvEnumDiskSetMembers(c.handle, id, stopMember, &s);
    // A failed enumeration wins. Otherwise the status is that of the member whose stop failed,
    // which ends the walk, or OK.
    return st != ORV_STS_OK ? st : s.last;
}

ORV_STATUS DS_PauseReleaseIo(ORVAPI_CONTEXT& c) {
    // A pause is started only if none is active. Then I/O is released, and the paused flag is
    // cleared under pauseMutex.
    if (!c.pausedNow()) PauseAdapterIo(c, 0, 0, 1);
    ReleaseAdapterIo(c);
    std::lock_guard<std::mutex> lock(c.pauseMutex);
    c.paused = 0;
    return ORV_STS_OK;
}

}  // namespace ubo
