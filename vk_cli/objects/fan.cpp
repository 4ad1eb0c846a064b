/*
 * Fan implements the element hooks for enclosure fans. showTableRow reads status, identify, speed
 * step and RPM through the fan's handle. It writes each value into an ElementRow as soon as it is
 * read. An SES enclosure gets the full row, while a SAF-TE enclosure gets only name and status.
 * show prints the table or the identify state, and set hands identify= and speed= words to
 * setIdentify and setSpeed, which check the value before calling the library.
 */
#include "vk_cli/objects/fan.h"

#include <iostream>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using namespace element_words;

constexpr int kFanSyntax = 122;  // "Invalid fan command syntax."
// Highest valid speed step, shared by getSpeedStepText and setSpeed.
constexpr int kMaxSpeedStep = 7;
// getRpm's answer when no speed is reported; showTableRow prints "N/A" for it.
constexpr int kRpmUnknown = -1;

struct StatusText {
    uint8_t code;
    const char* text;
};
// Status bytes missing from this table map to empty text; for example, code 5 leaves the status
// cell blank.
const StatusText kStatusTexts[] = {
    {0, "OK"}, {1, "FAIL"}, {2, "NOT-INSTALLED"}, {3, "OFF"}, {128, "NOT-REPORTABLE"},
};

enum { kSesName = 12, kSesStatus = 16, kState = 8, kStep = 7, kRpm = 8, kIdentify = 8 };
enum { kSafteName = 10, kSafteStatus = 16 };

}  // namespace

// A failed read ends the row with its error; only the answers that the fan
// has no such value (not installed, no speed reported, no identify) show as
// "-" or "N/A".
std::string Fan::getStatusText() {
    uint8_t code = 0;
    requireRead(vk::api_get_fan_status(handle, &code));
    for (const StatusText& s : kStatusTexts)
        if (s.code == code) return s.text;
    return "";
}

std::string Fan::getSpeedStepText() {
    uint8_t step = 0;
    // Only the no-fan answer is tolerated here and gives "-"; a step of 9 that is read gives
    // "N/A".
    if (!readUnless(vk::api_get_fan_speed_step(handle, &step), {vk::kApiNoFan})) return "-";
    return step <= kMaxSpeedStep ? std::to_string(step) : "N/A";
}

int Fan::getRpm() {
    int32_t rpm = 0;
    // Both the no-fan and the not-supported answers give the -1 marker.
    if (!readUnless(vk::api_get_fan_rpm(handle, &rpm), {vk::kApiNoFan, vk::kApiNotSupported}))
        return kRpmUnknown;
    return rpm;
}

std::string Fan::getIdentifyText() {
    // "N/A" appears only when the library says identify is unsupported; a failed support query
    // still tries the read.
    if (!identifySupported()) return "N/A";
    uint8_t state = 0;
    if (!readIfSupported(vk::api_get_fan_identify(handle, &state))) {
        std::cout << "Identify fan is not supported." << std::endl;
        return "-";
    }
    return onOffText(state);
}

void Fan::showTableRow(bool withHeader) {
    if (protocol() == "SES") {
        if (withHeader)
            std::cout << "\n"
                      << std::string(36, ' ') << "---Speed--- \n"
                      << "Fan         Status          State   Step   RPM     Identify\n"
                      << std::string(60, '-') << "\n";
        // The status is read first and the identify text next, whose notice
        // stands on its own line above the row; a status that cannot be read
        // cuts the row after its name.
        std::string status;
        try {
            status = getStatusText();
        } catch (VK_Exception&) {
            // Building and at once destroying a row prints the name and ends the line before the
            // error is rethrown.
            ElementRow cut(name, kSesName);
            throw;
        }
        const std::string identify = getIdentifyText();
        ElementRow row(name, kSesName);
        row.cell(status, kSesStatus);
        const std::string step = getSpeedStepText();
        std::string state = "-";
        // Status "OFF" with step "0" gives "OFF", and status "OK" with step "3" gives "ON". Status
        // "NOT-INSTALLED" with step "-" gives "-".
        if (step == "0" && status == "OFF")
            state = "OFF";
        else if (step != "0" && status == "OK")
            state = "ON";
        row.cell(state, kState);
        row.cell(step, kStep);
        // RPM is read after the step, so a failure here leaves name, status, state and step on the
        // line.
        const int rpm = getRpm();
        if (rpm == kRpmUnknown)
            row.cell("N/A", kRpm);
        else
            row.cell(rpm, kRpm);
        row.cell(identify, kIdentify);
    } else if (protocol() == "SAF-TE") {
        if (withHeader)
            std::cout << "\n"
                      << Shell::padText("Fan", kSafteName) << Shell::padText("Status", kSafteStatus)
                      << "\n"
                      << std::string(24, '-') << "\n";
        ElementRow row(name, kSafteName);
        row.cell(getStatusText(), kSafteStatus);
    }
}

void Fan::showHelpPage(const std::string& topic) {
    if (isSes())
        help().showFanHelp(topic);
    else
        help().showTopLevelFanHelp(topic);
}

void Fan::show(std::istream& args) {
    if (atEndAfterBlanks(args)) {
        showTableRow(true);
        return;
    }
    // Words are handled one by one until the stream ends; "identify" is accepted only on SES
    // enclosures.
    for (std::string word; args >> word;) {
        if (isHelp(word))
            showHelpPage("show");
        else if (word == "identify" && isSes())
            std::cout << address() << " Identify status = " << getIdentifyText() << std::endl;
        else
            throw VK_Exception(kFanSyntax);
    }
}

void Fan::set(std::istream& args) {
    if (atEndAfterBlanks(args)) throw VK_Exception(kFanSyntax);
    if (!isSes()) {
        // Other enclosures take no setting; their help page has no set part.
        std::string word;
        args >> word;
        // The help page is shown, but the syntax error is still thrown afterwards.
        if (isHelp(word)) help().showTopLevelFanHelp("set");
        throw VK_Exception(kFanSyntax);
    }
    for (std::string word; args >> word;) {
        // Help stops the loop, so later words are ignored; settings from earlier words have
        // already been applied.
        if (isHelp(word)) {
            help().showFanHelp("set");
            return;
        }
        // The key may appear anywhere in the word, and valueOf takes the text after the first "=".
        if (contains(word, "identify="))
            setIdentify(valueOf(word));
        else if (contains(word, "speed="))
            setSpeed(toInt32(valueOf(word)));
        else
            throw VK_Exception(kFanSyntax);
    }
}

void Fan::setSpeed(int step) {
    // Out-of-range steps only print a message; set does not throw, and the command returns 0.
    if (step < 0 || step > kMaxSpeedStep) {
        std::cout << " Fan speed must be in range of {0..7}" << std::endl;
        return;
    }
    if (vk::api_set_fan_speed_step(handle, static_cast<uint8_t>(step)) != 0) {
        std::cout << "Setting of fan speed not supported." << std::endl;
        return;
    }
    std::cout << " Setting fan speed on " << address() << " to [" << step << "]" << std::endl;
}

void Fan::setIdentify(const std::string& value) {
    // Only lowercase values are taken; "ON" is a syntax error.
    if (value != "on" && value != "off") throw VK_Exception(kFanSyntax);
    if (!identifySupported()) {
        std::cout << "Fan Identify is not supported.\n" << std::endl;
        return;
    }
    // Flushed so the prefix shows before the library call; the outcome is then written on the same
    // line.
    std::cout << "Setting Fan Identify on " << address() << " to [" << value << "] ... "
              << std::flush;
    if (vk::api_set_fan_identify(handle, value == "on" ? 1 : 0) != 0) {
        std::cout << "Identify fan is not supported in API" << std::endl;
        return;
    }
    std::cout << "Done.\n" << std::endl;
}
