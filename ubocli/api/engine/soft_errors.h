// The adapter's handling of drive soft errors: its mode, and the list of
// drives that reported soft errors.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_SOFT_ERROR_REPLY = 304;
constexpr ORV_STATUS ORV_STS_NO_SOFT_ERRORS_FEATURE = 599;

// Called once per drive: its bus, target and lun, flag bit 0 (0 or 1) and
// flag bit 1 (0 or 2), and the caller's value.
using SoftErrorCallback = void (*)(int32_t bus, int32_t target, int32_t lun, uint32_t flag1,
                                   uint32_t flag2, void* user);

ORV_STATUS OrvSetSoftErrorMode(ORV_HANDLE handle, uint32_t mode);
ORV_STATUS OrvGetSoftErrorMode(ORV_HANDLE handle, uint32_t* mode);
ORV_STATUS OrvEnumSoftErrors(ORV_HANDLE handle, SoftErrorCallback callback, void* user);

}  // namespace ubo
