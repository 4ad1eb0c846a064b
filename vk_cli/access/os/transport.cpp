// The two driver transports: one ioctl buffer per command, failures turned
// into the last-error record.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/read_cache.h"

namespace vk {

namespace {

struct IoctlBuffer {
    uint8_t* p;
    explicit IoctlBuffer(size_t n) : p(static_cast<uint8_t*>(std::calloc(n, 1))) {}
    ~IoctlBuffer() { std::free(p); }
};

// Tarsis ioctl buffer: u32 data length at 0, the command packet at 512, data
// at 1024. The firmware answers in the packet: status at byte 4, flags at 5.
constexpr size_t kTarsisPacketOffset = 512;
constexpr size_t kTarsisDataOffset = 1024;
constexpr size_t kTarsisPacketStatus = 4;
constexpr size_t kTarsisPacketFlags = 5;

// Corvane ioctl buffer: the 24-byte driver header at 0 (data length at 20),
// the 1024-byte command region at 512, data at 1536.
constexpr size_t kCorvaneLengthOffset = 20;
constexpr size_t kCorvaneRegionOffset = 512;
constexpr size_t kCorvaneDataOffset = 1536;
// Within the region: the byte that tells the driver where the firmware
// command starts, and the firmware's error word and texts.
constexpr size_t kRegionCommandStart = 124;
constexpr size_t kRegionErrorWord = 22;
constexpr size_t kRegionDescription = 26;
constexpr size_t kRegionTextEnd = 124;  // the texts end where the command start byte sits
constexpr size_t kCommandStatus = 4;    // completion status byte of the firmware command

}  // namespace

int32_t os_mgr_tarsis_ioctl(int* fd, uint8_t packet[512], void* data, uint32_t length,
                            uint8_t request) {
    read_cache_note_request();
    IoctlBuffer buf(size_t(length) + kTarsisDataOffset);
    if (!buf.p) return err_api(kApiNoMemory);
    put32(buf.p, length);
    std::memcpy(buf.p + kTarsisPacketOffset, packet, kTarsisPacketSize);
    if (data) std::memcpy(buf.p + kTarsisDataOffset, data, length);

    errno = 0;
    int32_t result = sys::os().ioctl(*fd, request, buf.p) == -1 ? -1 : 0;
    int kept = errno;
    std::memcpy(packet, buf.p + kTarsisPacketOffset, kTarsisPacketSize);
    uint8_t status = packet[kTarsisPacketStatus];
    uint8_t flags = packet[kTarsisPacketFlags];
    bool recorded = false;
    if (result != 0 && status == 0) {
        err_clear();
        err_set(kErrOs, 0, kept, 0, 0, nullptr, nullptr);
        recorded = true;
    }
    if (status != 0) {
        result = -1;
        if (!recorded) err_clear();
        err_set(kErrController | kErrTarsis, 0, 0, 0, int32_t(flags) * 256 + status, nullptr,
                nullptr);
    }
    if (result == 0 && data) std::memcpy(data, buf.p + kTarsisDataOffset, length);
    return result;
}

int32_t os_mgr_corvane_ioctl(int* fd, DriverCommandHeader* header, uint8_t region[1024], void* data,
                             uint32_t length, uint8_t, uint8_t) {
    read_cache_note_request();
    IoctlBuffer buf(size_t(length) + kCorvaneDataOffset);
    if (!buf.p) return err_api(kApiNoMemory);
    uint8_t* h = buf.p;
    put32(h, header->control_code);
    put32(h + 4, header->driver_status);
    put32(h + 8, header->reserved[0]);
    put32(h + 12, header->reserved[1]);
    put32(h + 16, header->reserved[2]);
    put32(h + kCorvaneLengthOffset, length);
    uint8_t* r = buf.p + kCorvaneRegionOffset;
    std::memcpy(r, region, kCorvaneRegionSize);
    r[kRegionCommandStart] = kCorvaneCommandOffset;
    if (data) std::memcpy(buf.p + kCorvaneDataOffset, data, length);

    const uint32_t code = header->control_code;
    int rc = -1;
    int lastErrno = 0;
    for (int attempt = 0; attempt < kCorvaneBusyAttempts; ++attempt) {
        errno = 0;
        rc = sys::os().ioctl(*fd, code, buf.p);
        if (rc != -1) break;
        lastErrno = errno;
        if (lastErrno != EBUSY && lastErrno != ENOMEM) break;
        sys::os().usleep(1000);
    }
    if (rc == -1) {
        // Any other errno, or a driver still busy after every attempt: a
        // command that never ran is a failure.
        err_clear();
        err_set(kErrOs, 0, lastErrno, 0, 0, nullptr, nullptr);
        return -1;
    }

    header->control_code = get32(h);
    header->driver_status = get32(h + 4);
    header->reserved[0] = get32(h + 8);
    header->reserved[1] = get32(h + 12);
    header->reserved[2] = get32(h + 16);
    header->data_length = get32(h + kCorvaneLengthOffset);
    uint32_t status = header->driver_status;
    // The two event-queue statuses mean "no event to hand back": success
    // without data for the event requests. To any other request they would
    // say it never reached the firmware, so there they are driver errors.
    bool eventRequest = code >= kCtlEventNewest && code <= kCtlEventPrevious;
    if ((status == kDrvNoMoreEvents || status == kDrvAenClobber) && eventRequest) return 0;
    if (status != 0) {
        err_clear();
        err_set(kErrDriver | kErrCorvane, 0, 0, int32_t(status), 0, nullptr, nullptr);
        return -1;
    }
    std::memcpy(region, r, kCorvaneRegionSize);
    if (region[kCorvaneCommandOffset + kCommandStatus] != 0) {
        // The description, then the text that follows its terminator; both
        // bounded by the end of the texts.
        char detail[98] = {};
        char text[98] = {};
        const char* d = reinterpret_cast<const char*>(region + kRegionDescription);
        size_t dlen = strnlen(d, 97);
        std::memcpy(detail, d, dlen);
        if (kRegionDescription + dlen + 1 < kRegionTextEnd) {
            const char* t = d + dlen + 1;
            size_t tlen = strnlen(t, kRegionTextEnd - (kRegionDescription + dlen + 1));
            std::memcpy(text, t, std::min(tlen, sizeof text - 1));
        }
        err_clear();
        err_set(kErrController | kErrCorvane, 0, 0, 0, int32_t(get16(region + kRegionErrorWord)),
                detail, text);
        return -1;
    }
    if (data) std::memcpy(data, buf.p + kCorvaneDataOffset, length);
    return 0;
}

}  // namespace vk
