// The controller's partition entry as container commands 198, 199 and 200
// return it (196 bytes), followed by the library's own fields, and the
// disk-set record of the API that every entry carries. 64-bit fields lie at
// 4-byte alignment, as on the 32-bit host.
#pragma once

#include "orv_base.h"

#pragma pack(push, 4)

// A disk set as the API describes it (152 bytes).
struct ORV_DISKSET_INFO {
    orv_u64 stamp;    // 0: the disk belongs to no disk set
    orv_u64 creator;  // creator host id
    orv_u8 zero16[16];
    char label[32];  // NUL-padded, not necessarily terminated
    orv_u64 owner;   // owner host id; 0: owned by nobody
    orv_u32 memberCount;
    orv_u32 sparePool;   // 1 yes
    orv_u32 attached;    // 2 attached, 1 not, 0 the owning partner gave no answer
    orv_u32 osManaged;   // 1 yes
    orv_u32 shared;      // 1 shared, 2 private, 3 both, 0 not filled
    orv_u16 created[8];  // year, month, day, hour, minute, second, 0, 0
    orv_u8 reserved[44];
};

struct CT_PARTITION {
    // The controller's entry.
    orv_u32 partitionId;
    orv_u8 creationInfo[16];
    orv_u32 configAge;
    orv_u32 startingSector;
    orv_u32 sectorCount;
    orv_u64 ownerAdapterId;
    orv_i32 devCookie;  // the slice in the controller's entry; -1: disk not present
    orv_u32 configDrive;
    orv_u32 primaryType;
    orv_u16 primaryContainer;
    orv_u8 pairFirst;   // 54: the first container of a pair built on this one
    orv_u8 pairSecond;  // 55
    orv_u16 numberOfEntries;
    orv_u8 pairFirstBase;   // 58: the container the first of the pair is built on
    orv_u8 pairSecondBase;  // 59
    orv_u16 parPrimaryOffset;
    orv_u16 pad62;
    orv_u32 elementMask;  // 64: bit n set, element n not usable
    orv_u32 secondaryType;
    orv_u16 secondaryContainer;
    orv_u16 pad74;
    orv_u16 secondaryEntries;
    orv_u8 pairChunk;     // 78
    orv_u8 reconfigured;  // 79
    orv_u16 parSecondaryOffset;
    orv_u8 pad82[6];
    orv_u16 diskEntry;           // 88: the number of the entry in its disk's table
    orv_u8 reconfigSource;       // 90
    orv_u8 reconfigDestination;  // 91
    orv_u32 primaryChunk;
    orv_u32 secondaryChunk;
    orv_u32 mirrorState;  // 1 normal, 2 being created, 3 merging, 4 broken
    orv_u16 mirrorPartner;
    orv_u8 reconfigTemporary;  // 106
    orv_u8 pad107;
    orv_u16 secondaryMirrorPartner;
    orv_u16 dirty;
    orv_u32 flags;  // bit 0 committed, bit 7 special, bit 31 locked
    orv_u32 flags2;
    orv_u8 pad120[8];
    orv_u32 readOnly;
    orv_u8 pad132[4];
    orv_u8 writeCache;
    orv_u8 readCache;
    orv_u8 pad138[4];
    orv_u8 reconfigCopy;   // 142
    orv_u8 reconfigRaid5;  // 143
    orv_u8 pad144[20];
    orv_u32 uid;  // 164
    orv_u8 tail[28];
    // The library's own fields.
    orv_u32 kind;
    ORV_DISKSET_INFO diskSetInfo;
    orv_i32 originMarker;  // -1 own list, 0 the partner's
};

#pragma pack(pop)

static_assert(sizeof(ORV_DISKSET_INFO) == 152, "disk-set record");
static_assert(ORV_OFFSET(ORV_DISKSET_INFO, label) == 32, "label");
static_assert(ORV_OFFSET(ORV_DISKSET_INFO, owner) == 64, "owner");
static_assert(ORV_OFFSET(ORV_DISKSET_INFO, shared) == 88, "shared");
static_assert(ORV_OFFSET(ORV_DISKSET_INFO, created) == 92, "created");
static_assert(ORV_OFFSET(CT_PARTITION, devCookie) == 40, "cookie");
static_assert(ORV_OFFSET(CT_PARTITION, primaryContainer) == 52, "primary");
static_assert(ORV_OFFSET(CT_PARTITION, parPrimaryOffset) == 60, "offset");
static_assert(ORV_OFFSET(CT_PARTITION, elementMask) == 64, "mask");
static_assert(ORV_OFFSET(CT_PARTITION, secondaryContainer) == 72, "secondary");
static_assert(ORV_OFFSET(CT_PARTITION, secondaryEntries) == 76, "secondary entries");
static_assert(ORV_OFFSET(CT_PARTITION, reconfigured) == 79, "reconfigured");
static_assert(ORV_OFFSET(CT_PARTITION, parSecondaryOffset) == 80, "secondary offset");
static_assert(ORV_OFFSET(CT_PARTITION, diskEntry) == 88, "disk entry");
static_assert(ORV_OFFSET(CT_PARTITION, reconfigSource) == 90, "source");
static_assert(ORV_OFFSET(CT_PARTITION, mirrorState) == 100, "mirror state");
static_assert(ORV_OFFSET(CT_PARTITION, reconfigTemporary) == 106, "temporary");
static_assert(ORV_OFFSET(CT_PARTITION, flags) == 112, "flags");
static_assert(ORV_OFFSET(CT_PARTITION, readOnly) == 128, "read-only");
static_assert(ORV_OFFSET(CT_PARTITION, writeCache) == 136, "write cache");
static_assert(ORV_OFFSET(CT_PARTITION, reconfigCopy) == 142, "copy");
static_assert(ORV_OFFSET(CT_PARTITION, uid) == 164, "uid");
static_assert(ORV_OFFSET(CT_PARTITION, kind) == 196, "kind");
static_assert(ORV_OFFSET(CT_PARTITION, diskSetInfo) == 200, "disk set");
static_assert(sizeof(CT_PARTITION) == 356, "partition record");
