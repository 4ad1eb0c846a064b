// Reconfiguring a container while it stays in use: another RAID kind,
// member set or chunk size, done by the controller in place.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// A chunk size asked for a container kind that has no chunks.
constexpr ORV_STATUS ORV_STS_CHUNK_NOT_ALLOWED = 577;

// Reconfigures the container to `kind` over `devices` (`add` set: added to
// its members; clear: its new member set), with a new chunk size and total
// size (0: unchanged). A container of a cluster partner is reconfigured
// there, with the drives' buses as the partner sees them.
ORV_STATUS OrvMorphContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t kind,
                             uint32_t count, const ORV_DEVICE_ID* devices, uint32_t chunkBytes,
                             uint64_t newBytes, uint32_t add);

}  // namespace ubo
