// The checks an image passes before a download: its file, size, magic and
// architecture, the compatibility record and the diagnostic report.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/firmware/firmware_image.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk {

namespace {

// Parameter numbers within the controller-info table, read with corvane_get_param.
constexpr uint16_t kFirmwareVersionId = 3;  // 16 bytes
constexpr uint16_t kArchitectureId = 14;    // 4 bytes
// Bus bits of which at least one must be set when an image's srl_a reaches kSrlNeedsPciExpress.
constexpr uint32_t kPciExpressBits = 0x300;

// Fields of the driver's compatibility information.
constexpr size_t kDriverSrlHighest = 38, kDriverSrlLowest = 44, kDriverReference = 50;

// The record is cleared first so no detail of an earlier failure stays beside the errno; the -1
// lets callers return the result directly.
int32_t osError(int err) {
    err_clear();
    err_set(kErrOs, 0, err, 0, 0, nullptr, nullptr);
    return -1;
}

int32_t readArchitecture(ApiHandle c, uint32_t* id) {
    uint8_t v[4] = {};
    if (corvane_get_param(controllerOf(c), v, sizeof v, table::kControllerInfo, kArchitectureId,
                          4) != 0)
        return -1;
    *id = get32(v);
    return 0;
}

// Both ends are inclusive: inRange(24, 29, 29) is true.
bool inRange(uint16_t lo, uint16_t v, uint16_t hi) {
    return lo <= v && v <= hi;
}

// Reads up to `size` bytes; the count read, or -1 with errno.
ssize_t readFully(int fd, uint8_t* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = sys::os().read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// The four report lines of one SRL range test.
void reportRange(const char* whose, uint16_t lo, uint16_t hi, const FirmwareImageHeader& h) {
    // The image is in range when either of its SRLs lies within [lo, hi]; otherwise both
    // out-of-range forms are printed.
    bool in = inRange(lo, h.srl_b, hi) || inRange(lo, h.srl_a, hi);
    if (in) {
        std::printf("cCorvane: image_check: New image SRL is in range of %s SRL!\n", whose);
        std::printf("    (0x%08X <= 0x%08X <= 0x%08X)\n", lo, h.srl_b, hi);
        std::printf("                          OR\n");
        std::printf("    (0x%08X <= 0x%08X <= 0x%08X)\n", lo, h.srl_a, hi);
    } else {
        std::printf("cCorvane: image_check: New image SRL out of range of %s SRL!\n", whose);
        std::printf("    (0x%08X < 0x%08X) OR (0x%08X < 0x%08X)\n", h.srl_b, lo, hi, h.srl_b);
        std::printf("                              AND\n");
        std::printf("    (0x%08X < 0x%08X) OR (0x%08X < 0x%08X)\n", h.srl_a, lo, hi, h.srl_a);
    }
}

}  // namespace

// The file is opened read-only and must be a regular file: a device or a
// pipe would never end (it is opened without waiting, so that a pipe with no
// writer cannot hold the call). A header shorter than 64 bytes is an invalid
// image.
int32_t fw_read_image_header(const char* file_name, FirmwareImageHeader* header) {
    int fd = sys::os().open(file_name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return osError(errno);
    struct ::stat st {};
    if (sys::os().fstat(fd, &st) != 0) {
        int e = errno;
        sys::os().close(fd);
        return osError(e);
    }
    if (!S_ISREG(st.st_mode)) {
        sys::os().close(fd);
        return err_api(kApiBadImageSize);
    }
    uint8_t raw[kFirmwareHeaderSize];
    ssize_t n = readFully(fd, raw, sizeof raw);
    // errno is saved before close, which may change it.
    int e = errno;
    sys::os().close(fd);
    if (n < 0) return osError(e);
    // A 40-byte file reads n = 40, less than 64, and is reported as a bad image size.
    if (size_t(n) < sizeof raw) return err_api(kApiBadImageSize);
    std::memcpy(header, raw, sizeof raw);
    return 0;
}

int32_t fw_check_image_size(const char* file_name, const FirmwareImageHeader* header) {
    struct ::stat st {};
    if (sys::os().stat(file_name, &st) != 0) return osError(errno);
    // The file's size on disk must equal the header's image_size exactly, so a truncated or padded
    // file fails.
    if (uint64_t(st.st_size) != header->image_size) return err_api(kApiBadImageSize);
    return 0;
}

int32_t fw_check_magic(const FirmwareImageHeader* header) {
    return header->magic == kFirmwareMagic ? 0 : err_api(kApiBadImageMagic);
}

int32_t fw_check_architecture(ApiHandle c, const FirmwareImageHeader* header) {
    uint32_t id;
    if (readArchitecture(c, &id) != 0) return -1;
    if (header->architecture != id) return err_api(kApiBadImageArch);
    // With srl_a at or above 36, a bus value of 0x100 passes (0x100 & 0x300 is non-zero) and 0x400
    // fails.
    if (header->srl_a >= kSrlNeedsPciExpress) {
        uint32_t bus;
        if (api_get_controller_bus_info(controllerOf(c), &bus) != 0) return -1;
        if (!(bus & kPciExpressBits)) return err_api(kApiBadImageArch);
    }
    return 0;
}

int32_t fw_build_compat_record(ApiHandle c, const FirmwareImageHeader* h, int32_t image_size,
                               ApiFirmwareCompat* r) {
    // This check returns before the memset; any later failure leaves the record all zero, because
    // the fields are written only after every controller read has succeeded.
    if (int64_t(h->image_size) != image_size) return err_api(kApiBadImageSize);
    std::memset(r, 0, sizeof *r);
    if (fw_check_architecture(c, h) != 0) return -1;
    if (fw_check_magic(h) != 0) return -1;
    // Only 16 bytes are read into the 17-byte zeroed array, so the text stays terminated.
    char firmware[17] = {};
    if (corvane_get_param(controllerOf(c), firmware, sizeof firmware, table::kControllerInfo,
                          kFirmwareVersionId, 16) != 0)
        return -1;
    uint8_t info[128];
    if (corvane_get_driver_compat_info(controllerOf(c), info) != 0) return -1;

    std::snprintf(r->api_version, sizeof r->api_version, "%s", api_get_version());
    // At most 127 bytes go into the zeroed 128-byte field, so driver_version keeps a terminator.
    std::memcpy(r->driver_version, info, strnlen(reinterpret_cast<char*>(info), 127));
    r->firmware_flag = 1;
    std::memcpy(r->current_firmware, firmware, 16);
    std::memcpy(r->new_firmware, h->version_text, sizeof r->new_firmware);

    r->api_flag = inRange(kApiSrlLowest, h->srl_b, kApiSrlHighest) ||
                          inRange(kApiSrlLowest, h->srl_a, kApiSrlHighest)
                      ? 1
                      : 0;
    // The driver's SRL range comes from the compatibility info: the lowest at byte 44 and the
    // highest at byte 38.
    uint16_t lo = uint16_t(get16(info + kDriverSrlLowest));
    uint16_t hi = uint16_t(get16(info + kDriverSrlHighest));
    r->driver_flag = inRange(lo, h->srl_b, hi) || inRange(lo, h->srl_a, hi) ? 1 : 0;
    const uint8_t* ref = info + kDriverReference;
    // The three 16-bit parts are packed into one number so that a single comparison orders them
    // field by field. Image (25, 1, 0) beats driver (25, 0, 9), so driver_flag becomes 2 whatever
    // the range test gave.
    uint64_t image =
        uint64_t(h->srl_a) << 32 | uint64_t(h->version_second) << 16 | h->version_third;
    uint64_t driver = uint64_t(get16(ref)) << 32 | uint64_t(get16(ref + 2)) << 16 | get16(ref + 4);
    if (image > driver) r->driver_flag = 2;
    return 0;
}

// A wrong magic or architecture is only printed; -1 comes back only when reading from the
// controller fails.
int32_t fw_image_check_report(ApiHandle c, const FirmwareImageHeader* h) {
    if (h->magic == kFirmwareMagic)
        std::printf("cCorvane: image_check: magic number is OK! (0x%08X = 0x%08X)\n", h->magic,
                    kFirmwareMagic);
    else
        std::printf("cCorvane: image_check: magic number is 0x%08X, expected 0x%08X\n", h->magic,
                    kFirmwareMagic);
    uint32_t id;
    if (readArchitecture(c, &id) != 0) return -1;
    if (h->architecture == id)
        std::printf("cCorvane: image_check: arch ID is OK! (0x%08X = 0x%08X)\n", h->architecture,
                    id);
    else
        std::printf("cCorvane: image_check: arch ID is 0x%08X, expected 0x%08X\n", h->architecture,
                    id);
    uint8_t info[128];
    if (corvane_get_driver_compat_info(controllerOf(c), info) != 0) return -1;
    reportRange("driver's", uint16_t(get16(info + kDriverSrlLowest)),
                uint16_t(get16(info + kDriverSrlHighest)), *h);
    reportRange("API's", kApiSrlLowest, kApiSrlHighest, *h);
    // Flushed so the report reaches stdout before any output that follows.
    std::fflush(stdout);
    return 0;
}

}  // namespace vk
