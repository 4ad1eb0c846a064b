// Services of the device API that the open, the close and the device-id
// conversions call: the host OS rules, the PPI table and the missing-disk
// scan (ct_devices.cpp, missing_disks.cpp), the disk-set owner of a drive
// (disk_sets.cpp) and the storage-device query of the missing-disk scan
// (storage_device.cpp). Only the host OS rules are defined in core/; the
// others live in engine/, disksets/ and devices/ and are declared here so
// that the core reaches the rooms above it through this one header.
#pragma once

#include <cstdint>

#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/devices/identify_list.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_INVALID_HOST_OS = 213;

// 213 on host OS ids 2, 7 and 8, else 1.
ORV_STATUS OrvValidHostOs();
// The host systems that show drive letters and support clustered adapters.
bool OrvOsHasDriveLetters(uint32_t osId);
// The host systems whose containers the library exposes as SCSI disks.
uint32_t OrvOsNeedsCtrExposure(uint32_t osId);

// Reloads the context's copy of the adapter's PPI table: 1; 6 when the
// entries could not be read; 512 when the partner gate refuses.
ORV_STATUS CT_RefreshPpiTable(ORVAPI_CONTEXT& context);
// Rebuilds the context's list of missing disks: 1, or 91.
ORV_STATUS CT_GetMissingDiskList(ORVAPI_CONTEXT& context);
// The owner host id of the disk set of the drive at `cookie`; 0 when it has none.
uint64_t DiskSetOwnerOfDevice(ORVAPI_CONTEXT& context, uint16_t cookie);
// Whether the drive answers the storage-device query (1) right now
// (storage_device.cpp).
ORV_STATUS StorageDeviceAnswers(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device);

}  // namespace ubo

namespace ubo {

// The partition cache's services to the event thread: the configuration
// changed (the cache goes stale and the change callback runs), whether the
// cache holds a container, and a container's id from its number.
void OnConfigChanged(ORVAPI_CONTEXT& context);
bool PartitionCacheHasContainer(ORVAPI_CONTEXT& context, uint32_t number);
void FillContainerId(ORVAPI_CONTEXT& context, uint32_t number, ORV_CONTAINER_ID& id);

}  // namespace ubo
