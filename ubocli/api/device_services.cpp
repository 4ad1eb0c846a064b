/*
 * Host-OS checks and small device-service hooks. OrvValidHostOs rejects host ids 2, 7 and 8, and
 * two predicates classify OS ids. Most of the remaining routines ignore their arguments and answer
 * fixed values. OnConfigChanged invalidates the partition cache and then calls the registered
 * service-change callback, and FillContainerId fills a container id from the context.
 */
#include "ubocli/api/device_services.h"

#include "ubocli/api/fib_transport.h"
#include "ubocli/api/partition_cache.h"

namespace ubo {

ORV_STATUS OrvValidHostOs() {
    uint32_t os = kHostOsId;
    return os == 2 || os == 7 || os == 8 ? ORV_STS_INVALID_HOST_OS : ORV_STS_OK;
}

bool OrvOsHasDriveLetters(uint32_t osId) {
    return osId == 1 || osId == 8 || osId == 10;
}

uint32_t OrvOsNeedsCtrExposure(uint32_t osId) {
    return osId == 4 || osId == 5 || osId == 9 || osId == 11 || osId == 12 ? 1 : 0;
}

ORV_STATUS CT_RefreshPpiTable(ORVAPI_CONTEXT& /*context*/) {
    return ORV_STS_OK;
}

ORV_STATUS CT_GetMissingDiskList(ORVAPI_CONTEXT& /*context*/) {
    return ORV_STS_OK;
}

uint64_t DiskSetOwnerOfDevice(ORVAPI_CONTEXT& /*context*/, uint16_t /*cookie*/) {
    return 0;
}

bool Drovan_OpenAdapter(ORVAPI_CONTEXT& /*context*/, uint32_t /*number*/) {
    return false;
}

uint32_t Drovan_EnumAdapters(uint32_t /*index*/, ORV_ADAPTER_RECORD* /*record*/) {
    return 0;
}

void OnConfigChanged(ORVAPI_CONTEXT& context) {
    // The cache is dropped before the callback runs, so a callback that reads partitions again
    // cannot see stale cached entries.
    if (context.partitionCache != nullptr) context.partitionCache->invalidate();
    if (context.serviceChangeCallback != nullptr)
        context.serviceChangeCallback(context.serviceCallbackData);
}

bool PartitionCacheHasContainer(ORVAPI_CONTEXT& /*context*/, uint32_t /*number*/) {
    return false;
}

void FillContainerId(ORVAPI_CONTEXT& context, uint32_t number, ORV_CONTAINER_ID& id) {
    id.number = number;
    id.uid = 0;
    // The owner is always the first adapter in the context's list, and the uid is left 0.
    id.ownerAdapterId = context.adapterList[0].adapterId;
}

void PCK_CheckDeviceTasks(ORVAPI_CONTEXT& /*context*/, const ORV_DEVICE_ID& /*device*/,
                          uint32_t /*mask*/, uint32_t /*option*/) {}

}  // namespace ubo
