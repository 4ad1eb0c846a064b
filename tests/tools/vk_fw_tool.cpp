// Test driver for the firmware calls: checks an image file against a
// controller, prints the diagnostic report, downloads the image. Prints the
// library's error text on failure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/tools/last_error.h"
#include "vk_cli/access/api/firmware.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_seam.h"

using namespace vk;

namespace {

// Delegates to the shared printer of the library's last error; its return value is the exit
// status.
int fail() {
    return vktool::printLastError();
}

int usage() {
    std::fprintf(stderr, "usage: vk_fw_tool check|report|download CTL FILE\n");
    return 2;
}

int check(ApiHandle c, const char* file) {
    ApiFirmwareCompat r;
    if (api_check_firmware_image(c, file, 0, &r) != 0) return fail();
    // The new firmware name prints with at most 16 characters, so that field needs no terminator.
    // The other fields print as full strings.
    std::printf("new firmware: %.16s\n", r.new_firmware);
    std::printf("current firmware: %s\n", r.current_firmware);
    std::printf("driver: %s (flag %u)\n", r.driver_version, r.driver_flag);
    std::printf("api: %s (flag %u)\n", r.api_version, r.api_flag);
    return 0;
}

int report(ApiHandle c, const char* file) {
    FirmwareImageHeader h;
    int fd = sys::os().open(file, O_RDONLY);
    // Only one header's worth of bytes is read from the file. A failed open or a short read is
    // reported as a usage error (status 2), not as a library error.
    if (fd < 0 || sys::os().read(fd, &h, sizeof h) != ssize_t(sizeof h)) return usage();
    sys::os().close(fd);
    return api_report_firmware_image(c, &h, 0) != 0 ? fail() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    std::string cmd = argv[1];
    ApiHandle c;
    if (api_make_controller_handle(uint8_t(std::strtoul(argv[2], nullptr, 0)), &c) != 0)
        return fail();
    if (cmd == "check") return check(c, argv[3]);
    if (cmd == "report") return report(c, argv[3]);
    if (cmd == "download") {
        // The record is cleared first, so a failure that records nothing (flags 0) prints "(none
        // recorded)" instead of an older message.
        err_clear();
        if (api_download_firmware_file(c, argv[3]) == 0) return 0;
        if (err_record().flags == 0) return std::printf("error: (none recorded)\n"), 1;
        return fail();
    }
    return usage();
}
