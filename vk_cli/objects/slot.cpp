/*
 * Renders and changes one enclosure drive slot for the shell. With no words, show prints the
 * slot's table row; show identify prints the identify state; set takes identify=on or identify=off
 * words. The row's status comes from the slot's flag word, its port from the slot's port handle
 * decoded into controller and port numbers, and its identify cell from the slot's identify state.
 * Both show and set throw VK_Exception codes for words they do not accept, after any output from
 * earlier words has already been printed.
 */
#include "vk_cli/objects/slot.h"

#include <iostream>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using namespace element_words;

// show throws this for any word other than identify or a help word.
constexpr int kNoSuchSlot = 113;  // "Specified enclosure slot does not exist."
constexpr int kSlotSyntax = 120;  // "Invalid slot command syntax."

// Bits of the slot's flag word.
constexpr uint32_t kDevicePresent = 0x1;
constexpr uint32_t kEmpty = 0x2;
constexpr uint32_t kOccupied = 0x4;
constexpr uint32_t kDeviceOk = 0x8;

enum { kNameColumn = 10, kStatusColumn = 16, kPortColumn = 14, kIdentifyColumn = 14 };

}  // namespace

// The checks run in order and the first match wins. A flag word without kDevicePresent is
// NO-DEVICE whatever else is set. With it, kDeviceOk beats kEmpty, which beats kOccupied. For
// example, 0xD (present, occupied, ok) reads OK, 0x5 reads OCCUPIED, and 0x1 alone reads Unknown.
std::string Slot::getStatusText() {
    uint32_t flags = 0;
    requireRead(vk::api_get_slot_status(handle, &flags));
    if (!(flags & kDevicePresent)) return "NO-DEVICE";
    if (flags & kDeviceOk) return "OK";
    if (flags & kEmpty) return "EMPTY";
    if (flags & kOccupied) return "OCCUPIED";
    return "Unknown";
}

std::string Slot::getPortText() {
    vk::ApiHandle port = vk::ApiHandle::blank();
    uint8_t controller = 0;
    uint8_t portNumber = 0;
    // A slot wired to no port has none to show; any other failure is the
    // read's, not an empty slot.
    if (!readUnless(vk::api_get_slot_port(handle, &port), {vk::kApiPortNotInSlot, vk::kApiNoSlot}))
        return "-";
    // A port handle that cannot be decoded also shows "-", the same text as a slot with no port.
    if (vk::api_decode_port_handle(port, &controller, &portNumber) != 0) return "-";
    // Controller 0 and port 3 give "/c0/p3"; std::to_string promotes the uint8_t values to int, so
    // they print as digits rather than characters.
    return "/c" + std::to_string(controller) + "/p" + std::to_string(portNumber);
}

std::string Slot::getIdentifyText() {
    if (!identifySupported()) return "N/A";
    uint8_t state = 0;
    requireRead(vk::api_get_slot_identify(handle, &state));
    return onOffText(state);
}

void Slot::showTableRow(bool withHeader) {
    if (withHeader)
        std::cout << "\nSlot      Status          (V)Port       Identify\n"
                  << std::string(50, '-') << "\n";
    ElementRow row(name, kNameColumn);
    const std::string status = getStatusText();
    row.cell(status, kStatusColumn);
    // An empty slot is wired to no drive: its port is not asked for.
    row.cell(status == "NO-DEVICE" ? "-" : getPortText(), kPortColumn);
    row.cell(getIdentifyText(), kIdentifyColumn);
}

void Slot::showHelpPage(const std::string& topic) {
    if (isSes())
        help().showSlotHelp(topic);
    else
        help().showTopLevelSlotHelp(topic);
}

// No words prints the table with its header. Otherwise each word is handled in turn: identify
// prints a line and moves on, a help word prints the SES or top-level usage and stops, and any
// other word throws 113.
void Slot::show(std::istream& args) {
    if (atEndAfterBlanks(args)) {
        showTableRow(true);
        return;
    }
    for (std::string word; args >> word;) {
        if (word == "identify") {
            std::cout << address() << " Identify status = " << getIdentifyText() << std::endl;
        } else if (isHelp(word)) {
            if (isSes())
                help().printSlotShowUsage();
            else
                help().printTopLevelSlotShowUsage();
            return;
        } else {
            throw VK_Exception(kNoSuchSlot);
        }
    }
}

// A help word ends the loop, but any identify= words before it have already been applied. Each
// word is applied in order, so "identify=on identify=off" leaves the indicator off.
void Slot::set(std::istream& args) {
    if (atEndAfterBlanks(args)) throw VK_Exception(kSlotSyntax);
    for (std::string word; args >> word;) {
        if (isHelp(word)) {
            if (isSes())
                help().printSlotSetUsage();
            else
                help().printTopLevelSlotSetUsage();
            return;
        }
        if (!contains(word, "identify=")) throw VK_Exception(kSlotSyntax);
        setIdentify(valueOf(word));
    }
}

// Support is checked before the value, so an unsupported slot prints its message and returns even
// for a value that is neither on nor off. When the query fails but support is still reported, a
// notice is printed and the set goes ahead.
void Slot::setIdentify(const std::string& value) {
    bool queryFailed = false;
    if (!identifySupported(&queryFailed)) {
        std::cout << "Slot Identify is not supported.\n" << std::endl;
        return;
    }
    if (queryFailed) std::cout << "Set Identify check is not supported by API." << std::endl;
    if (value != "on" && value != "off") throw VK_Exception(kSlotSyntax);
    std::cout << "Setting Slot Identify on " << address() << " to [" << value << "] ... "
              << std::flush;
    // on maps to 1 and off to 0. A nonzero library result throws the library's last error, so the
    // progress line is left without "Done.".
    if (vk::api_set_slot_identify(handle, value == "on" ? 1 : 0) != 0) throwLastApiError();
    std::cout << "Done.\n" << std::endl;
}
