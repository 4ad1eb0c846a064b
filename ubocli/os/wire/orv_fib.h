// The 512-byte command block exchanged with the family-B driver: a 32-byte
// header and 480 data bytes, answered in place.
#pragma once

#include "orv_base.h"

struct ORV_FIB_HEADER {
    orv_u32 XferState;        // 0
    orv_u16 Command;          // 4: FIB command code
    orv_u8 StructType;        // 6: 1 TFib
    orv_u8 Flags;             // 7
    orv_u16 Size;             // 8: data bytes that carry the request
    orv_u16 SenderSize;       // 10: 512
    orv_u32 SenderAddress;    // 12: the driver's
    orv_u32 ReceiverAddress;  // 16: the driver's
    orv_u32 SenderData;       // 20
    orv_u8 Reserved[8];       // 24: the driver's and the adapter's
};

const orv_u32 ORV_FIB_DATA_SIZE = 480;

struct ORV_FIB {
    ORV_FIB_HEADER Header;
    orv_u8 data[ORV_FIB_DATA_SIZE];
};

static_assert(sizeof(ORV_FIB_HEADER) == 32, "FIB header");
static_assert(sizeof(ORV_FIB) == 512, "FIB");
static_assert(ORV_OFFSET(ORV_FIB_HEADER, Command) == 4, "Command");
static_assert(ORV_OFFSET(ORV_FIB_HEADER, StructType) == 6, "StructType");
static_assert(ORV_OFFSET(ORV_FIB_HEADER, Size) == 8, "Size");
static_assert(ORV_OFFSET(ORV_FIB_HEADER, SenderSize) == 10, "SenderSize");
static_assert(ORV_OFFSET(ORV_FIB_HEADER, SenderData) == 20, "SenderData");
static_assert(ORV_OFFSET(ORV_FIB, data) == 32, "FIB data");
