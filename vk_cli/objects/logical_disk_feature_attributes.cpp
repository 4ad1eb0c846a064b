// Unit attribute lines of the features a controller may lack: the identify
// light, the read cache, the write DPO policy and the Tavrel setting.
#include <iostream>
#include <string>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"

namespace {

constexpr int kNotSupported = 149;  // "Feature not supported."
constexpr int kTypeMigrating = 32;

// A support query of the controller; a failed query counts as no support.
bool supported(int32_t (*query)(vk::ApiHandle, int32_t*), vk::ApiHandle controller) {
    int32_t answer = 0;
    return query(controller, &answer) == 0 && answer != 0;
}

}  // namespace

std::string LogicalDisk::getIdentifyText() {
    uint8_t identify = 0;
    if (vk::api_get_unit_identify(handle, &identify) != 0) return "-";
    return identify == 1 ? "On" : "Off";
}

void LogicalDisk::showIdentify() {
    std::cout << prefix() << " Identify status = " << (getIdentifyText() == "On" ? "on" : "off")
              << std::endl;
}

void LogicalDisk::showReadCachePolicy() {
    if (!supported(vk::api_is_read_cache_supported, controller->getHandle()))
        throwCatalogError(kNotSupported);
    uint8_t mode = 0xFF;
    if (vk::api_get_unit_read_cache(handle, &mode) != 0) throwLastApiError();
    static const char* const kLines[] = {" Read Cache = off", " Read Cache = Basic",
                                         " Read Cache = Intelligent"};  // 0..2
    std::cout << prefix() << (mode < 3 ? kLines[mode] : " Read Cache state = unknown") << std::endl;
}

void LogicalDisk::showWriteDpoPolicy() {
    if (!supported(vk::api_is_dpo_policy_supported, controller->getHandle()))
        throwCatalogError(kNotSupported);
    uint8_t policy = 0xFF;
    if (vk::api_get_unit_dpo_policy(handle, &policy) != 0) throwLastApiError();
    static const char* const kWords[] = {"ignore", "force", "honor"};  // 0..2
    std::cout << prefix()
              << " Write DPO policy setting = " << (policy < 3 ? kWords[policy] : "unknown")
              << std::endl;
}

void LogicalDisk::showTavrel() {
    uint8_t value = 0xFF;
    // Only the controller's "not supported" answer means the unit has no
    // setting; a read that fails on the way ends the listing with its error.
    if (!supported(vk::api_is_tavrel_supported, controller->getHandle()) ||
        !readIfSupported(vk::api_get_unit_tavrel(handle, &value)))
        throwCatalogError(kNotSupported);
    // A migrating unit has no setting of its own while it moves.
    const char* text = value == 1   ? "rebuild"
                       : value == 3 ? "all"
                       : value == 0 ? (typeCode == kTypeMigrating ? "N/A" : "disable")
                                    : "unknown";
    std::cout << prefix() << " Tavrel setting = " << text << std::endl;
}
