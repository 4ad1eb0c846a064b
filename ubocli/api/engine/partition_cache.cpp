/*
 * Keeps each context's partition cache: an array of CT_PARTITION records from std::malloc, guarded
 * by the cache's own mutex. loadCache builds the array under the adapter mutex when it is not
 * valid and merges a partner's records into it. It then rebuilds the map from container number and
 * owner to UID. The lookups load the cache, take its lock and scan the records, handing out
 * pointers into the array. OnConfigChanged only marks the cache stale, so the next load rebuilds
 * it. FillContainerId reads the UID map first and asks CT_GetContainerUid only when the map has no
 * entry.
 */
#include "ubocli/api/engine/partition_cache.h"

#include <cstdlib>
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/api/events/aif_thread.h"

namespace ubo {

namespace {

// The report code sent by NotifyContainerChange.
constexpr uint32_t kApiReportContainerChanged = 128;

bool clusterManager(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_QAZ_CLUSTER_MANAGER || c.accessType == ORV_QAZ_LL_CLUSTER_MANAGER;
}

bool partnerRefuses(const ORVAPI_CONTEXT& c) {
    // With a partner arrived on a multi-adapter context, only cluster-manager access may load the
    // cache; others get ORV_STS_PARTNER_ARRIVED without it being touched.
    return !clusterManager(c) && c.adapterListCount > 1 && c.partnerArrived != 0;
}

bool validType(uint32_t t) {
    // Owner types 1 to 14 count as valid; any other type means the slot names no container.
    return t >= 1 && t <= 14;
}

bool sharesContainer(const CT_PARTITION& a, const CT_PARTITION& b) {
    auto owners = [](const CT_PARTITION& r, uint32_t out[2]) {
        // Invalid slots get two different sentinels, and matches at or above 0xFFFFFFFE are
        // ignored, so two empty slots never count as a shared container. For example, primary 5 on
        // one record and secondary 5 on the other share.
        out[0] = validType(r.primaryType) ? r.primaryContainer : 0xFFFFFFFF;
        out[1] = validType(r.secondaryType) ? r.secondaryContainer : 0xFFFFFFFE;
    };
    uint32_t x[2], y[2];
    owners(a, x);
    owners(b, y);
    for (uint32_t i : x)
        for (uint32_t j : y)
            if (i == j && i < 0xFFFFFFFE) return true;
    return false;
}

bool placeless(uint32_t kind) {
    // Kinds that describe space or dead areas rather than a placed container partition.
    return kind == kPartSpace || kind == kPartDeadSpace || kind == kPartDead;
}

// The partner's records in this adapter's numbering, merged behind or
// between the own ones by device cookie.
void mergePartner(ORVAPI_CONTEXT& c, CPartitionCache& cache) {
    uint32_t n = 0;
    CT_PARTITION* theirs = nullptr;
    // On failure or an empty partner list, the partner's array is freed and the cache keeps only
    // its own records.
    if (GetPartnerSortedPartitionList(c.partnerHandle, &n, &theirs) != ORV_STS_OK || n == 0) {
        std::free(theirs);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        CT_PARTITION& r = theirs[i];
        r.originMarker = 0;
        ORV_DEVICE_ID shared{}, local{};
        DevCookieToDeviceId(c, shared, static_cast<uint16_t>(r.devCookie));
        // The partner's cookie is mapped to the local device; a device with no local counterpart
        // gets -1, which CT_FindContainerPartition skips.
        r.devCookie = DS_DeviceIdToLocal(c.handle, shared, &local) == ORV_STS_OK
                          ? DeviceIdToDevCookie(c, local)
                          : -1;
    }
    // With no records of its own, the cache takes over the partner's array as it is.
    if (cache.listCount == 0) {
        cache.records = theirs;
        cache.listCount = n;
        return;
    }
    uint32_t own = cache.listCount;
    auto* merged =
        static_cast<CT_PARTITION*>(std::malloc((size_t{own} + n) * sizeof(CT_PARTITION)));
    if (merged == nullptr) {
        // The partner's array is freed before throwing; the cache keeps its own records unchanged.
        std::free(theirs);
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
    uint32_t i = 0, j = 0, k = 0;
    // Merges by device cookie, with the partner's record first on equal cookies, and sends virtual
    // records after the others. For example, own [2, 5] and partner [3, 5] give 2, 3, partner 5,
    // own 5.
    while (i < own || j < n) {
        bool takePartner;
        if (i >= own)
            takePartner = true;
        else if (j >= n)
            takePartner = false;
        else if (cache.records[i].kind == kPartVirtual)
            takePartner = true;
        else if (theirs[j].kind == kPartVirtual)
            takePartner = false;
        else
            takePartner = !(cache.records[i].devCookie < theirs[j].devCookie);
        merged[k++] = takePartner ? theirs[j++] : cache.records[i++];
    }
    std::free(theirs);
    std::free(cache.records);
    cache.records = merged;
    // Both source arrays are freed above; the cache now owns only the merged array.
    cache.listCount = own + n;
}

void rebuildUidMap(ORVAPI_CONTEXT& c, CPartitionCache& cache) {
    // The map is rebuilt under its own mutex, while the caller still holds the cache lock.
    CAutoMutex lock(c.uidMap.mutex());
    std::vector<ContainerUidItem>& map = c.uidMap.items();
    map.clear();
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        // Only committed records that carry at least one owner type add entries.
        if ((r.primaryType == 0 && r.secondaryType == 0) || (r.flags & kFlagCommitted) == 0)
            continue;
        auto owner = static_cast<uint32_t>(r.ownerAdapterId);
        for (uint32_t selector : {kUidPrimary, kUidSecondary}) {
            // The primary number is always taken for a record that passed the filter; the
            // secondary only when its type is nonzero.
            if (selector == kUidSecondary && r.secondaryType == 0) continue;
            uint32_t number = selector == kUidPrimary ? r.primaryContainer : r.secondaryContainer;
            bool known = false;
            for (const ContainerUidItem& e : map)
                known = known || (e.number == number && e.ownerAdapterId == owner);
            // Each pair of number and owner appears once; the first record found for it supplies
            // the UID.
            if (known) continue;
            uint32_t uid = 0;
            // A failed UID lookup still adds the entry, with UID 0.
            if (CT_ParTo32BitsUid(c, r, &uid, selector) != ORV_STS_OK) uid = 0;
            try {
                map.push_back({number, uid, owner});
            } catch (const std::bad_alloc&) {
                // Allocation failure leaves as the library's out-of-memory status, with the map
                // holding the entries added so far.
                throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
            }
        }
    }
}

bool belongs(ORVAPI_CONTEXT& c, const CT_PARTITION& r, uint32_t n) {
    if (r.primaryContainer == n) return true;
    // The secondary number only counts when the record has secondary entries.
    if (r.secondaryEntries != 0 && r.secondaryContainer == n) return true;
    if ((r.pairFirst != 0 || r.pairSecond != 0) && (r.pairFirst == n || r.pairSecond == n))
        return true;
    uint32_t limit = c.generalInformation.highestContainer;
    // The reconfigured number counts only when source, destination and temporary all lie at or
    // above highestContainer. With a highest of 64 and 64/70/80, a reconfigured value of 3 makes
    // the record belong to container 3.
    return r.reconfigSource >= limit && r.reconfigDestination >= limit &&
           r.reconfigTemporary >= limit && r.reconfigured == n;
}

}  // namespace

// The mutex lives as long as the cache; the destructor frees the records before destroying it.
CPartitionCache::CPartitionCache() : mutex_(faos_CreateMutex(nullptr)) {}

CPartitionCache::~CPartitionCache() {
    release();
    faos_DestroyMutex(mutex_);
}

// Frees the records and leaves an empty cache; the valid flag is not changed here.
void CPartitionCache::release() {
    std::free(records);
    records = nullptr;
    listCount = 0;
}

CPartitionCacheLock::CPartitionCacheLock(ORVAPI_CONTEXT& context) : cache_(context.partitionCache) {
    // Uses context.partitionCache, so the cache must already exist; the lock is held until the
    // guard's destructor runs.
    faos_WaitForAndGetMutex(cache_->mutex());
}

CPartitionCacheLock::~CPartitionCacheLock() {
    faos_ReleaseMutex(cache_->mutex());
}

namespace {

ORV_STATUS loadCache(ORVAPI_CONTEXT& context, bool keepWhileWalking) {
    if (partnerRefuses(context)) return ORV_STS_PARTNER_ARRIVED;
    // The adapter mutex guard covers the whole load, including the partner merge and the UID map
    // rebuild.
    CApiContextScope scope(&context);
    CApiMutexGuard guard(context.adapterMutex, &context.callInProgress, FrameLocks(context));
    if (context.partitionCache == nullptr) {
        context.partitionCache = new (std::nothrow) CPartitionCache;
        // A failed nothrow allocation is turned into a thrown out-of-memory status.
        if (context.partitionCache == nullptr) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
    // A thread that already holds the cache's lock is walking its records
    // (a reference into them, a loop over them) and reached this load through
    // a call made on the way (a container's id, its UID): the records stay as
    // they are until that walk ends, however stale another thread (the event
    // thread's configuration change) has marked them, and the next load made
    // outside a walk rebuilds them.
    const bool walking = keepWhileWalking && context.partitionCache->mutex()->heldByCaller();
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    // A valid cache, or one being walked by this thread that still has records, is returned as it
    // is.
    if (cache.valid() || (walking && cache.records != nullptr)) return ORV_STS_OK;
    cache.release();
    // The cache stays marked invalid while it is rebuilt, so a failure part-way leaves it to be
    // rebuilt next time.
    cache.invalidate();
    cache.lastIndex = -1;
    // A remote context throws after the release, so its cache is left empty.
    if (context.kind == kContextRemote) throw ORV_STATUS{RemoteStub()};
    uint32_t n = 0;
    cache.records = CT_GetSortedPartitionList(context, &n, 0);
    cache.listCount = n;
    if (context.partnerHandle != 0) mergePartner(context, cache);
    // The cache is marked valid before the UID map is rebuilt from it under the same lock.
    cache.setValid();
    rebuildUidMap(context, cache);
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS CT_LoadPartitionCache(ORVAPI_CONTEXT& context) {
    return loadCache(context, true);
}

// Loads without the walking exception, so an invalid cache is rebuilt even while the caller holds
// its lock.
ORV_STATUS CT_LoadPartitionCacheHeld(ORVAPI_CONTEXT& context) {
    return loadCache(context, false);
}

ORV_STATUS GetPartnerSortedPartitionList(ORV_HANDLE partner, uint32_t* count,
                                         CT_PARTITION** records) {
    *count = 0;
    *records = nullptr;
    // Both outputs are reset first, so every failure leaves a zero count and a null array.
    ORVAPI_CONTEXT* c = HandleToContext(partner);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    if (c->accessType == ORV_ACC_UNKNOWN || c->accessType > ORV_QAZ_LL_CLUSTER_MANAGER)
        return ORV_STS_NOT_OPEN_READ_ONLY;
    if (c->kind == kContextRemote) return RemoteStub();
    try {
        *records = CT_GetSortedPartitionList(*c, count, 0);
    } catch (ORV_STATUS st) {
        // A status thrown while fetching is returned instead of passed on.
        return st;
    }
    return ORV_STS_OK;
}

uint32_t IsShadowedPartition(ORVAPI_CONTEXT& context, const CT_PARTITION& q) {
    // Only uncommitted records that occupy a place can be shadowed.
    if (q.kind == kPartSpace || q.kind == kPartDeadSpace || q.kind == kPartDead ||
        (q.flags & kFlagCommitted) != 0)
        return 0;
    CPartitionCache* cache = context.partitionCache;
    // Reads the cache without taking its lock; CT_FindContainerPartition calls this while holding
    // it.
    for (uint32_t i = 0; cache != nullptr && i < cache->listCount; ++i) {
        const CT_PARTITION& r = cache->records[i];
        if (placeless(r.kind)) continue;
        // A record is shadowed by a committed record with the same primary container that also
        // shares a container with it.
        if (sharesContainer(r, q) && r.primaryContainer == q.primaryContainer &&
            (r.flags & kFlagCommitted) != 0)
            return 1;
    }
    return 0;
}

ORV_STATUS CT_FindContainerPartition(ORVAPI_CONTEXT& context, uint32_t container,
                                     CT_PARTITION** found) {
    *found = nullptr;
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    uint32_t own = context.adapterList[0].adapterId;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        CT_PARTITION& r = cache.records[i];
        const ORV_DISKSET_INFO& set = r.diskSetInfo;
        // When the adapter list is not empty, a disk-set record owned by another adapter is
        // skipped; an owner of 0 is kept.
        if (context.adapterListCount != 0 && set.owner != 0 &&
            static_cast<uint32_t>(set.owner) != own)
            continue;
        if (set.stamp == 0 || r.devCookie == -1 || r.kind == kPartSpace ||
            r.kind == kPartDeadSpace || IsShadowedPartition(context, r) || set.shared != 1)
            continue;
        // The first matching record wins; the pointer points into the cache array and stays valid
        // only until the next rebuild.
        if (belongs(context, r, container)) {
            *found = &r;
            break;
        }
    }
    // Always returns OK; absence shows only as a null result.
    return ORV_STS_OK;
}

uint32_t CT_IsContainerInCache(ORVAPI_CONTEXT& context, uint32_t container) {
    CT_PARTITION* r = nullptr;
    CT_FindContainerPartition(context, container, &r);
    return r != nullptr ? 1 : 0;
}

void CT_GetCachedContainerInfo(ORVAPI_CONTEXT& context, uint32_t container,
                               ORV_DISKSET_INFO* info) {
    CT_LoadPartitionCache(context);
    // The lock is held across the search, so the nested load sees it held and keeps the records in
    // place while the found record is copied.
    CPartitionCacheLock lock(context);
    CT_PARTITION* r = nullptr;
    CT_FindContainerPartition(context, container, &r);
    if (r != nullptr)
        *info = r->diskSetInfo;
    else
        std::memset(info, 0, sizeof *info);
}

uint32_t CT_GetContainerOwnerId(ORVAPI_CONTEXT& context, uint32_t container) {
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    CT_PARTITION* r = nullptr;
    CT_FindContainerPartition(context, container, &r);
    // 0 when no record is found.
    return r != nullptr ? static_cast<uint32_t>(r->ownerAdapterId) : 0;
}

uint32_t CT_GetCachedContainerUid(ORVAPI_CONTEXT& context, uint32_t container) {
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    CT_PARTITION* r = nullptr;
    CT_FindContainerPartition(context, container, &r);
    if (r == nullptr) return 0;
    // The firmware names the record's containers by selector: ask for the
    // one the record was found for, not always the secondary owner.
    uint32_t selector = r->primaryContainer == container ? kUidPrimary
                        : r->secondaryEntries != 0 && r->secondaryContainer == container
                            ? kUidSecondary
                            : kUidReconfigured;
    uint32_t uid = 0;
    // A failed UID lookup yields 0, the same as a missing record.
    if (CT_ParTo32BitsUid(context, *r, &uid, selector) != ORV_STS_OK) return 0;
    return uid;
}

void CT_FindDevicePartition(ORVAPI_CONTEXT& context, uint32_t cookie, CT_PARTITION** found) {
    *found = nullptr;
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    for (uint32_t i = 0; i < cache.listCount && *found == nullptr; ++i)
        if (IsPartitionDevicePresent(cache.records[i]) &&
            static_cast<uint32_t>(cache.records[i].devCookie) == cookie)
            *found = &cache.records[i];
}

ORV_STATUS OrvInvalidatePartitionCache(ORV_HANDLE handle) {
    HandleInvalidatePartitionCache(handle);
    // Always reports success.
    return ORV_STS_OK;
}

ORV_STATUS CT_GetCachedPartitions(ORV_HANDLE handle, uint32_t* count, CT_PARTITION** records) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    ORV_STATUS st = CT_LoadPartitionCache(*c);
    *count = c->partitionCache != nullptr ? c->partitionCache->listCount : 0;
    *records = c->partitionCache != nullptr ? c->partitionCache->records : nullptr;
    return st;
}

void OnConfigChanged(ORVAPI_CONTEXT& context) {
    // The cache is marked stale before the remote check and the change callback run.
    if (context.partitionCache != nullptr) context.partitionCache->invalidate();
    if (context.kind == kContextRemote) PartnerStubThrow();
    if (context.serviceChangeCallback != nullptr)
        context.serviceChangeCallback(context.serviceCallbackData);
}

bool PartitionCacheHasContainer(ORVAPI_CONTEXT& context, uint32_t number) {
    // A container counts as present when CT_FindContainerPartition finds a record for it.
    return CT_IsContainerInCache(context, number) != 0;
}

void FillContainerId(ORVAPI_CONTEXT& context, uint32_t number, ORV_CONTAINER_ID& id) {
    // The id is zeroed, then given the number and the first adapter's id as owner.
    std::memset(&id, 0, sizeof id);
    id.number = number;
    id.ownerAdapterId = context.adapterList[0].adapterId;
    {
        CAutoMutex lock(context.uidMap.mutex());
        for (const ContainerUidItem& e : context.uidMap.items())
            if (e.number == number && e.ownerAdapterId == id.ownerAdapterId) {
                id.uid = e.uid;
                // Returning here releases the map mutex through CAutoMutex.
                return;
            }
    }
    uint32_t uid = 0;
    // Without a map entry the UID is asked for directly; it stays 0 if that call fails.
    CT_GetContainerUid(context, number, &uid);
    id.uid = uid;
}

void NotifyContainerChange(ORVAPI_CONTEXT& context, uint32_t container) {
    ORV_CONTAINER_ID id;
    FillContainerId(context, container, id);
    // The report carries a whole body; the id leads it, the rest is zero.
    uint8_t body[320] = {};
    // The id fills the start of the 320-byte body; the remaining bytes stay zero.
    std::memcpy(body, &id, sizeof id);
    AIF_SendApiReport(context, kApiReportContainerChanged, body);
}

}  // namespace ubo
