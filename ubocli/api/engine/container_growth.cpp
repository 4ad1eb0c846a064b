// Reconfiguration sizes and the growth of volume sets.
#include "ubocli/api/engine/container_growth.h"

#include <memory>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Member sizes are multiples of this; the mask in ReconfigureMemberSize needs it to be a power of
// two.
constexpr uint64_t kMemberAlign = 65536;
// Kinds that ReconfigureMemberSize treats specially; any other kind divides the total by the full
// member count.
constexpr uint32_t kKindMirror = 1, kKindRaid5 = 4, kKindRaid10 = 13;
// Partition records of these kinds hold no member and are skipped by presentMembers.
constexpr uint32_t kKindFreeSpace = 5, kKindUnusable = 8;  // partition kinds

// The members the cache holds of the container: its second-level members
// when it has any, else its partitions.
// The cache mutex is held from before the load to the end of the count, so
// the count reads the cache this call loaded.
uint32_t presentMembers(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id) {
    if (c.partitionCache == nullptr) {
        // The first load makes the cache and its mutex.
        const ORV_STATUS st = CT_LoadPartitionCache(c);
        // When even the first load leaves no cache, the load's status is thrown.
        if (c.partitionCache == nullptr) throw st;
    }
    CPartitionCacheLock lock(c);
    CT_LoadPartitionCacheHeld(c);
    const CPartitionCache& cache = lock.cache();
    uint32_t primary = 0, secondary = 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        // Only records of the container's own adapter count.
        if (static_cast<uint32_t>(r.ownerAdapterId) != id.ownerAdapterId ||
            r.kind == kKindFreeSpace || r.kind == kKindUnusable)
            continue;
        // A record matching both levels counts once, as a primary member.
        if (r.primaryContainer == id.number && r.primaryType != 0)
            ++primary;
        else if (r.secondaryContainer == id.number && r.secondaryType != 0)
            ++secondary;
    }
    // Second-level matches win: a container that any record names at the second level reports that
    // count and ignores its primary count.
    return secondary != 0 ? secondary : primary;
}

void growPrimary(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, const ORV_FREE_SPACE& space) {
    // The container must be a single-level, writable, unlocked volume set with no task and room
    // for another partition, and not itself a member of a multilevel container.
    PCK_ValidateContainerState(c, id.number,
                               pck::kNotMultilevel | pck::kNotInMultilevel | pck::kNotReadOnly |
                                   pck::kNoTask | pck::kVolumeSet | pck::kRoomForPartition |
                                   pck::kNotLocked,
                               false);
    PCK_ValidateFreeSpace(c, &space, 1, true);
    // Example: exactly 32 MiB (33554432 bytes) passes, and 33554431 is refused.
    if (space.size <= kGrowMinimumExclusive) throw ORV_STATUS{ORV_STS_GROW_TOO_SMALL};
    // The drive's device ID is turned into its cookie and then its slice. CT_VolumeAdd takes the
    // slice with the length in 512-byte sectors, so a 64 MiB region adds 131072 sectors.
    const int32_t cookie = DeviceIdToDevCookie(c, space.device);
    const int32_t slice = CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), true, nullptr);
    CT_VolumeAdd(c, id.number, static_cast<uint32_t>(slice),
                 static_cast<uint32_t>(space.size / 512));
    faos_ExposeExtendedContainer();
}

// Returns a free container number from the hidden range, at or above the adapter's container
// count; a lower number is refused with its own status.
uint32_t hiddenNumber(ORVAPI_CONTEXT& c, bool presentOnly) {
    const uint32_t m = CT_AllocateContainerNumber(c, true, presentOnly);
    if (m < c.generalInformation.containerCountWord)
        throw ORV_STATUS{ORV_STS_NO_HIDDEN_CONTAINER_NUMBER};
    return m;
}

ORV_STATUS growSecondary(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& set,
                         const ORV_CONTAINER_ID& appended) {
    // The appended container's shared flag picks the presentOnly argument of both number searches.
    ORV_DISKSET_INFO info{};
    CT_GetCachedContainerInfo(c, appended.number, &info);
    const bool shared = info.shared == 1;
    // The appended container must be standalone, writable, unlocked, not a snapshot and idle. The
    // set must already be a multilevel volume set with room for a partition.
    PCK_ValidateContainerState(c, appended.number,
                               pck::kNotMultilevel | pck::kNotInMultilevel | pck::kNotReadOnly |
                                   pck::kNoTask | pck::kNotSnapshot | pck::kNotLocked,
                               false);
    PCK_ValidateContainerState(c, set.number,
                               pck::kMustBeMultilevel | pck::kNotReadOnly | pck::kNoTask |
                                   pck::kVolumeSet | pck::kRoomForPartition | pck::kNotLocked,
                               false);
    uint32_t number = appended.number;
    // moved and prepared record which steps to undo if a later one fails.
    bool moved = false, prepared = false;
    std::unique_ptr<CtrRemovalToken> token;
    try {
        // Called for its check only: it throws when no hidden number is free, before anything
        // changes.
        hiddenNumber(c, !shared);
        CtrRemovalToken* raw = nullptr;
        ORV_STATUS st = internalPrepareCtrForRemoval(c, appended.number, 1, 0, &raw);
        // The token is taken into the unique_ptr before the status is checked, so it is freed even
        // when preparation fails.
        token.reset(raw);
        if (st != ORV_STS_OK) throw st;
        prepared = true;
        // Searched again: only the first search is held to the hidden numbers.
        const uint32_t m = CT_AllocateContainerNumber(c, true, !shared);
        // The container is moved only to a higher number; otherwise it keeps its own and is added
        // under it.
        if (m > appended.number) {
            CT_MoveContainer(c, appended.number, m);
            number = m;
            moved = true;
        }
        st = internalCtrRemovalComplete(c, appended.number, 0, token.get());
        // Cleared before the status check, so a failed completion is not completed again by the
        // undo.
        prepared = false;
        token.reset();
        if (st != ORV_STS_OK) throw st;
    } catch (ORV_STATUS failed) {
        // Undo what was done; the undo's own failures change nothing, and
        // the failed step's status is the answer.
        if (moved) {
            try {
                CT_MoveContainer(c, number, appended.number);
            } catch (ORV_STATUS) {
            }
        }
        if (prepared) {
            try {
                internalCtrRemovalComplete(c, appended.number, 1, token.get());
            } catch (ORV_STATUS) {
            }
        }
        // Failures inside the try are returned as a status, not thrown.
        return failed;
    }
    // The set takes the container under its possibly moved number.
    CT_VolumeAdd2(c, set.number, number);
    faos_ExposeExtendedContainer();
    return ORV_STS_OK;
}

}  // namespace

// Example: RAID-5 with four members and 3145728 bytes divides by 3, giving a share of 1048576, and
// returns 1114112. A mirror of three members divides by 1.
uint64_t ReconfigureMemberSize(uint32_t kind, uint32_t n, uint64_t total) {
    uint32_t divisor = n;
    // Mirrors and RAID-10 divide by half the members, rounded down, and RAID-5 by all but one;
    // these kinds need at least two members.
    if (kind == kKindMirror || kind == kKindRaid10) {
        if (n < 2) return 0;
        divisor = n / 2;
    } else if (kind == kKindRaid5) {
        if (n < 2) return 0;
        divisor = n - 1;
    }
    // Reached for the other kinds when n is 0.
    if (divisor == 0) return 0;
    // The share is the total divided by the divisor, rounded up.
    uint64_t share = total / divisor + (total % divisor != 0 ? 1 : 0);
    // Always the next boundary strictly above: the controller keeps room
    // at the end of each member.
    return (share & ~(kMemberAlign - 1)) + kMemberAlign;
}

ORV_STATUS OrvCalcReconfigureSize(ORV_HANDLE handle, uint64_t* memberSize,
                                  const ORV_CONTAINER_ID* container, uint32_t kind, uint32_t add,
                                  uint32_t count, uint64_t total) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (memberSize == nullptr || container == nullptr) return ORV_STS_BAD_PARAMETER;
        OnConfigChanged(c);
        const uint32_t present = presentMembers(c, *container);
        // Example: three present members with add set and count 2 give 5; add clear and count 0
        // give 3.
        const uint32_t n = add != 0 ? count + present : (count != 0 ? count : present);
        const uint64_t size = ReconfigureMemberSize(kind, n, total);
        // The caller's memberSize is written only on success.
        if (size == 0) return ORV_STS_TOO_FEW_MEMBERS;
        *memberSize = size;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGrowPrimaryVolumeSet(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                   const ORV_FREE_SPACE* space, uint32_t passThrough) {
    return ApiFrame(handle, Gate::ReadWrite, "OrvGrowPrimaryVolumeSet",
                    [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
                        if (container == nullptr || space == nullptr) return ORV_STS_BAD_PARAMETER;
                        // When a partner handle answers for the container, the growth is done
                        // through that handle.
                        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container)) {
                            // The partner names the shared bus by its own number.
                            ORV_FREE_SPACE there = *space;
                            there.device.bus = DS_GetSharedChannelId(handle, space->device.bus);
                            // A bus with no shared counterpart cannot be reached from the partner.
                            if (there.device.bus == kNoSharedChannel)
                                return ORV_STS_DISK_SETS_SPANNED;
                            return OrvGrowPrimaryVolumeSet(partner, container, &there, passThrough);
                        }
                        growPrimary(c, *container, *space);
                        return ORV_STS_OK;
                    });
}

ORV_STATUS OrvGrowSecondaryVolume(ORV_HANDLE handle, const ORV_CONTAINER_ID* volumeSet,
                                  const ORV_CONTAINER_ID* appended, uint32_t passThrough) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (volumeSet == nullptr || appended == nullptr) return ORV_STS_BAD_PARAMETER;
        // Only container IDs are passed, so the call goes to the partner unchanged.
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *volumeSet))
            return OrvGrowSecondaryVolume(partner, volumeSet, appended, passThrough);
        return growSecondary(c, *volumeSet, *appended);
    });
}

}  // namespace ubo
