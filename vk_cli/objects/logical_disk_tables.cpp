// The unit's row of the controller's unit table, its own summary tables and
// the old-style block.
#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyCorvane;
using vk::kFamilyHalvane;
// A RAID-50 unit shows its stripe on each subunit row instead of on its own row.
constexpr int kTypeRaid50 = 8;
// Port value meaning no drive. firstDrive returns it when a unit lists no drives, and portText
// shows it as "-".
constexpr int kNoDrive = 255;
// Drive status byte that lets an OK member keep its OK in memberStatus; any other byte turns it
// into "WARNING".
constexpr uint8_t kDriveOk = 255;

// Columns of the controller's unit table row.
constexpr int kRowWidths[] = {6, 10, 15, 8, 8, 8, 10, 7, 7};
// Columns of the summary rows.
enum { kSumUnit = 9, kSumType = 10, kSumStatus = 15, kSumRebuild = 8, kSumVim = 8 };
enum { kSumPort = 6, kSumStripe = 8, kSumSize = 10 };

// Same copy as the status reader, but it returns the vector. A failed call throws, and a count
// above capacity is cut to capacity.
std::vector<vk::ApiHandle> readList(int32_t (*call)(vk::ApiHandle, vk::ApiHandleList128*),
                                    vk::ApiHandle id) {
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    if (call(id, &list) != 0) LogicalDisk::throwLastApiError();
    std::vector<vk::ApiHandle> out;
    for (int i = 0; i < list.count && i < static_cast<int>(list.capacity); ++i)
        out.push_back(list.handles[i]);
    return out;
}

std::string portText(int drive) {
    // Example: drive 3 gives "p3".
    return drive == kNoDrive ? "-" : "p" + std::to_string(drive);
}

}  // namespace

void LogicalDisk::showTableRow() {
    // Each cell is printed as soon as it is known: a read that fails ends the
    // row (with a line end) where it stands.
    std::cout << padRight(unitId, kRowWidths[0]) << padRight(typeText, kRowWidths[1]) << std::flush;
    try {
        std::cout << padRight(getStatusText(), kRowWidths[2]) << std::flush;
        std::string rebuild, vim;
        // One call fills both percent columns, so the status, rebuild and verify cells are read
        // together before the stripe is asked for.
        getProgressTexts(rebuild, vim);
        std::cout << padRight(rebuild, kRowWidths[3]) << padRight(vim, kRowWidths[4]) << std::flush;
        std::cout << padRight(getStripeText(), kRowWidths[5]) << std::flush;
        std::cout << padRight(getSizeText(), kRowWidths[6]) << std::flush;
        std::cout << padRight(getCacheText(), kRowWidths[7]) << std::flush;
        std::cout << padRight(getAutoVerifyText(), kRowWidths[8]) << std::endl;
    } catch (...) {
        std::cout << std::endl;
        throw;
    }
}

void LogicalDisk::showSummaryHeader() {
    // On Halvane controllers the port column is labelled VPort.
    const char* port = controller->getFamily() == kFamilyHalvane ? "VPort " : "Port  ";
    // Each header label is padded to the start of its kSum column. "Unit" plus five spaces is nine
    // characters, matching kSumUnit.
    std::cout << "\nUnit     UnitType  Status         %RCmpl  %V/I/M  " << port
              << "Stripe  Size(GB)\n"
              << std::string(72, '-') << std::endl;
}

void LogicalDisk::printSummaryRow(const std::string& unit, const std::string& type,
                                  const std::string& status, const std::string& rebuild,
                                  const std::string& vim, const std::string& port,
                                  const std::string& stripe, const std::string& size) {
    std::cout << padRight(unit, kSumUnit) << padRight(type, kSumType)
              << padRight(status, kSumStatus) << padRight(rebuild, kSumRebuild)
              << padRight(vim, kSumVim) << padRight(port, kSumPort) << padRight(stripe, kSumStripe)
              << padRight(size, kSumSize) << std::endl;
}

std::string LogicalDisk::unitRowStatus() {
    std::string status = getStatusText();
    // A unit flagged by hasStatusMark gets a "*" after its status, for example "OK*".
    if (hasStatusMark()) status += "*";
    return status;
}

// Only the first listed drive is decoded. The controller number decoded alongside it is dropped.
int LogicalDisk::firstDrive(vk::ApiHandle id) {
    std::vector<vk::ApiHandle> drives = readList(vk::api_get_unit_drive_list, id);
    if (drives.empty()) return kNoDrive;
    uint8_t c = 0, drive = kNoDrive;
    if (vk::api_decode_drive_handle(drives[0], &c, &drive) != 0) throwLastApiError();
    return drive;
}

// A member that is OK while its drive is not shows "WARNING".
std::string LogicalDisk::memberStatus(vk::ApiHandle id, int drive) {
    std::string status = getStatusTextById(id);
    // A non-OK status, or a member without a drive, is returned as read. Only an OK member on a
    // known drive costs the extra drive-status read.
    if (status != "OK" || drive == kNoDrive) return status;
    vk::ApiHandle driveHandle;
    if (vk::api_make_drive_handle(static_cast<uint8_t>(controller->getNumber()),
                                  static_cast<uint8_t>(drive), &driveHandle) != 0)
        throwLastApiError();
    uint8_t driveStatus = 0;
    if (vk::api_get_drive_status(driveHandle, &driveStatus) != 0) throwLastApiError();
    // Example: a member reads OK, but its drive's status byte is not 255, so the member is shown
    // as "WARNING".
    return driveStatus == kDriveOk ? status : "WARNING";
}

int LogicalDisk::getUnitTypeById(vk::ApiHandle id) {
    uint32_t type = 0xFFFFFFFFu;
    // A failed read throws, so the all-ones starting value is never returned.
    if (vk::api_get_unit_type(id, &type) != 0) throwLastApiError();
    return static_cast<int>(type);
}

void LogicalDisk::printSummaryCells(const std::string& unit,
                                    std::initializer_list<std::function<std::string()>> cells) {
    // Widths of the seven cells after the unit name. Each caller passes exactly seven cells, in
    // column order.
    static const int kWidths[] = {kSumType, kSumStatus, kSumRebuild, kSumVim,
                                  kSumPort, kSumStripe, kSumSize};
    std::cout << padRight(unit, kSumUnit) << std::flush;
    try {
        size_t i = 0;
        // Cells run in list order and only when their column is reached. One cell can therefore
        // set a value, such as drive or the percent texts, that a later cell of the same row
        // reads.
        for (const auto& cell : cells) std::cout << padRight(cell(), kWidths[i++]) << std::flush;
        std::cout << std::endl;
    } catch (VK_Exception& e) {
        std::cout << std::endl;
        // A VK_Exception with a nonzero code stops the whole summary. One with code 0 goes to
        // reportFailedRow, and the caller goes on to its next row. Other exception types pass
        // through without the line end.
        if (e.getCode() != 0) throw;
        reportFailedRow(e);
    }
}

void LogicalDisk::showSummary(bool header) {
    if (header) showSummaryHeader();
    int drive = kNoDrive;
    std::string rebuild, vim;
    printSummaryCells(unitId, {[&] {
                                   uint32_t blocks[2] = {0, 0};
                                   // Capacity is read only so that a failing unit ends its row
                                   // before any cell is printed; the blocks themselves are unused.
                                   if (vk::api_get_unit_capacity(handle, blocks) != 0)
                                       throwLastApiError();
                                   // drive must be set in this first cell, before the port cell
                                   // later in the row reads it.
                                   drive = firstDrive(handle);
                                   return typeText;
                               },
                               [&] { return unitRowStatus(); },
                               [&] {
                                   // This call also fills vim, which the next cell only returns.
                                   getProgressTexts(rebuild, vim);
                                   return rebuild;
                               },
                               [&] { return vim; }, [&] { return portText(drive); },
                               [&] { return getStripeText(); }, [&] { return getSizeText(); }});
}

void LogicalDisk::showSubunitSummary(bool header) {
    if (header) showSummaryHeader();
    std::string rebuild, vim;
    printSummaryCells(unitId, {[&] { return typeText; }, [&] { return unitRowStatus(); },
                               [&] {
                                   getProgressTexts(rebuild, vim);
                                   return rebuild;
                               },
                               [&] { return vim; }, [] { return std::string("-"); },
                               [&] { return getStripeText(); }, [&] { return getSizeText(); }});
    // Subunit rows follow the unit row. Their ids are the unit id plus "-0", "-1", and so on, in
    // list order.
    std::vector<vk::ApiHandle> subunits = readList(vk::api_get_subunit_list, handle);
    for (size_t i = 0; i < subunits.size(); ++i) {
        int drive = kNoDrive;
        printSummaryCells(
            unitId + "-" + std::to_string(i),
            {[&] { return Controller::getUnitTypeText(getUnitTypeById(subunits[i])); },
             [&] {
                 // Sets drive for the port cell of the same row, then uses it to check the
                 // member's drive status.
                 drive = firstDrive(subunits[i]);
                 return memberStatus(subunits[i], drive);
             },
             [&] { return getCompletionText(subunits[i]); }, [] { return std::string("-"); },
             [&] { return portText(drive); }, [] { return std::string("-"); },
             [&] { return getSizeTextById(subunits[i]); }});
    }
    showVolumeRows();
}

void LogicalDisk::showNestedSummary(bool header) {
    if (header) showSummaryHeader();
    std::string rebuild, vim;
    // A RAID-50 unit shows "-" for its own stripe and a stripe on each subunit row. Other nested
    // types show the stripe on the unit row only.
    bool raid50 = typeCode == kTypeRaid50;
    printSummaryCells(unitId, {[&] { return typeText; }, [&] { return unitRowStatus(); },
                               [&] {
                                   getProgressTexts(rebuild, vim);
                                   return rebuild;
                               },
                               [&] { return vim; }, [] { return std::string("-"); },
                               [&] { return raid50 ? std::string("-") : getStripeText(); },
                               [&] { return getSizeText(); }});
    // Three levels are printed: the unit, each of its subunits, and each subunit's members. The id
    // for the third member of the second subunit is the unit id plus "-1-2".
    std::vector<vk::ApiHandle> subunits = readList(vk::api_get_subunit_list, handle);
    for (size_t i = 0; i < subunits.size(); ++i) {
        std::string subId = unitId + "-" + std::to_string(i);
        printSummaryCells(
            subId, {[&] { return Controller::getUnitTypeText(getUnitTypeById(subunits[i])); },
                    [&] { return getStatusTextById(subunits[i]); },
                    [&] { return getCompletionText(subunits[i]); }, [] { return std::string("-"); },
                    [] { return std::string("-"); },
                    [&] { return raid50 ? getStripeTextById(subunits[i]) : std::string("-"); },
                    [] { return std::string("-"); }});
        // A failed member list throws outside printSummaryCells and so ends the whole summary, not
        // just one row.
        std::vector<vk::ApiHandle> members = readList(vk::api_get_subunit_list, subunits[i]);
        for (size_t j = 0; j < members.size(); ++j) {
            int drive = kNoDrive;
            printSummaryCells(
                subId + "-" + std::to_string(j),
                {[&] { return Controller::getUnitTypeText(getUnitTypeById(members[j])); },
                 [&] {
                     drive = firstDrive(members[j]);
                     return memberStatus(members[j], drive);
                 },
                 [&] { return getCompletionText(members[j]); }, [] { return std::string("-"); },
                 [&] { return portText(drive); }, [] { return std::string("-"); },
                 [&] { return getSizeTextById(members[j]); }});
        }
    }
    showVolumeRows();
}

void LogicalDisk::showVolumeRows() {
    // Families ordered at or below Corvane print no volume rows.
    if (controller->getFamily() <= kFamilyCorvane) return;
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    // A unit the firmware keeps without volume descriptors simply has no
    // volume rows; its summary is complete without them.
    if (vk::api_get_unit_lun_list(handle, &list) != 0) {
        // Only the no-LUN code is taken as "no volumes". Any other failure throws.
        if (lastApiCode() == vk::kApiNoLuns) return;
        throwLastApiError();
    }
    // The count is clamped to 0..capacity, so a negative or oversized count cannot read past the
    // list.
    std::vector<vk::ApiHandle> volumes(
        list.handles, list.handles + std::clamp<int>(list.count, 0, list.capacity));
    for (size_t k = 0; k < volumes.size(); ++k) {
        auto dash = [] { return std::string("-"); };
        // Volume ids are the unit id plus "/v0", "/v1", and so on.
        printSummaryCells(unitId + "/v" + std::to_string(k),
                          {[&] {
                               // As on the unit row, capacity is read only to end the row early on
                               // a failed read.
                               uint32_t blocks[2] = {0, 0};
                               if (vk::api_get_lun_capacity(volumes[k], blocks) != 0)
                                   throwLastApiError();
                               return std::string("Volume");
                           },
                           dash, dash, dash, dash, dash,
                           [&] {
                               // The destination half of a migrating unit has no size
                               // of its own yet.
                               return unitId.compare(0, 2, "du") == 0
                                          ? std::string("N/A")
                                          : getLunSizeTextById(volumes[k]);
                           }});
    }
}

// The header uses this object's number while every read uses id. Every failure before the subunit
// loop throws; the function otherwise returns 0.
int LogicalDisk::showLegacyInfo(vk::ApiHandle id) {
    auto readFlags = [](vk::ApiHandle h) {
        uint8_t flags = 0;
        if (vk::api_get_unit_flags(h, &flags) != 0) throwLastApiError();
        return flags;
    };
    auto readStatus = [](vk::ApiHandle h) {
        uint8_t status = 0;
        if (vk::api_get_unit_status(h, &status) != 0) throwLastApiError();
        return status;
    };
    auto progressSuffix = [](vk::ApiHandle h) {
        int32_t percent = 0;
        if (vk::api_get_unit_progress(h, &percent) != 0) throwLastApiError();
        return " (" + std::to_string(percent) + "%)";
    };
    auto legacyType = [](int type) {
        char text[Shell::kLegacyUnitTypeTextSize];
        Shell::getLegacyUnitTypeText(static_cast<unsigned>(type), text);
        return std::string(text);
    };
    auto legacyStatus = [](uint8_t status) {
        char text[Shell::kLegacyUnitStatusTextSize];
        Shell::getLegacyUnitStatusText(status, text);
        return std::string(text);
    };
    // A failed drive read leaves the port unknown; the block goes on.
    auto portOf = [](vk::ApiHandle h) {
        vk::ApiHandleList128 drives;
        drives.clear();
        drives.count = 0;
        // drive starts at kNoDrive, so a failed list or decode, or an empty list, prints "N/A".
        uint8_t c = 0, drive = kNoDrive;
        if (vk::api_get_unit_drive_list(h, &drives) == 0 && drives.count > 0)
            vk::api_decode_drive_handle(drives.handles[0], &c, &drive);
        return std::string(drive == kNoDrive ? "N/A" : std::to_string(drive));
    };

    // A unit whose flags read zero, or whose type is 12, is refused with catalog error 6 before
    // anything is printed.
    if (readFlags(id) == 0) throwCatalogError(6);
    int type = getUnitTypeById(id);
    if (type == 12) throwCatalogError(6);
    uint8_t status = readStatus(id);
    uint32_t blocks[2] = {0, 0};
    if (vk::api_get_unit_capacity(id, blocks) != 0) throwLastApiError();
    // Low word first: blocks {0x10, 0x1} give 0x100000010 blocks.
    uint64_t count = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    std::vector<vk::ApiHandle> subunits = readList(vk::api_get_subunit_list, id);
    std::string stripe = "N/A";
    // Only these types read a stripe size. Zero leaves "N/A", and 64 gives "64k".
    if (type == 0 || type == 5 || type == 7 || type == 6 || type == 8) {
        int32_t kb = 0;
        if (vk::api_get_unit_stripe_size(id, &kb) != 0) throwLastApiError();
        if (kb != 0) stripe = std::to_string(kb) + "k";
    }
    std::string suffix;
    // A task status adds " (N%)" to the status line, except for types 6 and 8.
    if (isTaskStatus(status) && type != 6 && type != 8) suffix = progressSuffix(id);

    char capacity[Shell::kCapacityTextSize];
    Shell::formatCapacity(count, capacity);
    std::cout << "Unit /c" << controller->getNumber() << "/u" << number << "\n"
              << std::string(21, '-') << "\n"
              << "Status:        " << legacyStatus(status) << suffix << "\n"
              << "Unit Type:     " << legacyType(type) << "\n"
              << "Stripe Size:   " << stripe << "\n"
              << "Size:          " << capacity << " (" << count << " blocks)\n"
              << "# of subunits: " << subunits.size() << std::endl;
    if (subunits.empty()) {
        // Without subunits, the port is the unit's first drive printed as a plain number, so a
        // unit with no drive shows 255 here.
        std::cout << "\tPhysical Port: " << firstDrive(id) << std::endl;
        return 0;
    }
    for (size_t i = 0; i < subunits.size(); ++i) {
        const vk::ApiHandle& sub = subunits[i];
        std::cout << std::endl;
        int subType = getUnitTypeById(sub);
        // Flags are read only so that a failed read throws; the value is ignored.
        readFlags(sub);
        uint8_t subStatus = readStatus(sub);
        std::string subSuffix = isTaskStatus(subStatus) ? progressSuffix(sub) : "";
        std::cout << "\tSubunit " << i << ":    " << legacyType(subType) << ": "
                  << legacyStatus(subStatus) << subSuffix << std::endl;
        // These subunit types print their own port. Types in the next branch print each member
        // instead, and any other type prints only its status line.
        if (subType == 12 || subType == 14 || subType == 11) {
            std::cout << "\tPhysical Port: " << portOf(sub) << "\n"
                      << "\tLogical  Port: " << i << std::endl;
        } else if (subType == 1 || subType == 2 || subType == 7 || subType == 5) {
            vk::ApiHandleList128 members;
            members.clear();
            members.count = 0;
            // A failed member list is treated as empty, so that subunit prints no member blocks.
            if (vk::api_get_subunit_list(sub, &members) != 0) members.count = 0;
            for (int j = 0; j < members.count && j < static_cast<int>(members.capacity); ++j) {
                const vk::ApiHandle& member = members.handles[j];
                // The port is read first, before the member's type, flags and status.
                std::string port = portOf(member);
                std::cout << std::endl;
                int memberType = getUnitTypeById(member);
                readFlags(member);
                uint8_t memberStatus = readStatus(member);
                std::cout << "\t\tSubunit " << j << ":    " << legacyType(memberType) << ": "
                          << legacyStatus(memberStatus) << "\n"
                          << "\t\tPhysical Port: " << port << "\n"
                          << "\t\tLogical  Port: " << j << std::endl;
            }
        }
    }
    return 0;
}
