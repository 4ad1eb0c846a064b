// A port's place in the enclosure and on the phys, its identify light, its
// I/O counter, and taking its drive out of the configuration.
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kNotForFamily = 34;  // "Invalid port command of the controller."
constexpr int kBadIdentify = 86;   // "Invalid port set identify command."
constexpr int kMigratingMember =
    88;                             // "Failed to export a drive which belongs to a migrating unit."
constexpr int kIdentifyFamily = 5;  // identify needs a family above this
constexpr uint8_t kNoSlot = 255;
constexpr uint8_t kNoUnit = 255;
constexpr uint32_t kTypeMigrating = 32;
constexpr size_t kPortCounters = 256;

}  // namespace

bool Port::hasSlot() {
    vk::ApiHandle slot = vk::ApiHandle::blank();
    uint8_t enclosure = 0, index = kNoSlot;
    // A port wired to no slot has none; a failed read is no answer.
    if (!readUnless(vk::api_get_port_slot(handle, &slot), {vk::kApiPortNotInSlot, vk::kApiNoSlot}))
        return false;
    return vk::api_decode_slot_handle(slot, &enclosure, &index) == 0 && index != kNoSlot;
}

void Port::getEnclosureSlotText(std::string& text) {
    text = "-";
    vk::ApiHandle slot = vk::ApiHandle::blank();
    requireRead(vk::api_get_port_slot(handle, &slot));
    uint8_t enclosure = 0, index = 0;
    if (owner->getFamily() <= vk::kFamilyErraltSXBus) {
        vk::api_decode_slot_handle(slot, &enclosure, &index);
        text = "/e" + std::to_string(enclosure) + "/slt" + std::to_string(index);
        return;
    }
    // The newer families name the enclosure by the controller it hangs on.
    vk::ApiHandle enclosureHandle = vk::ApiHandle::blank();
    uint8_t controller = 0;
    vk::api_get_element_enclosure(slot, &enclosureHandle);
    vk::api_decode_enclosure_handle(enclosureHandle, &controller, &enclosure);
    uint8_t slotEnclosure = 0;
    vk::api_decode_slot_handle(slot, &slotEnclosure, &index);
    text = "/c" + std::to_string(controller) + "/e" + std::to_string(enclosure) + "/slt" +
           std::to_string(index);
}

int Port::getPhyNumber() {
    vk::ApiHandle phy = vk::ApiHandle::blank();
    if (vk::api_get_port_phy(handle, &phy) != 0) throwApiError();
    uint8_t controller = 0, number = 0;
    vk::api_decode_phy_handle(phy, &controller, &number);
    return number;
}

void Port::setIdentify(std::istream& rest, const std::string& word) {
    const size_t eq = word.find('=');
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    if (owner->getFamily() <= kIdentifyFamily) throwError(kNotForFamily);
    if (value != "on" && value != "off") throwError(kBadIdentify);
    std::string extra;
    if (rest >> extra) throwError(kBadIdentify);
    std::cout << "Setting port Identify on " << path << " to [" << value;
    if (!hasSlot()) {
        std::cout << "] ... N/A" << std::endl;
        return;
    }
    // The management log records the outcome either way. A failed request
    // fails the command: "Done." for a light that was never set would mislead.
    if (g_actionLog->identifyPort(handle, value == "on") != 0) {
        std::cout << "] ... Failed." << std::endl;
        throwApiError();
    }
    std::cout << "] ... Done." << std::endl;
}

void Port::showIdentify() {
    // Whether the port has a slot is read before the line starts.
    bool slot = hasSlot();
    std::cout << path << " Identify Status = " << std::flush;
    if (!slot) {
        std::cout << "N/A" << std::endl;
        return;
    }
    uint8_t identify = 0;
    if (vk::api_get_port_identify(handle, &identify) != 0) {
        // Shown in place; the command goes on, and ends as failed.
        std::cout << "Error! " << std::endl << lastApiError().getMessage() << std::endl;
        noteFailedRead();
        return;
    }
    std::cout << (identify == 1 ? "on" : "off") << std::endl;
}

void Port::showIostat() {
    owner->printIostatHeader();
    uint16_t counts[kPortCounters] = {};
    if (vk::api_get_port_io_counts(owner->getHandle(), counts) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    showIostatRow(number >= 0 && static_cast<size_t>(number) < kPortCounters ? counts[number] : 0);
}

int Port::remove(bool quiet) {
    if (!quiet) {
        std::stringstream warning;
        warning << "Removing " << path << " will take the disk offline.";
        if (!g_shell->confirm(warning)) return 0;
    }
    std::cout << "Removing port " << path << " ... " << std::flush;
    // A drive of a unit that is being migrated stays. A port without a drive
    // has no unit and goes on to the removal; a unit that cannot be told
    // refuses it with the error of the read.
    auto refuse = [] {
        std::cout << "Failed." << std::endl;
        throwApiError();
    };
    vk::ApiHandle unitHandle = vk::ApiHandle::blank();
    uint8_t c = 0, l3 = 0, unit = kNoUnit, l1 = 0, l2 = 0;
    if (vk::api_get_drive_unit(handle, &unitHandle) != 0) {
        if (vk::err_get_api_code() != vk::kApiPortEmpty) refuse();
    } else {
        if (vk::api_decode_unit_handle(unitHandle, &c, &l3, &unit, &l1, &l2) != 0) refuse();
        if (unit != kNoUnit) {
            vk::ApiHandle own = vk::ApiHandle::blank();
            uint32_t type = 0;
            if (vk::api_make_unit_handle(static_cast<uint8_t>(owner->getNumber()), 255, unit, 255,
                                         255, &own) != 0 ||
                vk::api_get_unit_type(own, &type) != 0)
                refuse();
            if (type == kTypeMigrating) {
                std::cout << "Failed." << std::endl;
                throwError(kMigratingMember);
            }
        }
    }
    if (g_actionLog->removeDrive(handle) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done.\n" << std::endl;
    return 0;
}
