#include "vk_cli/access/api/firmware.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"

namespace vk {

namespace {

// The image file's bytes, held whole in memory; empty when the file cannot
// be read. Only a regular file is read, and no more than the size it had
// when it was opened.
struct ImageFile {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ~ImageFile() { std::free(bytes); }

    bool load(const char* name) {
        int fd = sys::os().open(name, O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        bool ok = read(fd);
        sys::os().close(fd);
        return ok;
    }

  private:
    bool read(int fd) {
        struct ::stat st {};
        if (sys::os().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (st.st_size <= 0 || uint64_t(st.st_size) > INT32_MAX) return false;
        size = uint32_t(st.st_size);
        bytes = static_cast<uint8_t*>(std::malloc(size));
        if (!bytes) return false;
        uint32_t done = 0;
        while (done < size) {
            ssize_t n = sys::os().read(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += uint32_t(n);
        }
        return true;
    }
};

}  // namespace

int32_t api_check_firmware_image(ApiHandle c, const char* file_name, int32_t,
                                 ApiFirmwareCompat* out) {
    return dispatch(c, kFamCorvane9, kKnownWith9, [&](int32_t) {
        FirmwareImageHeader h;
        if (fw_read_image_header(file_name, &h) != 0) return -1;
        if (fw_check_image_size(file_name, &h) != 0) return -1;
        return fw_build_compat_record(c, &h, int32_t(h.image_size), out);
    });
}

int32_t api_check_firmware_header(ApiHandle c, const FirmwareImageHeader* header,
                                  int32_t image_size, int32_t, ApiFirmwareCompat* out) {
    return dispatch(c, kFamCorvane9, kKnownWith9,
                    [&](int32_t) { return fw_build_compat_record(c, header, image_size, out); });
}

// Tarsis controllers take their image in one piece through their own back
// end, without the compatibility checks.
int32_t api_download_firmware_image(ApiHandle c, const void* image, int32_t size) {
    return dispatch(c, kFamTarsis | kFamCorvane9, kKnownWith9, [&](int32_t family) {
        if (size < 0) return err_api(kApiBadImageSize);
        if (family == kFamilyTarsis) return tarsis_download_firmware(c, image, uint32_t(size));
        return fw_download_image(c, static_cast<const uint8_t*>(image), uint32_t(size));
    });
}

// File errors here are not recorded: the result is -1 alone.
int32_t api_download_firmware_file(ApiHandle c, const char* file_name) {
    ImageFile file;
    if (!file.load(file_name)) return -1;
    return api_download_firmware_image(c, file.bytes, int32_t(file.size));
}

int32_t api_report_firmware_image(ApiHandle c, const FirmwareImageHeader* header, int32_t) {
    int32_t family = os_get_controller_family(c);
    if (family == kFamilyTarsis) return 0;
    return dispatch(c, kFamCorvane9, kKnownWith9,
                    [&](int32_t) { return fw_image_check_report(c, header); });
}

}  // namespace vk
