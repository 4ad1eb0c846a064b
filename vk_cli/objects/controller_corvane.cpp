/*
 * Family-4 controllers built on ControllerRindle that carry the ignore-FUA-write and
 * cache-on-degrade policies. Each setter maps a command word to an enable or a disable library
 * call. Each getter reads a one-byte flag from the controller and turns it into display text.
 */
#include "vk_cli/objects/controller_corvane.h"

#include <iostream>

#include "vk_cli/access/api/controller_settings.h"

namespace {

constexpr int kBadValue = 33;  // "Invalid controller command value."

}  // namespace

ControllerCorvane::ControllerCorvane(const std::string& name, int number, vk::ApiHandle handle)
    : ControllerRindle(name, number, handle) {
    // Set after the base constructor has run, so every later family comparison sees kFamily (4).
    family = kFamily;
}

int ControllerCorvane::setIgnoreFuaWrite(std::istream& rest, const std::string& word) {
    return switchPolicy(rest, word, "ignore FUA write", vk::api_enable_controller_ignore_fua,
                        vk::api_disable_controller_ignore_fua);
}

std::string ControllerCorvane::getIgnoreFuaWrite() {
    uint8_t value = 0;
    finishRead(vk::api_get_controller_ignore_fua(handle, &value));
    // Only a byte of exactly 1 reads as ON; 0 or any other value shows OFF.
    return value == 1 ? "ON" : "OFF";
}

// Both cache words select the one policy: write cache off while a unit is
// degraded.
int ControllerCorvane::setOnDegrade(const std::string& word) {
    if (word == "ondegrade=cacheoff" || word == "ondegrade=wrcacheoff") {
        std::cout << "Disabling Cache On Degrade Policy on /" << name << "... " << std::flush;
        return finishCall(vk::api_enable_controller_degrade_cache_off(handle));
    }
    if (word == "ondegrade=follow") {
        std::cout << "Unsetting Disable Cache On Degrade Policy on /" << name << "... "
                  << std::flush;
        return finishCall(vk::api_disable_controller_degrade_cache_off(handle));
    }
    // Any other word, a bare ondegrade included, ends in error 33.
    throwError(kBadValue);
}

std::string ControllerCorvane::getOnDegrade() {
    uint8_t value = 0;
    if (vk::api_get_controller_degrade_cache_off(handle, &value) != 0) throwApiError();
    return value != 0 ? "Cache Off" : "Follow Unit Policy";
}
