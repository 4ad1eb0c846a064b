/*
 * Builds the 140-byte request buffers that carry the informational-exceptions page to and from the
 * adapter, and converts between their byte layout and a SmartPage. ReadSmartPage sends one
 * kVmModeSense request and reads the flags, MRIE, interval and report count from the reply, which
 * comes back in the same buffer. WriteSmartPage places the same fields at the write offsets, each
 * one byte after its read offset, and sends the buffer twice.
 */
#include "ubocli/api/devices/smart_page.h"

#include <cstring>

#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/scsi_device.h"

namespace ubo {

namespace {

constexpr uint32_t kPageRequestBytes = 140;
constexpr uint8_t kPageCode = 0x1C, kChangeableValues = 0x5C, kSaveFirst = 0xDC;
constexpr uint8_t kPageLength = 10;
constexpr uint16_t kParameterLength = 12;
// The page comes back from byte 9 of the request.
constexpr size_t kReadFlags = 11, kReadMrie = 12, kReadInterval = 13, kReadCount = 17;
constexpr size_t kReadLengthByte = 8;
constexpr size_t kWriteLength = 8, kWriteCode = 10, kWritePageLength = 11, kWriteFlags = 12,
                 kWriteMrie = 13, kWriteInterval = 14, kWriteCount = 18;

// Reads four bytes most significant first, so bytes 00 00 01 2C give 300.
uint32_t be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
// Stores the value most significant byte first, so 300 becomes 00 00 01 2C.
void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

ORV_STATUS ReadSmartPage(ORVAPI_CONTEXT& context, uint16_t cookie, bool changeable,
                         SmartPage& page) {
    uint8_t q[kPageRequestBytes] = {};
    q[0] = changeable ? kChangeableValues : kPageCode;
    q[kReadLengthByte] = kParameterLength;
    // The reply overwrites q, so the fields below are read from the buffer the request was built
    // in.
    ORV_STATUS st = SCSI_sendfib(context, cookie, kVmModeSense, q, sizeof q, false);
    if (st != ORV_STS_OK) return st;
    page.flags = q[kReadFlags];
    page.mrie = q[kReadMrie];
    page.interval = be32(q + kReadInterval);
    page.reportCount = be32(q + kReadCount);
    return ORV_STS_OK;
}

void WriteSmartPage(ORVAPI_CONTEXT& context, uint16_t cookie, const SmartPage& page) {
    // The two requests differ only in their first byte: kSaveFirst, then kPageCode. Neither status
    // is checked here.
    for (uint8_t first : {kSaveFirst, kPageCode}) {
        uint8_t q[kPageRequestBytes] = {};
        q[0] = first;
        std::memcpy(q + kWriteLength, &kParameterLength, 2);
        q[kWriteCode] = kPageCode;
        q[kWritePageLength] = kPageLength;
        q[kWriteFlags] = page.flags;
        q[kWriteMrie] = page.mrie;
        putBe32(q + kWriteInterval, page.interval);
        putBe32(q + kWriteCount, page.reportCount);
        SCSI_sendfib(context, cookie, kVmModeSelect, q, sizeof q, true);
    }
}

}  // namespace ubo
