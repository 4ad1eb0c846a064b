// Identifiers of drives and containers, and the free-space element. Their
// 64-bit fields lie at 4-byte alignment, as on the 32-bit host.
#pragma once

#include "orv_base.h"

#pragma pack(push, 4)

struct ORV_DEVICE_ID {
    orv_u32 kind;
    orv_u8 bus;
    orv_u8 target;
    orv_u8 lun;
    orv_u8 pad;
    orv_u32 hostAdapterId;
};

struct ORV_CONTAINER_ID {
    orv_u32 number;
    orv_u32 uid;
    orv_u32 ownerAdapterId;
};

struct ORV_FREE_SPACE {
    ORV_DEVICE_ID device;
    orv_u64 start;  // bytes
    orv_u64 size;   // bytes
};

#pragma pack(pop)

static_assert(sizeof(ORV_DEVICE_ID) == 12, "device id");
static_assert(ORV_OFFSET(ORV_DEVICE_ID, hostAdapterId) == 8, "host adapter id");
static_assert(sizeof(ORV_CONTAINER_ID) == 12, "container id");
static_assert(sizeof(ORV_FREE_SPACE) == 28, "free space");
static_assert(ORV_OFFSET(ORV_FREE_SPACE, start) == 12, "free-space start");
static_assert(ORV_OFFSET(ORV_FREE_SPACE, size) == 20, "free-space size");
static_assert(alignof(ORV_FREE_SPACE) == 4, "free-space alignment");
