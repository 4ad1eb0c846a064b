/*
 * Reads the adapter's SCSI bus information record through SCSI_sendfib, falling back to the short
 * old form, and tells which fields a record holds from its version word. Also converts between API
 * device ids and 16-bit device cookies.
 */
#include "ubocli/api/core/scsi_bus.h"

#include <cstring>

#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

uint32_t word(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

}  // namespace

ORV_STATUS GetScsiBusInfo(ORVAPI_CONTEXT* context, uint8_t* record) {
    if (context == nullptr || record == nullptr) return ORV_STS_BAD_PARAMETER;
    std::memset(record, 0, kScsiBusInfoBytes);
    ORV_STATUS st = SCSI_sendfib(*context, 0, kVmBusInfo, record, kScsiBusInfoBytes, false);
    if (st != ORV_STS_SCSI_PACKET_BAD_STATUS) return st;
    // An adapter that does not know the long form answers the old one.
    st = SCSI_sendfib(*context, 0, kVmBusInfoOld, record, kScsiBusInfoOldBytes, false);
    // The version word at byte 32 lies just past the old 32-byte record and is zeroed, so
    // ScsiBusInfoHasField treats the record as version 0.
    std::memset(record + kBusInfoVersion, 0, 4);
    return st;
}

bool ScsiBusInfoHasField(const uint8_t* record, uint32_t end) {
    if (record == nullptr) return false;
    if (end < kBusInfoVersion) return true;
    uint32_t version = word(record, kBusInfoVersion);
    // Example: a field ending at 36 needs version 2 or more, one ending at 60 needs version 3 or
    // more, and a field ending past 76 is never present; version 0 admits only fields ending
    // before 32.
    return (end <= 36 && version >= 2) || (end <= 76 && version > 2);
}

int32_t DeviceIdToDevCookie(const ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device) {
    if (device.kind != 0 && device.kind != 2) return -1;
    if (device.target > context.generalInformation.devicesPerBus) return -1;
    uint16_t cookie = DevCookieFromBusTargetLun(device.bus, device.target, device.lun);
    // Decoding the cookie again catches a bus or lun too wide for it: if either differs from the
    // request, the id is refused with -1.
    if (LunFromDevCookie(cookie) != device.lun || BusFromDevCookie(cookie) != device.bus) return -1;
    return cookie;
}

void DevCookieToDeviceId(ORVAPI_CONTEXT& context, ORV_DEVICE_ID& device, uint16_t cookie) {
    std::memset(&device, 0, sizeof device);
    device.kind = 0;
    device.bus = static_cast<uint8_t>(BusFromDevCookie(cookie));
    device.target = static_cast<uint8_t>(TargetFromDevCookie(cookie));
    device.lun = static_cast<uint8_t>(LunFromDevCookie(cookie));
    uint64_t owner = DiskSetOwnerOfDevice(context, cookie);
    device.hostAdapterId =
        owner != 0 ? static_cast<uint32_t>(owner) : context.adapterList[0].adapterId;
}

}  // namespace ubo
