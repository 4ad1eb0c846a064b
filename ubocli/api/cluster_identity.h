// A node's identity in a cluster and the shared channels: each adapter
// numbers its buses its own way, so a bus cabled to both nodes carries a
// shared-channel id that both agree on. Device ids that cross to the partner
// are translated between local bus numbers and those ids.
#pragma once

#include <cstdint>

#include "ubocli/api/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NOT_ON_SHARED_CHANNEL = 433;
constexpr uint8_t kNoSharedChannel = 255;
constexpr uint32_t kChannelMapMax = 16;

struct DsChannelMapEntry {
    uint32_t sharedId;  // low byte 255: not shared
    uint32_t second;
};

uint64_t DS_GetLocalHostId(ORV_HANDLE handle);
uint64_t DS_GetPartnerHostId(ORV_HANDLE handle, uint32_t index);
// Any output may be null; `capacity` (in entries) receives the count copied.
ORV_STATUS DS_GetNodeInfo(ORV_HANDLE handle, char* name, uint8_t* field16, uint32_t* nodeId,
                          uint32_t* sharedMask, uint32_t* capacity, DsChannelMapEntry* map);
uint8_t DS_GetSharedChannelId(ORV_HANDLE handle, uint8_t bus);
uint8_t DS_GetLocalBus(ORV_HANDLE handle, uint8_t sharedId);
ORV_STATUS DS_DeviceIdToShared(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out);
ORV_STATUS DS_DeviceIdToLocal(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out);
bool DS_IsClustered(ORV_HANDLE handle);

}  // namespace ubo
