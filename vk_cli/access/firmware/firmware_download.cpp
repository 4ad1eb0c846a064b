// The chunked download of an image to a Corvane controller.
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/firmware/firmware_image.h"
#include "vk_cli/access/os/facade.h"

namespace vk {

namespace {

constexpr uint32_t kCorvaneControllerError = kErrCorvane | kErrController;
constexpr uint16_t kDownloadWord6 = 8;

bool lastControllerError(int32_t code) {
    const ApiErrorRecord& r = err_record();
    return (r.flags & kCorvaneControllerError) != 0 && r.controller_code == code;
}

// One chunk; the firmware answers every chunk but the last with "next image
// buffer expected", which is how it asks for more, not a failure.
int32_t sendChunk(int* fd, const uint8_t* bytes, uint32_t length) {
    uint8_t chunk[kFirmwareChunkSize];
    std::memcpy(chunk, bytes, length);
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpDownloadFirmware;
    cmd[1] = uint8_t(2 + corvane_host_word_count());
    put16(cmd + 6, kDownloadWord6);
    if (corvane_send_firmware(fd, region, chunk, length) == 0) return 0;
    return lastControllerError(kCtlNextImageBuffer) ? 0 : -1;
}

// Only a whole, well-formed image goes to the flash: a size that differs
// from the header's, or a wrong magic, would leave the controller with a
// half-written or foreign firmware.
int32_t checkImage(const uint8_t* image, uint32_t size) {
    if (size < kFirmwareHeaderSize) return err_api(kApiBadImageSize);
    FirmwareImageHeader h;
    std::memcpy(&h, image, sizeof h);
    if (h.image_size != size) return err_api(kApiBadImageSize);
    return fw_check_magic(&h);
}

}  // namespace

// The driver lock is held from before the first chunk to after the last,
// one second per whole KiB of the image.
int32_t fw_download_pass(ApiHandle c, const uint8_t* image, uint32_t size) {
    ApiHandle ctl = controllerOf(c);
    uint32_t full = size / kFirmwareChunkSize, rest = size % kFirmwareChunkSize;
    int fd;
    if (os_open_controller(ctl, &fd) != 0) return -1;
    if (corvane_lock_driver(ctl, size / 1024 * 1000) != 0) {
        os_close_controller(fd);
        return -1;
    }
    int32_t rc = 0;
    for (uint32_t i = 0; i < full && rc == 0; ++i)
        rc = sendChunk(&fd, image + i * kFirmwareChunkSize, kFirmwareChunkSize);
    if (rc == 0 && rest != 0) rc = sendChunk(&fd, image + full * kFirmwareChunkSize, rest);
    rc = corvane_unlock_after(ctl, rc);
    os_close_controller(fd);
    return rc;
}

// A checksum error makes the whole image go down once more from its first
// chunk; any other failure, or a second checksum error, ends the download.
int32_t fw_download_image(ApiHandle c, const uint8_t* image, uint32_t size) {
    if (checkImage(image, size) != 0) return -1;
    for (int pass = 0;; ++pass) {
        if (fw_download_pass(c, image, size) == 0) return 0;
        if (pass > 0 || !lastControllerError(kCtlImageChecksum)) return -1;
    }
}

}  // namespace vk
