// The record that tells everything about one container: identity, label,
// type, size, chunk, mirror and reconfiguration state, related containers,
// creation stamp and, per member, the drive (or member container) with its
// offset and length. The container commands read it once per container.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

#pragma pack(push, 1)

// One member: a drive region (kind 0, or 1 for a missing drive) or, for a
// multilevel container, the member container's id in the first 12 bytes.
struct ORV_PARTITION_ENTRY {
    union {
        ORV_DEVICE_ID device;
        ORV_CONTAINER_ID container;
    };
    orv_u64 offset;  // bytes
    orv_u64 length;  // bytes
};

// The fixed part both forms of the record share (476 bytes).
struct ORV_CONTAINER_HEAD {
    ORV_CONTAINER_ID id;
    char name[16];  // not necessarily terminated
    orv_u32 type;   // 1 mirror, 2 stripe, 3 volume, 4 RAID-5, 5 snapped, 6 snapshot, 16, 21, 22
    orv_u32 extendedType;
    orv_u32 mirrorState;  // 0 none, 1 creating, 2 broken, 3 merging, 4 normal, 5 single member
    orv_u32 usage;
    orv_u32 reserved44;
    orv_u32 readOnly;
    orv_u32 locked;
    orv_u8 driveLetter;
    orv_u8 pad57[3];
    orv_i32 osDiskNumber;
    orv_u32 partitionsValid;
    orv_u64 size;  // bytes
    orv_u32 ioDelay;
    orv_u8 creationSerial[8];
    orv_u8 creationMonth, creationDay;
    orv_u16 creationYear;
    orv_u8 creationHour, creationMinute, creationSecond, creationExtra;
    orv_u32 chunkSize;     // bytes
    orv_u32 reconfigRole;  // 0, 1 itself, 2 source, 3 destination, 4 copy, 5 RAID-5, 7 temporary
    ORV_CONTAINER_ID reconfigContainer, sourceContainer, destinationContainer, copyContainer,
        temporaryContainer, raid5Container;
    orv_u32 secondary;
    ORV_CONTAINER_ID otherContainer;
    orv_u32 taskRunning;
    ORV_CONTAINER_ID ownerContainer;
    orv_u32 creationWord;
    orv_u64 maximumExtension;
    orv_u32 memberWord;
    ORV_CONTAINER_ID snapshotContainer;
    orv_u32 unprotected;
    orv_u32 bootDevice;
    orv_u32 extensionDetail;
    orv_u32 fileSystemShort;
    orv_u32 outOfSync;
    orv_u32 noPartitionDetail;
    orv_u32 count;
    orv_u8 containerSection[152];
    orv_u32 systemDevice;
    char deviceName[52];
    orv_u32 needsAttention;
};

// The older form: the entries follow the fixed part.
struct ORV_CONTAINER_INFO : ORV_CONTAINER_HEAD {
    ORV_PARTITION_ENTRY entries[1];  // `count` of them
};

// The full form: a word that marks a container rebuilt from the partitions
// its drives still hold (a phantom), and 16 reserved bytes before the entries.
struct ORV_CONTAINER_INFO2 : ORV_CONTAINER_HEAD {
    orv_u32 phantom;
    orv_u8 reserved[16];
    ORV_PARTITION_ENTRY entries[1];  // `count` of them
};

#pragma pack(pop)

static_assert(sizeof(ORV_PARTITION_ENTRY) == 28, "partition entry");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, size) == 68, "size");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, chunkSize) == 96, "chunk");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, otherContainer) == 180, "other container");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, unprotected) == 236, "unprotected");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, count) == 260, "count");
static_assert(ORV_OFFSET(ORV_CONTAINER_HEAD, deviceName) == 420, "device name");
static_assert(sizeof(ORV_CONTAINER_HEAD) == 476, "head");
static_assert(sizeof(ORV_CONTAINER_INFO) == 476 + 28, "entries");
static_assert(sizeof(ORV_CONTAINER_INFO2) == 496 + 28, "entries of the full form");

constexpr uint32_t kContainerInfoHeadBytes = 476;
constexpr uint32_t kContainerInfo2HeadBytes = 496;
constexpr uint32_t kContainerInfoMinBytes = 504;   // a head and one entry
constexpr uint32_t kContainerInfo2MinBytes = 524;  // the full head and one entry
constexpr uint32_t kContainerInfoListBytes = 4088;
constexpr ORV_STATUS ORV_STS_NO_ID = 7;
constexpr ORV_STATUS ORV_STS_END_OF_CONTAINERS = 17;
constexpr ORV_STATUS ORV_STS_UNKNOWN_CONTAINER_TYPE = 61;
constexpr ORV_STATUS ORV_STS_NETWORK_PROBLEMS = 462;

// The record of container `id` (enumerate 0), or of the first container
// after `id` (enumerate 1; a null id starts at container 0): 1; 5 when
// `length` cannot hold the record; 7 without id and flag; 11 when the
// container does not exist or is not reported; 17 past the last container.
// The walk goes over the containers of the adapter and of its cluster
// partners, number by number; a container a partner owns is asked of it. A
// number the controller does not report may still be a phantom container,
// rebuilt from the partitions its drives hold.
ORV_STATUS OrvGetContainerInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                               ORV_CONTAINER_INFO* info, uint32_t length);
// The same with the full record (at least 524 bytes).
ORV_STATUS OrvGetContainerInfo2(ORV_HANDLE handle, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                                ORV_CONTAINER_INFO2* info, uint32_t length);
// The full record without its device name; 31 for a Drovan adapter.
ORV_STATUS OrvGetMostContainerInfo2(ORV_HANDLE handle, uint32_t enumerate,
                                    const ORV_CONTAINER_ID* id, ORV_CONTAINER_INFO2* info,
                                    uint32_t length);

}  // namespace ubo
