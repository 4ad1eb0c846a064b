// The adapter's partition limits over the partition cache (256 partitions
// on the adapter, a third of a disk's table per disk), the initialisation of
// a disk's partition table for containers, and the partition types as the
// partition-information query names them.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_ALREADY_INITIALIZED = 20;
constexpr ORV_STATUS ORV_STS_DISK_IN_USE = 137;
constexpr ORV_STATUS ORV_STS_TASK_IN_PROGRESS = 145;
constexpr ORV_STATUS ORV_STS_DISK_SETS_SPANNED = 461;
constexpr ORV_STATUS ORV_STS_PARTITION_LIMIT = 528;
constexpr ORV_STATUS ORV_STS_DISK_PARTITION_LIMIT = 581;

constexpr uint32_t kAdapterPartitionLimit = 256;
constexpr uint32_t kStopTaskPauseMs = 2000;

// The container partitions one disk may hold: a third of its table.
uint32_t CT_GetMaxPartitionsPerDisk(const ORVAPI_CONTEXT& context);
// The cached partitions of this adapter on the disk at `busTargetLun`
// (three bytes); 0 for a null address.
uint32_t CT_CountDevicePartitions(ORVAPI_CONTEXT& context, const uint8_t* busTargetLun);
// Throws 528 when `adding` more partitions would pass the adapter's 256.
void CT_CheckPartitionLimit(ORVAPI_CONTEXT& context, uint32_t adding);
// A partition's owner type as the partition-information query reports it.
uint32_t MapPartitionType(uint32_t partitionType);

// Writes a fresh partition table on the disk. `always`: also over a table
// that is there; `unconditional`: the disk's tasks are stopped first and
// the containers on it are not looked for.
ORV_STATUS OrvInitStorageDeviceForOrv(ORV_HANDLE handle, uint32_t always,
                                      const ORV_DEVICE_ID* device, uint32_t unconditional);

}  // namespace ubo
