// A node's identity in a cluster and the shared channels: each adapter
// numbers its buses its own way, so a bus cabled to both nodes carries a
// shared-channel id that both agree on. Device ids that cross to the partner
// are translated between local bus numbers and those ids.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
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
// Any output may be null; `name` takes kNodeNameBytes, `field16` 16 bytes;
// `capacity` (in entries) receives the count copied.
constexpr size_t kNodeNameBytes = 51;
ORV_STATUS DS_GetNodeInfo(ORV_HANDLE handle, char* name, uint8_t* field16, uint32_t* nodeId,
                          uint32_t* sharedMask, uint32_t* capacity, DsChannelMapEntry* map);
uint8_t DS_GetSharedChannelId(ORV_HANDLE handle, uint8_t bus);
uint8_t DS_GetLocalBus(ORV_HANDLE handle, uint8_t sharedId);
ORV_STATUS DS_DeviceIdToShared(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out);
ORV_STATUS DS_DeviceIdToLocal(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out);
bool DS_IsClustered(ORV_HANDLE handle);

// One shared channel of the node: its node id (a 64-bit value kept as two
// words, so that the entries lie 12 bytes apart) and the channel's id.
struct DsSharedChannelEntry {
    uint32_t nodeIdLow;
    uint32_t nodeIdHigh;
    uint8_t sharedId;
    uint8_t reserved[3];
};
static_assert(sizeof(DsSharedChannelEntry) == 12, "shared channel entry");

// Fills the first entries of `list` (at most `count`, at most 16) from the
// node information; `out` is cleared. Always 1: the caller does not learn how
// many were written.
ORV_STATUS DS_GetSharedChannelList(ORV_HANDLE handle, DsSharedChannelEntry* list, uint32_t count,
                                   uint32_t unused, uint32_t* out);

}  // namespace ubo
