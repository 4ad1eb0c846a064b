// A container's cache settings and the controller's cache as a whole: the
// settings of one container, the adapter-wide sizes, the statistics per
// container with the state of its write cache, flushing a container's
// cached data and changing the adapter-wide sizes.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CACHE_READ_ABOVE_MAX = 332;
constexpr ORV_STATUS ORV_STS_CACHE_WRITE_ABOVE_MAX = 333;
constexpr ORV_STATUS ORV_STS_CACHE_READ_BELOW_MIN = 340;
constexpr ORV_STATUS ORV_STS_CACHE_WRITE_BELOW_MIN = 341;
constexpr ORV_STATUS ORV_STS_HIDDEN_CONTAINER_CACHE = 401;

// Container numbers above this one are hidden: their cache is not set.
constexpr uint32_t kHighestCachedContainer = 23;

struct ORV_CACHE_PARAMS {
    uint32_t read;   // bit 0: read cache on
    uint32_t write;  // bit 0: on while protected; bit 1: on always
};

struct ORV_CACHE_SUMMARY {
    uint32_t blockBytes;
    uint32_t readBlocks, writeBlocks;
    uint32_t readBuffers, writeBuffers;
    uint32_t readMinimum, writeMinimum;
};

struct ORV_GLOBAL_CACHE_SIZES {
    int32_t unused;
    int32_t read, write;  // cache blocks
};

// The statistics record: a header of 19 words, then entries of 23 words.
constexpr uint32_t kCacheStatsHeaderBytes = 76, kCacheStatsEntryBytes = 92;
constexpr uint32_t kCacheStatsEntryCountWord = 18;

// The state of a container's write cache in its statistics entry.
enum WriteCacheStatus : uint32_t {
    kWriteCacheProtected = 1,
    kWriteCacheBatteryLow = 2,
    kWriteCacheReconditioning = 3,
    kWriteCacheNoBattery = 4,
    kWriteCacheUnprotected = 5,
    kWriteCacheDisabled = 6,
    kWriteCacheSharedChannel = 7,
    kWriteCacheOffBatteryLow = 8,
    kWriteCacheOffReconditioning = 9,
    kWriteCacheOffNoBattery = 10,
    kWriteCacheNotSupported = 11,
};

ORV_STATUS OrvContainerSetCacheParams(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      const ORV_CACHE_PARAMS* params);
ORV_STATUS OrvContainerGetCacheParams(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      ORV_CACHE_PARAMS* params);
ORV_STATUS OrvGetCacheSummary(ORV_HANDLE handle, ORV_CACHE_SUMMARY* summary);
// `*size` in: the record's bytes; out: the bytes the answer needs (5 when
// more than given).
ORV_STATUS OrvGetContainerCacheStats(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                     uint32_t clear, uint32_t* size, void* record);
ORV_STATUS OrvFlushContainerCache(ORV_HANDLE handle, const ORV_CONTAINER_ID* container);
ORV_STATUS OrvSetGlobalCacheSizes(ORV_HANDLE handle, const ORV_GLOBAL_CACHE_SIZES* sizes);

// The write-cache status of a container with write flags `writeFlags`.
uint32_t WriteCacheStatus(bool adapterCaches, bool sharedChannel, uint32_t writeFlags,
                          uint32_t battery);

}  // namespace ubo
