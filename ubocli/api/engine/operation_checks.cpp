/*
 * Validation helpers run before a container is built or a drive is changed; each throws an
 * ORV_STATUS when a check fails. Free-space checking marks the partition cache stale, reloads it,
 * and holds its lock while counting partitions per disk and checking alignment, bus kind,
 * placement and overlap; the total size is tested after the lock is released. Container deletion
 * goes through a replaceable global routine pointer. DeleteContainersOnDevice repeatedly lists the
 * containers on one drive and deletes the first, then invalidates and reloads the cache.
 */
#include "ubocli/api/engine/operation_checks.h"

#include <vector>

#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Without bit 0 of `flags`, PCK_CheckDeviceTasks does not look at the drive's tasks at all.
constexpr uint32_t kCheckTasksFlag = 0x1;
// Chunk sizes a user gives in kilobytes.
constexpr uint32_t kKilobyteChunks[] = {8, 16, 32, 64};
// An 8192-byte chunk is also accepted on the adapter types below, even when it falls outside the
// doubling series.
constexpr uint32_t kSmallChunk = 8192;
constexpr uint32_t kSmallChunkAdapterTypes[] = {8, 9, 13, 14};
constexpr uint32_t kOrdinaryBus = 1;
// Both start and size must be multiples of 65536: 0x20000 passes, 0x20200 fails.
constexpr uint64_t kAlignmentMask = 0xFFFF;  // free space starts and ends on 64 KB
// A total of 4 GiB or more is never rejected as too small, whatever the adapter's minimum.
constexpr uint64_t kAlwaysLargeEnough = 4ull << 30;
constexpr uint64_t kSectorBytes = 512;
// Container partitions a disk can hold.
constexpr uint32_t kMaxPartitionsPerDisk = 10;
// The clean-up lists the containers on a drive into buffers of this size.
constexpr uint32_t kContainerListBytes = 576;
constexpr uint32_t kDeleteOperation = 12, kDeleteVariantOperation = 13;

ORV_STATUS deleteThroughEntry(ORV_HANDLE handle, const ORV_CONTAINER_ID& id, uint32_t operation) {
    // The default routine runs the container operation on the handle with a null last argument.
    return OrvContainer(handle, &id, operation, nullptr);
}
// One routine pointer is shared by every context in the process.
ContainerDeleteRoutine g_deleteRoutine = deleteThroughEntry;

bool sameDisk(const ORV_DEVICE_ID& a, const ORV_DEVICE_ID& b) {
    // Only bus, target and lun are compared; the host adapter id is not.
    return a.bus == b.bus && a.target == b.target && a.lun == b.lun;
}

// The adapter's own partitions already on the disk (cache mutex held).
uint32_t partitionsOnDisk(ORVAPI_CONTEXT& c, CPartitionCache& cache, const ORV_DEVICE_ID& d) {
    int32_t cookie = DevCookieFromBusTargetLun(d.bus, d.target, d.lun);
    uint32_t n = 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        // Only records owned by the first adapter in the list, on this disk and with a nonzero
        // starting sector are counted.
        if (static_cast<uint32_t>(r.ownerAdapterId) == c.adapterList[0].adapterId &&
            r.devCookie == cookie && r.startingSector != 0)
            ++n;
    }
    return n;
}

// Where the element lies in the cache: it must begin in free space and end
// inside the same region.
void checkPlace(ORVAPI_CONTEXT& c, CPartitionCache& cache, const ORV_FREE_SPACE& e) {
    int32_t cookie = DeviceIdToDevCookie(c, e.device);
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (r.devCookie != cookie) continue;
        // Cache records are in 512-byte sectors and elements are in bytes. For example, sectors
        // 128 to 384 become bytes 65536 to 196608.
        uint64_t start = uint64_t{r.startingSector} * kSectorBytes;
        uint64_t end = (uint64_t{r.startingSector} + r.sectorCount) * kSectorBytes;
        // Only a record whose span contains the element's start is considered.
        if (e.start < start || e.start >= end) continue;
        if (r.kind != kPartSpace) throw freespace::kNotFree;
        // If the element runs past this record, the scan goes on, and with no other record holding
        // it the result is kNotFound.
        if (e.start + e.size <= end) return;
    }
    throw freespace::kNotFound;
}

bool overlaps(const ORV_FREE_SPACE& a, const ORV_FREE_SPACE& b) {
    // The spans are half-open, so elements that only touch do not overlap: [0, 64K) and [64K,
    // 128K) pass.
    return (a.start <= b.start && a.start + a.size > b.start) ||
           (b.start <= a.start && b.start + b.size > a.start);
}

}  // namespace

// Returns false when bit 0 is clear or the drive has no jobs. With jobs it returns true when
// `quiet` is set and throws 270 otherwise.
bool PCK_CheckDeviceTasks(ORVAPI_CONTEXT& context, uint16_t cookie, uint32_t flags, bool quiet) {
    if ((flags & kCheckTasksFlag) == 0) return false;
    if (AIF_GetJobsForDevice(context, cookie, nullptr, 0) == 0) return false;
    if (quiet) return true;
    throw ORV_STS_DEVICE_TASK_RUNNING;
}

void PCK_ValidateChunkSize(ORVAPI_CONTEXT& context, uint32_t chunkBytes, uint64_t containerBytes) {
    const ORV_GENERAL_INFO& gi = context.generalInformation;
    // Zero is rejected first, which also keeps the modulo tests from dividing by zero. A step of 0
    // means no step rule applies.
    if (chunkBytes == 0 || chunkBytes < gi.minChunkSize || chunkBytes > gi.maxChunkSize ||
        (gi.chunkSizeStep != 0 && chunkBytes % gi.chunkSizeStep != 0) ||
        containerBytes % chunkBytes != 0)
        throw ORV_STS_BAD_CHUNK_SIZE;
}

void PCK_CheckChunkSize(ORVAPI_CONTEXT& context, uint32_t& chunk) {
    // 0 leaves the adapter's default in place and skips every check.
    if (chunk == 0) return;
    for (uint32_t k : kKilobyteChunks)
        if (chunk == k) chunk = k * 1024;
    const ORV_GENERAL_INFO& gi = context.generalInformation;
    // The accepted sizes are the minimum doubled up to the maximum: minimum 16384 and maximum
    // 262144 give 16K, 32K, 64K, 128K and 256K. The `size != 0` test stops the loop when the
    // minimum is 0.
    for (uint64_t size = gi.minChunkSize; size != 0 && size <= gi.maxChunkSize; size *= 2)
        if (chunk == size) return;
    if (chunk == kSmallChunk)
        for (uint32_t t : kSmallChunkAdapterTypes)
            if (gi.adapterType == t) return;
    throw ORV_STS_BAD_CHUNK_SIZE;
}

void PCK_ValidateDeviceList(ORVAPI_CONTEXT* context, uint32_t busKind, const ORV_DEVICE_ID* devices,
                            uint32_t count) {
    // An empty list passes as long as the pointers are not null.
    if (context == nullptr || devices == nullptr) throw ORV_STS_BAD_PARAMETER;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bus = devices[i].bus;
        if (bus >= context->generalInformation.busCount) throw ORV_STS_BUS_OUT_OF_RANGE;
        // A bus beyond the kind table has no kind of its own.
        uint32_t kind = bus < kBusKindCount ? context->busKinds[bus] : 0;
        if (kind != busKind) throw ORV_STS_DEVICE_INVALID;
    }
}

void PCK_ValidateFreeSpace(ORVAPI_CONTEXT& context, const ORV_FREE_SPACE* elements, uint32_t count,
                           bool noMinimum) {
    // A null array is allowed only with a count of 0.
    if (elements == nullptr && count != 0) throw ORV_STS_BAD_PARAMETER;
    // The cache is marked stale and reloaded so the checks below see the drives as they are now.
    OnConfigChanged(context);
    CT_LoadPartitionCache(context);
    uint64_t total = 0;
    {
        // The lock covers both loops so the records cannot be rebuilt while elements are checked
        // against them.
        CPartitionCacheLock lock(context);
        CPartitionCache& cache = lock.cache();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t same = 0;
            for (uint32_t j = i; j < count; ++j)
                if (sameDisk(elements[i].device, elements[j].device)) ++same;
            if (same + partitionsOnDisk(context, cache, elements[i].device) > kMaxPartitionsPerDisk)
                throw ORV_STS_TOO_MANY_DISK_PARTITIONS;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const ORV_FREE_SPACE& e = elements[i];
            // Checks run in a fixed order for each element: alignment, then bus kind, then
            // placement in free space, then overlap with later elements.
            if ((e.start & kAlignmentMask) != 0 || (e.size & kAlignmentMask) != 0)
                throw freespace::kNotAligned;
            PCK_ValidateDeviceList(&context, kOrdinaryBus, &e.device, 1);
            total += e.size;
            checkPlace(context, cache, e);
            int32_t cookie = DeviceIdToDevCookie(context, e.device);
            // Overlap is tested only against later elements on the same drive, so each pair is
            // checked once.
            for (uint32_t j = i + 1; j < count; ++j)
                if (DeviceIdToDevCookie(context, elements[j].device) == cookie &&
                    overlaps(e, elements[j]))
                    throw freespace::kOverlap;
        }
    }
    // The element sizes are summed during the checks. `noMinimum` skips the test, and a total
    // fails only when it is below both the adapter's minimum and 4 GiB.
    if (!noMinimum && total < context.generalInformation.minContainerSize &&
        total < kAlwaysLargeEnough)
        throw freespace::kTooSmall;
}

void SetContainerDeleteRoutine(ContainerDeleteRoutine routine) {
    // A null routine puts the default, OrvContainer-based routine back.
    g_deleteRoutine = routine != nullptr ? routine : deleteThroughEntry;
}

ORV_STATUS DeleteContainerOnHandle(ORV_HANDLE handle, const ORV_CONTAINER_ID& id,
                                   uint32_t operation) {
    // A null routine pointer makes the call answer ORV_STS_NOT_IMPLEMENTED instead of calling
    // through it.
    return g_deleteRoutine == nullptr ? ORV_STS_NOT_IMPLEMENTED
                                      : g_deleteRoutine(handle, id, operation);
}

void DeleteContainersOnDevice(ORVAPI_CONTEXT& context, uint16_t cookie, bool deleteThem,
                              bool variant) {
    // Both buffers hold as many ids as fit in 576 bytes, matching the byte sizes passed to the
    // listing call.
    constexpr uint32_t kIds = kContainerListBytes / sizeof(ORV_CONTAINER_ID);
    std::vector<ORV_CONTAINER_ID> lost(kIds), kept(kIds);
    ORV_DEVICE_ID device{};
    DevCookieToDeviceId(context, device, cookie);
    // Each pass deletes one container; a drive cannot hold more containers
    // than the adapter numbers.
    for (uint32_t pass = 0;; ++pass) {
        uint32_t lostCount = 0, keptCount = 0;
        // Both lists are filled again on every pass, so each deletion is seen before the next
        // choice.
        CT_GetContainersOnDevices(context, &device, 1, lost.data(), kContainerListBytes, &lostCount,
                                  kept.data(), kContainerListBytes, &keptCount);
        // The loop ends only when the drive carries no containers in either list.
        if (lostCount == 0 && keptCount == 0) break;
        // Without `deleteThem` the first listed container throws 137. With it, passes are limited
        // to the adapter's container count, so a container that never goes away still ends the
        // loop with 137.
        if (!deleteThem || pass >= ContainerNumbers(context.generalInformation))
            throw ORV_STS_DISK_HAS_CONTAINERS;
        // A container from the first list is deleted before any from the second.
        const ORV_CONTAINER_ID& first = lostCount != 0 ? lost[0] : kept[0];
        ORV_STATUS st = g_deleteRoutine(context.handle, first,
                                        variant ? kDeleteVariantOperation : kDeleteOperation);
        // The first failed deletion stops the clean-up with its status, and the cache is then not
        // refreshed.
        if (st != ORV_STS_OK) throw st;
    }
    // The cache is invalidated and reloaded whenever the loop ends normally, even if nothing was
    // deleted.
    OnConfigChanged(context);
    CT_LoadPartitionCache(context);
}

}  // namespace ubo
