// The physical devices behind an adapter as the API describes them: the
// 384-byte storage-device record and the 76-byte SMART record, read for a
// named device or as a walk over all devices of the adapter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NO_MORE_DEVICES = 10;

#pragma pack(push, 4)
struct ORV_STORAGE_DEVICE_INFO {
    ORV_DEVICE_ID device;
    uint32_t availability;  // 0 a disk of this adapter, 2 not usable, 3 another host's
    uint32_t diskState;
    uint32_t taskRunning;
    uint32_t partitions;
    uint32_t ready;
    uint32_t peripheralType;
    uint32_t processorKind;  // 0 none, 1 processor, 2 SAF-TE, 3 enclosure manager
    uint32_t removable;
    char vendor[8];
    char product[16];
    char revision[4];
    uint8_t inquiry[20];  // inquiry bytes 36 to 55
    uint32_t capacity;    // blocks
    uint32_t blockSize;
    uint32_t identifying;
    uint32_t transferType;
    uint32_t transferRate;  // MB/s
    uint32_t sliceWord2;
    uint32_t sliceWord1;
    uint32_t diskCacheState;
    uint32_t reserved1;
    uint64_t fingerprint;
    uint8_t reserved2[16];
    ORV_DISKSET_INFO diskSet;
    uint32_t inDiskSet;
    uint32_t spare;
    uint8_t reserved3[72];
};
struct ORV_SMART_INFO {
    uint32_t valid;
    ORV_DEVICE_ID device;
    uint32_t mrie;
    uint32_t dexcpt;
    uint32_t logerr;
    uint32_t perf;
    uint32_t reportCount;
    uint32_t stateWord;
    uint32_t interval;
    uint32_t test;
    uint32_t mrieChangeable;
    uint32_t dexcptChangeable;
    uint32_t logerrChangeable;
    uint32_t perfChangeable;
    uint32_t reportCountChangeable;
    uint32_t intervalChangeable;
    uint32_t testChangeable;
};
#pragma pack(pop)
static_assert(sizeof(ORV_STORAGE_DEVICE_INFO) == 384, "storage device record");
static_assert(offsetof(ORV_STORAGE_DEVICE_INFO, processorKind) == 36, "processor kind");
static_assert(offsetof(ORV_STORAGE_DEVICE_INFO, diskCacheState) == 120, "disk cache state");
static_assert(offsetof(ORV_STORAGE_DEVICE_INFO, fingerprint) == 128, "fingerprint");
static_assert(offsetof(ORV_STORAGE_DEVICE_INFO, diskSet) == 152, "disk set");
static_assert(sizeof(ORV_SMART_INFO) == 76, "SMART record");

// Availability and disk states of the storage-device record.
enum : uint32_t { kAvailable = 0, kNotUsable = 2, kOtherHost = 3 };
enum : uint32_t {
    kDiskNotInitialized = 0,
    kDiskInitialized = 1,
    kDiskForeign = 2,
    kDiskOffline = 3,
    kDiskUnowned = 4,
    kDiskDetached = 5,
};
// Disk cache states.
enum : uint32_t { kDcsNotApplicable = 1, kDcsNotSupported = 2, kDcsEnabled = 3, kDcsDisabled = 4 };

// Channel kinds: the adapter's own channels and a SCSI channel.
constexpr uint32_t kChannelOwn = 1, kChannelScsi = 2;

// The next device's cookie after `cookie` (from the first when fromStart):
// 1, 10 at the end of the walk (the adapter refuses the request), or the
// status of a request that did not reach the adapter.
ORV_STATUS NextDeviceCookie(ORVAPI_CONTEXT& c, int32_t cookie, bool fromStart, uint16_t& found);
ORV_STATUS OrvApiInternalGetStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                              const ORV_DEVICE_ID* id,
                                              ORV_STORAGE_DEVICE_INFO* record);
ORV_STATUS OrvApiInternalGetStorageDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t enumerate,
                                                         const ORV_DEVICE_ID* id,
                                                         ORV_STORAGE_DEVICE_INFO* record,
                                                         uint32_t kind);
ORV_STATUS OrvGetStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                   ORV_STORAGE_DEVICE_INFO* record);
ORV_STATUS OrvGetScsiStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                       const ORV_DEVICE_ID* id, ORV_STORAGE_DEVICE_INFO* record);

ORV_STATUS OrvApiInternalGetSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                            const ORV_DEVICE_ID* id, ORV_SMART_INFO* record);
ORV_STATUS OrvApiInternalGetSmartDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t enumerate,
                                                       const ORV_DEVICE_ID* id,
                                                       ORV_SMART_INFO* record, uint32_t kind);
ORV_STATUS OrvGetSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                 ORV_SMART_INFO* record);
ORV_STATUS OrvGetScsiSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                     ORV_SMART_INFO* record);

// The drives the adapter remembers but cannot reach, one record each: 6
// when `capacity` records do not hold them all.
ORV_STATUS OrvGetMissingStorageDevices(ORV_HANDLE handle, ORV_STORAGE_DEVICE_INFO* records,
                                       uint32_t capacity, uint32_t* count);
uint32_t OrvGetMissingDeviceCount(ORV_HANDLE handle);

}  // namespace ubo
