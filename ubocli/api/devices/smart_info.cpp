// The SMART record of a device: its informational-exceptions control mode
// page (current and changeable values) and the device's SMART state word.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/channel_kind.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/smart_page.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

uint32_t u32(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

uint32_t mapDeviceInfoCode(uint32_t code) {
    return code == 1 ? 0 : code == 2 ? 2 : 1;
}

// Keeps the device fields, clears the rest.
void deviceOnly(ORV_SMART_INFO& r) {
    ORV_DEVICE_ID d = r.device;
    std::memset(&r, 0, sizeof r);
    r.device = d;
}

// `unreadable` tells a failed device-information read from later failures.
ORV_STATUS smartOf(ORVAPI_CONTEXT& c, uint16_t cookie, ORV_SMART_INFO& r, bool& unreadable) {
    uint8_t info[kScsiDeviceInfoBytes];
    ORV_STATUS st = GetScsiDeviceInfo(&c, cookie, info);
    unreadable = st != ORV_STS_OK;
    if (st != ORV_STS_OK) return st;
    std::memset(&r, 0, sizeof r);
    uint32_t version = u32(info, devinfo::kVersion);
    r.device.kind = version >= 2 ? mapDeviceInfoCode(u32(info, devinfo::kInfoCode)) : 0;
    r.device.bus = static_cast<uint8_t>(u32(info, devinfo::kBus));
    r.device.target = static_cast<uint8_t>(u32(info, devinfo::kTarget));
    r.device.lun = static_cast<uint8_t>(u32(info, devinfo::kLun));
    uint32_t flags = u32(info, devinfo::kFlags);
    if ((flags & devinfo::kSmartSupported) == 0) return ORV_STS_OK;
    if (CT_GetSliceFromDevt(c, cookie, false, nullptr) < 0) return ORV_STS_OK;
    SmartPage page;
    st = ReadSmartPage(c, cookie, false, page);
    if (st != ORV_STS_OK) return st;
    bool readyDisk = (info[devinfo::kType] & 0x1F) == 0 && (flags & devinfo::kReady) != 0;
    if (!readyDisk) return ORV_STS_OK;
    r.valid = 1;
    r.mrie = page.mrie & 0x0F;
    r.dexcpt = page.flag(kPageDexcpt);
    r.logerr = page.flag(kPageLogerr);
    r.perf = page.flag(kPagePerf);
    r.test = page.flag(kPageTest);
    r.interval = page.interval;
    r.reportCount = page.reportCount;
    // A disk that refuses the state or the changeable page answers with its
    // address alone; a request that never reached it fails the read, since a
    // caller that writes the settings back would write zeros over them.
    const auto partial = [&](ORV_STATUS got) {
        if (got == ORV_STS_SCSI_PACKET_BAD_STATUS) deviceOnly(r);
        return got == ORV_STS_SCSI_PACKET_BAD_STATUS ? ORV_STS_OK : got;
    };
    uint32_t state[2] = {};
    st = SCSI_sendfib(c, cookie, kVmSmartState, state, sizeof state, false);
    if (st != ORV_STS_OK) return partial(st);
    r.stateWord = state[0];
    SmartPage ch;
    st = ReadSmartPage(c, cookie, true, ch);
    if (st != ORV_STS_OK) return partial(st);
    r.mrieChangeable = (ch.mrie & 0x0F) != 0 ? 1 : 0;
    r.dexcptChangeable = ch.flag(kPageDexcpt);
    r.logerrChangeable = ch.flag(kPageLogerr);
    r.perfChangeable = ch.flag(kPagePerf);
    r.testChangeable = ch.flag(kPageTest);
    r.reportCountChangeable = (ch.reportCount >> 24) != 0 ? 1 : 0;
    r.intervalChangeable = (ch.interval >> 24) != 0 ? 1 : 0;
    return ORV_STS_OK;
}

ORV_STATUS smartDeviceInfo(ORVAPI_CONTEXT& c, bool enumerate, const ORV_DEVICE_ID* id,
                           ORV_SMART_INFO* record) {
    if (record == nullptr) return ORV_STS_BAD_PARAMETER;
    if (id != nullptr) {
        ORV_DEVICE_ID translated{};
        ORV_HANDLE partner = GetPartnerDeviceHandle(c, *id, &translated);
        if (partner != 0) {
            ORV_STATUS st =
                OrvApiInternalGetSmartDeviceInfo(partner, enumerate, &translated, record);
            if (st == ORV_STS_OK) record->device.bus = DS_GetLocalBus(c.handle, record->device.bus);
            return st;
        }
    }
    if (id == nullptr && !enumerate) return ORV_STS_BAD_PARAMETER;
    int32_t cookie = id != nullptr ? DeviceIdToDevCookie(c, *id) : -1;
    if (enumerate) {
        uint16_t found = 0;
        const ORV_STATUS next = NextDeviceCookie(c, cookie, id == nullptr, found);
        if (next != ORV_STS_OK) return next;
        cookie = found;
    }
    bool unreadable = cookie < 0;
    ORV_STATUS st = unreadable ? ORV_STS_DEVICE_NOT_FOUND
                               : smartOf(c, static_cast<uint16_t>(cookie), *record, unreadable);
    // A named device whose information cannot be read comes back with its
    // address: not found when the adapter says it is not there (no cookie,
    // or neither form of the device information), else the failure of the
    // read itself (the driver's, the system's); any later failure (the mode
    // page) is the call's own.
    if (st != ORV_STS_OK && !enumerate && unreadable) {
        std::memset(record, 0, sizeof *record);
        record->device = *id;
    }
    return st;
}

}  // namespace

ORV_STATUS OrvApiInternalGetSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                            const ORV_DEVICE_ID* id, ORV_SMART_INFO* record) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (c.drovanAdapter != nullptr)
            return Drovan_GetSmartDeviceInfo(c.drovanAdapter, enumerate, id, record);
        return smartDeviceInfo(c, enumerate != 0, id, record);
    });
}

ORV_STATUS OrvApiInternalGetSmartDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t enumerate,
                                                       const ORV_DEVICE_ID* id,
                                                       ORV_SMART_INFO* record, uint32_t kind) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (c.drovanAdapter != nullptr && kind == kChannelScsi) return ORV_STS_NO_MORE_DEVICES;
        if (record == nullptr) return ORV_STS_BAD_PARAMETER;
        if (id != nullptr && enumerate == 0) PCK_ValidateDeviceList(&c, kind, id, 1);
        ORV_STATUS st = OrvApiInternalGetSmartDeviceInfo(handle, enumerate, id, record);
        return ContinueToChannelKind(
            c, st, enumerate != 0, kind, record->device, [&](const ORV_DEVICE_ID& after) {
                return OrvApiInternalGetSmartDeviceInfo(handle, enumerate, &after, record);
            });
    });
}

ORV_STATUS OrvGetSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                 ORV_SMART_INFO* record) {
    CApiTrace trace("OrvGetSmartDeviceInfo");
    return OrvApiInternalGetSmartDeviceInfoForChanMode(handle, enumerate, id, record, kChannelOwn);
}

ORV_STATUS OrvGetScsiSmartDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                     ORV_SMART_INFO* record) {
    return OrvApiInternalGetSmartDeviceInfoForChanMode(handle, enumerate, id, record, kChannelScsi);
}

}  // namespace ubo
