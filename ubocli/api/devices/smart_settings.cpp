// The SMART settings of a disk (its informational-exceptions mode page),
// the SMART report request and the clearing of a disk's SMART errors.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/channel_kind.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/smart_page.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// These are the statuses this file returns when a device lacks SMART, fails the read-back, or
// cannot change a field. refuse picks one per field.
constexpr ORV_STATUS kStsSmartNotSupported = 383, kStsSmartNotVerified = 384,
                     kStsReportsNotOnRequest = 468, kStsBadMrie = 337, kStsMrieFixed = 377,
                     kStsDexcptFixed = 378, kStsLogerrFixed = 379, kStsPerfFixed = 380,
                     kStsIntervalFixed = 381, kStsTestFixed = 382, kStsCountFixed = 387;
// refuse accepts MRIE 0 and 2 through 6 and rejects kMrieReserved and anything above kHighestMrie.
// A report is requested only when MRIE equals kMrieOnRequest.
constexpr uint32_t kMrieOnRequest = 6, kHighestMrie = 6, kMrieReserved = 1;
// The API report that tells every client a disk's SMART state changed.
constexpr uint32_t kApiReportSmart = 0x100000, kSmartChanged = 5;
constexpr uint32_t kApiReportBodyBytes = 320;
constexpr uint32_t kClearErrors = 1, kReportRequest = 7;

// The 320-byte body starts with the device ID, followed by the kSmartChanged word and the adapter
// ID, and the rest stays zero.
void reportChange(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID& device) {
    uint8_t body[kApiReportBodyBytes] = {};
    std::memcpy(body, &device, sizeof device);
    uint32_t words[2] = {kSmartChanged, device.hostAdapterId};
    std::memcpy(body + sizeof device, words, sizeof words);
    AIF_SendApiReport(c, kApiReportSmart, body);
}

ORV_STATUS smartRecord(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device, ORV_SMART_INFO& r) {
    // The getter's status is passed back unchanged, and callers decide whether to return it or
    // throw it.
    return OrvApiInternalGetSmartDeviceInfo(c.handle, 0, device, &r);
}

uint16_t cookieOf(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID& d) {
    int32_t cookie = DeviceIdToDevCookie(c, d);
    // A negative cookie means the ID maps to no device. It is thrown rather than returned, so
    // callers leave at once.
    if (cookie < 0) throw ORV_STS_DEVICE_NOT_FOUND;
    return static_cast<uint16_t>(cookie);
}

// The rules a new setting must pass against what the device can change.
ORV_STATUS refuse(const ORV_SMART_INFO& want, const ORV_SMART_INFO& now) {
    // A field is refused only when the wanted value differs from the current one and the device
    // reports that field as unchangeable.
    auto differs = [](uint32_t a, uint32_t b, uint32_t changeable) {
        return a != b && changeable == 0;
    };
    // The checks run in this order and the first failure wins, so an unchangeable MRIE is reported
    // before an out-of-range one.
    if (differs(want.mrie, now.mrie, now.mrieChangeable)) return kStsMrieFixed;
    if (want.mrie > kHighestMrie || want.mrie == kMrieReserved) return kStsBadMrie;
    if (differs(want.dexcpt, now.dexcpt, now.dexcptChangeable)) return kStsDexcptFixed;
    if (differs(want.logerr, now.logerr, now.logerrChangeable)) return kStsLogerrFixed;
    if (differs(want.perf, now.perf, now.perfChangeable)) return kStsPerfFixed;
    // Intervals are compared in tens: 1234 and 1239 both give 123 and pass, but 1239 and 1240 give
    // 123 and 124.
    if (differs(want.interval / 10, now.interval / 10, now.intervalChangeable))
        return kStsIntervalFixed;
    if (differs(want.test, now.test, now.testChangeable)) return kStsTestFixed;
    if (differs(want.reportCount, now.reportCount, now.reportCountChangeable))
        return kStsCountFixed;
    return ORV_STS_OK;
}

// A Drovan adapter has none of these settings: it is refused before the call
// frame looks at access or pause.
bool onDrovan(ORV_HANDLE handle) {
    // This check needs no frame, so a handle with no known context is not treated as Drovan.
    const ORVAPI_CONTEXT* known = HandleToContext(handle);
    return known != nullptr && known->drovanAdapter != nullptr;
}

bool sameFlag(uint32_t written, uint32_t read) {
    // A written zero must read back as zero, and any nonzero value must read back as exactly 1. A
    // written 2 that reads back as 1 counts as a match.
    return written == 0 ? read == 0 : read == 1;
}

ORV_STATUS setSmart(ORVAPI_CONTEXT& c, bool next, const ORV_DEVICE_ID* device, ORV_SMART_INFO* s) {
    // The device is found directly or through the next-device walk, then the wanted values are
    // checked against the device, merged into the current page, written, announced and read back
    // to confirm them.
    if (c.pausedNow()) return ORV_STS_ADAPTER_PAUSED;
    if (s == nullptr) return ORV_STS_BAD_PARAMETER;
    if (device != nullptr) {
        ORV_DEVICE_ID translated{};
        // A device that maps to a partner handle is set on the partner using the translated ID.
        // Its bus is then mapped back to local numbering, and the partner's status is returned
        // unchanged.
        ORV_HANDLE partner = GetPartnerDeviceHandle(c, *device, &translated);
        if (partner != 0) {
            ORV_STATUS st = OrvApiInternalSetSmartDeviceInfo(partner, next, &translated, s);
            s->device.bus = DS_GetLocalBus(c.handle, s->device.bus);
            return st;
        }
    }
    if (device == nullptr && !next) return ORV_STS_BAD_PARAMETER;
    ORV_DEVICE_ID target{};
    if (next) {
        // Without a device the walk starts at the first one (cookie -1, mode 1). With a device it
        // asks for the one after it (mode 2). Any failed request ends the walk as
        // ORV_STS_NO_MORE_DEVICES.
        int32_t from = device != nullptr ? DeviceIdToDevCookie(c, *device) : -1;
        uint32_t q[3] = {static_cast<uint32_t>(from), static_cast<uint32_t>(from),
                         device != nullptr ? 2u : 1u};
        if (SCSI_sendfib(c, 0, kVmNextDevice, q, sizeof q, false) != ORV_STS_OK)
            return ORV_STS_NO_MORE_DEVICES;
        DevCookieToDeviceId(c, target, static_cast<uint16_t>(q[0]));
    } else {
        target = *device;
    }
    uint16_t cookie = cookieOf(c, target);
    // A device that has no slice is reported as not found.
    if (CT_GetSliceFromDevt(c, cookie, false, nullptr) < 0) return ORV_STS_DEVICE_NOT_FOUND;
    // s->device is set before any later failure, so a caller walking with next can see which
    // device was reached.
    s->device = target;
    ORV_SMART_INFO now{};
    ORV_STATUS st = smartRecord(c, &target, now);
    if (st != ORV_STS_OK) throw st;
    // A record read without the device's settings (its SMART state or
    // changeable page was refused: the device read as one without SMART)
    // has none to write back, and its zeros would replace the device's own.
    if (s->valid == 0 && now.valid != 0) return kStsSmartNotSupported;
    s->valid = now.valid;
    // valid is copied from the device, so an unsupported device leaves s->valid at 0 for the
    // caller.
    if (now.valid == 0) return kStsSmartNotSupported;
    st = refuse(*s, now);
    if (st != ORV_STS_OK) return st;
    SmartPage page;
    // The current page is read first, so the bits of the flags and MRIE bytes that are not set
    // here are written back unchanged.
    st = ReadSmartPage(c, cookie, false, page);
    if (st != ORV_STS_OK) throw st;
    // Only the low 4 bits come from s. A page MRIE of 0x35 with s->mrie 6 becomes 0x36.
    page.mrie = static_cast<uint8_t>((page.mrie & 0xF0) | (s->mrie & 0x0F));
    constexpr uint8_t kBits = kPagePerf | kPageDexcpt | kPageTest | kPageLogerr;
    // The four managed bits are cleared, then each one is set from a nonzero field. Flags 0x9C
    // with only test and logerr wanted become 0x15.
    page.flags = static_cast<uint8_t>((page.flags & ~kBits) | (s->perf ? kPagePerf : 0) |
                                      (s->dexcpt ? kPageDexcpt : 0) | (s->test ? kPageTest : 0) |
                                      (s->logerr ? kPageLogerr : 0));
    page.interval = s->interval;
    page.reportCount = s->reportCount;
    WriteSmartPage(c, cookie, page);
    // The change is announced right after the write is sent, before the read-back checks it.
    reportChange(c, target);
    ORV_SMART_INFO after{};
    st = smartRecord(c, &target, after);
    if (st != ORV_STS_OK) throw st;
    // The read-back must match MRIE and report count exactly, the flags through sameFlag, and the
    // interval in tens. A mismatch returns kStsSmartNotVerified, but the page stays written.
    bool same = after.mrie == s->mrie && sameFlag(s->dexcpt, after.dexcpt) &&
                sameFlag(s->logerr, after.logerr) && sameFlag(s->perf, after.perf) &&
                after.interval / 10 == s->interval / 10 && after.reportCount == s->reportCount;
    return same ? ORV_STS_OK : kStsSmartNotVerified;
}

}  // namespace

ORV_STATUS OrvRequestSmartReport(ORV_HANDLE handle, const ORV_DEVICE_ID* device) {
    if (onDrovan(handle)) return ORV_STS_NOT_SUPPORTED;
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (device == nullptr) return ORV_STS_BAD_PARAMETER;
        ORV_SMART_INFO r{};
        ORV_STATUS st = smartRecord(c, device, r);
        if (st != ORV_STS_OK) return st;
        if (r.valid == 0) return kStsSmartNotSupported;
        // A report is requested only from a device whose MRIE is kMrieOnRequest.
        if (r.mrie != kMrieOnRequest) return kStsReportsNotOnRequest;
        uint32_t q[2] = {kReportRequest, 0};
        // The request's status is not checked, and the change report is sent either way.
        SCSI_sendfib(c, cookieOf(c, *device), kVmSmartReport, q, sizeof q, true);
        reportChange(c, *device);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvClearSmartErrors(ORV_HANDLE handle, const ORV_DEVICE_ID* device) {
    if (onDrovan(handle)) return ORV_STS_NOT_SUPPORTED;
    return ApiFrame(handle, Gate::ReadWriteDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // The read-write gate and the pause check both have to pass before the device is touched.
        if (c.pausedNow()) return ORV_STS_ADAPTER_PAUSED;
        if (device == nullptr) return ORV_STS_BAD_PARAMETER;
        ORV_SMART_INFO r{};
        // The record is read only to confirm that the device answers; its contents are not used.
        ORV_STATUS st = smartRecord(c, device, r);
        if (st != ORV_STS_OK) return st;
        uint32_t q = kClearErrors;
        SCSI_sendfib(c, cookieOf(c, *device), kVmClearSmartErrors, &q, sizeof q, true);
        reportChange(c, *device);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvApiInternalSetSmartDeviceInfo(ORV_HANDLE handle, uint32_t next,
                                            const ORV_DEVICE_ID* device, ORV_SMART_INFO* settings) {
    if (onDrovan(handle)) return ORV_STS_NOT_SUPPORTED;
    return ApiFrame(handle, Gate::ReadWriteDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // The nonzero next is turned into a bool, and throws from setSmart leave through the
        // frame.
        return setSmart(c, next != 0, device, settings);
    });
}

ORV_STATUS OrvApiInternalSetSmartDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t next,
                                                       const ORV_DEVICE_ID* device,
                                                       ORV_SMART_INFO* settings, uint32_t kind) {
    if (onDrovan(handle)) return ORV_STS_NOT_SUPPORTED;
    // This outer frame uses the read-only gate. The inner setter opens its own read-write frame
    // through the handle.
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (settings == nullptr) return ORV_STS_BAD_PARAMETER;
        // When a device is named rather than walked, it is first checked against the channel kind.
        if (next == 0) PCK_ValidateDeviceList(&c, kind, device, 1);
        ORV_STATUS st = OrvApiInternalSetSmartDeviceInfo(handle, next, device, settings);
        // ContinueToChannelKind receives the first status and the device that was reached, and may
        // call the setter again from the device it passes in.
        return ContinueToChannelKind(
            c, st, next != 0, kind, settings->device, [&](const ORV_DEVICE_ID& after) {
                return OrvApiInternalSetSmartDeviceInfo(handle, next, &after, settings);
            });
    });
}

ORV_STATUS OrvSetSmartDeviceInfo(ORV_HANDLE handle, uint32_t next, const ORV_DEVICE_ID* device,
                                 ORV_SMART_INFO* settings) {
    // The public setter for the adapter's own channel kind.
    return OrvApiInternalSetSmartDeviceInfoForChanMode(handle, next, device, settings, kChannelOwn);
}

ORV_STATUS OrvSetScsiSmartDeviceInfo(ORV_HANDLE handle, uint32_t next, const ORV_DEVICE_ID* device,
                                     ORV_SMART_INFO* settings) {
    // The same setter limited to the SCSI channel kind.
    return OrvApiInternalSetSmartDeviceInfoForChanMode(handle, next, device, settings,
                                                       kChannelScsi);
}

}  // namespace ubo
