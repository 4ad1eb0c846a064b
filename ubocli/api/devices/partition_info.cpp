/*
 * Answers the partition-information query one record per call, from the engine's partition cache.
 * A starting call (no input record) reports a configuration change, loads the cache and returns
 * the first present record. A later call continues from the cache's remembered index when it
 * passes back the key of the last record returned; otherwise the given record is searched for by
 * device, offset and length. fill turns each engine record into the API layout, mapping kind and
 * flags to a partition state and engine container types to API types. The cache's lastIndex and
 * lastPartitionInfo carry the walk between calls and are changed only under the cache lock.
 */
#include "ubocli/api/devices/partition_info.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Sectors become bytes: starting sector 2048 gives offset 1048576.
constexpr uint64_t kSectorBytes = 512;
constexpr uint32_t kFlagRebuild = 0x1000, kFlagConflict = 0x40000000;
constexpr uint32_t kEnginePassThrough = 8;
// Container number written when a partition belongs to no container.
constexpr uint32_t kNoContainer = 0xFFFFFFFF;

// The API's container type of an engine type.
uint32_t apiContainerType(uint32_t engineType) {
    // Unlisted engine types all map to 22: for example 5, 6 and 7.
    switch (engineType) {
        case 0:
            return 0;
        case 1:
            return 3;
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 4;
        case 8:
            return 21;
        default:
            return 22;
    }
}

// Kind is tested first, then the rebuild flag, so a rebuilding partition reports Rebuild even when
// its member bit is dead.
uint32_t partitionState(const CT_PARTITION& r) {
    if (r.kind == kPartSpace || r.kind == kPartDeadSpace) return kPartitionFree;
    if (r.kind == kPartDisk) return kPartitionUnconfig;
    if ((r.flags & kFlagRebuild) != 0) return kPartitionRebuild;
    // The low 16 bits are read as a signed position. Position 3 with elementMask 0x8 is a dead
    // member; positions outside 0 to 31 are not tested.
    int16_t position = static_cast<int16_t>(r.parPrimaryOffset);
    bool deadMember = position >= 0 && position < 32 && (r.elementMask >> position & 1) != 0;
    if (deadMember || r.kind == kPartDead) return kPartitionDead;
    if ((r.flags & kFlagConflict) != 0) return kPartitionConflict;
    if ((r.flags & kFlagCommitted) != 0) return kPartitionContainer;
    return kPartitionOrphan;
}

void noContainer(ORV_CONTAINER_ID& id) {
    std::memset(&id, 0, sizeof id);
    id.number = kNoContainer;
}

void fill(ORVAPI_CONTEXT& c, const CT_PARTITION& r, ORV_PARTITION_INFO& out) {
    // Fields not set below stay 0.
    std::memset(&out, 0, sizeof out);
    DevCookieToDeviceId(c, out.device, static_cast<uint16_t>(r.devCookie));
    out.offset = r.startingSector * kSectorBytes;
    out.length = r.sectorCount * kSectorBytes;
    out.state = partitionState(r);
    out.containerType = apiContainerType(r.primaryType);
    // Only free and conflict partitions carry no container id.
    bool owned = out.state != kPartitionFree && out.state != kPartitionConflict;
    if (owned) {
        FillContainerId(c, r.primaryContainer, out.container);
        // The partition's own record names the adapter that owns it.
        if (r.diskSetInfo.shared == 1)
            out.container.ownerAdapterId = static_cast<uint32_t>(r.diskSetInfo.owner);
    } else {
        noContainer(out.container);
    }
    out.multilevelType = apiContainerType(r.secondaryType);
    // A partition in use names its multilevel container whatever the type
    // (a plain container's record holds 0 there).
    if (out.state == kPartitionContainer)
        FillContainerId(c, r.secondaryContainer, out.multilevel);
    else
        noContainer(out.multilevel);
    // Both fields are normalized to 0 or 1.
    out.readOnly = r.readOnly != 0 ? 1 : 0;
    out.notFirst = r.parPrimaryOffset != 0 ? 1 : 0;
}

bool present(const CT_PARTITION& r) {
    return IsPartitionDevicePresent(r);
}

// Index of the first present record at or after `from`, or listCount when there is none or `from`
// is negative.
int32_t nextPresent(const CPartitionCache& cache, int32_t from) {
    for (int32_t i = from; i >= 0 && static_cast<uint32_t>(i) < cache.listCount; ++i)
        if (present(cache.records[i])) return i;
    return static_cast<int32_t>(cache.listCount);
}

// The record of the given disk at the given place (offset and length 0:
// the disk's first); with `enumerate` the index goes one past it.
int32_t search(ORVAPI_CONTEXT& c, const CPartitionCache& cache, const ORV_PARTITION_INFO& in,
               bool enumerate) {
    int32_t cookie = DeviceIdToDevCookie(c, in.device);
    // Offset and length both 0 pick the disk's first present record whatever `enumerate` says.
    bool first = in.offset == 0 && in.length == 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (!present(r) || r.devCookie != cookie) continue;
        if (first) return static_cast<int32_t>(i);
        if (r.startingSector * kSectorBytes == in.offset &&
            r.sectorCount * kSectorBytes == in.length)
            return enumerate ? nextPresent(cache, static_cast<int32_t>(i) + 1)
                             : static_cast<int32_t>(i);
    }
    // No match gives -1, which the walk reports as the end.
    return -1;
}

ORV_STATUS partitionWalk(ORVAPI_CONTEXT& c, bool enumerate, const ORV_PARTITION_INFO* in,
                         ORV_PARTITION_INFO* out) {
    if (out == nullptr) return ORV_STS_BAD_PARAMETER;
    if (in == nullptr && !enumerate) return ORV_STS_BAD_PARAMETER;
    // Only a starting call reports the configuration change before the cache is loaded.
    if (in == nullptr) OnConfigChanged(c);
    CT_LoadPartitionCache(c);
    // The cache lock is held until the function returns, across every read of the cache.
    CPartitionCacheLock lock(c);
    CPartitionCache& cache = lock.cache();
    if (in == nullptr) {
        if (cache.listCount == 0) return ORV_STS_NO_MORE_PARTITIONS;
        cache.lastIndex = nextPresent(cache, 0);
    } else if (cache.lastIndex == -1 || !enumerate ||
               std::memcmp(in, cache.lastPartitionInfo, kPartitionKeyBytes) != 0) {
        cache.lastIndex = search(c, cache, *in, enumerate);
    } else {
        cache.lastIndex = nextPresent(cache, cache.lastIndex + 1);
    }
    int32_t i = cache.lastIndex;
    if (i >= 0 && static_cast<uint32_t>(i) < cache.listCount) {
        const CT_PARTITION& r = cache.records[i];
        // A virtual record is answered only for pass-through type 8; any other virtual record at
        // the index ends the call with no more partitions.
        if (r.kind != kPartVirtual || r.primaryType == kEnginePassThrough) {
            fill(c, r, *out);
            // The key of the answered record is kept so the next call can continue from it.
            std::memcpy(cache.lastPartitionInfo, out, kPartitionKeyBytes);
            return ORV_STS_OK;
        }
    } else if (i >= 0) {
        OrvUxDbgPrint(kDbgMisc, 3, "OrvGetOrvPartitionInfo: Internal Error:\n");
        OrvUxDbgPrint(kDbgMisc, 3,
                      "... pFC->pPrtnCache->lastIndex = %d, pFC->pPrtnCache->listCount = %d\n", i,
                      static_cast<int>(cache.listCount));
    }
    return ORV_STS_NO_MORE_PARTITIONS;
}

}  // namespace

ORV_STATUS OrvGetOrvPartitionInfo(ORV_HANDLE handle, uint32_t enumerate,
                                  const ORV_PARTITION_INFO* in, ORV_PARTITION_INFO* out) {
    // Drovan adapters answer for themselves, and remote contexts get the stub; only local adapters
    // walk the cache.
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetOrvPartitionInfo",
                    [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
                        if (c.drovanAdapter != nullptr)
                            return Drovan_GetPartitionInfo(c.drovanAdapter, enumerate, in, out);
                        if (c.kind == kContextRemote) return RemoteStub();
                        return partitionWalk(c, enumerate != 0, in, out);
                    });
}

}  // namespace ubo
