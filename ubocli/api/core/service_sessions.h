// Adapters opened for a management service, their names, and the partner's
// view of a device.
// CheckDeviceTasks serves the device routines of devices/, which include
// this header for the partner's view of a device as well.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr int32_t kServiceIdleSeconds = 180;
constexpr size_t kAdapterNamesMachineChars = 259;

// The machine and adapter names of an open adapter.
struct OrvAdapterNames {
    wchar_t machine[kAdapterNamesMachineChars];
    wchar_t adapter[16];
};

ORV_STATUS OrvRegisterServiceSession(ORV_HANDLE handle, uint32_t callbackData, uint32_t versionWord,
                                     uint32_t build, uint32_t registrationId,
                                     OrvServiceChangeCallback changeCallback);
// The registration id of the first service session idle for more than
// three minutes, which is closed; -1 when there is none.
int32_t CloseIdleServiceSession();
void OrvGetAdapterNames(ORV_HANDLE handle, OrvAdapterNames* names);
// The handle of the partner that owns `device` (0 when it is this adapter's
// own), with the device in the partner's shared-channel numbering.
ORV_HANDLE GetPartnerDeviceHandle(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                  ORV_DEVICE_ID* out);
// The device-task check with its option word 0.
void CheckDeviceTasks(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device, uint32_t mask);

}  // namespace ubo
