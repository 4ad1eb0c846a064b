// SCSI pass-through to a drive behind an adapter: the command packed into a
// raw request block with the reply right behind it, handed to the driver on
// the adapter's descriptor.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_BAD_PARAMETER = 7;

enum ScsiDirection : uint32_t { kScsiNoData = 0, kScsiDataIn = 1, kScsiDataOut = 2 };

// 1 executed, 7 a bad parameter (nothing sent), 91 no memory, 479 the driver
// refused, 6 the adapter did not execute it. Never throws.
ORV_STATUS faux_SendScsiCommand(int fd, const ORV_DEVICE_ID& device, uint32_t cdbLength,
                                const uint8_t* cdb, uint32_t* transferred, void* data,
                                uint32_t dataLength, uint32_t direction, bool senseWanted,
                                uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                                uint32_t* srbStatus);

}  // namespace ubo
