// The drive list of a unit command: "p" and port numbers joined by ":" for
// single drives and "-" for ranges (p0:2:4-7), and the check of the listed
// drives against the controller.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <vector>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"

namespace {

constexpr int kInvalidDrives = 144;  // "Invalid drive(s) specified."
constexpr int kDuplicateDrive = 8;  // "Invalid ID specified.  Found a specified ID already in use."
constexpr int kTooManyDrives = 140;    // "Number of specified drives exceeds limit for a unit."
constexpr int kMixedInterfaces = 139;  // mixed SATA and SAS drives
constexpr int kJbodOnSas = 141;        // "JBOD unit creation with SAS drive is not supported."

constexpr size_t kMaxItems = 128;  // items of a list beyond these are not read
constexpr int kMaxPorts = 128;     // ports 0..127: a drive handle holds the port in one byte
constexpr int kFamilyCountsPorts = 7;
constexpr int kFamilyWithDriveFlags = 4;
constexpr uint8_t kDriveUsable = 0x80;    // status bit: a drive the controller can use
constexpr uint8_t kForeignConfig = 0x01;  // drive flag: carries a unit of no controller here
constexpr int kTypeJbod = 15;

// Interfaces: 1 SATA, 5 SATA behind an enclosure, 3 SAS, 7 SAS behind one.
int interfaceKind(uint8_t interface) {
    if (interface == 1 || interface == 5) return 1;
    if (interface == 3 || interface == 7) return 2;
    return 0;
}

}  // namespace

int LogicalDisk::parseDriveList(const std::string& word) {
    if (word.size() < 2 || !isdigit(static_cast<unsigned char>(word[1])))
        throwCatalogError(kInvalidDrives);
    std::string list = word.substr(1);
    if (list.find_first_not_of("0123456789:-") != std::string::npos || list.back() == ':' ||
        list.back() == '-' || list.find("::") != std::string::npos ||
        list.find("--") != std::string::npos || list.find(":-") != std::string::npos ||
        list.find("-:") != std::string::npos)
        throwCatalogError(kInvalidDrives);

    // A port the controller does not have is refused here, before a number is
    // expanded or handed on: a drive handle keeps only the low byte of the
    // number, so p256 would otherwise name port 0.
    int32_t ports = 0;
    if (vk::api_get_controller_port_count(controller->getHandle(), &ports) != 0)
        throwLastApiError();
    int limit = std::min<int>(ports, kMaxPorts);
    size_t at = 0;
    auto readNumber = [&]() {
        size_t start = at;
        unsigned value = 0;
        while (at < list.size() && isdigit(static_cast<unsigned char>(list[at]))) {
            value = value * 10 + unsigned(list[at] - '0');
            if (value >= unsigned(limit)) throwCatalogError(kInvalidDrives);
            ++at;
        }
        if (at == start) throwCatalogError(kInvalidDrives);
        return value;
    };
    std::vector<unsigned> drives;
    for (size_t items = 0; items < kMaxItems && at < list.size(); ++items) {
        unsigned first = readNumber();
        if (at < list.size() && list[at] == '-') {
            ++at;
            unsigned last = readNumber();
            if (first >= last) {
                std::cout << "Disks specified in a range must be in ascending order.\n";
                throwCatalogError(kInvalidDrives);
            }
            for (unsigned d = first; d <= last; ++d) drives.push_back(d);
            // The end of a range runs to the next ":"; what follows the
            // number there is not read.
            at = list.find(':', at);
            if (at == std::string::npos) at = list.size();
        } else {
            drives.push_back(first);
        }
        if (at < list.size()) ++at;  // the ":"
    }
    driveList.insert(driveList.end(), drives.begin(), drives.end());
    size_t before = driveList.size();
    driveList.sort();
    driveList.unique();
    if (driveList.size() != before) throwCatalogError(kDuplicateDrive);
    return 1;
}

int LogicalDisk::checkDrives() {
    int family = controller->getFamily();
    int32_t limit = 0;
    if (family > kFamilyCountsPorts) {
        if (vk::api_get_controller_max_drives_per_unit(controller->getHandle(), &limit) != 0)
            throwLastApiError();
        if (static_cast<int32_t>(driveList.size()) > limit) throwCatalogError(kTooManyDrives);
    } else {
        if (vk::api_get_controller_port_count(controller->getHandle(), &limit) != 0)
            throwLastApiError();
        if (static_cast<int32_t>(driveList.size()) > limit) throwCatalogError(kInvalidDrives);
    }
    std::vector<unsigned> unusable;
    int kind = 0;
    for (unsigned port : driveList) {
        vk::ApiHandle drive;
        if (vk::api_make_drive_handle(static_cast<uint8_t>(controller->getNumber()),
                                      static_cast<uint8_t>(port), &drive) != 0)
            throwLastApiError();
        uint8_t status = 0;
        if (vk::api_get_drive_status(drive, &status) != 0) throwLastApiError();
        if (status < kDriveUsable) unusable.push_back(port);
        if (family > kFamilyWithDriveFlags) {
            uint8_t flags = 0;
            if (vk::api_get_drive_flags(drive, &flags) != 0) throwLastApiError();
            if (flags & kForeignConfig) unusable.push_back(port);
        }
        if (family > kFamilyCountsPorts) {
            uint8_t interface = 0;
            if (vk::api_get_drive_interface(drive, &interface) != 0) throwLastApiError();
            int k = interfaceKind(interface);
            if (k != 0 && kind == 0) kind = k;
            if (k != 0 && k != kind) throwCatalogError(kMixedInterfaces);
            if (typeCode == kTypeJbod && k == 2) throwCatalogError(kJbodOnSas);
        }
    }
    if (!unusable.empty()) {
        std::cout << "The following drive(s) cannot be used [";
        for (size_t i = 0; i < unusable.size(); ++i) std::cout << (i ? ", " : "") << unusable[i];
        std::cout << "].\n";
        throwCatalogError(kInvalidDrives);
    }
    return 1;
}
