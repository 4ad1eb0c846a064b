// The validation of device lists the container operations take.
#pragma once

#include <cstdint>

#include "ubocli/api/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_WRONG_BUS_KIND = 28;
constexpr ORV_STATUS ORV_STS_BUS_OUT_OF_RANGE = 36;
constexpr uint32_t kBusKindOrdinary = 1, kBusKindShared = 2;

// Throws 7 for a null list, 36 for a bus at or above the adapter's bus
// count, 28 for a bus of another kind than `busKind`.
void PCK_ValidateDeviceList(ORVAPI_CONTEXT& context, uint32_t busKind, const ORV_DEVICE_ID* devices,
                            uint32_t count);

}  // namespace ubo
