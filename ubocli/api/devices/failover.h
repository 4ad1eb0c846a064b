// Failover disks (hot spares): drives the controller rebuilds a redundant
// container onto when a member fails, dedicated to one container or global
// (for every container). Assigning, removing and listing them, also the
// global spares the adapter remembers but can no longer reach; the spare
// flag in each drive's software sector; the adapter-wide automatic-failover
// option; and marking a drive's partitions dead so that failover starts.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/os/raw_scsi.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_FAILOVER_BAD_OPTION = 29;
constexpr ORV_STATUS ORV_STS_MIXED_SHARED_CHANNELS = 429;
constexpr ORV_STATUS ORV_STS_NOT_A_FAILOVER_DISK = 553;
constexpr ORV_STATUS ORV_STS_FAILOVER_NO_SPACE = 607;

enum FailoverOperation : uint32_t {
    kFailoverAssign = 0,
    kFailoverRemove = 1,
    kFailoverList = 2,
    kFailoverAssignGlobal = 3,
    kFailoverRemoveGlobal = 4,
    kFailoverListGlobal = 5,
    kFailoverAssignChecked = 6,  // as 0, after the free-space check
    kFailoverSetSpareFlag = 7,
    kFailoverClearSpareFlag = 8,
};

// At most this many drives in one call.
constexpr uint32_t kFailoverMaxDrives = 64;
// Pseudo-container of the spares the adapter remembers but cannot reach.
constexpr uint32_t kMissingGlobalSpares = 100;

// `count` in: the drives listed (or the room of the list); out, for the
// listings: the spares found. A null list on a listing asks for the count.
ORV_STATUS OrvFailoverSpace(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                            uint32_t operation, uint32_t* count, ORV_DEVICE_ID* devices);
// The local work of operations 0 to 5 on one adapter.
ORV_STATUS FailoverSpaceOnAdapter(ORV_HANDLE handle, uint32_t containerUid, uint32_t operation,
                                  uint32_t* count, ORV_DEVICE_ID* devices);
// The greatest byte length among the container's member partitions,
// looking through member containers.
void GetLargestMemberLength(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& container,
                            uint64_t* length);
// Throws 607 when a listed drive has no free region as long as the
// container's largest member.
void CheckFailoverFreeSpace(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& container,
                            uint32_t count, const ORV_DEVICE_ID* devices);

// Automatic failover: 1 enables, 0 disables (the interpreter passes 4 and
// 0; the controller takes any nonzero value as on).
ORV_STATUS OrvSetFailoverOption(ORV_HANDLE handle, uint32_t option);
ORV_STATUS OrvGetFailoverOption(ORV_HANDLE handle, uint32_t* option);
ORV_STATUS OrvSetFailoverOptionByIndex(ORV_HANDLE handle, uint32_t index, uint32_t option);
ORV_STATUS OrvGetFailoverOptionByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* option);

// Marks the partition of `entry` dead (offset or length given), else every
// data partition of its drive. `ignored` is not read.
ORV_STATUS OrvFailDevice(ORV_HANDLE handle, uint32_t ignored, const ORV_PARTITION_ENTRY* entry);

}  // namespace ubo
