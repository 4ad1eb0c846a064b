// The diagnostic report of a controller and its old-style listing.
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr const char* kCliVersion = "2.01.09.004";
constexpr const char* kHostArchitecture = "x86 (32 bit)";
using vk::kFamilyTarsis;
constexpr uint32_t kTypeNone = 0xFFFFFFFFu;
constexpr uint32_t kTypeDisk = 12;
constexpr uint8_t kNoUnit = 255;

// Empty when no shell exists, so the report header can still be printed without one.
std::string hostName() {
    return g_shell ? g_shell->getHostName(false) : std::string();
}

// Local time formatted as hours:minutes:seconds, then day, abbreviated month and year. It is an
// empty string if the local time cannot be computed or the text does not fit in 64 bytes.
std::string timeStamp() {
    struct tm tm = {};
    vk::sys::OsSeam& os = vk::sys::os();
    if (!os.localtime(os.time(), &tm)) return "";
    char text[64];
    if (strftime(text, sizeof text, "%H:%M:%S %d-%b-%Y", &tm) == 0) return "";
    return text;
}

std::string capacityText(uint64_t blocks) {
    char text[Shell::kCapacityTextSize];
    Shell::formatCapacity(blocks, text);
    return text;
}

// Joins the low word [0] and the high word [1] into one 64-bit block count; for example {0, 1}
// gives 4294967296.
uint64_t blocksOf(const uint32_t words[2]) {
    return uint64_t(words[0]) | uint64_t(words[1]) << 32;
}

}  // namespace

void Controller::printDiagHeader() {
    // Each value is fetched in the order of the lines, so that a getter's
    // error appears in place.
    std::cout << "### Time Stamp:        " << timeStamp() << "\n";
    std::cout << "### Host Name:         " << hostName() << "\n";
    std::cout << "### Host Architecture: " << kHostArchitecture << "\n";
    std::cout << "### OS Version:        " << getOsVersion() << "\n";
    std::string value = getModel();
    std::cout << "### Model:             " << value << "\n";
    value = getSerialNumber();
    std::cout << "### Serial #:          " << value << "\n";
    std::cout << "### Controller ID:     " << number << "\n";
    std::cout << "### CLI Version:       " << kCliVersion << "\n";
    std::cout << "### API Version:       " << vk::api_get_version() << "\n";
    value = getDriverVersion();
    std::cout << "### Driver Version:    " << value << "\n";
    value = getFirmwareVersion();
    std::cout << "### Firmware Version:  " << value << "\n";
    value = getBiosVersion();
    std::cout << "### BIOS Version:      " << value << "\n";
    value = getMemorySizeText();
    std::cout << "### Available Memory:  " << value << std::endl;
}

void Controller::showDiagReport() {
    // Zero-filled, so any bytes the log call leaves unwritten end the text rather than add to it.
    std::vector<char> buffer(vk::kControllerLogSize, '\0');
    // A nonzero return aborts the report before anything, even the header, is printed.
    if (g_actionLog->getControllerDiagLog(handle, buffer.data()) != 0) throwApiError();
    // The log ends at its first NUL: the rest of the buffer is not text.
    std::string text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    text = withUnixLineEnds(text);

    std::cout << "\n";
    printDiagHeader();
    std::cout << "\n" << std::string(74, '=') << "\n";
    std::cout << "Diagnostic Information on Controller //" << hostName() << "/" << name << " ..."
              << "\n";
    std::cout << std::string(74, '-') << "\n\n";
    std::cout << text << std::endl;
    // The BBU status word is read only for families above Tarsis that have a BBU object reporting
    // "On"; otherwise the report ends with the log text.
    if (family > kFamilyTarsis && bbu && bbu->getOnlineState() == "On") {
        uint32_t word = 0;
        if (vk::api_get_bbu_status_word(handle, &word) != 0) throwApiError();
        // std::dec restores decimal output, so later numbers on std::cout are not printed in hex.
        std::cout << "BBU status word : 0x" << std::hex << word << std::dec << std::endl;
    }
}

// All nine values are fetched before any line is printed, so a failing call throws before the
// controller block is half written.
void Controller::showLegacyInfo() {
    struct Query {
        const char* label;
        int32_t (*call)(vk::ApiHandle, char*);
        size_t size;
        const char* preset;
    };
    // A captureless lambda converts to the plain function pointer that Query::call holds.
    auto driver = [](vk::ApiHandle h, char* out) { return vk::api_get_driver_version(h, out); };
    const Query queries[] = {
        {"Driver:   ", driver, 128, "N/A"},
        {"Model:    ", vk::api_get_controller_model, 64, "NOT COMPATIBLE"},
        {"FW:       ", vk::api_get_controller_firmware_version, 32, "N/A"},
        {"BIOS:     ", vk::api_get_controller_bios_version, 32, "N/A"},
        {"Monitor:  ", vk::api_get_controller_monitor_version, 32, "N/A"},
        {"Serial #: ", vk::api_get_controller_serial, 32, "N/A"},
        {"PCB:      ", vk::api_get_controller_pcb_version, 32, "N/A"},
        {"PCHIP:    ", vk::api_get_controller_pchip_version, 32, "N/A"},
        {"ACHIP:    ", vk::api_get_controller_achip_version, 32, "N/A"},
    };
    std::vector<std::string> values;
    for (const Query& q : queries) {
        std::vector<char> text(q.size, '\0');
        // The preset is copied in first and always leaves the last byte NUL. A call that writes
        // nothing then shows the preset; the model, for example, shows NOT COMPATIBLE.
        strncpy(text.data(), q.preset, q.size - 1);
        if (q.call(handle, text.data()) != 0) throwApiError();
        values.push_back(deviceText(text.data(), q.size));
    }
    std::cout << "Controller: c" << number << "\n-------------\n";
    // values[i] lines up with queries[i] because exactly one value was pushed per query, in order.
    for (size_t i = 0; i < values.size(); ++i) std::cout << queries[i].label << values[i] << "\n";
    std::cout << "\n" << std::endl;
    showLegacyUnitList();
    std::cout << std::endl;
    showLegacyPortList();
}

void Controller::showLegacyUnitList() {
    coverUnits();
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    if (vk::api_get_unit_list(handle, &list) != 0) throwApiError();
    // A count outside 0..capacity is treated as an empty list, so neither loop indexes past
    // handles.
    if (list.count < 0 || list.count > static_cast<int>(list.capacity)) list.count = 0;
    std::vector<uint32_t> types;
    int count = 0;
    for (int i = 0; i < list.count; ++i) {
        uint32_t type = kTypeNone;
        if (vk::api_get_unit_type(list.handles[i], &type) != 0) throwApiError();
        types.push_back(type);
        // Entries of kTypeNone and kTypeDisk are left out here and skipped by the second loop, so
        // the printed "# of units" equals the number of unit lines that follow.
        if (type != kTypeNone && type != kTypeDisk) ++count;
    }
    std::cout << "# of units: " << count << std::endl;
    for (int i = 0; i < list.count; ++i) {
        if (types[i] == kTypeNone || types[i] == kTypeDisk) continue;
        const vk::ApiHandle& unit = list.handles[i];
        char typeText[Shell::kLegacyUnitTypeTextSize];
        Shell::getLegacyUnitTypeText(types[i], typeText);
        uint32_t blocks[2] = {0, 0};
        if (vk::api_get_unit_capacity(unit, blocks) != 0) throwApiError();
        uint8_t flags = 0;
        if (vk::api_get_unit_flags(unit, &flags) != 0) throwApiError();
        uint8_t status = 0;
        if (vk::api_get_unit_status(unit, &status) != 0) throwApiError();
        char statusText[Shell::kLegacyUnitStatusTextSize];
        Shell::getLegacyUnitStatusText(status, statusText);
        std::string progress;
        // Only these four status codes get a progress suffix; a percent of 47, for example,
        // appends " (47%)".
        if (status == 251 || status == 247 || status == 223 || status == 175) {
            int32_t percent = 0;
            if (vk::api_get_unit_progress(unit, &percent) != 0) throwApiError();
            progress = " (" + std::to_string(percent) + "%)";
        }
        uint8_t c = 0, l3 = 0, n = 0, l1 = 0, l2 = 0;
        // Of the decoded fields only n is used, as the unit number that is printed.
        if (vk::api_decode_unit_handle(unit, &c, &l3, &n, &l1, &l2) != 0) throwApiError();
        std::cout << "\tUnit " << int(n) << ": " << typeText << " "
                  << capacityText(blocksOf(blocks)) << " ( " << blocksOf(blocks)
                  << " blocks): " << statusText << progress << std::endl;
    }
}

void Controller::showLegacyPortList() {
    int32_t count = 0;
    if (vk::api_get_controller_port_count(handle, &count) != 0) throwApiError();
    std::cout << "# of ports: " << count << std::endl;
    // The loop runs over the port count the controller reports, and i doubles as the port number
    // for the drive handle.
    for (int i = 0; i < count; ++i) {
        vk::ApiHandle drive;
        if (vk::api_make_drive_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(i),
                                      &drive) != 0)
            throwApiError();
        // "N/A" remains if the library leaves the buffer untouched; deviceText later bounds each
        // read by the array size.
        char model[64] = "N/A";
        char serial[32] = "N/A";
        if (vk::api_get_drive_model(drive, model) != 0) throwApiError();
        if (vk::api_get_drive_serial(drive, serial) != 0) throwApiError();
        uint32_t blocks[2] = {0, 0};
        if (vk::api_get_drive_capacity(drive, blocks) != 0) throwApiError();
        uint8_t status = 0;
        if (vk::api_get_drive_status(drive, &status) != 0) throwApiError();
        vk::ApiHandle unitHandle = vk::ApiHandle::blank();
        if (vk::api_get_drive_unit(drive, &unitHandle) != 0) continue;  // no line for it
        // unit starts as kNoUnit, so a decode that leaves it unwritten prints "(NO UNIT)".
        uint8_t c = 0, l3 = 0, unit = kNoUnit, l1 = 0, l2 = 0;
        if (vk::api_decode_unit_handle(unitHandle, &c, &l3, &unit, &l1, &l2) != 0) throwApiError();
        std::string statusText = getDriveStatusText(status);
        // Status 0 prints only the status text, with no model, capacity or unit.
        if (status == 0) {
            std::cout << "\tPort " << i << ": " << statusText << std::endl;
            continue;
        }
        std::cout << "\tPort " << i << ": " << deviceText(model, sizeof model) << " "
                  << deviceText(serial, sizeof serial) << " " << capacityText(blocksOf(blocks))
                  << " (" << blocksOf(blocks) << " blocks): " << statusText << std::flush;
        vk::ApiHandle unitOfPort;
        // The unit handle is rebuilt from the controller number and the decoded unit number, with
        // the other fields 255, so that its type can be queried.
        if (vk::api_make_unit_handle(static_cast<uint8_t>(number), 255, unit, 255, 255,
                                     &unitOfPort) != 0)
            throwApiError();
        uint32_t type = kTypeNone;
        // A unit whose type is kTypeDisk is reported as no unit. A failed type query leaves the
        // decoded unit number in place, since the type stays kTypeNone.
        if (vk::api_get_unit_type(unitOfPort, &type) == 0 && type == kTypeDisk) unit = kNoUnit;
        if (unit == kNoUnit)
            std::cout << "(NO UNIT)" << std::endl;
        else
            std::cout << "(unit " << int(unit) << ")" << std::endl;
    }
}
