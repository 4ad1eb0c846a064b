// Fixed-width types of the wire records. The records are byte layouts of a
// 32-bit little-endian host; these headers include nothing, so that they can
// be compiled for that host (-m32) as well as natively, with the same layout
// checks.
#pragma once

typedef __UINT8_TYPE__ orv_u8;
typedef __UINT16_TYPE__ orv_u16;
typedef __UINT32_TYPE__ orv_u32;
typedef __INT32_TYPE__ orv_i32;
typedef __UINT64_TYPE__ orv_u64;

#define ORV_OFFSET(type, field) __builtin_offsetof(type, field)
