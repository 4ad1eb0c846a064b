// Shrinking a disk set and deleting it. A disk leaves the set only once
// nothing of it is in use (its tasks stopped, its containers gone) or it has
// been given a fresh partition table; a set that still carries containers
// takes them offline, out of the host's view, before the firmware forgets it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// On this CT_IsDiskInitialized result, removeOne gives up the disk with DEVICE_NOT_FOUND instead
// of writing its MBR.
constexpr uint32_t kMbrUnreadable = 2;
// Option codes for DeleteContainerOnHandle, chosen by the delete's unconditional flag.
constexpr uint32_t kDeleteContainer = 10, kDeleteContainerUnconditional = 13;
constexpr uint64_t kNoTaskRunning = 64;  // container state check: no task on it
// DS_StopContainerTasks makes up to 7 passes and sleeps 1000 ms after each one that found jobs, so
// it waits at least about 7 s before giving up.
constexpr uint32_t kStopPasses = 7, kStopPassMs = 1000;
// Jobs read per pass; a container with more is worked through over later passes.
constexpr uint32_t kMostContainerJobs = 64;

bool sameSet(const ORV_DISKSET_INFO& info, const ORV_DISKSET_ID& id) {
    return info.stamp == id.stamp && info.creator == id.creator;
}

// One disk of the removal: 1 when it left the set, else the reason, which
// is also the warning.
ORV_STATUS removeOne(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID& id, const DsRecord& r,
                     const ORV_DEVICE_ID& device, const DsRemoveOptions& o, bool attachedHere,
                     ORV_STATUS& warning) {
    // The cookie is further narrowed to 16 bits for the task and container calls below.
    uint32_t cookie = static_cast<uint32_t>(DeviceIdToDevCookie(c, device));
    ORV_DISKSET_INFO info;
    uint32_t indicator = 0;
    // A disk that does not report this set, or whose set cannot be read, stays; its status is both
    // the warning and the return value.
    if (DS_GetDiskSetInfo(c, cookie, &info, &indicator) != ORV_STS_OK || !sameSet(info, id))
        return warning = ORV_STS_DISK_NOT_OWNED;
    try {
        // Three ways to free a disk. With init and the set attached by DS_RemoveDisks, a fresh MBR
        // is written on its slice. With init otherwise, the public initialise call runs on the
        // handle. Without init, running tasks are stopped (only when unconditional) and the disk's
        // containers are deleted.
        if (o.init != 0 && attachedHere) {
            int32_t slice = CT_GetSliceFromDevt(c, cookie, true, nullptr);
            if (CT_IsDiskInitialized(c, static_cast<uint32_t>(slice)) == kMbrUnreadable)
                return warning = ORV_STS_DEVICE_NOT_FOUND;
            CT_WriteMbr(c, static_cast<uint32_t>(slice));
        } else if (o.init != 0) {
            ORV_STATUS st = OrvInitStorageDeviceForOrv(c.handle, 1, &device, o.unconditional);
            if (st != ORV_STS_OK) return warning = st;
        } else {
            if (PCK_CheckDeviceTasks(c, static_cast<uint16_t>(cookie), 1, true)) {
                if (o.unconditional == 0) return warning = ORV_STS_TASK_IN_PROGRESS;
                ORV_STATUS st = DS_StopDeviceTasks(c, cookie);
                if (st != ORV_STS_OK) return warning = st;
            }
            // The result of deleting the containers is not checked; only a throw stops this disk.
            DeleteContainersOnDevice(c, static_cast<uint16_t>(cookie), false, o.unconditional != 0);
        }
    } catch (ORV_STATUS thrown) {
        // Forced: the disk leaves the set all the same.
        if (o.unconditional == 0) return warning = thrown;
    }
    // The membership change is sent once the disk is freed, or forced. If it fails, warning gets
    // the transport status and the call returns DS_REMOVE_FAILED.
    ORV_STATUS st = DsSendMember(c, DSC_REMOVE_MEMBER, r, cookie);
    if (st != ORV_STS_OK) {
        warning = st;
        return ORV_STS_DS_REMOVE_FAILED;
    }
    return ORV_STS_OK;
}

// A container readied for removal, with the token that ends the removal; the unique_ptr deletes
// the token when the entry leaves the vector.
struct Prepared {
    uint32_t container;
    std::unique_ptr<CtrRemovalToken> token;
};

// Ends the prepared removals, as failed (the containers stay) or not.
void completeRemovals(ORVAPI_CONTEXT& c, std::vector<Prepared>& prepared, uint32_t failed) {
    // failed is passed unchanged to every completion. A throw for one container is dropped so the
    // rest still complete, and clearing the vector deletes every token.
    for (Prepared& p : prepared) {
        try {
            internalCtrRemovalComplete(c, p.container, failed, p.token.get());
        } catch (ORV_STATUS) {
            // The host's view of one container does not hold up the others.
        }
    }
    prepared.clear();
}

// The containers of an attached shared set go offline before the set is
// deleted: 1, or why not.
ORV_STATUS takeContainersAway(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, uint32_t unconditional) {
    uint32_t n = 0;
    ORV_CONTAINER_ID ids[kDiskSetContainersMax];
    // A set whose containers cannot be listed is not deleted: they would
    // go with it unchecked.
    ORV_STATUS listed = DS_GetContainersByDiskSet(c, id, &n, ids, 1);
    if (listed != ORV_STS_OK) return listed;
    // With no containers the loop is skipped and the set goes straight to DS_Detach.
    if (n > 0 && unconditional == 0) return ORV_STS_DS_HOLDS_CONTAINERS;
    std::vector<Prepared> prepared;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t number = ids[i].number;
        try {
            // Throws TASK_RUNNING when jobs remain after every pass; the catch below then rolls
            // back everything prepared so far.
            DS_StopContainerTasks(c, number);
            ORV_STATUS st = PCK_ValidateContainerState(c, number, kNoTaskRunning, true)
                                ? ORV_STS_TASK_IN_PROGRESS
                                : ORV_STS_OK;
            CtrRemovalToken* token = nullptr;
            if (st == ORV_STS_OK)
                st = internalPrepareCtrForRemoval(c, number, 0, unconditional, &token);
            if (st != ORV_STS_OK) {
                // Those prepared so far are put back as they were.
                completeRemovals(c, prepared, 1);
                return st;
            }
            prepared.push_back({number, std::unique_ptr<CtrRemovalToken>(token)});
            // I/O is drained only after the token is stored, so if draining throws, this container
            // is completed as failed along with the others.
            CT_LockDrainIo(c, number);
        } catch (ORV_STATUS thrown) {
            completeRemovals(c, prepared, 1);
            return thrown;
        }
    }
    // A failed detach still takes every prepared container offline and reconfigures, then
    // completes the removals as failed.
    if (DS_Detach(c, id) != ORV_STS_OK) {
        for (Prepared& p : prepared) CT_ContainerOffline(c, p.container);
        CT_Reconfig(c, 0);
        completeRemovals(c, prepared, 1);
        return ORV_STS_DS_DELETE_FAILED;
    }
    for (Prepared& p : prepared) CT_ContainerOffline(c, p.container);
    completeRemovals(c, prepared, 0);
    return ORV_STS_OK;
}

}  // namespace

// A shared set owned by the partner is handed to the partner's adapter, with each device turned
// into its shared ID. Otherwise each disk goes through removeOne in order, with no stop at a
// failure. result holds the last disk's status and warning the latest reason any disk gave.
// Example: disks A, B, C where B has a task and unconditional is 0 gives result OK and warning
// TASK_IN_PROGRESS, so warnings becomes kDsWarnRemove.
ORV_STATUS DS_RemoveDisks(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsRemoveOptions& o) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (DS_GetDiskSetInfoById(c, id, &info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.osManaged != 0 && o.unconditional == 0 && info.shared == kDsShared)
        return ORV_STS_DS_HOST_MANAGED;
    if (info.shared == kDsShared) {
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_NOT_OWNER);
        if (st == kDsPartnerOwns) {
            ORV_DISKSET_OPTIONS forwarded{};
            DsRemoveOptions& f = forwarded.remove;
            f.unconditional = o.unconditional;
            f.init = o.init;
            // At most kDsMaxDevices devices are forwarded; any beyond that are not sent.
            f.count = std::min(o.count, kDsMaxDevices);
            for (uint32_t i = 0; i < f.count; ++i)
                if (DS_DeviceIdToShared(c.handle, o.devices[i], &f.devices[i]) != ORV_STS_OK)
                    return ORV_STS_DS_REMOVE_FAILED;
            st = OrvDiskSet(c.partnerHandle, id, kDsRemoveDisks, &forwarded);
            o.warnings = f.warnings;
            if (st == ORV_STS_OK) DS_Notify(c, kDsNotifyChange);
            return st;
        }
        if (st != ORV_STS_OK) return st;
    }
    // Example: a set of 4 members accepts up to 3 disks; 4 gives DS_LAST_DISKS and 5 gives
    // TOO_MANY_ELEMENTS.
    if (info.memberCount < o.count) return ORV_STS_TOO_MANY_ELEMENTS;
    // The last disks of a set are not removed: the set is deleted instead.
    if (info.memberCount == o.count) return ORV_STS_DS_LAST_DISKS;
    bool attachedHere = false;
    // When disks of a shared set that is not attached are to be initialised, the set is attached
    // for the duration so removeOne writes each MBR directly. It is detached again after the loop,
    // whatever the result.
    if (o.init != 0 && info.shared == kDsShared && info.attached != kDsAttached) {
        DS_Attach(c, id);
        attachedHere = true;
    }
    DsRecord r;
    ORV_STATUS result = DsReadRecord(c, *id, r);
    ORV_STATUS warning = ORV_STS_OK;
    if (result == ORV_STS_OK)
        for (uint32_t i = 0; i < o.count; ++i)
            result = removeOne(c, *id, r, o.devices[i], o, attachedHere, warning);
    if (attachedHere) DS_Detach(c, id);
    CT_Reconfig(c, 1);
    if (result == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    o.warnings = warning != ORV_STS_OK && result == ORV_STS_OK ? kDsWarnRemove : 0;
    return result;
}

// A set nobody owns is taken first and its info read again; a shared set the partner owns is
// deleted by the partner's adapter. With init, members are initialised first: for a private or
// attached set after each container is deleted, and for a detached shared set by forcing ownership
// here, attaching, initialising and detaching. Without init, an attached shared set has its
// containers taken offline. The delete itself carries only stamp and creator, the owner, and
// sequence 0.
ORV_STATUS DS_DeleteDiskSet(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsDeleteOptions& o) {
    if (c.handle == 0) return ORV_STS_INVALID_HANDLE;
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (DS_GetDiskSetInfoById(c, id, &info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.osManaged != 0 && o.unconditional == 0 && info.shared == kDsShared)
        return ORV_STS_DS_HOST_MANAGED;
    if (info.owner == 0) {
        DsOwnershipOptions take{0, o.unconditional, 0};
        if (DS_TakeOwnership(c, id, take) != ORV_STS_OK) return ORV_STS_DS_NOT_OWNER;
        if (DS_GetDiskSetInfoById(c, id, &info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    }
    uint64_t local = DsLocal(c);
    uint64_t partner = DsPartner(c);
    if (info.shared == kDsShared && partner != 0 && info.owner == partner && DsHasPartner(c)) {
        ORV_DISKSET_OPTIONS forwarded{};
        forwarded.del = {o.unconditional, o.init};
        return DsForward(c, kDsDelete, id, &forwarded, kDsNotifyChange);
    }
    uint64_t owner = info.owner;
    if (o.init != 0) {
        if (info.shared != kDsShared || info.attached == kDsAttached) {
            uint32_t n = 0;
            ORV_CONTAINER_ID ids[kDiskSetContainersMax];
            ORV_STATUS listed = DS_GetContainersByDiskSet(c, id, &n, ids, 1);
            if (listed != ORV_STS_OK) return listed;
            for (uint32_t i = 0; i < n; ++i) {
                ORV_STATUS st = DeleteContainerOnHandle(
                    c.handle, ids[i],
                    o.unconditional != 0 ? kDeleteContainerUnconditional : kDeleteContainer);
                // The first container that fails to delete ends the call before any member is
                // initialised.
                if (st != ORV_STS_OK) return st;
            }
            ORV_STATUS st = DS_InitializeMembers(c, id);
            if (st != ORV_STS_OK) return st;
        } else {
            if (owner != local) {
                DsOwnershipOptions force{0, o.unconditional, 0};
                // The force's result is not checked; owner becomes local regardless.
                DS_ForceOwnership(c, id, force);
                owner = local;
            }
            DS_Attach(c, id);
            ORV_STATUS st = DS_InitializeMembers(c, id);
            DS_Detach(c, id);
            if (st != ORV_STS_OK) return st;
        }
    } else if (info.shared == kDsShared && info.attached == kDsAttached) {
        ORV_STATUS st = takeContainersAway(c, id, o.unconditional);
        if (st != ORV_STS_OK) return st;
    }
    DsRecord r;
    r.stamp = id->stamp;
    r.creator = id->creator;
    ORV_STATUS st = DsSendRecord(c, DSC_DELETE, r, owner, 0);
    CT_Reconfig(c, 1);
    if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    return st;
}

// Each pass lists up to 64 jobs, asks each to stop, waits for each and then sleeps; the first pass
// that finds none returns OK. When every pass found jobs, a final count with no buffer decides,
// and any jobs left throw ORV_STATUS TASK_RUNNING instead of returning it, so callers must catch.
ORV_STATUS DS_StopContainerTasks(ORVAPI_CONTEXT& c, uint32_t container) {
    std::vector<ORV_TASK_RECORD> jobs(kMostContainerJobs);
    for (uint32_t pass = 0; pass < kStopPasses; ++pass) {
        uint32_t n =
            std::min(AIF_GetJobsForContainer(c, container, jobs.data(), kMostContainerJobs),
                     kMostContainerJobs);
        if (n == 0) return ORV_STS_OK;
        for (uint32_t i = 0; i < n; ++i) DsStopJob(c, jobs[i].taskId);
        for (uint32_t i = 0; i < n; ++i) {
            try {
                c.taskList.WaitForTask(c, jobs[i].taskId);
            } catch (ORV_STATUS) {
                // A task that cannot be read any more has ended.
            }
        }
        faos_Sleep(kStopPassMs);
    }
    if (AIF_GetJobsForContainer(c, container, nullptr, 0) != 0)
        throw ORV_STATUS{ORV_STS_TASK_RUNNING};
    return ORV_STS_OK;
}

}  // namespace ubo
