/*
 * Reads a power supply's status, fault and identify state through library calls on the element's
 * handle, and turns their codes into table text with lookup tables. showTableRow prints nothing
 * outside SES enclosures, and it queries the fault only when the status reads OK. show and set act
 * on each word in turn and throw the syntax code on the first word they do not know. Identify
 * reads and writes first check identifySupported and report it as not available instead of calling
 * the library.
 */
#include "vk_cli/objects/power_supply.h"

#include <iostream>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using namespace element_words;

constexpr int kSupplySyntax = 128;  // "Invalid power supply command syntax."

struct StatusText {
    uint8_t code;
    const char* status;
    const char* state;
};
// A code missing from this table leaves "-" in both columns.
const StatusText kStatusTexts[] = {
    {0, "OK", "on"},   {1, "FAIL", "off"},    {2, "NOT-INSTALLED", "-"},
    {3, "OFF", "off"}, {128, "UNKNOWN", "-"},
};

// The library's direct-current fault code: one bit per fault. Only a single
// fault is named; none, or several at once, read as "OK" in both columns.
struct FaultText {
    uint8_t code;
    const char* voltage;
    const char* current;
};
const FaultText kFaultTexts[] = {
    {1, "OK", "OVER-CURRENT"},   // DC over-current
    {2, "UNDER-VOLTAGE", "OK"},  // DC under-voltage
    {4, "OVER-VOLTAGE", "OK"},   // DC over-voltage
};

enum { kName = 13, kStatus = 15, kState = 7, kVoltage = 15, kCurrent = 15, kIdentify = 8 };

}  // namespace

void PowerSupply::getStatusTexts(std::string& status, std::string& state) {
    uint8_t code = 0;
    if (vk::api_get_power_supply_status(handle, &code) != 0) throwLastApiError();
    status = "-";
    state = "-";
    // The loop does not break, but each code appears once, so at most one row matches.
    for (const StatusText& s : kStatusTexts) {
        if (s.code != code) continue;
        status = s.status;
        state = s.state;
    }
}

void PowerSupply::getFaultTexts(std::string& voltage, std::string& current) {
    uint8_t fault = 0;
    if (vk::api_get_power_supply_fault(handle, &fault) != 0) throwLastApiError();
    voltage = "OK";
    current = "OK";
    for (const FaultText& f : kFaultTexts) {
        if (f.code != fault) continue;
        voltage = f.voltage;
        current = f.current;
    }
}

std::string PowerSupply::getIdentifyText() {
    if (!identifySupported()) return "N/A";
    uint8_t state = 0;
    if (vk::api_get_power_supply_identify(handle, &state) != 0) throwLastApiError();
    return onOffText(state);
}

void PowerSupply::showTableRow(bool withHeader) {
    if (!isSes()) return;
    if (withHeader)
        std::cout << "\nPowerSupply  Status         State  Voltage        Current        Identify\n"
                  << std::string(75, '-') << "\n";
    ElementRow row(name, kName);
    std::string status, state, voltage = "-", current = "-";
    getStatusTexts(status, state);
    row.cell(status, kStatus);
    row.cell(state, kState);
    // voltage and current stay "-" unless the status is OK, so a supply that reports FAIL shows
    // dashes and the fault code is never read.
    if (status == "OK") getFaultTexts(voltage, current);
    row.cell(voltage, kVoltage);
    row.cell(current, kCurrent);
    row.cell(getIdentifyText(), kIdentify);
}

void PowerSupply::showHelpPage(const std::string& topic) {
    help().showPowerSupplyHelp(topic);
}

void PowerSupply::show(std::istream& args) {
    // With no words, the table row with its header is printed.
    if (atEndAfterBlanks(args)) {
        showTableRow(true);
        return;
    }
    for (std::string word; args >> word;) {
        if (isHelp(word))
            help().showPowerSupplyHelp("show");
        else if (word == "identify")
            std::cout << address() << " Identify status = " << getIdentifyText() << std::endl;
        else
            throw VK_Exception(kSupplySyntax);
    }
}

void PowerSupply::set(std::istream& args) {
    // Unlike show, set with no words is a syntax error.
    if (atEndAfterBlanks(args)) throw VK_Exception(kSupplySyntax);
    for (std::string word; args >> word;) {
        if (isHelp(word))
            help().showPowerSupplyHelp("set");
        else if (contains(word, "identify="))
            setIdentify(valueOf(word));
        else
            throw VK_Exception(kSupplySyntax);
    }
}

void PowerSupply::setIdentify(const std::string& value) {
    // The value is checked before support, so a bad value throws even on a supply without
    // identify.
    if (value != "on" && value != "off") throw VK_Exception(kSupplySyntax);
    if (!identifySupported()) {
        std::cout << "Power Supply Identify is not supported.\n";
        return;
    }
    std::cout << "Setting Power Supply Identify on " << address() << " to [" << value << "] ... "
              << std::flush;
    // A failure throws after "... " has already been printed, so the line ends without "Done.".
    if (vk::api_set_power_supply_identify(handle, value == "on" ? 1 : 0) != 0) throwLastApiError();
    std::cout << "Done.\n" << std::endl;
}
