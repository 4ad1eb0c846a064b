#include "vk_cli/objects/port.h"

#include <iostream>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr uint8_t kDriveAttached = 0x80;  // top bit of the drive status byte
constexpr uint8_t kDriveOk = 255;
constexpr uint8_t kNoUnit = 255;
constexpr uint32_t kTypeDisk = 12;  // a plain member: no unit of its own
using vk::kApiBadUnitId;
using vk::kApiNoUnit;
using vk::kApiPortEmpty;
constexpr uint8_t kFlagForeignConfig = 0x01;  // drive holds an unknown unit's configuration
using vk::kFamilyCorvane;

struct InterfaceText {
    uint8_t code;
    const char* driveType;
    const char* interfaceType;
};
const InterfaceText kInterfaces[] = {
    {0, "None", "N/A"},       {1, "SATA", "Direct"},   {3, "SAS", "Direct"},
    {5, "SATA", "Enclosure"}, {7, "SAS", "Enclosure"},
};

// Port form columns.
constexpr int kPortName = 7, kPortStatus = 17, kPortUnit = 7, kPortSize = 12, kPortBlocks = 14;
// Virtual-port form columns.
constexpr int kVPortName = 6, kVPortStatus = 15, kVPortUnit = 5, kVPortSize = 10, kVPortType = 6;
constexpr int kVPortPhy = 4, kVPortSlot = 13;

vk::ApiHandle unitHandleOf(int controller, uint8_t unit) {
    vk::ApiHandle h = vk::ApiHandle::blank();
    if (vk::api_make_unit_handle(static_cast<uint8_t>(controller), 255, unit, 255, 255, &h) != 0)
        Port::throwApiError();
    return h;
}

// The unit of a drive for its row; false when the drive is in no unit as far
// as the row can tell. Another process may have deleted the unit the drive
// named since the unit table was read (the unit is gone), or deleted it and
// made another under the same number that does not hold the drive: the
// library then fails the read without an error of its own (its record keeps
// whatever an earlier call left there), or on the older generation with
// "Failed to get drive from unit ID". Such a unit is left out of the row,
// as the unit rows leave out a unit that is gone. With `emptyPortIsNoUnit`
// a port without a drive is in no unit too. Any other failure throws.
bool readRowUnit(vk::ApiHandle drive, vk::ApiHandle* unit, bool emptyPortIsNoUnit = false) {
    vk::ApiErrorRecord before;
    vk::api_get_last_error(&before);
    vk::err_clear();
    const int32_t rc = vk::api_get_drive_unit(drive, unit);
    vk::ApiErrorRecord after;
    vk::api_get_last_error(&after);
    if (rc != 0 && after.flags != 0) {
        if (emptyPortIsNoUnit && after.api_code == kApiPortEmpty) return false;
        return readUnless(rc, {kApiBadUnitId, kApiNoUnit, vk::kApiDriveFromUnit});
    }
    vk::err_restore(before);
    return rc == 0;
}

}  // namespace

Port::Port(Controller* owner, const std::string& name, int number, vk::ApiHandle handle)
    : owner(owner), name(name), number(number), handle(handle) {
    path = "/" + owner->getName() + "/" + name;
}

void Port::throwError(int code) {
    throw VK_Exception(code);
}

void Port::throwApiError() {
    ::throwLastApiError();
}

bool Port::isEmpty() {
    uint8_t status = 0;
    requireRead(vk::api_get_drive_status(handle, &status));
    return status == 0;
}

std::string Port::getInterfaceText(int which) {
    uint8_t code = 0xFF;
    if (vk::api_get_drive_interface(handle, &code) != 0) throwApiError();
    for (const InterfaceText& t : kInterfaces)
        if (t.code == code) return which == 0 ? t.driveType : t.interfaceType;
    return "";
}

std::string Port::rowUnitText(int* unitStatus) {
    vk::ApiHandle unitHandle = vk::ApiHandle::blank();
    uint8_t c = 0, l3 = 0, unit = kNoUnit, l1 = 0, l2 = 0;
    if (readRowUnit(handle, &unitHandle))
        requireRead(vk::api_decode_unit_handle(unitHandle, &c, &l3, &unit, &l1, &l2));
    bool inUnit = unit != kNoUnit;
    if (inUnit) {
        uint32_t type = 0;
        if (!readUnless(vk::api_get_unit_type(unitHandleOf(owner->getNumber(), unit), &type),
                        {kApiBadUnitId, kApiNoUnit}) ||
            type == kTypeDisk)
            inUnit = false;
    }
    uint8_t flags = 0;
    if (unit == kNoUnit && owner->getFamily() > kFamilyCorvane &&
        vk::api_get_drive_flags(handle, &flags) != 0)
        throwApiError();
    if (flags & kFlagForeignConfig) return "u?";
    if (!inUnit) return "-";
    uint8_t status = 0;
    if (!readUnless(vk::api_get_unit_status(unitHandle, &status), {kApiBadUnitId, kApiNoUnit}))
        return "-";
    *unitStatus = status;
    return "u" + std::to_string(unit);
}

bool Port::showRow(bool header) {
    bool virtualPorts = owner->usesVirtualPorts();
    if (header) {
        if (virtualPorts)
            std::cout << "\nVPort Status         Unit Size      Type  Phy Encl-Slot    Model\n"
                      << std::string(78, '-') << std::endl;
        else
            std::cout << "\nPort   Status           Unit   Size        Blocks        Serial\n"
                      << std::string(63, '-') << std::endl;
    }
    // A status that cannot be read ends the row at its first cell, after
    // the name, as a later cell's failure does.
    uint8_t status = 0;
    if (vk::api_get_drive_status(handle, &status) != 0) {
        VK_Exception failed = lastApiError();
        std::cout << Shell::padString(name, virtualPorts ? kVPortName : kPortName) << std::endl;
        throw failed;
    }
    std::string statusText = Controller::getDriveStatusText(status);
    if (!(status & kDriveAttached) && virtualPorts) {
        // The controller's own table lists only the ports with a drive.
        if (!header) return false;
        std::cout << Shell::padString(name, kVPortName)
                  << Shell::padString(statusText, kVPortStatus) << Shell::padText("-", kVPortUnit)
                  << Shell::padText("-", kVPortSize) << Shell::padText("-", kVPortType)
                  << Shell::padText("-", kVPortPhy) << Shell::padText("-", kVPortSlot) << "-"
                  << std::endl;
        return true;
    }
    if (!(status & kDriveAttached)) {
        std::cout << Shell::padString(name, kPortName) << Shell::padString(statusText, kPortStatus)
                  << Shell::padText("-", kPortUnit) << Shell::padText("-", kPortSize)
                  << Shell::padText("-", kPortBlocks) << "-" << std::endl;
        return true;
    }
    std::cout << Shell::padString(name, virtualPorts ? kVPortName : kPortName) << std::flush;
    // A read that fails from here on ends the row (with a line end) after
    // the cells printed.
    try {
        return showRowCells(status, statusText);
    } catch (...) {
        std::cout << std::endl;
        throw;
    }
}

bool Port::showRowCells(uint8_t status, std::string statusText) {
    const bool virtualPorts = owner->usesVirtualPorts();
    int unitStatus = 0;
    const std::string unitText = rowUnitText(&unitStatus);
    if (status == kDriveOk && unitText.size() > 1 && unitText != "u?")
        statusText = Controller::getUnitStatusText(unitStatus);
    std::cout << Shell::padString(statusText, virtualPorts ? kVPortStatus : kPortStatus);
    uint32_t blocks[2] = {0, 0};
    requireRead(vk::api_get_drive_capacity(handle, blocks));
    uint64_t count = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    if (virtualPorts) {
        char model[64] = {};
        requireRead(vk::api_get_drive_model(handle, model));
        const bool inEnclosure = getInterfaceText(1) == "Enclosure";
        std::string slot = "-";
        if (inEnclosure) getEnclosureSlotText(slot);
        std::cout << Shell::padString(unitText, kVPortUnit)
                  << Shell::padString(Controller::formatCapacity(count), kVPortSize)
                  << Shell::padString(getInterfaceText(0), kVPortType)
                  << (inEnclosure ? Shell::padText("-", kVPortPhy)
                                  : Shell::padInt(getPhyNumber(), kVPortPhy))
                  << Shell::padString(slot, kVPortSlot) << deviceText(model, sizeof model)
                  << std::endl;
        return true;
    }
    char serial[32] = {};
    requireRead(vk::api_get_drive_serial(handle, serial));
    std::cout << Shell::padString(unitText, kPortUnit)
              << Shell::padString(Controller::formatCapacity(count), kPortSize)
              << Shell::padUInt64(count, kPortBlocks) << deviceText(serial, sizeof serial)
              << std::endl;
    return true;
}

void Port::getUnitInfo(std::string& unitText, std::string& unitStatusText) {
    unitText = "-";
    unitStatusText = "Unknown";
    vk::ApiHandle unitHandle = vk::ApiHandle::blank();
    // No drive, or a unit that no longer holds it: no unit.
    if (!readRowUnit(handle, &unitHandle, true)) return;
    uint8_t c = 0, l3 = 0, unit = kNoUnit, l1 = 0, l2 = 0;
    if (vk::api_decode_unit_handle(unitHandle, &c, &l3, &unit, &l1, &l2) != 0) throwApiError();
    if (unit == kNoUnit) return;
    uint32_t type = 0;
    if (!readUnless(vk::api_get_unit_type(unitHandleOf(owner->getNumber(), unit), &type),
                    {kApiBadUnitId, kApiNoUnit}) ||
        type == kTypeDisk)
        return;
    unitText = "u" + std::to_string(unit);
    uint8_t status = 0;
    requireRead(vk::api_get_unit_status(unitHandle, &status));
    unitStatusText = Controller::getUnitStatusText(status);
}

std::string Port::getUnitName() {
    if (isEmpty()) throwError(20);
    std::string unitText, statusText;
    getUnitInfo(unitText, statusText);
    return unitText == "-" ? "N/A" : unitText;
}

void Port::showIostatRow(int count) {
    uint8_t status = 0;
    if (vk::api_get_drive_status(handle, &status) != 0) throwApiError();
    std::string statusText = Controller::getDriveStatusText(status);
    if (!(status & kDriveAttached)) {
        std::cout << Shell::padString(name, 8) << Shell::padString(statusText, 17)
                  << Shell::padText("-", 7) << Shell::padText("-", 8) << std::endl;
        return;
    }
    std::string unitText, unitStatus;
    getUnitInfo(unitText, unitStatus);
    if (status == kDriveOk && unitText.size() > 1) statusText = unitStatus;
    std::cout << Shell::padString(name, 8) << Shell::padString(statusText, 17)
              << Shell::padString(unitText, 7) << Shell::padInt(count, 8) << std::endl;
}
