// A unit's maintenance tasks on the controller: flushing its write cache,
// starting and stopping a verify, and starting, pausing and resuming a
// rebuild onto given drives.
#include <iostream>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/action_log.h"

namespace {

using vk::kFamilyTarsis;
constexpr int kInvalidDriveCount = 10;     // "Invalid number of ports/drives specified."
constexpr int kInvalidMaintArgument = 16;  // "Invalid argument in maint command."
constexpr int kInvalidUnitState =
    19;  // "Invalid operation for the current state of the specified unit."
constexpr int kInvalidForController = 24;  // "Invalid operation(s) for the specified controller."
constexpr int kInvalidUnitOperation = 25;  // "Invalid operation(s) for the specified unit."
constexpr int kInvalidForFamily =
    29;  // "Invalid operation on the specified controller architecture ..."

// Unit status bytes.
constexpr uint8_t kInoperable = 0;
constexpr uint8_t kRebuilding = 223;
constexpr uint8_t kDegraded = 239;
constexpr uint8_t kInitializing = 247;
constexpr uint8_t kVerifying = 251;

constexpr int kTypeRaid5 = 5;
constexpr int kTypeRaid10 = 6;
constexpr int kTypeRaid6 = 7;
constexpr int kTypeRaid50 = 8;

}  // namespace

int LogicalDisk::flush() {
    // A type without a cache prints the Failed line before throwing error 25.
    if (!typeHas(TypeFeature::Cache)) {
        std::cout << "Flushing write-cache on unit " << prefix() << " ...Failed." << std::endl;
        throwCatalogError(kInvalidUnitOperation);
    }
    std::cout << "Flushing write-cache on unit " << prefix() << " ..." << std::flush;
    if (g_actionLog->flushWriteCache(handle) != 0) {
        std::cout << "Failed." << std::endl;
        throwLastApiError();
    }
    std::cout << "Done." << std::endl;
    // A successful flush returns 1; the other tasks here return 0.
    return 1;
}

int LogicalDisk::verify(std::istream& args) {
    // Only Tarsis controllers refuse types lacking TarsisVerify. Other families go on to
    // startVerify or stopVerify.
    if (!typeHas(TypeFeature::TarsisVerify) && controller->getFamily() == kFamilyTarsis)
        throwCatalogError(kInvalidForFamily);
    args >> std::ws;
    std::string word;
    // No word at all, or "start", starts a verify; "stop" stops one; any other word is error 16.
    if (!(args >> word)) {
        startVerify();
    } else if (word == "start") {
        startVerify();
    } else if (word == "stop") {
        stopVerify();
    } else {
        throwCatalogError(kInvalidMaintArgument);
    }
    return 0;
}

int LogicalDisk::startVerify() {
    uint8_t status = 0;
    if (vk::api_get_unit_status(handle, &status) != 0) throwLastApiError();
    // The status is read fresh from the driver. A unit already verifying or initializing, or one
    // that is inoperable, is refused with error 19.
    if (status == kVerifying || status == kInitializing || status == kInoperable)
        throwCatalogError(kInvalidUnitState);
    // A RAID-6 unit keeps redundancy while one member rebuilds or is missing.
    if ((status == kDegraded || status == kRebuilding) && typeCode != kTypeRaid6)
        throwCatalogError(kInvalidUnitState);
    std::cout << "Sending start verify message to " << prefix() << " ... " << std::flush;
    // Families ordered at or below Tarsis just send the verify, with no initialized check or
    // notice.
    if (controller->getFamily() <= kFamilyTarsis) {
        if (g_actionLog->verifyUnit(handle) != 0) {
            std::cout << "Failed." << std::endl;
            throwLastApiError();
        }
        std::cout << "Done." << std::endl;
        return 0;
    }
    uint8_t initialized = 0;
    // The initialized flag is read before the request. If that read fails, the short-circuit skips
    // the verify request entirely.
    if (vk::api_get_unit_initialized(handle, &initialized) != 0 ||
        g_actionLog->verifyUnit(handle) != 0) {
        std::cout << "Failed." << std::endl;
        throwLastApiError();
    }
    std::cout << "Done." << std::endl;
    bool parity = typeCode == kTypeRaid5 || typeCode == kTypeRaid6 || typeCode == kTypeRaid10 ||
                  typeCode == kTypeRaid50;
    // The notice is printed only for the parity types RAID-5, RAID-6, RAID-10 and RAID-50 when the
    // unit reports not initialized.
    if (!initialized && parity)
        std::cout << "Unit was not previously initialized.  Will be initialized first before "
                     "verified."
                  << std::endl;
    return 0;
}

int LogicalDisk::stopVerify() {
    uint8_t status = 0;
    if (vk::api_get_unit_status(handle, &status) != 0) throwLastApiError();
    // Stopping is allowed only while the status byte says verifying; otherwise it is error 19.
    if (status != kVerifying) throwCatalogError(kInvalidUnitState);
    if (vk::api_stop_unit_verify(handle) != 0) throwLastApiError();
    std::cout << "Stopped verify on " << prefix() << std::endl;
    return 0;
}

int LogicalDisk::rebuild(std::istream& args) {
    // The type check comes first, so a type without rebuild is refused whatever words follow.
    requireTypeFeature(TypeFeature::Rebuild);
    std::string word;
    args >> word;
    if (word == "pause") {
        pauseRebuild();
        return 0;
    }
    if (word == "resume") {
        resumeRebuild();
        return 0;
    }
    // Any first word other than pause or resume must start with 'p'. It is taken as the drive list
    // by parseDriveList.
    if (word.empty() || word[0] != 'p') throwCatalogError(kInvalidMaintArgument);
    parseDriveList(word);
    std::string next;
    args >> next;
    // A drive word followed by "ignoreecc" starts at once with ECC errors ignored, and any further
    // words are not read.
    if (next == "ignoreecc") {
        startRebuild(true);
        return 0;
    }
    // One stray last word is passed over; a second one is refused.
    args >> std::ws;
    if (!args.eof()) throwCatalogError(kInvalidMaintArgument);
    // Without ignoreecc, Tarsis controllers always pass false, and other families pass the value
    // of getIgnoreEcc(false).
    if (controller->getFamily() == kFamilyTarsis)
        startRebuild(false);
    else
        startRebuild(getIgnoreEcc(false));
    return 0;
}

int LogicalDisk::startRebuild(bool ignoreEcc) {
    requireTypeFeature(TypeFeature::Rebuild);
    // An empty drive list is error 10. checkDrives runs before any drive handle is made.
    if (driveList.empty()) throwCatalogError(kInvalidDriveCount);
    checkDrives();
    vk::ApiHandleList128 drives;
    drives.clear();
    drives.count = 0;
    std::string text;
    for (unsigned port : driveList) {
        vk::ApiHandle drive;
        if (vk::api_make_drive_handle(static_cast<uint8_t>(controller->getNumber()),
                                      static_cast<uint8_t>(port), &drive) != 0)
            throwLastApiError();
        // Ports become handles in list order while text joins them. Ports 2 and 5 give "on 2
        // disk(s) [2, 5]".
        drives.handles[drives.count++] = drive;
        if (!text.empty()) text += ", ";
        text += std::to_string(port);
    }
    std::cout << "Sending rebuild start request to " << prefix() << " on " << drives.count
              << " disk(s) [" << text << "] ... " << std::flush;
    // The request goes through g_actionLog with the handle list and the ECC choice. A failure
    // prints Failed, then throws.
    if (g_actionLog->rebuildUnit(handle, &drives, ignoreEcc) != 0) {
        std::cout << "Failed." << std::endl;
        throwLastApiError();
    }
    std::cout << "Done.\n" << std::endl;
    return 0;
}

namespace {

// Pause and resume: only the older controllers hold a rebuild on request.
void rebuildStep(LogicalDisk& unit, const char* announcement, int32_t (*call)(vk::ApiHandle)) {
    // Only Tarsis controllers accept pause or resume; other families get error 24 before any
    // output.
    if (unit.getController()->getFamily() != kFamilyTarsis)
        LogicalDisk::throwCatalogError(kInvalidForController);
    // Prints the announcement followed by "/<controller name>/<unit id> ...", then Done or Failed.
    std::cout << announcement << "/" << unit.getControllerName() << "/" << unit.getId() << " ... "
              << std::flush;
    if (call(unit.getHandle()) != 0) {
        std::cout << "Failed." << std::endl;
        LogicalDisk::throwLastApiError();
    }
    std::cout << "Done." << std::endl;
}

}  // namespace

int LogicalDisk::pauseRebuild() {
    // The type feature is checked before the controller family that rebuildStep checks.
    requireTypeFeature(TypeFeature::Rebuild);
    rebuildStep(*this, "Sending rebuild pause request to ", vk::api_pause_unit_rebuild);
    return 0;
}

int LogicalDisk::resumeRebuild() {
    requireTypeFeature(TypeFeature::Rebuild);
    rebuildStep(*this, "Sending rebuild resume request to ", vk::api_resume_unit_rebuild);
    return 0;
}
