// The channel walk: one record per bus of a channel kind, from the adapter's
// bus information and, on clustered adapters, its shared-channel map.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"

namespace ubo {

namespace {

// Bus information offsets of the per-bus bytes.
constexpr size_t kBusHostIds = 12, kBusInterfaces = 22, kBusTransferCodes = 36, kBusWords = 76;
constexpr uint32_t kHighestTransferCode = 11;
constexpr uint32_t kFeatureUltra320 = 0x80;

uint32_t transferFromCode(uint32_t code) {
    return code >= 1 && code <= kHighestTransferCode ? code : 0;
}

// Adapters whose bus information carries no transfer codes: by adapter type.
uint32_t transferFromAdapterType(const ORV_GENERAL_INFO& gi) {
    uint32_t t = gi.adapterType;
    if (t == 5) return 6;
    if (t >= 7 && t <= 9) return 7;
    if (t >= 10 && t <= 17) return 9;
    if (t == 18) return (gi.featureFlags & kFeatureUltra320) != 0 ? 10 : 9;
    if (t >= 19 && t <= 21) return 10;
    return 0;
}

uint32_t interfaceKind(uint8_t b) {
    switch (b) {
        case 1:
            return 0;
        case 0:
            return 1;
        case 2:
            return 2;
        case 3:
            return 3;
        default:
            return 4;
    }
}

// A Drovan adapter's channels come from its back end, one record per index
// until the back end runs out; it has no SCSI channels of the second kind.
ORV_STATUS drovanChannels(ORVAPI_CONTEXT& c, void* data, OrvChannelCallback callback,
                          uint32_t kind) {
    if (kind == 2) return ORV_STS_OK;
    uint8_t record[kDrovanChannelRecordBytes];
    uint32_t count = 0;
    for (uint32_t index = 0;; ++index) {
        std::memset(record, 0, sizeof record);
        if (Drovan_EnumChannels(c.drovanAdapter, index, &count, record) != ORV_STS_OK) break;
        if (index >= count || callback == nullptr) continue;
        // The channel walk's record is the head of the back end's.
        ORV_CHANNEL_INFO ch{};
        std::memcpy(&ch, record, sizeof ch);
        callback(count, &ch, data);
    }
    return ORV_STS_OK;
}

ORV_STATUS enumChannels(ORVAPI_CONTEXT& c, void* data, OrvChannelCallback callback, uint32_t kind) {
    if (c.drovanAdapter != nullptr) return drovanChannels(c, data, callback, kind);
    uint8_t info[kScsiBusInfoBytes];
    if (GetScsiBusInfo(&c, info) != ORV_STS_OK) return ORV_STS_NOT_IMPLEMENTED;
    uint32_t mask = 0, entries = kChannelMapMax;
    DsChannelMapEntry map[kChannelMapMax] = {};
    bool node =
        DS_GetNodeInfo(c.handle, nullptr, nullptr, nullptr, &mask, &entries, map) == ORV_STS_OK;
    uint32_t buses, highest, version;
    std::memcpy(&buses, info + kBusInfoBusCount, 4);
    std::memcpy(&version, info + kBusInfoVersion, 4);
    std::memcpy(&highest, info + kBusInfoHighestTarget, 4);
    // The per-bus bytes of the record and the context's kinds cover ten buses.
    uint32_t walked = buses < kBusKindCount ? buses : kBusKindCount;
    for (uint32_t bus = 0; bus < walked; ++bus) {
        if (c.busKinds[bus] != kind) continue;
        ORV_CHANNEL_INFO ch{};
        ch.channel = bus;
        ch.hostId = static_cast<int8_t>(info[kBusHostIds + bus]);
        ch.devicesPerBus = highest;
        ch.transferType = version >= 2 ? transferFromCode(info[kBusTransferCodes + bus])
                                       : transferFromAdapterType(c.generalInformation);
        bool mapped = node && bus < entries;
        ch.shared = mapped ? (mask >> bus) & 1 : 0;
        ch.sharedChannel = mapped ? static_cast<int32_t>(map[bus].sharedId) : -1;
        ch.sharedSecond = mapped ? static_cast<int32_t>(map[bus].second) : -1;
        ch.interfaceKind = interfaceKind(info[kBusInterfaces + bus]);
        if (version >= 3)
            ch.busWord = info[kBusWords + bus];
        else
            ch.busWord = buses == 1 ? c.generalInformation.supplementWord : 0;
        if (callback != nullptr) callback(buses, &ch, data);
    }
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS OrvApiInternalEnumChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback,
                                      uint32_t kind) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return enumChannels(c, data, callback, kind); });
}

ORV_STATUS OrvEnumChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback) {
    CApiTrace trace("OrvEnumChannels");
    return OrvApiInternalEnumChannels(handle, data, callback, 1);
}

ORV_STATUS OrvEnumScsiChannels(ORV_HANDLE handle, void* data, OrvChannelCallback callback) {
    CApiTrace trace("OrvEnumScsiChannels");
    return OrvApiInternalEnumChannels(handle, data, callback, 2);
}

bool IsChannelShared(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device) {
    uint32_t mask = 0;
    if (DS_GetNodeInfo(context.handle, nullptr, nullptr, nullptr, &mask, nullptr, nullptr) !=
        ORV_STS_OK)
        return false;
    return device.bus < 32 && ((mask >> device.bus) & 1) != 0;
}

}  // namespace ubo
