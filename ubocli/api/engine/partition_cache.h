// The per-adapter cache of the controller's partition list. A reader
// rebuilds it when it is stale; every configuration change marks it stale.
// Readers load it, then hold its mutex for as long as they look at records.
#pragma once

#include <atomic>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/mutex.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

class CPartitionCache {
  public:
    CPartitionCache();
    ~CPartitionCache();
    CPartitionCache(const CPartitionCache&) = delete;
    CPartitionCache& operator=(const CPartitionCache&) = delete;

    bool valid() const { return valid_.load(); }
    // A plain store: safe from the event thread without the cache's lock.
    void invalidate() { valid_ = false; }
    void setValid() { valid_ = true; }
    CMutexHandle* mutex() { return mutex_; }
    // Frees the records; the count becomes 0.
    void release();

    uint32_t listCount = 0;
    CT_PARTITION* records = nullptr;  // malloc'ed, owned
    int32_t lastIndex = -1;
    uint8_t lastPartitionInfo[32] = {};

  protected:
    std::atomic<bool> valid_{false};
    CMutexHandle* mutex_ = nullptr;
};

// Marks the adapter's partition cache stale when the scope ends, however it
// ends. Made right before a configuration command is sent: the controller
// may carry the command out whatever it answers (a bad status, a reply code
// of failure, no answer at all), and a cache kept then would go on showing
// the containers as they were.
class StaleAfter {
  public:
    explicit StaleAfter(ORVAPI_CONTEXT& c) : c_(c) {}
    ~StaleAfter() {
        if (c_.partitionCache != nullptr) c_.partitionCache->invalidate();
    }
    StaleAfter(const StaleAfter&) = delete;
    StaleAfter& operator=(const StaleAfter&) = delete;

  private:
    ORVAPI_CONTEXT& c_;
};

// The cache mutex held for a scan.
class CPartitionCacheLock {
  public:
    explicit CPartitionCacheLock(ORVAPI_CONTEXT& context);
    ~CPartitionCacheLock();
    CPartitionCacheLock(const CPartitionCacheLock&) = delete;
    CPartitionCacheLock& operator=(const CPartitionCacheLock&) = delete;
    CPartitionCache& cache() { return *cache_; }

  private:
    CPartitionCache* cache_;
};

// Makes sure the cache exists and is valid: 1, or 512 when the partner
// test refuses; a failed build is thrown. Called by a thread that holds the
// cache's mutex (a load on the way through a walk over the records), it
// keeps the records that walk looks at, stale or not.
ORV_STATUS CT_LoadPartitionCache(ORVAPI_CONTEXT& context);
// As CT_LoadPartitionCache, for a caller that takes the cache's mutex before
// it loads, so that what it then reads is what this load built: it has
// looked at no record under the mutex yet, and a stale cache is rebuilt.
ORV_STATUS CT_LoadPartitionCacheHeld(ORVAPI_CONTEXT& context);
ORV_STATUS GetPartnerSortedPartitionList(ORV_HANDLE partner, uint32_t* count,
                                         CT_PARTITION** records);
// The first record that belongs to the container, or null.
ORV_STATUS CT_FindContainerPartition(ORVAPI_CONTEXT& context, uint32_t container,
                                     CT_PARTITION** found);
uint32_t CT_IsContainerInCache(ORVAPI_CONTEXT& context, uint32_t container);
void CT_GetCachedContainerInfo(ORVAPI_CONTEXT& context, uint32_t container, ORV_DISKSET_INFO* info);
uint32_t CT_GetContainerOwnerId(ORVAPI_CONTEXT& context, uint32_t container);
uint32_t CT_GetCachedContainerUid(ORVAPI_CONTEXT& context, uint32_t container);
void CT_FindDevicePartition(ORVAPI_CONTEXT& context, uint32_t cookie, CT_PARTITION** found);
inline bool IsPartitionDevicePresent(const CT_PARTITION& p) {
    return p.devCookie != -1;
}
// 1 for an uncommitted record of a container that also has a committed
// one. The caller holds the cache mutex.
uint32_t IsShadowedPartition(ORVAPI_CONTEXT& context, const CT_PARTITION& record);
ORV_STATUS OrvInvalidatePartitionCache(ORV_HANDLE handle);
void NotifyContainerChange(ORVAPI_CONTEXT& context, uint32_t container);
// (number, API handle) -> the cached list itself, not a copy.
ORV_STATUS CT_GetCachedPartitions(ORV_HANDLE handle, uint32_t* count, CT_PARTITION** records);

}  // namespace ubo
