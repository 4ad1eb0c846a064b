// The enclosures a controller of family 8 or above holds itself, /cN/eM.
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/owned_map.h"

namespace {

constexpr int kNoSuchEnclosure = 112;  // "Specified enclosure does not exist."

}  // namespace

void Controller::buildEnclosures() {
    vk::ApiHandleList16 list;
    list.clear();
    list.count = 0;
    // An unreadable list holds no enclosure; the registry's summary reports it.
    if (vk::api_get_enclosure_list(handle, &list) != 0) return;
    const int count = list.count >= 0 && list.count <= 16 ? list.count : 0;
    for (int i = 0; i < count; ++i) {
        uint8_t controllerId = 0;
        uint8_t enclosureId = 0;
        if (vk::api_decode_enclosure_handle(list.handles[i], &controllerId, &enclosureId) != 0)
            throwApiError();
        const std::string enclosureName = "e" + std::to_string(enclosureId);
        storeOwned(enclosures, enclosureName,
                   new EnclosureHalvane(this, enclosureName, enclosureId, list.handles[i]));
    }
}

Enclosure* Controller::getEnclosure(const std::string& enclosureName) {
    auto it = enclosures.find(enclosureName);
    if (it == enclosures.end()) throw VK_Exception(kNoSuchEnclosure);
    return it->second;
}
