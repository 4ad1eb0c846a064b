/*
 * Renders and changes one enclosure temperature sensor for the shell. A table row combines the
 * temperature in Celsius, a status code turned into text and possibly replaced by a limit flag,
 * and, on SES enclosures only, the identify state. Other enclosures get a two-column row and
 * accept neither show identify nor set identify=; both answer with syntax code 126. Reads listed
 * in readUnless and readIfSupported become the -1 or "-" placeholders; the status reads and the
 * identify set throw the library's last error.
 */
#include "vk_cli/objects/temp_sensor.h"

#include <cstdio>
#include <iostream>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using namespace element_words;

constexpr int kSensorSyntax = 126;  // "Invalid temperature sensor command syntax."
// A real reading of exactly -1 degrees cannot be told apart from this value and also shows "-".
constexpr int kUnknownTemperature = -1;
// For a sensor with this status code, the limit flags are not read and the row shows no
// temperature.
constexpr uint8_t kNotInstalled = 2;

struct StatusText {
    uint8_t code;
    const char* text;
};
const StatusText kStatusTexts[] = {
    {0, "OK"}, {1, "CRITICAL"}, {2, "NOT-INSTALLED"}, {128, "UNKNOWN"}};

// The limit flags, tested in this order; the last set bit tested wins, so
// with several set the lowest one shows.
const StatusText kLimitTexts[] = {
    {0x8, "OVER-FAILURE"}, {0x4, "OVER-WARNING"}, {0x2, "UNDER-FAILURE"}, {0x1, "UNDER-WARNING"}};

// Column widths of the SES row, and of the shorter row that other enclosures get.
enum { kSesName = 14, kSesStatus = 15, kSesTemperature = 16, kSesIdentify = 16 };
enum { kOtherName = 17, kOtherTemperature = 11 };

}  // namespace

int TempSensor::getTemperature() {
    int32_t celsius = 0;
    // A sensor that reports no temperature has none to show; any other
    // failure is the read's.
    if (!readUnless(vk::api_get_temp_sensor_temperature(handle, &celsius),
                    {vk::kApiSensorStatusUnknown, vk::kApiNoSensor, vk::kApiBadTemperature}))
        return kUnknownTemperature;
    return celsius;
}

// A status code that matches no entry keeps "-". SAF-TE enclosures and a NOT-INSTALLED code return
// that text as it is. Otherwise any set limit flag replaces it, even OK or CRITICAL: code 1 with
// flags 0x4 shows OVER-WARNING.
std::string TempSensor::getStatusText() {
    std::string text = "-";
    uint8_t code = 0;
    if (vk::api_get_temp_sensor_status(handle, &code) != 0) throwLastApiError();
    for (const StatusText& s : kStatusTexts)
        if (s.code == code) text = s.text;
    if (protocol() == "SAF-TE" || code == kNotInstalled) return text;
    uint8_t flags = 0;
    if (vk::api_get_temp_sensor_limit_flags(handle, &flags) != 0) throwLastApiError();
    for (const StatusText& limit : kLimitTexts)
        if (flags & limit.code) text = limit.text;
    return text;
}

std::string TempSensor::getIdentifyText() {
    if (!identifySupported()) return "N/A";
    uint8_t state = 0;
    // Here a read that readIfSupported rejects shows "-" instead of ending the row.
    if (!readIfSupported(vk::api_get_temp_sensor_identify(handle, &state))) return "-";
    return onOffText(state);
}

void TempSensor::showTableRow(bool withHeader) {
    const bool ses = isSes();
    if (withHeader) {
        if (ses)
            std::cout << "\nTempSensor    Status         Temperature     Identify \n"
                      << std::string(56, '-') << "\n";
        else
            std::cout << "\nTempSensor       Temperature \n" << std::string(30, '-') << "\n";
    }
    // The two widths come from different enums; each is turned into an int so that the conditional
    // yields a plain int.
    ElementRow row(name, ses ? int{kSesName} : int{kOtherName});
    // The temperature is read first; its text waits for the status.
    const int celsius = getTemperature();
    const std::string status = getStatusText();
    if (ses) row.cell(status, kSesStatus);
    std::string temperature = "-";
    // 37 C gives 37*9/5+32 = 66+32, so the text is "37C(98F)". The integer division truncates, so
    // 36 C shows 96F, not 96.8.
    if (status != "NOT-INSTALLED" && celsius != kUnknownTemperature) {
        char text[32];
        std::snprintf(text, sizeof text, "%dC(%dF)", celsius, celsius * 9 / 5 + 32);
        temperature = text;
    }
    // A non-SES row ends here. Its status was read, and can throw, but is never shown, and
    // identify is never queried.
    if (!ses) {
        row.cell(temperature, kOtherTemperature);
        return;
    }
    row.cell(temperature, kSesTemperature);
    row.cell(getIdentifyText(), kSesIdentify);
}

void TempSensor::showHelpPage(const std::string& topic) {
    if (isSes())
        help().showTempSensorHelp(topic);
    else
        help().showTopLevelTempSensorHelp(topic);
}

// With no words, the table is printed with its header. A help word shows the "show" page and
// stops. On SES enclosures each identify word prints the identify line.
void TempSensor::show(std::istream& args) {
    if (atEndAfterBlanks(args)) {
        showTableRow(true);
        return;
    }
    for (std::string word; args >> word;) {
        if (isHelp(word)) {
            showHelpPage("show");
            return;
        }
        // Other enclosures know no identify indicator of their sensors.
        if (word != "identify" || !isSes()) throw VK_Exception(kSensorSyntax);
        std::cout << address() << " Identify status = " << getIdentifyText() << std::endl;
    }
}

void TempSensor::set(std::istream& args) {
    if (atEndAfterBlanks(args)) throw VK_Exception(kSensorSyntax);
    for (std::string word; args >> word;) {
        if (isHelp(word)) {
            // The page of other enclosures has no set part (code 13).
            showHelpPage("set");
            return;
        }
        if (!contains(word, "identify=") || !isSes()) throw VK_Exception(kSensorSyntax);
        setIdentify(valueOf(word));
    }
}

// Unlike the slot, the value is checked first, so a bad value throws 126 even where identify is
// unsupported.
void TempSensor::setIdentify(const std::string& value) {
    if (value != "on" && value != "off") throw VK_Exception(kSensorSyntax);
    if (!identifySupported()) {
        std::cout << "Temp Sensor Identify is not supported.\n" << std::endl;
        return;
    }
    std::cout << "Setting Temp Sensor Identify on " << address() << " to [" << value << "] ... "
              << std::flush;
    if (vk::api_set_temp_sensor_identify(handle, value == "on" ? 1 : 0) != 0) throwLastApiError();
    std::cout << "Done.\n" << std::endl;
}
