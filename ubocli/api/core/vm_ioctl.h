// The sender of the adapter's device and maintenance requests (VM_Ioctl):
// a ContainerCommand FIB with the SCSI method id, the object (a device
// cookie, or 0 for the adapter) and a sub-command, with a payload that the
// adapter's answer replaces.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_SCSI_PACKET_TOO_LARGE = 71;
constexpr ORV_STATUS ORV_STS_SCSI_PACKET_BAD_STATUS = 72;
constexpr uint32_t kVmIoctlPayloadMax = 456;

// 1, 71 (a payload above 456 bytes, nothing sent), 72 (the adapter answered
// with a bad status; the buffer holds its answer) or the transport's status;
// with `raise` any failure is thrown.
ORV_STATUS SCSI_sendfib(ORVAPI_CONTEXT& context, uint32_t objectId, uint32_t subCommand,
                        void* buffer, uint32_t length, bool raise);

}  // namespace ubo
