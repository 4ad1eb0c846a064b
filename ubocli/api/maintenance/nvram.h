// The controller's battery-backed NVRAM (its write cache): its state, the
// battery's reconditioning and replacement, and the release of cache data
// that belongs to containers that no longer exist.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NVRAM_BAD_RESPONSE = 166;
constexpr ORV_STATUS ORV_STS_NVRAM_COMMAND_FAILED = 167;
constexpr ORV_STATUS ORV_STS_BATTERY_PARAMETER_FAILED = 535;
constexpr ORV_STATUS ORV_STS_BATTERY_REPLACE_NOT_SUPPORTED = 601;
constexpr ORV_STATUS ORV_STS_RECONDITION_NOT_SUPPORTED = 602;
constexpr ORV_STATUS ORV_STS_INVALID_OPERATION = 92;

struct ORV_NVRAM_INFO {
    uint32_t state;             // 0 disabled, 1 enabled, 2 error, 3 not checked, 4 unknown
    uint32_t battery;           // 0 none or dead, 1 reconditioning, 2 low power, 3 normal
    uint32_t totalSize;         // bytes
    uint32_t size2;             // as the controller reports it
    uint32_t batteryParameter;  // in: function 3 (its low 16 bits)
};
static_assert(sizeof(ORV_NVRAM_INFO) == 20, "NVRAM record");

enum NvramState : uint32_t {
    kNvramDisabled = 0,
    kNvramEnabled = 1,
    kNvramError = 2,
    kNvramNotChecked = 3,
    kNvramUnknown = 4,
};
enum NvramBattery : uint32_t {
    kBatteryNone = 0,
    kBatteryReconditioning = 1,
    kBatteryLow = 2,
    kBatteryNormal = 3,
};
enum NvramFunction : uint32_t {
    kNvramReadState = 0,
    kNvramReleaseOrphans = 1,
    kNvramRecondition = 2,
    kNvramBatteryReplaced = 3,
};

ORV_STATUS OrvNvram(ORV_HANDLE handle, uint32_t function, ORV_NVRAM_INFO* info);
// OrvNvram on entry `index` of the handle's adapter list.
ORV_STATUS OrvNvramForAdapter(ORV_HANDLE handle, uint32_t index, uint32_t function,
                              ORV_NVRAM_INFO* info);

// Sends an NVRAM request (the file-system FIB) and copies up to `replyLength`
// bytes of the answer; a failed exchange is thrown.
void NvramSendFib(ORVAPI_CONTEXT& context, const void* request, uint32_t requestLength, void* reply,
                  uint32_t replyLength);
// Tells the controller the parameter of a replaced battery: 1 or 535.
ORV_STATUS SetBatteryParameter(ORVAPI_CONTEXT& context, uint16_t value);

}  // namespace ubo
