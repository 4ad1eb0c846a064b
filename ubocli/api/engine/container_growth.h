// Growing containers and sizing their reconfiguration: the member size a
// reconfiguration needs for a wanted total, free space appended to a
// volume set, and a container appended to a multilevel volume set.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_GROW_TOO_SMALL = 310;
constexpr ORV_STATUS ORV_STS_NO_HIDDEN_CONTAINER_NUMBER = 388;
constexpr ORV_STATUS ORV_STS_TOO_FEW_MEMBERS = 497;

// Free space appended to a volume set must exceed this (32 MB - 1).
constexpr uint64_t kGrowMinimumExclusive = 33554431;

// The member size (bytes, a multiple of 64 KiB strictly above the share)
// for `total` bytes as `kind` over the members the container has (`add`
// set: plus `count`; clear: `count`, or the present ones when 0).
ORV_STATUS OrvCalcReconfigureSize(ORV_HANDLE handle, uint64_t* memberSize,
                                  const ORV_CONTAINER_ID* container, uint32_t kind, uint32_t add,
                                  uint32_t count, uint64_t total);
// The member size for `members` members; 0 when the kind needs more.
uint64_t ReconfigureMemberSize(uint32_t kind, uint32_t members, uint64_t total);

ORV_STATUS OrvGrowPrimaryVolumeSet(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                   const ORV_FREE_SPACE* space, uint32_t passThrough);
ORV_STATUS OrvGrowSecondaryVolume(ORV_HANDLE handle, const ORV_CONTAINER_ID* volumeSet,
                                  const ORV_CONTAINER_ID* appended, uint32_t passThrough);

}  // namespace ubo
