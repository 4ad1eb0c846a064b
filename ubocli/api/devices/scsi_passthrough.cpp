// The device information record and raw SCSI pass-through to one device.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// SRB status bit that marks sense data valid; it is cleared from the caller's status before
// return.
constexpr uint32_t kSrbSenseValid = 0x80;
// CDB limit of the local driver path; a Drovan adapter is handed the command before this check.
constexpr uint32_t kMaxCdbBytes = 16;
// A paused adapter still passes SCSI commands when it says so.
constexpr uint32_t kSupplementPassThroughWhilePaused = 0x8;
constexpr uint32_t kSliceStateThree = 3;

ORV_STATUS passThrough(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device, uint32_t cdbLength,
                       const uint8_t* cdb, uint32_t* transferred, void* data, uint32_t dataLength,
                       uint32_t direction, uint32_t senseWanted, uint32_t* senseLength,
                       uint8_t* sense, uint32_t senseSize, uint32_t* srbStatus) {
    // A paused adapter lets commands through only with the supplement flag and without a Drovan
    // backend.
    bool passesPause =
        (c.generalInformation.supplementFlags & kSupplementPassThroughWhilePaused) != 0 &&
        c.drovanAdapter == nullptr;
    // The pause is checked before anything else, even before the partner redirect and the
    // parameter checks.
    if (c.pausedNow() && !passesPause) return ORV_STS_ADAPTER_PAUSED;
    if (device != nullptr) {
        ORV_DEVICE_ID translated{};
        // A device that lives on a partner adapter is forwarded whole, with its translated
        // address, through the public entry, so the partner's own frame and checks apply.
        ORV_HANDLE partner = GetPartnerDeviceHandle(c, *device, &translated);
        if (partner != 0)
            return OrvSendScsiCommand(partner, &translated, cdbLength, cdb, transferred, data,
                                      dataLength, direction, senseWanted, senseLength, sense,
                                      senseSize, srbStatus);
    }
    if (c.kind == kContextRemote) return RemoteStubNotImplemented();
    // bus must be below the adapter's busCount: with 2 buses, bus 2 is refused.
    if (device == nullptr || device->bus >= c.generalInformation.busCount || cdbLength == 0 ||
        cdb == nullptr || transferred == nullptr || srbStatus == nullptr)
        return ORV_STS_BAD_PARAMETER;
    if (c.drovanAdapter != nullptr)
        return Drovan_SendScsiCommand(c.drovanAdapter, device, cdbLength, cdb, transferred,
                                      static_cast<uint8_t*>(data), dataLength, direction,
                                      senseWanted, senseLength, sense, senseSize, srbStatus);
    if (cdbLength > kMaxCdbBytes) return ORV_STS_BAD_PARAMETER;
    // Sense data asked for needs a length to report it in.
    if (senseWanted != 0 && senseLength == nullptr) return ORV_STS_BAD_PARAMETER;
    uint32_t got = 0;
    ORV_STATUS st =
        faos_SendScsiCommand(c, *device, cdbLength, cdb, transferred, data, dataLength, direction,
                             senseWanted != 0, &got, sense, senseSize, srbStatus);
    if (st != ORV_STS_OK) return st;
    if (senseWanted != 0) {
        // Never more than the caller's buffer holds, and none unless the
        // adapter marks the sense data valid.
        if (got > senseSize) got = senseSize;
        if ((*srbStatus & kSrbSenseValid) == 0) got = 0;
        *senseLength = got;
    }
    *srbStatus &= ~kSrbSenseValid;
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS GetScsiDeviceInfo(ORVAPI_CONTEXT* context, uint16_t cookie, uint8_t* record) {
    if (context == nullptr || record == nullptr) return ORV_STS_BAD_PARAMETER;
    // Zeroed first, so bytes the adapter does not fill read as 0.
    std::memset(record, 0, kScsiDeviceInfoBytes);
    ORV_STATUS st =
        SCSI_sendfib(*context, cookie, kVmDeviceInfo, record, kScsiDeviceInfoBytes, false);
    // Success and every failure other than a bad packet status are returned unchanged.
    if (st != ORV_STS_SCSI_PACKET_BAD_STATUS) return st;
    // An adapter that does not know the long form answers the old one.
    std::memset(record, 0, kScsiDeviceInfoBytes);
    st = SCSI_sendfib(*context, cookie, kVmDeviceInfoOld, record, kScsiDeviceInfoOldBytes, false);
    // The version field reads 0 afterwards, which marks the record as the old form.
    std::memset(record + devinfo::kVersion, 0, 4);
    // Bad packet status from both forms means the device is not there.
    return st == ORV_STS_SCSI_PACKET_BAD_STATUS ? ORV_STS_DEVICE_NOT_FOUND : st;
}

bool ScsiDeviceInfoHasField(const uint8_t* record, uint32_t end) {
    if (record == nullptr) return false;
    // Fields ending before the version offset (108) exist in both forms. A field ending by
    // kInfoCode needs version 2 or more: end 112 is true at version 2 and false at 0. Ends past
    // kInfoCode give false.
    if (end < devinfo::kVersion) return true;
    uint32_t version;
    std::memcpy(&version, record + devinfo::kVersion, 4);
    return end <= devinfo::kInfoCode && version > 1;
}

bool IsSliceStateThree(ORVAPI_CONTEXT& context, int32_t slice) {
    // A negative slice has no slice information to read.
    if (slice < 0) return false;
    return CT_GetSliceInfo(context, static_cast<uint32_t>(slice)).state == kSliceStateThree;
}

ORV_STATUS OrvSendScsiCommand(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t cdbLength,
                              const uint8_t* cdb, uint32_t* transferred, void* data,
                              uint32_t dataLength, uint32_t direction, uint32_t senseWanted,
                              uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                              uint32_t* srbStatus) {
    return ApiFrame(handle, Gate::RwPauseOkDvnCap, "OrvSendScsiCommand", [&](ORVAPI_CONTEXT& c) {
        return passThrough(c, device, cdbLength, cdb, transferred, data, dataLength, direction,
                           senseWanted, senseLength, sense, senseSize, srbStatus);
    });
}

}  // namespace ubo
