// The adapter's SCSI device information record and the device requests of
// the storage API: raw SCSI pass-through, the per-device operations (verify,
// zero, kill, enable, dead partitions, blink, write cache, the device
// switch), the SMART settings and reports, and the defect lists.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// The device information record (204 bytes; 108 in the old form).
constexpr uint32_t kScsiDeviceInfoBytes = 204, kScsiDeviceInfoOldBytes = 108;
namespace devinfo {
constexpr size_t kVendor = 0, kProduct = 8, kRevision = 24, kType = 36, kRemovable = 44,
                 kInquiry = 60, kFlags = 80, kBus = 92, kTarget = 96, kLun = 100, kXferFlags = 104,
                 kWide = 105, kSyncRate = 106, kSyncOffset = 107, kVersion = 108, kRate = 112,
                 kXferCode = 116, kInfoCode = 120;
constexpr uint32_t kSmartSupported = 0x1, kReady = 0x2;
}  // namespace devinfo

// VM_Ioctl sub-commands about one device.
enum VmDeviceCommand : uint32_t {
    kVmNextDevice = 1,
    kVmDeviceInfoOld = 5,
    kVmCapacity = 6,
    kVmDeviceInfo = 11,
    kVmModeSense = 17,
    kVmModeSelect = 18,
    kVmDeviceJob = 48,
    kVmDefectCounts = 65,
    kVmDefectPiece = 66,
    kVmSmartState = 67,
    kVmClearSmartErrors = 68,
    kVmSmartReport = 70,
    kVmKillEnable = 80,
    kVmFingerprint = 88,
    kVmDeviceSwitch = 96,
};

// 7 for a null context or record; the long form, or the old one (version
// 0) from an adapter that does not know it; 12 when neither answers.
ORV_STATUS GetScsiDeviceInfo(ORVAPI_CONTEXT* context, uint16_t cookie, uint8_t* record);
bool ScsiDeviceInfoHasField(const uint8_t* record, uint32_t end);
// Whether the slice's state word is 3 (false for a negative slice).
bool IsSliceStateThree(ORVAPI_CONTEXT& context, int32_t slice);

// Raw SCSI pass-through to one device.
ORV_STATUS OrvSendScsiCommand(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t cdbLength,
                              const uint8_t* cdb, uint32_t* transferred, void* data,
                              uint32_t dataLength, uint32_t direction, uint32_t senseWanted,
                              uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                              uint32_t* srbStatus);

// The parameter of a storage-device operation.
#pragma pack(push, 4)
struct ORV_STORAGE_DEVICE_PARAM {
    uint32_t unused;
    uint32_t blinkCycles;
    uint32_t writeCachePolicy;
    ORV_FREE_SPACE range;
};
#pragma pack(pop)

// Storage-device operations.
enum OrvStorageDeviceOp : uint32_t {
    kOpVerify = 0,
    kOpVerifyRepair = 1,
    kOpZeroUnlessForeign = 2,
    kOpZeroUnlessInitialized = 3,
    kOpZero = 4,
    kOpZeroForced = 5,
    kOpRemoveDeadPartitions = 6,
    kOpBlink = 7,
    kOpWriteCache = 8,
    kOpKill = 9,
    kOpKillOnly = 10,
    kOpEnable = 11,
    kOpSwitchOn = 100,
    kOpSwitchOff = 101,
    kOpSwitchQuery = 102,
    kOpDeviceCommand = 103,
};

ORV_STATUS OrvStorageDevice(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t op,
                            const ORV_STORAGE_DEVICE_PARAM* param);
ORV_STATUS OrvStorageDevice2(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t op,
                             const ORV_STORAGE_DEVICE_PARAM* param, uint32_t* out);

ORV_STATUS OrvRequestSmartReport(ORV_HANDLE handle, const ORV_DEVICE_ID* device);
ORV_STATUS OrvClearSmartErrors(ORV_HANDLE handle, const ORV_DEVICE_ID* device);
ORV_STATUS OrvApiInternalSetSmartDeviceInfo(ORV_HANDLE handle, uint32_t next,
                                            const ORV_DEVICE_ID* device, ORV_SMART_INFO* settings);
ORV_STATUS OrvApiInternalSetSmartDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t next,
                                                       const ORV_DEVICE_ID* device,
                                                       ORV_SMART_INFO* settings, uint32_t kind);
ORV_STATUS OrvSetSmartDeviceInfo(ORV_HANDLE handle, uint32_t next, const ORV_DEVICE_ID* device,
                                 ORV_SMART_INFO* settings);
ORV_STATUS OrvSetScsiSmartDeviceInfo(ORV_HANDLE handle, uint32_t next, const ORV_DEVICE_ID* device,
                                     ORV_SMART_INFO* settings);

// One defect as the caller receives it.
struct ORV_DEFECT_ENTRY {
    uint32_t cylinder;
    uint32_t head;
    uint32_t sector;
};
static_assert(sizeof(ORV_DEFECT_ENTRY) == 12, "defect entry");
// `list` 0 primary, 1 grown; without `entries` only the count.
ORV_STATUS OrvGetDefectList(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t list,
                            uint32_t* count, ORV_DEFECT_ENTRY* entries, uint32_t capacity);

}  // namespace ubo
