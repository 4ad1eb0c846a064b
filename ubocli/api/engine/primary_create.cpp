// Creating primary containers: the creation types and the two public
// entries that build a container from free space.
#include "ubocli/api/engine/primary_create.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

using A = AfterCreation;

// type, kind, number from the top, no initialisation, after creation.
constexpr CreationType kCreationTypes[] = {
    {1, kCreateMirror, false, false, A::Scrub},
    {23, kCreateMirror, false, false, A::Clear},
    {28, kCreateMirror, true, false, A::None},
    {29, kCreateMirror, false, true, A::None},
    {2, kCreateStripe, false, false, A::None},
    {3, kCreateVolume, false, false, A::None},
    {4, kCreateRaid5, false, false, A::Scrub},
    {8, kCreateRaid5, false, false, A::Clear},
    {7, kCreateRaid5, true, false, A::None},
    {30, kCreateRaid5, false, true, A::None},
    {13, kCreateRaid10, false, false, A::Scrub},
    {25, kCreateRaid10, false, false, A::Clear},
    {31, kCreateRaid10, false, true, A::None},
    {15, kCreateVolumeOfMirrors, false, false, A::Scrub},
    {24, kCreateVolumeOfMirrors, false, false, A::Clear},
    {33, kCreateVolumeOfMirrors, false, true, A::None},
    {26, kCreateRaid50, false, false, A::Scrub},
    {27, kCreateRaid50, false, false, A::Clear},
    {32, kCreateRaid50, false, true, A::None},
};

// This 30-second pause applies only on the non-RAID-50 path, before the direct clear on host OS id
// 10.
constexpr uint32_t kHostClearPauseMs = 30000;  // a host that announces disks settles first
// `DS_GetSharedChannelId` returns this for a bus the cluster partner does not share.
constexpr uint8_t kNoSharedBus = 255;

// What the two entries pass to the common steps.
struct Request {
    ORV_HANDLE handle;
    ORV_CONTAINER_ID* created;
    uint32_t type;
    const char* label;
    // Picks the RAID-50 path. It also requires a RAID-50 row, ignores the row's `fromTop` and
    // skips the host pause.
    bool raid50Entry;
    // Read only on the RAID-50 path.
    uint32_t groupSize;
    uint32_t count;
    const ORV_FREE_SPACE* elements;
    // Already passed through `PCK_CheckChunkSize` by the entry.
    uint32_t chunk;
    const ORV_CACHE_PARAMS* cache;
};

// The elements with each bus as the cluster partner names it; 461 for a
// bus the partner does not share.
std::vector<ORV_FREE_SPACE> forPartner(ORV_HANDLE handle, const ORV_FREE_SPACE* elements,
                                       uint32_t count) {
    // Works on a copy, so the caller's array keeps its own bus numbers.
    std::vector<ORV_FREE_SPACE> copy(elements, elements + count);
    for (ORV_FREE_SPACE& e : copy) {
        // A single unshared bus aborts the whole request with 461 thrown, before the partner is
        // called.
        const uint8_t bus = DS_GetSharedChannelId(handle, e.device.bus);
        if (bus == kNoSharedBus) throw ORV_STATUS{ORV_STS_DISK_SETS_SPANNED};
        e.device.bus = bus;
    }
    return copy;
}

// Steps from the disk-set test to the operation after creation.
ORV_STATUS build(ORVAPI_CONTEXT& c, const Request& q) {
    const bool raid50Entry = q.raid50Entry;
    // A count of 0 with a null array passes this test. Only a nonzero count needs elements.
    if (q.count != 0 && q.elements == nullptr) return ORV_STS_BAD_PARAMETER;
    if (CT_CheckDevicesInOneDiskSet(c, q.count, q.elements) != ORV_STS_OK)
        return ORV_STS_DISK_SETS_SPANNED;
    // Sharing is judged by the first element alone.
    const bool shared = q.count != 0 && IsChannelShared(c, q.elements[0].device);
    // Because the count is capped here, the widened sum below cannot overflow.
    if (q.count > c.generalInformation.maxPartitions) return ORV_STS_TOO_MANY_ELEMENTS;
    // The adapter's own partition limit, the one the creation record is
    // checked against as well.
    if (uint64_t{CT_GetPartitionCount(c)} + q.count > kAdapterPartitionLimit)
        return ORV_STS_TOO_MANY_PARTITIONS;
    const CreationType* row = FindCreationType(q.type);
    // On the RAID-50 entry the number is always searched from the bottom.
    const bool fromTop = !raid50Entry && row != nullptr && row->fromTop;
    // The number is taken before the type is checked, so an unknown type still reaches allocation
    // and the free-space check before it returns 22.
    const uint32_t number = CT_AllocateContainerNumber(c, fromTop, !shared);
    PCK_ValidateFreeSpace(c, q.elements, q.count, false);
    if (row == nullptr || (raid50Entry && row->kind != kCreateRaid50))
        return ORV_STS_BAD_CREATION_TYPE;
    // A RAID-5 needs at least three elements, so two return 211. RAID-50 rows have another kind
    // and skip this test.
    if (row->kind == kCreateRaid5 && q.count < kRaid5Minimum) return ORV_STS_RAID5_NEEDS_THREE;
    if (raid50Entry)
        CT_CreateNewRaid50Container(
            {&c, number, q.groupSize, q.elements, q.count, q.chunk, row->noInit});
    else
        CT_CreateNewContainer(c, number, row->kind, q.elements, q.count, q.chunk, row->noInit);
    CT_Reconfig(c, 0);
    if (q.label != nullptr) {
        const ORV_STATUS st = CT_WriteName(c, number, q.label);
        if (st != ORV_STS_OK) throw st;
    }
    CT_ZeroContainerSpace(c, number, false);
    const bool os10 = IsHostOsId10(c);
    // The host is not given the container when host OS id 10 uses a Clear type, or when the number
    // is at or above `containerCountWord`. For example, with 24 host numbers, container 30 is
    // never exposed.
    if (!(os10 && row->after == A::Clear) && number < c.generalInformation.containerCountWord) {
        const ORV_STATUS st = internalExposeCtrToOs(c, number, 0);
        if (st != ORV_STS_OK) throw st;
    }
    ORV_CONTAINER_ID id{};
    FillContainerId(c, number, id);
    // The caller's id is written before the cache and after-creation steps, so it is set even when
    // those fail.
    if (q.created != nullptr) *q.created = id;
    ORV_STATUS cacheStatus = ORV_STS_OK;
    // Cache settings are sent only off a cluster and only when at least one word is nonzero. Their
    // failure does not stop the scrub or clear.
    if (q.cache != nullptr && !DS_IsClustered(q.handle) &&
        (q.cache->read != 0 || q.cache->write != 0))
        cacheStatus = OrvContainerSetCacheParams(q.handle, &id, q.cache);
    ORV_STATUS st = ORV_STS_OK;
    // Each row's `after` value picks one step: scrub, clear through the controller, direct clear
    // on host OS id 10, or nothing.
    if (row->after == A::Scrub) {
        st = OrvContainer(q.handle, &id, kCtrScrub, nullptr);
    } else if (row->after == A::Clear && !os10) {
        st = OrvContainer(q.handle, &id, kCtrClear8, nullptr);
    } else if (row->after == A::Clear) {
        // That host is not told of the container: it is cleared whole
        // directly, once the host has settled.
        if (!raid50Entry) faos_Sleep(kHostClearPauseMs);
        CT_ClearContainer(c, number);
    }
    // A failed cache setting is reported first. For example, a cache failure with a good scrub
    // returns the cache failure.
    return cacheStatus != ORV_STS_OK ? cacheStatus : st;
}

}  // namespace

// Linear scan of the table, returning the first row with a matching type; each type appears in one
// row only.
const CreationType* FindCreationType(uint32_t type) {
    for (const CreationType& row : kCreationTypes)
        if (row.type == type) return &row;
    return nullptr;
}

ORV_STATUS OrvCreatePrimaryContainer(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t type,
                                     const char* label, uint32_t count,
                                     const ORV_FREE_SPACE* elements, uint32_t chunkSize,
                                     const ORV_CACHE_PARAMS* cache) {
    return ApiFrame(
        handle, Gate::ReadWriteDvnCap, "OrvCreatePrimaryContainer",
        [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            // The Drovan backend gets the chunk size as the caller gave it, not as
            // `PCK_CheckChunkSize` adjusted it.
            const uint32_t asGiven = chunkSize;
            uint32_t chunk = chunkSize;
            PCK_CheckChunkSize(c, chunk);
            // A remote context answers with the stub, after the chunk check.
            if (c.kind == kContextRemote) return RemoteStub();
            if (count != 0 && elements != nullptr) {
                // When the first element's device belongs to the cluster partner, the whole
                // request is made again on the partner's handle with renamed buses and the
                // adjusted chunk.
                const ORV_HANDLE partner = FindPartnerHandleForDevice(c, elements[0].device);
                if (partner != 0) {
                    std::vector<ORV_FREE_SPACE> copy = forPartner(handle, elements, count);
                    return OrvCreatePrimaryContainer(partner, created, type, label, count,
                                                     copy.data(), chunk, cache);
                }
            }
            // A Drovan adapter takes the request whole; the cache settings are not passed to it.
            if (c.drovanAdapter != nullptr)
                return Drovan_CreatePrimaryContainer(c.drovanAdapter, created, type, label, count,
                                                     elements, asGiven);
            return build(c,
                         {handle, created, type, label, false, 0, count, elements, chunk, cache});
        });
}

ORV_STATUS OrvCreateRaid50Container(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t type,
                                    const char* label, uint32_t groupSize, uint32_t count,
                                    const ORV_FREE_SPACE* elements, uint32_t chunkSize,
                                    const ORV_CACHE_PARAMS* cache) {
    // This entry has no remote or Drovan branch and passes no name to the frame.
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        uint32_t chunk = chunkSize;
        PCK_CheckChunkSize(c, chunk);
        if (count != 0 && elements != nullptr) {
            const ORV_HANDLE partner = FindPartnerHandleForDevice(c, elements[0].device);
            if (partner != 0) {
                std::vector<ORV_FREE_SPACE> copy = forPartner(handle, elements, count);
                return OrvCreateRaid50Container(partner, created, type, label, groupSize, count,
                                                copy.data(), chunk, cache);
            }
        }
        return build(
            c, {handle, created, type, label, true, groupSize, count, elements, chunk, cache});
    });
}

}  // namespace ubo
