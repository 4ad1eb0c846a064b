// Drive policies every newer controller keeps for all its drives: whether
// JBOD drives are exported, how many drives spin up at once and how long the
// controller waits between the groups, and the factor by which drive
// capacities are rounded down.
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/action_log.h"

namespace {

using cmdwords::atEnd;
using cmdwords::valueOf;

constexpr int kRefused = 24;           // "Invalid operation(s) for the specified controller."
constexpr int kInvalidCommand = 31;    // "Invalid controller command."
constexpr int kInvalidValue = 33;      // "Invalid controller command value."
constexpr int kShowArgument = 56;      // "Invalid argument in show command."
constexpr int kInvalidFactor = 151;    // "Invalid input for drive coercion factor. ..."
constexpr int kSpinupsDisabled = 255;  // the spin-up count that means no limit

// Limits by family: family 8 spins up fewer drives at once and staggers
// them by fewer seconds.
struct SpinupLimits {
    int maxSpinups;
    int maxStagger;
};
constexpr SpinupLimits kRindleLimits = {128, 60};  // families 4 to 7
constexpr SpinupLimits kHalvaneLimits = {16, 6};   // family 8
constexpr int kMinFactor = 1, kMaxFactor = 50;

// The leading number of a text as atoi reads it (0 without digits), held
// within int so that a long run of digits cannot overflow.
int leadingNumber(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

SpinupLimits limitsOf(int family) {
    return family >= vk::kFamilyHalvane ? kHalvaneLimits : kRindleLimits;
}

// Announces a spin-up setting, sends it through the management log and ends
// the line with the outcome.
void sendSpinupPolicy(const char* policy, const std::string& controller, int value,
                      int (ActionLog::*send)(vk::ApiHandle, int), vk::ApiHandle handle) {
    std::cout << "Setting " << policy << " on /" << controller << " to [" << value << "] ... "
              << std::flush;
    if ((g_actionLog->*send)(handle, value) != 0) {
        std::cout << "Failed." << std::endl;
        Controller::throwApiError();
    }
    std::cout << "Done." << std::endl;
}

}  // namespace

int Controller::setExportJbod(const std::string& word) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    bool on = word == "exportjbod=on";
    if (!on && word != "exportjbod=off") throwError(kInvalidValue);
    std::cout << (on ? "Enabling" : "Disabling") << " JBOD Export Policy on /" << name << "... "
              << std::flush;
    int result = on ? vk::api_enable_controller_export_jbod(handle)
                    : vk::api_disable_controller_export_jbod(handle);
    if (result != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done." << std::endl;
    return 0;
}

std::string Controller::getExportJbodText() {
    if (family <= vk::kFamilyTarsis) return "Not Supported";
    uint8_t policy = 0;
    if (vk::api_get_controller_export_jbod(handle, &policy) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    return policy != 0 ? "on" : "off";
}

int Controller::setSpinup(const std::string& word) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    int count = leadingNumber(valueOf(word));
    if (count <= 0 || count > limitsOf(family).maxSpinups) throwError(kInvalidValue);
    sendSpinupPolicy("Disk Spinup Policy", name, count, &ActionLog::setSpinupsAllowed, handle);
    return 0;
}

std::string Controller::getSpinupText() {
    if (family <= vk::kFamilyTarsis) return "Not Supported";
    int32_t count = 0;
    if (vk::api_get_controller_spinups(handle, &count) != 0) throwApiError();
    return count == kSpinupsDisabled ? "Disabled" : std::to_string(count);
}

int Controller::setStagger(const std::string& word) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    // No digits read as 0 seconds, which is a valid stagger time.
    int seconds = leadingNumber(valueOf(word));
    if (seconds < 0 || seconds > limitsOf(family).maxStagger) throwError(kInvalidValue);
    sendSpinupPolicy("Spinup Stagger Time Policy", name, seconds, &ActionLog::setStaggerTime,
                     handle);
    return 0;
}

std::string Controller::getStaggerText() {
    if (family <= vk::kFamilyTarsis) return "Not Supported";
    int32_t seconds = 0;
    if (vk::api_get_controller_stagger_time(handle, &seconds) != 0) throwApiError();
    // With spin-up unlimited and no stagger time the policy does not apply.
    int32_t spinups = 0;
    if (vk::api_get_controller_spinups(handle, &spinups) == 0 && spinups == kSpinupsDisabled &&
        seconds == 0)
        return "N/A";
    return std::to_string(seconds);
}

void Controller::showCoercionFactor(std::istream& args) {
    if (!atEnd(args)) throwError(kShowArgument);
    std::cout << "/" << name << " Drive Coercion Factor = " << std::flush;
    int32_t factor = 0;
    if (vk::api_get_controller_coercion_factor(handle, &factor) != 0) throwApiError();
    std::cout << factor << std::endl;
}

void Controller::setCoercionFactor(std::istream& args, const std::string& word) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    if (!atEnd(args)) throwError(kInvalidCommand);
    std::string value = valueOf(word);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        throwError(kInvalidFactor);
    // Digits only: strtoul stops at its own limit, far above the range.
    unsigned long factor = std::strtoul(value.c_str(), nullptr, 10);
    if (factor < kMinFactor || factor > kMaxFactor) throwError(kInvalidFactor);
    std::cout << "Setting Drive Coercion Factor on /" << name << " to [" << std::flush;
    if (vk::api_set_controller_coercion_factor(handle, static_cast<uint32_t>(factor)) != 0)
        throwApiError();
    std::cout << factor << "] ... Done." << std::endl;
}
