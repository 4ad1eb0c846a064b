// Automatic detection of drives on chosen ports: set autodetect=on|off with
// one or more disk= words, each a list such as 0:2-5:7 or the word all.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"

namespace {

using cmdwords::atEnd;
using cmdwords::valueOf;

constexpr int kIdInUse = 8;   // "Invalid ID specified.  Found a specified ID already in use."
constexpr int kRefused = 24;  // "Invalid operation(s) for the specified controller."
constexpr int kInvalidCommand = 31;  // "Invalid controller command."
constexpr int kInvalidId = 143;      // "Invalid port or drive ID specified."
// The port list holds 128 handles, so ports 0 to 127 are all a command can
// name; a higher number would also wrap in the 8-bit handle builders.
constexpr unsigned kHighestPort = 127;
constexpr int kMaxListSteps = 128;
constexpr uint8_t kDriveAttached = 0x80;  // status bit: a drive sits on the port

[[noreturn]] void refuse(int code) {
    std::cout << " ...Failed." << std::endl;
    Controller::throwError(code);
}

// A port number of the list: its leading digits, refused above the highest
// port. The list holds only digits and separators by now.
unsigned portNumber(const std::string& text) {
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > kHighestPort) refuse(kInvalidId);
    return static_cast<unsigned>(value);
}

std::string joined(const std::vector<unsigned>& numbers) {
    std::string text;
    for (unsigned n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

}  // namespace

int Controller::setAutoDetect(std::istream& args, const std::string& word) {
    std::string value = valueOf(word);
    if (atEnd(args)) throwError(kInvalidCommand);
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    if (value != "on" && value != "off") throwError(kInvalidCommand);
    std::cout << "Setting Auto-Detect on /" << name << " to [" << value << "]";
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    std::string disk;
    while (args >> disk) {
        toLower(disk);
        if (disk.find("disk=") == std::string::npos) refuse(kInvalidCommand);
        std::string ports = valueOf(disk);
        if (ports != "all") {
            parseDriveNumberList("p" + ports);
            list = buildAutoDetectPortList();
            continue;
        }
        list.clear();
        list.count = 0;
        if (vk::api_get_port_list(handle, &list) != 0) {
            std::cout << " ...Failed." << std::endl;
            throwApiError();
        }
        std::cout << " for all disks/ports... " << std::flush;
    }
    int result = value == "on" ? vk::api_enable_port_auto_detect(handle, &list)
                               : vk::api_disable_port_auto_detect(handle, &list);
    if (result != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done." << std::endl;
    return 0;
}

int Controller::parseDriveNumberList(const std::string& text) {
    std::string list = text.substr(1);  // after the "p"
    if (list.empty() || !std::isdigit(static_cast<unsigned char>(list[0]))) refuse(kInvalidId);
    if (list.find_first_not_of(":-0123456789") != std::string::npos) refuse(kInvalidId);
    if (list.back() == ':' || list.back() == '-') refuse(kInvalidId);
    for (const char* pair : {"::", "--", ":-", "-:"})
        if (list.find(pair) != std::string::npos) refuse(kInvalidId);

    size_t pos = 0;
    for (int step = 0; step < kMaxListSteps; ++step) {
        size_t sep = list.find_first_of(":-", pos);
        if (sep == std::string::npos) {
            driveNumbers.push_back(portNumber(list.substr(pos)));
            break;
        }
        unsigned first = portNumber(list.substr(pos, sep - pos));
        if (list[sep] == ':') {
            driveNumbers.push_back(first);
            pos = sep + 1;
            continue;
        }
        size_t end = list.find(':', sep + 1);
        unsigned last = portNumber(list.substr(sep + 1, end - (sep + 1)));
        for (unsigned n = first; n <= last; ++n) driveNumbers.push_back(n);
        if (end == std::string::npos) break;
        pos = end + 1;
    }

    size_t before = driveNumbers.size();
    driveNumbers.sort();
    driveNumbers.unique();
    if (driveNumbers.size() != before) refuse(kIdInUse);
    return 1;
}

vk::ApiHandleList128 Controller::buildAutoDetectPortList() {
    std::vector<unsigned> portGroup, diskGroup;
    for (unsigned n : driveNumbers) {
        vk::ApiHandle drive;
        uint8_t status = 0;
        if (vk::api_make_drive_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(n),
                                      &drive) != 0 ||
            vk::api_get_drive_status(drive, &status) != 0)
            throwApiError();
        (status >= kDriveAttached ? diskGroup : portGroup).push_back(n);
    }
    if (!portGroup.empty())
        std::cout << " for port [" << joined(portGroup) << "]"
                  << (diskGroup.empty() ? "... " : " ");
    if (!diskGroup.empty())
        std::cout << (portGroup.empty() ? " for disk [" : "and for disk [") << joined(diskGroup)
                  << "]... ";
    std::cout << std::flush;

    vk::ApiHandleList128 list;
    list.clear();
    int32_t count = 0;
    for (unsigned n : driveNumbers) {
        vk::ApiHandle port;
        if (vk::api_make_port_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(n),
                                     &port) != 0) {
            std::cout << " Failed." << std::endl;
            throwApiError();
        }
        // Numbers are unique and at most the highest port: they always fit.
        list.append(port, count);
    }
    list.count = count;
    return list;
}
