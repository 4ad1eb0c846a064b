// The attribute lines of a drive port: "/cN/pM <label> = <value>".
#include <cstdio>
#include <iostream>
#include <sstream>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyCorvane;
using vk::kFamilyErraltSXBus;
using vk::kFamilyHalvane;
constexpr int kNotForFamily = 34;  // "Invalid port command of the controller."
// Thrown when requireDrive reads status 0 and when the empty-port test in showAttributeLine finds
// the port empty.
constexpr int kEmptyPort = 20;
// Thrown by showSmart when the drive's interface code is a SAS one.
constexpr int kSmartNotForSas = 142;
// A power-on-hours value of this number prints as "N/A".
constexpr uint32_t kHoursUnknown = 65535;
// Bytes of SMART data read and dumped; at 16 per line this makes 32 lines.
constexpr size_t kSmartSize = 512;

// Which families a keyword serves.
enum Gate { kAny, kAboveCorvane, kErraltSXAndUp, kHalvaneOnly };

// The message of the library's last error, taken through lastApiError when called.
std::string errorMessage() {
    return lastApiError().getMessage();
}

// A value that could not be read: the failure is shown in place, then the
// value line, which has no value to show. The command goes on, and ends as
// failed.
void showReadFailure() {
    std::cout << "...Error! " << std::endl << errorMessage() << std::endl;
    std::cout << "N/A" << std::endl;
    noteFailedRead();
}

// Codes 3 and 7 are the two SAS entries of the port interface table, SAS Direct and SAS Enclosure.
bool isSas(uint8_t interfaceCode) {
    return interfaceCode == 3 || interfaceCode == 7;
}

// Only the supported line may show both speeds; for the current speed, 3 gives "unknown".
const char* linkSpeedText(uint8_t speeds, bool supported) {
    if (speeds == 1) return "1.5 Gbps";
    if (speeds == 2) return "3.0 Gbps";
    if (speeds == 3 && supported) return "1.5 Gbps and 3.0 Gbps";
    return "unknown";
}

}  // namespace

// Shared guard of the single-value printers: a failed status query throws the library error,
// status 0 throws 20, and any other status is returned, e.g. for showStatus to print.
uint8_t Port::requireDrive() {
    uint8_t status = 0;
    if (vk::api_get_drive_status(handle, &status) != 0) throwApiError();
    if (status == 0) throwError(kEmptyPort);
    return status;
}

void Port::showAttribute(const std::string& word) {
    // A value that cannot be read ends only its own line: its error stands in
    // place of the line (lines of its own stay as far as they got), the next
    // attribute goes on and the command ends as failed. A refusal (a catalog
    // error) still ends the command.
    try {
        showAttributeLine(word);
    } catch (VK_Exception& e) {
        // Only exceptions with code 0 are reported as a failed line and swallowed; coded ones,
        // such as 20 and 34 from showAttributeLine, end the command.
        if (e.getCode() != 0) throw;
        reportFailedRow(e);
    }
}

void Port::showAttributeLine(const std::string& word) {
    // One entry per keyword: its printer, its family gate and whether the empty-port test is
    // skipped.
    struct Row {
        const char* word;
        void (Port::*print)();
        Gate gate;
        bool noEmptyTest;  // the printer tests the drive itself, or nothing
    };
    static const Row kRows[] = {
        {"status", &Port::showStatus, kAny, true},
        {"model", &Port::showModel, kAny, true},
        {"serial", &Port::showSerial, kAny, true},
        {"capacity", &Port::showCapacity, kAny, true},
        {"smart", &Port::showSmart, kAny, true},
        {"unit", &Port::showUnit, kAny, false},
        {"firmware", &Port::showFirmware, kAny, true},
        {"drvintf", &Port::showDriveInterface, kErraltSXAndUp, false},
        {"ports", &Port::showDrivePorts, kErraltSXAndUp, false},
        {"connections", &Port::showConnections, kErraltSXAndUp, false},
        {"wwn", &Port::showWwn, kHalvaneOnly, true},
        {"rasect", &Port::showReallocatedSectors, kErraltSXAndUp, false},
        {"pohrs", &Port::showPowerOnHours, kErraltSXAndUp, false},
        {"temperature", &Port::showTemperature, kErraltSXAndUp, false},
        {"spindlespd", &Port::showSpindleSpeed, kErraltSXAndUp, false},
        {"identify", &Port::showIdentify, kErraltSXAndUp, false},
        {"ncq", &Port::showQueuing, kErraltSXAndUp, false},
        {"iostat", &Port::showIostat, kAboveCorvane, false},
        {"lspeed", &Port::showLinkSpeed, kErraltSXAndUp, false},
    };
    int family = owner->getFamily();
    // driveinfo expands into three keywords, each passed through showAttribute, so a failed read
    // in one still lets the other two print.
    if (word == "driveinfo") {
        showAttribute("drvintf");
        showAttribute("ports");
        showAttribute("connections");
        return;
    }
    for (const Row& row : kRows) {
        if (word != row.word) continue;
        // The gate is checked before any read, e.g. "wwn" on any family but kFamilyHalvane, or
        // "lspeed" below kFamilyErraltSX, throws 34.
        if ((row.gate == kAboveCorvane && family <= kFamilyCorvane) ||
            (row.gate == kErraltSXAndUp && family < vk::kFamilyErraltSX) ||
            (row.gate == kHalvaneOnly && family != kFamilyHalvane))
            throwError(kNotForFamily);
        // Entries marked false get the empty test here, so an empty port throws 20 before the
        // printer runs.
        if (!row.noEmptyTest && isEmpty()) throwError(kEmptyPort);
        (this->*row.print)();
        return;
    }
    // An unknown keyword prints a message and returns normally, with no exception and no
    // failed-read note.
    std::cout << "'" << word << "' is not a valid port parameter of the show command." << std::endl;
}

void Port::writeAllAttributeNames(std::string& out) {
    int family = owner->getFamily();
    // Every family lists these five words; more are added only from kFamilyErraltSX up.
    out = "status model firmware serial capacity ";
    std::string driveType = "SATA";
    if (family >= vk::kFamilyErraltSX) {
        if (family > kFamilyErraltSXBus) out += "wwn drvintf ports connections ";
        if (family > vk::kFamilyErraltSX) out += "rasect pohrs temperature spindlespd ";
        out += "lspeed ncq identify ";
        // The drive type is read only for these families; below kFamilyErraltSX it stays "SATA",
        // so "smart" is listed there, as showSmart also assumes.
        driveType = getInterfaceText(0);
    }
    out += "unit ";
    // A drive whose type text is anything but "SATA", e.g. "SAS" or "None", gets no smart word.
    if (driveType == "SATA") out += "smart ";
}

void Port::showStatus() {
    uint8_t status = requireDrive();
    std::cout << path << " Status = " << Controller::getDriveStatusText(status) << std::endl;
}

void Port::showModel() {
    requireDrive();
    char model[64] = "N/A";
    if (vk::api_get_drive_model(handle, model) != 0) throwApiError();
    std::cout << path << " Model = " << deviceText(model, sizeof model) << std::endl;
}

void Port::showSerial() {
    requireDrive();
    char serial[32] = "N/A";
    if (vk::api_get_drive_serial(handle, serial) != 0) throwApiError();
    std::cout << path << " Serial = " << deviceText(serial, sizeof serial) << std::endl;
}

void Port::showCapacity() {
    requireDrive();
    uint32_t blocks[2] = {0, 0};
    if (vk::api_get_drive_capacity(handle, blocks) != 0) throwApiError();
    // The two 32-bit words are joined low word first, so blocks {5, 1} give 4294967301.
    uint64_t count = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    std::cout << path << " Capacity = " << Controller::formatCapacity(count) << " (" << count
              << " Blocks)" << std::endl;
}

void Port::showFirmware() {
    requireDrive();
    char firmware[32] = {};
    if (vk::api_get_drive_firmware_version(handle, firmware) != 0) throwApiError();
    std::cout << path << " Firmware Version = " << deviceText(firmware, sizeof firmware)
              << std::endl;
}

void Port::showUnit() {
    // getUnitName throws 20 on an empty port and turns a drive in no unit into "N/A".
    std::string unit = getUnitName();
    std::cout << path << " Belongs to Unit = " << unit << std::endl;
}

void Port::showSmart() {
    // Families 3 and 4 tell no drive interface; their drives are SATA drives
    // (as the attribute list of "show all" takes them), and the library
    // serves their SMART data.
    if (owner->getFamily() > kFamilyCorvane) {
        uint8_t code = 0;
        if (vk::api_get_drive_interface(handle, &code) != 0) throwApiError();
        // A SAS interface code refuses SMART with 142 before any heading is printed.
        if (isSas(code)) throwError(kSmartNotForSas);
    }
    // The heading is printed before the drive check, so an empty port's error follows the heading.
    std::cout << "\n" << path << " Drive SMART Data:\n" << std::flush;
    requireDrive();
    uint8_t data[kSmartSize] = {};
    // SMART data is read through the global action log object; a nonzero return throws the
    // library's last error.
    if (g_actionLog->getDriveSmartData(handle, data) != 0) throwApiError();
    std::string text;
    char cell[4];
    for (size_t i = 0; i < kSmartSize; ++i) {
        // Three characters plus the terminator fill cell exactly; a line break follows every 16th
        // byte.
        snprintf(cell, sizeof cell, "%02X ", data[i]);
        text += cell;
        if ((i + 1) % 16 == 0) text += "\n";
    }
    std::cout << text << "\n" << std::flush;
}

void Port::showDriveInterface() {
    // The interface is read twice, so the first line is already printed when the second read
    // throws.
    std::string type = getInterfaceText(0);
    std::cout << path << " Drive Type = " << type << std::endl;
    std::string interface = getInterfaceText(1);
    std::cout << path << " Interface Type = " << interface << std::endl;
}

void Port::showCount(const char* label, int32_t (*call)(vk::ApiHandle, uint32_t*),
                     const char* unit) {
    // The label is flushed before the read so that a failure from showReadFailure appears right
    // after it.
    std::cout << path << label << std::flush;
    uint32_t value = 0;
    if (call(handle, &value) != 0) {
        showReadFailure();
        return;
    }
    // The value is printed as signed, so 0xFFFFFFFF shows -1.
    std::cout << static_cast<int32_t>(value) << unit << std::endl;
}

void Port::showDrivePorts() {
    showCount(" Drive Ports = ", vk::api_get_drive_port_count, "");
}

void Port::showConnections() {
    showCount(" Drive Connections = ", vk::api_get_drive_connection_count, "");
}

void Port::showReallocatedSectors() {
    showCount(" Reallocated Sectors = ", vk::api_get_drive_reallocated_sectors, "");
}

void Port::showSpindleSpeed() {
    showCount(" Spindle Speed = ", vk::api_get_drive_spindle_speed, " RPM");
}

void Port::showTemperature() {
    std::cout << path << " Temperature = " << std::flush;
    int32_t celsius = 0;
    if (vk::api_get_drive_temperature(handle, &celsius) != 0) {
        showReadFailure();
        return;
    }
    // A temperature of -1 from the library prints as "Not available".
    if (celsius == -1)
        std::cout << "Not available" << std::endl;
    else
        std::cout << celsius << " deg C" << std::endl;
}

void Port::showPowerOnHours() {
    std::cout << path << " Power On Hours = " << std::flush;
    uint32_t hours = 0;
    // Unlike the count lines, a failure here throws after marking the line; showAttribute then
    // decides by the exception's code whether the command goes on.
    if (vk::api_get_drive_power_on_hours(handle, &hours) != 0) {
        std::cout << "...Error! " << std::endl;
        throwApiError();
    }
    if (hours == kHoursUnknown)
        std::cout << "N/A" << std::endl;
    else
        std::cout << static_cast<int32_t>(hours) << std::endl;
}

void Port::showWwn() {
    std::cout << path << " WWN = " << std::flush;
    uint8_t wwn[8] = {};
    if (vk::api_get_drive_wwn(handle, wwn) != 0) {
        std::cout << "... Error." << std::endl;
        throwApiError();
    }
    char text[17];
    // Eight bytes become 16 lowercase hex digits; the last snprintf puts the terminator at
    // text[16].
    for (int i = 0; i < 8; ++i) snprintf(text + 2 * i, 3, "%02x", wwn[i]);
    std::cout << text << std::endl;
}

void Port::showQueuing() {
    // Families above kFamilyErraltSXBus label both lines "Queuing" instead of "NCQ" and prefix a
    // failed supported read with "Error".
    bool halvane = owner->getFamily() > kFamilyErraltSXBus;
    const char* supported = halvane ? " Queuing Supported = " : " NCQ Supported = ";
    const char* enabled = halvane ? " Queuing Enabled = " : " NCQ Enabled = ";
    uint8_t value = 0;
    if (vk::api_get_drive_queuing_supported(handle, &value) == 0) {
        std::cout << path << supported << (value ? "Yes" : "No") << std::endl;
    } else {
        std::cout << path << supported << (halvane ? "Error" : "") << errorMessage() << std::endl;
        noteFailedRead();
    }
    // The enabled read runs even when the supported read failed; each failure is noted on its own.
    value = 0;
    if (vk::api_get_drive_queuing_enabled(handle, &value) == 0) {
        std::cout << path << enabled << (value ? "Yes" : "No") << std::endl;
    } else {
        std::cout << path << enabled << "Error" << errorMessage() << std::endl;
        noteFailedRead();
    }
}

void Port::showLinkSpeed() {
    // Two lines, each ended only by its own failed read.
    uint8_t speeds = 0;
    // A failed supported read is reported in place and the current speed is still read; a failed
    // current-speed read throws to showAttribute.
    if (vk::api_get_drive_link_speed_supported(handle, &speeds) != 0)
        reportFailedRow(lastApiError());
    else
        std::cout << path << " Link Speed Supported = " << linkSpeedText(speeds, true) << std::endl;
    uint8_t speed = 0;
    if (vk::api_get_drive_link_speed(handle, &speed) != 0) throwApiError();
    std::cout << path << " Link Speed = " << linkSpeedText(speed, false) << std::endl;
}
