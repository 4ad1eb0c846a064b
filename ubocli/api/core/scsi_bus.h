// The adapter's SCSI bus information record and the conversions between an
// API device id and the adapter's 16-bit device cookie.
// It stands in core/ because every room converts device ids through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// The bus information record (156 bytes; 32 in the old form).
constexpr uint32_t kScsiBusInfoBytes = 156;
constexpr uint32_t kScsiBusInfoOldBytes = 32;
constexpr size_t kBusInfoBusCount = 4, kBusInfoHighestTarget = 8, kBusInfoVersion = 32;
// VM_Ioctl sub-commands of the bus record: long form and old form.
constexpr uint32_t kVmBusInfo = 12, kVmBusInfoOld = 9;

// 7 for a null context or record; otherwise the long form, or the old one
// (version 0) when the adapter does not know the long form.
ORV_STATUS GetScsiBusInfo(ORVAPI_CONTEXT* context, uint8_t* record);
// Whether a field ending at byte `end` is present in the record.
bool ScsiBusInfoHasField(const uint8_t* record, uint32_t end);

// The device's cookie, or -1 for a kind other than 0 and 2, a target above
// the adapter's highest target id, or a bus or lun the cookie cannot hold.
int32_t DeviceIdToDevCookie(const ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device);
// The device id of a cookie; its adapter is the owner of the disk's disk
// set when it has one, else the context's own adapter.
void DevCookieToDeviceId(ORVAPI_CONTEXT& context, ORV_DEVICE_ID& device, uint16_t cookie);

}  // namespace ubo
