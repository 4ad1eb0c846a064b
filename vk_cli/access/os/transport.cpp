// The two driver transports: one ioctl buffer per command, failures turned
// into the last-error record.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk {

namespace {

struct IoctlBuffer {
    uint8_t* p;
    explicit IoctlBuffer(size_t n) : p(static_cast<uint8_t*>(std::calloc(n, 1))) {}
    ~IoctlBuffer() { std::free(p); }
};

constexpr size_t kTarsisDataOffset = 1024;
constexpr size_t kCorvaneRegionOffset = 512;
constexpr size_t kCorvaneDataOffset = 1536;

}  // namespace

int32_t os_mgr_tarsis_ioctl(int* fd, uint8_t packet[512], void* data, uint32_t length,
                            uint8_t request) {
    IoctlBuffer buf(size_t(length) + kTarsisDataOffset);
    if (!buf.p) return err_api(kApiNoMemory);
    put32(buf.p, length);
    std::memcpy(buf.p + 512, packet, kTarsisPacketSize);
    if (data) std::memcpy(buf.p + kTarsisDataOffset, data, length);

    errno = 0;
    int32_t result = sys::os().ioctl(*fd, request, buf.p) == -1 ? -1 : 0;
    int kept = errno;
    std::memcpy(packet, buf.p + 512, kTarsisPacketSize);
    uint8_t status = packet[4];
    uint8_t flags = packet[5];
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
    IoctlBuffer buf(size_t(length) + kCorvaneDataOffset);
    if (!buf.p) return err_api(kApiNoMemory);
    uint8_t* h = buf.p;
    put32(h, header->control_code);
    put32(h + 4, header->driver_status);
    put32(h + 8, header->reserved[0]);
    put32(h + 12, header->reserved[1]);
    put32(h + 16, header->reserved[2]);
    put32(h + 20, length);
    uint8_t* r = buf.p + kCorvaneRegionOffset;
    std::memcpy(r, region, kCorvaneRegionSize);
    r[124] = 128;
    if (data) std::memcpy(buf.p + kCorvaneDataOffset, data, length);

    int rc = -1;
    int lastErrno = 0;
    for (int attempt = 0; attempt < kCorvaneBusyAttempts; ++attempt) {
        errno = 0;
        rc = sys::os().ioctl(*fd, header->control_code, buf.p);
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
    header->data_length = get32(h + 20);
    uint32_t status = header->driver_status;
    if (status == kDrvNoMoreEvents || status == kDrvAenClobber) return 0;
    if (status != 0) {
        err_clear();
        err_set(kErrDriver | kErrCorvane, 0, 0, int32_t(status), 0, nullptr, nullptr);
        return -1;
    }
    std::memcpy(region, r, kCorvaneRegionSize);
    if (region[kCorvaneCommandOffset + 4] != 0) {
        // Description at 26, then the text that follows its terminator; both
        // bounded by the region.
        char detail[98] = {};
        char text[98] = {};
        const char* d = reinterpret_cast<const char*>(region + 26);
        size_t dlen = strnlen(d, 97);
        std::memcpy(detail, d, dlen);
        if (26 + dlen + 1 < 124) {
            const char* t = d + dlen + 1;
            size_t tlen = strnlen(t, 124 - (26 + dlen + 1));
            std::memcpy(text, t, std::min(tlen, sizeof text - 1));
        }
        err_clear();
        err_set(kErrController | kErrCorvane, 0, 0, 0, int32_t(get16(region + 22)), detail, text);
        return -1;
    }
    if (data) std::memcpy(data, buf.p + kCorvaneDataOffset, length);
    return 0;
}

}  // namespace vk
