/*
 * Reads the adapter's node-information reply and turns it into cluster identities and bus
 * translations. Host ids come from the serial fields of the general information. The channel map
 * and node id come from a 272-byte reply read at fixed offsets inside ApiFrame. Each bus
 * translation fetches a fresh channel map through channelMap, sized by the bus count, so each
 * DS_DeviceIdToShared or DS_DeviceIdToLocal call costs one node-information request.
 * DS_DeviceIdToLocal checks the handle and access type itself instead of wrapping its work in a
 * frame.
 */
#include "ubocli/api/disksets/cluster_identity.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/disksets/ds_transport.h"

namespace ubo {

namespace {

// The node-information reply.
constexpr size_t kNodeReplyBytes = 272, kField16 = 64, kNodeId = 128, kMapCount = 136,
                 kSharedMask = 140, kMap = 144;

// Copies four bytes in native order, so unaligned offsets in the reply are read without an aligned
// load.
uint32_t word(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// The adapter's channel map, as many entries as it has buses; empty on any failure.
std::vector<DsChannelMapEntry> channelMap(ORV_HANDLE handle) {
    // The map starts with one entry per bus, and the count passed in is shrunk to the number
    // copied. For example, busCount 4 with 2 entries reported gives a map of 2, so buses 2 and 3
    // resolve to kNoSharedChannel.
    if (handle == 0) return {};
    ORV_GENERAL_INFO info;
    OrvGetGeneralInformation(handle, &info);
    std::vector<DsChannelMapEntry> map(info.busCount);
    uint32_t count = info.busCount;
    if (DS_GetNodeInfo(handle, nullptr, nullptr, nullptr, nullptr, &count, map.data()) !=
        ORV_STS_OK)
        return {};
    map.resize(count);
    return map;
}

}  // namespace

uint64_t DS_GetLocalHostId(ORV_HANDLE handle) {
    if (handle == 0) return 0;
    ORV_GENERAL_INFO info;
    OrvGetGeneralInformation(handle, &info);
    // The signature fills the high 32 bits and the serial number the low ones: signature 1 and
    // serial 2 give 0x0000000100000002.
    return uint64_t{info.serialSignature} << 32 | info.serialNumber;
}

uint64_t DS_GetPartnerHostId(ORV_HANDLE handle, uint32_t index) {
    ORV_HANDLE entry = 0;
    // An index without a handle yields 0, the same as handle 0.
    if (OrvGetHandleByIndex(handle, index, &entry) != ORV_STS_OK) return 0;
    return DS_GetLocalHostId(entry);
}

ORV_STATUS DS_GetNodeInfo(ORV_HANDLE handle, char* name, uint8_t* field16, uint32_t* nodeId,
                          uint32_t* sharedMask, uint32_t* capacity, DsChannelMapEntry* map) {
    // The buffer is zeroed, so a name or field16 whose first byte is 0 leaves the caller's buffer
    // untouched.
    uint8_t reply[kNodeReplyBytes] = {};
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        // Every slot is first set to all ones, so entries not copied read as not shared, low byte
        // 255.
        if (map != nullptr && capacity != nullptr)
            for (uint32_t i = 0; i < *capacity; ++i) map[i] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        ORV_STATUS st = DS_SendReceiveFIB(c, DSC_NODE_INFO, nullptr, 0, reply, sizeof reply);
        if (st != ORV_STS_OK) return st;
        if (map != nullptr && capacity != nullptr) {
            // The reported count is clamped first to the caller's capacity, then to 16, and the
            // capacity is overwritten with the result.
            uint32_t n = word(reply, kMapCount);
            if (n > *capacity) n = *capacity;
            if (n > kChannelMapMax) n = kChannelMapMax;
            std::memcpy(map, reply + kMap, n * sizeof(DsChannelMapEntry));
            *capacity = n;
        }
        // Eight bytes are written, so nodeId must point at two words.
        if (nodeId != nullptr) std::memcpy(nodeId, reply + kNodeId, 8);
        if (sharedMask != nullptr) *sharedMask = word(reply, kSharedMask);
        if (name != nullptr && reply[0] != 0) std::memcpy(name, reply, kNodeNameBytes);
        if (field16 != nullptr && reply[kField16] != 0) std::memcpy(field16, reply + kField16, 16);
        return ORV_STS_OK;
    });
}

uint8_t DS_GetSharedChannelId(ORV_HANDLE handle, uint8_t bus) {
    std::vector<DsChannelMapEntry> map = channelMap(handle);
    return bus < map.size() ? static_cast<uint8_t>(map[bus].sharedId & 0xFF) : kNoSharedChannel;
}

uint8_t DS_GetLocalBus(ORV_HANDLE handle, uint8_t sharedId) {
    uint8_t bus = kNoSharedChannel;
    std::vector<DsChannelMapEntry> map = channelMap(handle);
    for (size_t i = 0; i < map.size(); ++i)
        if (map[i].sharedId == sharedId) bus = static_cast<uint8_t>(i);  // the highest wins
    return bus;
}

ORV_STATUS DS_DeviceIdToShared(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        uint8_t shared = DS_GetSharedChannelId(handle, in.bus);
        // On failure out is left untouched.
        if (shared == kNoSharedChannel) return ORV_STS_NOT_ON_SHARED_CHANNEL;
        *out = in;
        out->bus = shared;
        return ORV_STS_OK;
    });
}

ORV_STATUS DS_DeviceIdToLocal(ORV_HANDLE handle, const ORV_DEVICE_ID& in, ORV_DEVICE_ID* out) {
    // Called from the event thread too: the handle and the access type are
    // checked, but no adapter mutex is taken.
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    // The access type must be known and no higher than the cluster-manager level.
    if (c->accessType == ORV_ACC_UNKNOWN || c->accessType > ORV_QAZ_LL_CLUSTER_MANAGER)
        return ORV_STS_NOT_OPEN_READ_ONLY;
    uint8_t bus = DS_GetLocalBus(handle, in.bus);
    if (bus == kNoSharedChannel) return ORV_STS_NOT_ON_SHARED_CHANNEL;
    *out = in;
    out->bus = bus;
    return ORV_STS_OK;
}

bool DS_IsClustered(ORV_HANDLE handle) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return false;
    uint32_t mode = c->generalInformation.partnerMode;
    // Mode 1 counts as clustered on its own; mode 2 counts only while a partner is present.
    return mode == 1 || (mode == 2 && c->generalInformation.partnerPresent != 0);
}

ORV_STATUS DS_GetSharedChannelList(ORV_HANDLE handle, DsSharedChannelEntry* list, uint32_t count,
                                   uint32_t /*unused*/, uint32_t* out) {
    DsChannelMapEntry map[kChannelMapMax];
    uint32_t nodeId[2] = {};
    // The node information fills as many map entries as it is told: never
    // more than the local map holds.
    uint32_t n = count < kChannelMapMax ? count : kChannelMapMax;
    // If the node information fails, n becomes 0 and nothing is written to the list.
    if (DS_GetNodeInfo(handle, nullptr, nullptr, nodeId, nullptr, &n, map) != ORV_STS_OK) n = 0;
    for (uint32_t i = 0; i < n && list != nullptr; ++i) {
        list[i] = {};
        list[i].nodeIdLow = nodeId[0];
        list[i].nodeIdHigh = nodeId[1];
        list[i].sharedId = static_cast<uint8_t>(map[i].sharedId & 0xFF);
    }
    if (out != nullptr) *out = 0;
    // The status is OK and out is 0 whatever happened.
    return ORV_STS_OK;
}

}  // namespace ubo
