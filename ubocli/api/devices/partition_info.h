// Two read-only walks over an adapter: its disks' partitions (free space
// and container partitions) one record at a time, from the partition
// cache; and its channels of one kind, handed to a callback, from the bus
// information and the cluster node information.
// The partition walk reads the engine's partition cache; it stands here with
// the channel walk among the read-only queries of disks and channels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NO_MORE_PARTITIONS = 13;

// The partition information record (72 bytes). Its first 28 bytes (device,
// offset, length) are the key a caller passes back to continue a walk.
#pragma pack(push, 4)
struct ORV_PARTITION_INFO {
    ORV_DEVICE_ID device;
    uint64_t offset;  // bytes
    uint64_t length;  // bytes
    uint32_t state;
    uint32_t containerType;
    ORV_CONTAINER_ID container;
    uint32_t multilevelType;
    ORV_CONTAINER_ID multilevel;
    uint32_t readOnly;
    uint32_t notFirst;  // 1 when its position in the container is not 0
};
#pragma pack(pop)
static_assert(sizeof(ORV_PARTITION_INFO) == 72, "partition information");
static_assert(offsetof(ORV_PARTITION_INFO, state) == 28, "partition state");
constexpr size_t kPartitionKeyBytes = 28;

// Partition states, with the names the disk commands print.
enum OrvPartitionState : uint32_t {
    kPartitionFree = 0,       // "Free"
    kPartitionContainer = 1,  // "Container"
    kPartitionOrphan = 2,     // "Orphan"
    kPartitionRebuild = 3,    // "Rebuild"
    kPartitionDead = 4,       // "Dead"
    kPartitionConflict = 5,   // "Conflict"
    kPartitionUnconfig = 6,   // "Unconfig"
};

// Without `in` (enumerate set) the walk starts; with it, the record after
// the given one (enumerate set) or the given one itself. 7 without record
// and without enumerate flag; 13 at the end.
ORV_STATUS OrvGetOrvPartitionInfo(ORV_HANDLE handle, uint32_t enumerate,
                                  const ORV_PARTITION_INFO* in, ORV_PARTITION_INFO* out);

// One channel as the channel walk hands it out (40 bytes).
struct ORV_CHANNEL_INFO {
    uint32_t channel;
    int32_t hostId;  // the adapter's own SCSI id on the bus
    uint32_t devicesPerBus;
    uint32_t transferType;
    uint32_t reserved;
    uint32_t shared;
    int32_t sharedChannel;  // -1 unknown
    int32_t sharedSecond;   // -1 unknown
    uint32_t interfaceKind;
    uint32_t busWord;
};
static_assert(sizeof(ORV_CHANNEL_INFO) == 40, "channel information");

using OrvChannelCallback = void (*)(uint32_t busCount, ORV_CHANNEL_INFO* channel, void* data);

// The channels of kind 1 (the adapter's own) or kind 2 (SCSI): 1, or 66
// when the bus information cannot be read.
ORV_STATUS OrvEnumChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback);
ORV_STATUS OrvEnumScsiChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback);
ORV_STATUS OrvApiInternalEnumChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback,
                                      uint32_t kind);
// Whether the device's bus is a shared cluster channel.
bool IsChannelShared(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device);

}  // namespace ubo
