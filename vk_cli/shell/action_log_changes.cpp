// Logged changes of the configuration: unit creation, drives added and
// removed, the controller rescan, the port identify light and the firmware
// download.
#include <string>

#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/firmware.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/action_log_numbers.h"

using action_log_numbers::controllerNumber;
using action_log_numbers::driveNumbers;
using action_log_numbers::listCount;
using action_log_numbers::unitNumbers;

namespace {

constexpr int kNoController = 255;  // shown for a failed creation without drives

// The drive list, type and stripe texts of a creation line.
struct CreationTexts {
    // Each buffer starts as empty text, so a null drive list puts an empty drive list into the
    // line.
    char drives[ActionLog::kDriveListTextSize] = "";
    char type[ActionLog::kRaidTypeTextSize] = "";
    char stripe[ActionLog::kStripeTextSize] = "";

    // The three texts are built after the library call, so they read the list as it stands once
    // the call has returned.
    CreationTexts(const vk::ApiHandleList128* list, int typeCode, int stripeCode) {
        if (list != nullptr) ActionLog::driveListText(*list, drives);
        ActionLog::raidTypeText(typeCode, type);
        ActionLog::stripeText(typeCode, stripeCode, stripe);
    }
};

// The numbers of a creation line: the new unit's on success; after a failure
// the controller of the first drive, or 255 for an empty list.
void creationNumbers(int result, const vk::ApiHandle* newUnit, const vk::ApiHandleList128* drives,
                     int* controller, int* unit) {
    *controller = kNoController;
    *unit = 0;
    // A success with a null newUnit falls through to the drive branch. Its line then shows the
    // first drive's controller and "unit created=0".
    if (result == 0 && newUnit != nullptr) {
        unitNumbers(*newUnit, controller, unit);
    } else if (listCount(drives) > 0) {
        int drive = 0;
        // Only the controller of the first drive is kept; its drive number is discarded.
        driveNumbers(drives->handles[0], controller, &drive);
    }
}

}  // namespace

int ActionLog::downloadFirmware(vk::ApiHandle c, const char* fileName) {
    int result = vk::api_download_firmware_file(c, fileName);
    // A null file name is logged as empty text.
    if (enabled)
        logf("Download firmware(controller=%d, filename=%s): %s", controllerNumber(c),
             fileName ? fileName : "", resultText(result));
    return result;
}

int ActionLog::createUnit(vk::ApiHandleList128* drives, int type, int stripeCode, bool makeOsAware,
                          vk::ApiHandle* newUnit) {
    // The bool is passed to the library as 1 or 0.
    int result = vk::api_create_unit(drives, type, stripeCode, makeOsAware ? 1 : 0, newUnit);
    if (enabled) logCreation(result, drives, type, stripeCode, makeOsAware, newUnit, nullptr);
    return result;
}

int ActionLog::createUnitGrouped(vk::ApiHandleList128* drives, int type, int stripeCode,
                                 bool makeOsAware, vk::ApiHandle* newUnit, int drivesPerSubunit) {
    int result = vk::api_create_unit_grouped(drives, type, stripeCode, makeOsAware ? 1 : 0, newUnit,
                                             drivesPerSubunit);
    if (enabled)
        logCreation(result, drives, type, stripeCode, makeOsAware, newUnit, &drivesPerSubunit);
    return result;
}

// The grouped form names its group size and has always logged its outcome
// in capitals.
void ActionLog::logCreation(int result, const vk::ApiHandleList128* drives, int type,
                            int stripeCode, bool makeOsAware, const vk::ApiHandle* newUnit,
                            const int* drivesPerSubunit) {
    int c = 0, unit = 0;
    creationNumbers(result, newUnit, drives, &c, &unit);
    CreationTexts t(drives, type, stripeCode);
    std::string group;
    // A non-null drivesPerSubunit marks the grouped form. Its count is inserted right after the
    // stripe text, as in "stripe=64, drives/subunit=2".
    if (drivesPerSubunit != nullptr)
        group = ", drives/subunit=" + std::to_string(*drivesPerSubunit);
    const char* outcome = drivesPerSubunit ? (result == 0 ? "SUCCESS" : "FAILED")
                                           : (result == 0 ? "Success" : "Failed");
    // A success line adds "unit created=N" before the outcome. A failure line ends after "make os
    // aware" and carries the controller chosen by creationNumbers: the first drive's controller,
    // or 255 when the list is empty.
    if (result == 0)
        logf(
            "Create Unit(controller=%d drives=%s, type=%s, stripe=%s%s, make os aware=%s, unit "
            "created=%d): %s",
            c, t.drives, t.type, t.stripe, group.c_str(), yesNo(makeOsAware), unit, outcome);
    else
        logf("Create Unit(controller=%d drives=%s, type=%s, stripe=%s%s, make os aware=%s): %s", c,
             t.drives, t.type, t.stripe, group.c_str(), yesNo(makeOsAware), outcome);
}

int ActionLog::addDrive(vk::ApiHandle port, vk::ApiHandle* drive) {
    int result = vk::api_add_drive(port, drive);
    if (enabled) {
        int c = 0, n = 0;
        // The numbers come from the handle held after the call. A null pointer logs controller 0
        // and drive 0.
        if (drive != nullptr) driveNumbers(*drive, &c, &n);
        logf("Add Drive(controller=%d, drive=%d): %s", c, n, resultText(result));
    }
    return result;
}

int ActionLog::removeDrive(vk::ApiHandle d) {
    int result = vk::api_remove_drive(d);
    if (enabled) {
        int c = 0, n = 0;
        driveNumbers(d, &c, &n);
        logf("Remove Drive(controller=%d, drive=%d): %s", c, n, resultText(result));
    }
    return result;
}

int ActionLog::identifyPort(vk::ApiHandle d, bool on) {
    int result = vk::api_set_port_identify(d, on ? 1 : 0);
    if (enabled) {
        int c = 0, n = 0;
        // The port number in the line is the drive number decoded from the handle passed in.
        driveNumbers(d, &c, &n);
        logf("Identify Port(controller=%d, port=%d, enable=%s): %s", c, n, yesNo(on),
             resultText(result));
    }
    return result;
}

int ActionLog::rescanController(vk::ApiHandle c, bool makeOsAware, vk::ApiHandleList128* unitsFound,
                                vk::ApiHandleList128* drivesFound) {
    int result = vk::api_rescan_controller(c, makeOsAware ? 1 : 0, unitsFound, drivesFound);
    if (!enabled) return result;
    // Counts are capped at the list capacity, and a null list counts as 0.
    const int units = listCount(unitsFound), drives = listCount(drivesFound);
    logf("Rescan Controller(controller=%d, make os aware=%s): %s%s", controllerNumber(c),
         yesNo(makeOsAware), resultText(result), units + drives == 0 ? " (nothing found)" : "");
    // Found units and drives are listed only after a success, each on its own indented line below
    // the rescan line.
    if (result != 0) return result;
    for (int i = 0; i < units; ++i) {
        int controller = 0, n = 0;
        unitNumbers(unitsFound->handles[i], &controller, &n);
        logf("    Rescan found unit %d (%s)", n,
             action_log_numbers::unitTypeText(unitsFound->handles[i]).c_str());
    }
    for (int i = 0; i < drives; ++i) {
        int controller = 0, n = 0;
        driveNumbers(drivesFound->handles[i], &controller, &n);
        // Drives are named by port: drive number 3 logs "Rescan found drive on port3".
        logf("    Rescan found drive on port%d", n);
    }
    return result;
}
