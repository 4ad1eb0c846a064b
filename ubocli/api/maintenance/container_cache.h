// The controller's cache as the NVRAM routines need it: its statistics
// (which containers hold cached data), the discarding of one container's
// cached data, and the search for cached data of containers that no longer
// exist.
// It serves the NVRAM routines beside it; a container's own cache settings
// are in engine/container_cache_params.h.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// The statistics: an 80-byte header, then a 92-byte entry per container
// number 0 to N (N the highest container number); received into N x 92 + 264
// bytes. Entry word 2 is nonzero while the container has cached data.
constexpr uint32_t kCacheStatHeaderBytes = 80;
constexpr uint32_t kCacheStatEntryBytes = 92;
constexpr uint32_t kCacheStatSlackBytes = 264;

// Discards the container's cached data: 1, or 328; `word` (optional)
// receives the controller's second result word.
ORV_STATUS OrvReleaseContainerCache(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                    uint32_t* word);
// 1 when the cache holds data of a container that no longer exists (with
// `release` set, that data is discarded), 0 when it holds none; a refusal
// of the call's gate is answered as its status, any other failure thrown.
uint32_t OrvCheckOrphanedCacheData(ORV_HANDLE handle, uint32_t release);

}  // namespace ubo
