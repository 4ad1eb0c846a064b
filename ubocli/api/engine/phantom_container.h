// Phantom containers: a container the controller no longer reports (members
// are gone, or it is a hidden part of a reconfiguration) still leaves its
// partitions in the cached partition list. These routines rebuild its
// information record from them, with placeholders for the missing members.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

// Builds container `number` into the full record (`length` bytes, its
// entries up to the end): 1 when a phantom was built, 0 when no cached
// partition names the container or it is a live member of another (the id's
// number is then -1 or the record zero). Throws 5 when the record has too
// few entries, 91 without memory, and what the cache load throws. A missing
// member's drive address comes from the adapter's PPI table.
uint32_t CT_GetPhantomContainer2(ORVAPI_CONTEXT& context, uint32_t number,
                                 ORV_CONTAINER_INFO2* info, uint32_t length);
// The same on the older record, without the drive addresses of missing
// members (they stay 0:0:0).
uint32_t CT_GetPhantomContainer(ORVAPI_CONTEXT& context, uint32_t number, ORV_CONTAINER_INFO* info,
                                uint32_t length);

// The 32-bit UID of container `number`, asked of the adapter with a cached
// partition that names it and comes from the same creation as `reference`
// (with `strict`, the same configuration age; else the same pair bytes).
// `*uid` stays as it was (normally 0) when none is found.
void CT_GetMemberUid(ORVAPI_CONTEXT& context, uint32_t number, const CT_PARTITION& reference,
                     uint32_t* uid, bool strict);

// The same search over `count` records the caller holds.
void CT_FindMemberUid(ORVAPI_CONTEXT& context, const CT_PARTITION* records, uint32_t count,
                      uint32_t number, const CT_PARTITION& reference, uint32_t* uid, bool strict);

// The creation facts of a partition entry (its first 196 bytes) into the
// record: stamp bytes, serial, date and time.
void CT_CopyCreationInfo(const void* partition196, ORV_CONTAINER_HEAD& info);

}  // namespace ubo
