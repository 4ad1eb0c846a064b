// Firmware update of the newer families: the library compares the image with
// the controller, the driver and itself; the versions are shown side by side
// with a recommendation and the user confirms, unless forced. The download is
// logged, and the new image runs after the next reboot.
#include <cstddef>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/access/api/firmware.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kBadImageName = 95;  // "Invalid image filename or update command syntax."

// The version columns of the comparison table.
constexpr int kVersionColumn = 20, kApiColumn = 18;
constexpr size_t kRuleWidth = 72;
// The image's version text runs on into the record's spare bytes.
constexpr size_t kNewVersionRoom =
    sizeof(vk::ApiFirmwareCompat) - offsetof(vk::ApiFirmwareCompat, new_firmware);

const char* const kWarning =
    "\n"
    "Warning: Updating the firmware can render the device driver and/or\n"
    "management tools incompatible. Before you update the firmware,\n"
    "it is recommended that you:\n\n"
    "1) Back up your data.\n\n"
    "2) Make sure you have a copy of the current firmware image so that\n"
    "you can roll back, if necessary.\n\n"
    "3) Close all applications.\n";

// The verdict by the library's flag (row) and the driver's (column: 0 not
// compatible, 1 compatible).
const char* const kVerdicts[2][2] = {
    {"Neither management tools nor drive are compatible with the new firmware.\n"
     "Recommendation: Update tools and driver and then update the firmware.\n",
     "Current management tools are not compatible with the new firmware.\n"
     "Recommendation: Update tools and then update the firmware.\n"},
    {"Current driver is not compatible with the new firmware.  \n"
     "Recommendation: Update driver and then update the firmware.\n",
     "Both API and Driver are compatible with the new firmware.\n"
     "Recommendation: proceed to update.\n"},
};

// A version text of the record, up to its NUL or the end of its room.
std::string versionText(const char* field, size_t room) {
    return deviceText(field, room);
}

}  // namespace

int ControllerRindle::checkFirmwareImage(const std::string& file, vk::ApiFirmwareCompat& record) {
    std::cout << "\nExamining compatibility data from firmware image and /" << name << " ... "
              << std::flush;
    std::memset(&record, 0, sizeof record);
    if (vk::api_check_firmware_image(handle, file.c_str(), 0, &record) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    if (record.firmware_flag == 0) {
        std::cout << "incompatible, skipping." << std::endl;
        return -1;
    }
    std::cout << "Done." << std::endl;
    return 0;
}

int ControllerRindle::showFirmwareCompatibility(const std::string& file) {
    vk::ApiFirmwareCompat record;
    if (checkFirmwareImage(file, record) != 0) return -1;
    const char* newVersion =
        reinterpret_cast<const char*>(&record) + offsetof(vk::ApiFirmwareCompat, new_firmware);
    std::cout << "\nNew-Firmware        Current-Firmware    Current-Driver      Current-API \n"
              << std::string(kRuleWidth, '-') << "\n"
              << Shell::padString(versionText(newVersion, kNewVersionRoom), kVersionColumn)
              << Shell::padString(
                     versionText(record.current_firmware, sizeof record.current_firmware),
                     kVersionColumn)
              << Shell::padString(versionText(record.driver_version, sizeof record.driver_version),
                                  kVersionColumn)
              << Shell::padString(versionText(record.api_version, sizeof record.api_version),
                                  kApiColumn)
              << "\n\n";
    // Driver flags 1 and 2 both mean the driver can run the new firmware.
    const unsigned api = record.api_flag, driver = record.driver_flag;
    if (api > 1 || driver > 2) {
        std::cout << "Failed firmware image compatibility check [API: " << api
                  << ", DRV: " << driver << "].\n";
        return -1;
    }
    std::cout << kVerdicts[api][driver != 0 ? 1 : 0] << "\n";
    return 0;
}

int ControllerRindle::updateFirmware(const std::string& file, bool force, bool warning) {
    // The name travels in the compatibility record's storage: a name that
    // does not fit there with its terminator is refused, never cut.
    if (file.size() >= sizeof(vk::ApiFirmwareCompat)) throwError(kBadImageName);
    if (force) {
        vk::ApiFirmwareCompat record;
        if (checkFirmwareImage(file, record) != 0) return 0;
    } else {
        if (warning) std::cout << kWarning;
        if (showFirmwareCompatibility(file) != 0) return 0;
        std::stringstream question;
        question << "Given the above recommendation...";
        if (!g_shell->confirm(question)) return 0;
    }
    std::cout << "Downloading the firmware from file " << file << " ... " << std::flush;
    if (g_actionLog->downloadFirmware(handle, file.c_str()) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done. \nThe new image will take effect after reboot." << std::endl;
    return 0;
}
