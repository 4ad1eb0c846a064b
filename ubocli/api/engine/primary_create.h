// Creating a primary container, built by the controller from free space on
// drives: the request's checks, a free container number, the creation
// record, the label, the wiped start, the host's new disk, the cache
// settings and the scrub or clear the creation type asks for.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_BAD_CREATION_TYPE = 22;
constexpr ORV_STATUS ORV_STS_TOO_MANY_PARTITIONS = 89;
constexpr ORV_STATUS ORV_STS_RAID5_NEEDS_THREE = 211;
constexpr uint32_t kRaid5Minimum = 3;

// What the creation type asks for after the container is built.
enum class AfterCreation { None, Scrub, Clear };

struct CreationType {
    uint32_t type;
    uint32_t kind;  // CtCreationKind
    bool fromTop;   // the number is searched from the highest down
    bool noInit;    // the controller skips the initialisation
    AfterCreation after;
};
// The row of `type`, or null for a type there is none of.
const CreationType* FindCreationType(uint32_t type);

// `label` 16 bytes or null; `cache` null or the two cache words.
ORV_STATUS OrvCreatePrimaryContainer(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t type,
                                     const char* label, uint32_t count,
                                     const ORV_FREE_SPACE* elements, uint32_t chunkSize,
                                     const ORV_CACHE_PARAMS* cache);
// A RAID-50 (types 26, 27 and 32) of RAID-5 sets of `groupSize` elements.
ORV_STATUS OrvCreateRaid50Container(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t type,
                                    const char* label, uint32_t groupSize, uint32_t count,
                                    const ORV_FREE_SPACE* elements, uint32_t chunkSize,
                                    const ORV_CACHE_PARAMS* cache);

}  // namespace ubo
