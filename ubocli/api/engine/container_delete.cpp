// Deleting a container: the checks of the host's use, the stop of the
// tasks that hold a forced delete up, snapshots removed first, the host's
// removal of the disk around the adapter's destroy, and the clean-up of a
// container the adapter no longer knows but whose partitions are left.
#include <cstring>
#include <memory>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"

namespace ubo {

namespace {

using namespace pck;

constexpr uint32_t kNoNumber = 0xFFFFFFFF;
constexpr uint32_t kTypeSnapped = 5, kTypeSnapshot = 6, kTypeDestroyedByNumber = 21;
// The adapter's container record (command 178): the element count, then
// one partition id per element.
constexpr size_t kInfoElementCount = 0, kInfoElements = 20, kInfoMostElements = 128;
constexpr size_t kInfoSnapshotOfBacking = 548, kInfoBackingNumber = 552;
constexpr uint32_t kPassThroughType = 8;
constexpr uint32_t kPartSpaceKind = 5, kPartDeadSpaceKind = 4;
// The tasks a forced delete stops: formats and snapshot updates.
constexpr uint32_t kStoppedFunctions[] = {15, 16, 18};
constexpr uint32_t kMostTasks = 64;
constexpr uint32_t kStoppedTaskPauseMs = 1000;
constexpr uint32_t kPnpRemovalMs = 60000, kNoPnpWindowMs = 20000;
constexpr uint32_t kDestroyByUid = 2;
constexpr uint8_t kFirstMajorDestroyingByUid = 3;

uint32_t word(const uint8_t* b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}

void check(ORVAPI_CONTEXT& c, uint32_t number, uint64_t mask) {
    PCK_ValidateContainerState(c, number, mask, false);
}

// The container's information record, in a buffer of the size the
// container list uses.
std::vector<uint8_t> readRecord(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id) {
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    const ORV_STATUS st =
        OrvGetContainerInfo(c.handle, 0, &id, reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data()),
                            static_cast<uint32_t>(buffer.size()));
    if (st != ORV_STS_OK) throw st;
    return buffer;
}

std::unique_ptr<CtrRemovalToken> prepareRemoval(ORVAPI_CONTEXT& c, uint32_t number, bool forced) {
    CtrRemovalToken* raw = nullptr;
    const ORV_STATUS st = internalPrepareCtrForRemoval(c, number, 1, forced ? 1 : 0, &raw);
    std::unique_ptr<CtrRemovalToken> token(raw);
    if (st != ORV_STS_OK) throw st;
    return token;
}

// A container that only its partitions describe: when the cache holds a
// committed partition with its UID, the adapter's entries of it are
// cleared and true is answered (the adapter has nothing to destroy).
bool clearLeftPartitions(ORVAPI_CONTEXT& c, uint32_t number, uint32_t uid) {
    OnConfigChanged(c);
    CT_LoadPartitionCache(c);
    bool found = false;
    {
        CPartitionCacheLock lock(c);
        const CPartitionCache& cache = lock.cache();
        auto uidOf = [&](const CT_PARTITION& r) {
            uint32_t u = 0;
            return CT_ParTo32BitsUid(c, r, &u, kUidPrimary) == ORV_STS_OK ? u : 0;
        };
        for (uint32_t i = 0; i < cache.listCount && !found; ++i) {
            const CT_PARTITION& r = cache.records[i];
            found = r.kind != kPartSpaceKind && CT_IsPartitionCommitted(r) && uidOf(r) == uid;
        }
        if (found) {
            // The ids first: clearing an entry changes nothing of the cache,
            // but the adapter's table shrinks only at the reconfiguration.
            std::vector<uint32_t> cleared;
            for (uint32_t i = 0; i < cache.listCount; ++i) {
                const CT_PARTITION& r = cache.records[i];
                if (r.kind == kPartSpaceKind || r.kind == kPartDeadSpaceKind || uidOf(r) != uid)
                    continue;
                if (r.primaryContainer == number ||
                    (r.secondaryType != 0 && r.secondaryContainer == number))
                    cleared.push_back(r.partitionId);
            }
            for (uint32_t id : cleared) CT_ZeroParEntry(c, id);
        }
        CT_Reconfig(c, 0);
        OnConfigChanged(c);
    }
    return found;
}

void destroy(ORVAPI_CONTEXT& c, uint32_t number, uint32_t uid, bool forced, bool byNumber,
             bool partitionsOnly) {
    uint32_t target = uid, how = kDestroyByUid;
    if (c.generalInformation.softwareVersion.major < kFirstMajorDestroyingByUid) {
        if (!partitionsOnly && CT_ContainerExists(c, number) == 0)
            throw ORV_STATUS{ORV_STS_CONTAINER_TYPE_MISMATCH};
        byNumber = true;
    }
    if (byNumber) target = number, how = 0;
    const bool pnp = IsHostOsId10(c);
    const bool window = pnp && faos_OpenPnPWindow() != 0;
    try {
        CT_DestroyContainer(c, target, forced ? 1 : 0, how);
    } catch (ORV_STATUS) {
        if (window) faos_ClosePnPWindow();
        throw;
    }
    uint32_t visible = 0;
    if (pnp) CT_GetContainerCount(c, &visible, nullptr);
    if (pnp && number < visible && !partitionsOnly) {
        if (window)
            faos_WaitForPnPRemoval("OrvContainer", kPnpRemovalMs);
        else
            faos_Sleep(kNoPnpWindowMs);
    }
    if (window) faos_ClosePnPWindow();
}

}  // namespace

uint32_t ListMemberContainers(ORVAPI_CONTEXT& c, uint32_t number, std::vector<uint32_t>& out) {
    const size_t before = out.size();
    uint8_t info[kContainerInfoBytes] = {};
    uint32_t kind = 0;
    if (CT_GetContainerInfo(c, number, info, &kind) != 0) {
        const uint32_t slots = word(info, kInfoElementCount);
        for (size_t i = 0; i < slots && i < kInfoMostElements; ++i) {
            const uint32_t pid = word(info, kInfoElements + 4 * i);
            if (pid == 0) continue;
            CT_PARTITION p{};
            CT_ReadPartitionRecord(c, pid, &p);
            // An entry at sector 0 stands for a member container, whose
            // number is in the slice field.
            if (p.startingSector != 0 || p.primaryType == kPassThroughType) continue;
            const uint32_t member = static_cast<uint32_t>(p.devCookie);
            if (CT_ContainerExists(c, member) != 0) out.push_back(member);
        }
    }
    out.push_back(number);
    return static_cast<uint32_t>(out.size() - before);
}

void StopContainerTasks(ORVAPI_CONTEXT& c, uint32_t number, bool stop) {
    ORV_CONTAINER_ID id{};
    FillContainerId(c, number, id);
    id.number = number;
    const std::vector<uint8_t> buffer = readRecord(c, id);
    if (!stop) return;
    const auto& r = *reinterpret_cast<const ORV_CONTAINER_INFO*>(buffer.data());
    std::vector<uint32_t> containers;
    for (const ORV_CONTAINER_ID* related :
         {&r.reconfigContainer, &r.sourceContainer, &r.destinationContainer, &r.copyContainer,
          &r.temporaryContainer, &r.raid5Container})
        if (related->number != kNoNumber) ListMemberContainers(c, related->number, containers);
    if (r.type == kTypeSnapped || r.type == kTypeSnapshot) {
        ListMemberContainers(c, number, containers);
        if (r.count > 0) ListMemberContainers(c, r.entries[0].container.number, containers);
    }
    if (containers.empty() && r.type != kTypeSnapped) ListMemberContainers(c, number, containers);

    ORV_TASK_RECORD tasks[kMostTasks];
    for (uint32_t n : containers) {
        uint32_t count = AIF_GetJobsForContainer(c, n, tasks, kMostTasks);
        if (count > kMostTasks) count = kMostTasks;
        for (uint32_t i = 0; i < count; ++i) {
            bool stopped = false;
            for (uint32_t f : kStoppedFunctions) stopped |= tasks[i].function == f;
            if (!stopped || OrvTask(c.handle, tasks[i].taskId, kTaskStop) != ORV_STS_OK) continue;
            try {
                c.taskList.WaitForTask(c, tasks[i].taskId);
            } catch (ORV_STATUS st) {
                // A stopped task the adapter already reports as ended, or
                // no longer reports, is what the wait is for.
                if (st != ORV_STS_TASK_FINISHED && st != ORV_STS_NO_SUCH_TASK) throw;
            }
            faos_Sleep(kStoppedTaskPauseMs);
        }
    }
}

void DeleteContainer(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, uint32_t operation) {
    const std::vector<uint8_t> buffer = readRecord(c, id);
    const auto& r = *reinterpret_cast<const ORV_CONTAINER_INFO*>(buffer.data());
    if (r.id.ownerAdapterId != id.ownerAdapterId) throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
    const bool byNumber = r.type == kTypeDestroyedByNumber;
    bool forced = operation == kCtrForcedDelete;
    // A record the library rebuilt from partitions: the adapter itself no
    // longer reports the container.
    const bool phantom = CT_ContainerExists(c, id.number) == 0;
    if (!forced && !phantom) {
        uint32_t ftDisk = 0;
        const ORV_STATUS st = OrvGetContainerFtDiskState(c.handle, &id, &ftDisk);
        if (st != ORV_STS_OK) throw st;
        if (ftDisk != 0) throw ORV_STATUS{ORV_STS_IS_FTDISK};
        check(c, id.number,
              kNotFtDiskSet | kNotDynamicDisk | kDynamicNoFsPartitions | kNoSpanningVolume);
    }
    if ((r.usage == ORV_CU_NOT_AVAILABLE || r.usage == ORV_CU_NONE) && phantom)
        forced = true;
    else
        check(c, id.number, kNotInMultilevel);
    const bool partnerNamed = r.reconfigContainer.number != kNoNumber;
    if (!forced) {
        check(c, id.number, kNoTask | kNotInSnapshot | kNotLocked);
        if (partnerNamed && r.reconfigContainer.number != id.number)
            throw ORV_STATUS{ORV_STS_RECONFIG_PARTNER};
    }
    // A container in a reconfiguration goes with the whole reconfiguration.
    const ORV_CONTAINER_ID target = partnerNamed ? r.reconfigContainer : id;
    const uint32_t number = GetContainerNumber(target), uid = GetContainerUid(target);
    if ((operation == kCtrDelete || operation == kCtrDelete11) &&
        (IsContainerUsageInUse(r.usage) || r.usage == ORV_CU_UNKNOWN))
        throw ORV_STATUS{ORV_STS_CONTAINER_IN_USE};
    if (operation == kCtrForcedDelete && !phantom) StopContainerTasks(c, number, true);

    std::unique_ptr<CtrRemovalToken> token, backingToken;
    bool partitionsOnly = false;
    if (CT_ContainerExists(c, number) != 0) {
        uint8_t info[kContainerInfoBytes] = {};
        uint32_t kind = 0;
        CT_GetContainerInfo(c, number, info, &kind);
        const uint32_t snapshotOperation =
            forced ? kSnapshotRemoveUnconditionally : kSnapshotRemove;
        if (kind == kTypeSnapped || kind == kTypeSnapshot) {
            ORV_STATUS st = ORV_STS_OK;
            if (kind == kTypeSnapped) {
                st = OrvSnapshot(c.handle, snapshotOperation, &target, nullptr, nullptr, 0);
                if (st == ORV_STS_OK)
                    backingToken = prepareRemoval(c, word(info, kInfoBackingNumber), forced);
            } else {
                ORV_CONTAINER_ID snapshot{};
                FillContainerId(c, word(info, kInfoSnapshotOfBacking), snapshot);
                st = OrvSnapshot(c.handle, snapshotOperation, &snapshot, &target, nullptr, 0);
            }
            if (st != ORV_STS_OK) throw st;
        }
        // A running clear keeps the host's disk; a look at the tasks that got
        // no answer fails the delete before anything is changed, rather than
        // leave the host a disk of a container that is gone.
        constexpr ORV_STATUS kClearRunning = 205;
        const ORV_STATUS clear = PCK_CheckContainerState(c, number, kNoClearTask, nullptr);
        if (clear == ORV_STS_OK)
            token = prepareRemoval(c, number, forced);
        else if (clear != kClearRunning)
            throw clear;
    } else {
        if (!partnerNamed && CT_IsContainerNumberInUse(c, number, true) == 0)
            throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
        partitionsOnly = true;
        if (!IsHostOsId10(c)) token = prepareRemoval(c, number, forced);
    }
    if (r.usage != ORV_CU_NOT_AVAILABLE && r.usage != ORV_CU_NONE && r.usage != ORV_CU_UNKNOWN)
        CT_ZeroContainerSpace(c, number, false);
    const bool cleared = partitionsOnly && clearLeftPartitions(c, number, uid);
    if (!cleared) destroy(c, number, uid, forced, byNumber, partitionsOnly);
    if (partitionsOnly) {
        uint8_t body[64] = {};
        std::memcpy(body, &target, sizeof target);
        AIF_SendApiReport(c, kPartitionsDeletedReportClass, body);
    }
    for (std::unique_ptr<CtrRemovalToken>* t : {&backingToken, &token}) {
        if (*t == nullptr) continue;
        const ORV_STATUS st = internalCtrRemovalComplete(c, (*t)->container, 0, t->get());
        if (st != ORV_STS_OK) throw st;
    }
}

}  // namespace ubo
