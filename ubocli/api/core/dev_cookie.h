// The device cookie: a SCSI bus, target and lun packed into 16 bits, as the
// container and device records store them. Bits 0-3 target, 4-6 lun, 7-12
// bus (only buses 0-3 exist); 0xFFFF is no device, 255 a part not valid.
#pragma once

#include <cstdint>

namespace ubo {

constexpr uint16_t kNoDevCookie = 0xFFFF;
constexpr uint32_t kCookiePartInvalid = 255;
constexpr uint32_t kCookieMaxBus = 3;

constexpr uint32_t cookieBusField(uint16_t cookie) {
    return (cookie >> 7) & 63;
}

constexpr bool cookieDecodes(uint16_t cookie) {
    return cookie != kNoDevCookie && cookieBusField(cookie) <= kCookieMaxBus;
}

constexpr uint32_t BusFromDevCookie(uint16_t cookie) {
    return cookieDecodes(cookie) ? cookieBusField(cookie) : kCookiePartInvalid;
}
constexpr uint32_t TargetFromDevCookie(uint16_t cookie) {
    return cookieDecodes(cookie) ? cookie & 15u : kCookiePartInvalid;
}
constexpr uint32_t LunFromDevCookie(uint16_t cookie) {
    return cookieDecodes(cookie) ? (cookie >> 4) & 7u : kCookiePartInvalid;
}

constexpr uint16_t DevCookieFromBusTargetLun(uint32_t bus, uint32_t target, uint32_t lun) {
    if (bus == kCookiePartInvalid && target == kCookiePartInvalid && lun == kCookiePartInvalid)
        return kNoDevCookie;
    return static_cast<uint16_t>(((bus & 63) << 7) | ((lun & 7) << 4) | (target & 15));
}

}  // namespace ubo
