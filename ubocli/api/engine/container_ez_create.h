// Easy creation: a container of a kind built from drives and wanted sizes,
// with the free space on each drive chosen by the library.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_EZ_DEVICE_TWICE = 66;
constexpr ORV_STATUS ORV_STS_EZ_TYPE_REFUSED = 66;  // a kind easy creation does not build
constexpr ORV_STATUS ORV_STS_EZ_NO_FREE_SPACE = 290;
constexpr ORV_STATUS ORV_STS_EZ_MIRROR_ELEMENTS = 334;
constexpr ORV_STATUS ORV_STS_EZ_EVEN_ELEMENTS = 335;
constexpr ORV_STATUS ORV_STS_EZ_RAID5_ELEMENTS = 211;

// The easy-creation types.
enum EzCreateType : uint32_t {
    kEzMirror = 1,
    kEzStripe = 2,
    kEzVolume = 3,
    kEzRaid5 = 4,
    kEzRaid5Alt = 7,
    kEzRaid5Alt2 = 8,
    kEzRaid10 = 13,
    kEzVolumeOfMirrors = 15,
    kEzVolumeOfVolumes = 20,
};

// Picks each element's free space on its drive (the best fit for a wanted
// size, the largest region for size 0) and rounds the sizes down to 64 KiB;
// 66 for a drive named twice, 290 when a drive has no region that fits.
void EzPickFreeSpace(ORVAPI_CONTEXT& context, uint32_t count, ORV_FREE_SPACE* elements);

// Builds the container; `age` must be the adapter's configuration age (330
// otherwise) and receives the new one. On success `elements` receive the
// chosen offsets and sizes.
ORV_STATUS OrvEzCreateContainer(ORV_HANDLE handle, uint32_t* age, const char* label,
                                ORV_CONTAINER_ID* created, uint32_t type, uint32_t chunkSize,
                                uint32_t count, const ORV_CACHE_PARAMS* cache,
                                ORV_FREE_SPACE* elements);

}  // namespace ubo
