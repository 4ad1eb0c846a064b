// Analyses over the partition cache: a drive's partitions marked dead or
// removed, and the containers that have partitions on a set of drives.
// Each loads the cache and holds its mutex while it scans.
#pragma once

#include <cstdint>

#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_PARTITION_NOT_FOUND = 14;
constexpr ORV_STATUS ORV_STS_DEVICE_INVALID = 28;
constexpr ORV_STATUS ORV_STS_DEAD_PARTITION_LOCKED = 285;
constexpr ORV_STATUS ORV_STS_PARTITION_LOCKED = 350;
// The containers one listed drive can take part in.
constexpr uint32_t kOccurrencesPerDrive = 48;

// Every committed-and-known partition of the drive marked dead; then a
// pause of 5 s for the adapter. 350 when one was locked (the others are
// marked).
void CT_SetDevicePartitionsDead(ORVAPI_CONTEXT& context, uint32_t cookie);
// The one partition marked dead: 350 locked, 14 not found.
void CT_SetPartitionDead(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t start, uint32_t count);
// The matching entries cleared, then a reconfiguration: 350 locked, 14 not found.
void CT_ZeroDevicePartitionAt(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t start,
                              uint32_t count);
// The drive's unusable or uncommitted partitions cleared (only the one at
// `range` when given), then always a reconfiguration. 28 for a drive
// without an initialized table, 285 when a locked one stayed.
void CT_RemoveDeadPartitions(ORVAPI_CONTEXT& context, uint32_t cookie, const ORV_FREE_SPACE* range);
// The containers with partitions on the drives: those that do not survive
// losing them into `first`, the others into `second` (sizes in bytes). 1,
// or 5 when an output had no room for all of them (it holds what fitted).
ORV_STATUS CT_GetContainersOnDevices(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID* devices,
                                     uint32_t deviceCount, ORV_CONTAINER_ID* first,
                                     uint32_t firstSize, uint32_t* firstCount,
                                     ORV_CONTAINER_ID* second, uint32_t secondSize,
                                     uint32_t* secondCount);
uint32_t CT_GetContainerUsage(ORVAPI_CONTEXT& context, uint32_t container);

}  // namespace ubo
