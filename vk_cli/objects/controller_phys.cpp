// The phys of a controller: one object per phy the library counts, /cN/phyM.
#include <string>

#include "vk_cli/access/api/phys.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/phy.h"

namespace {

constexpr int kNoSuchPhy = 136;  // "Invalid phy specified."

}  // namespace

int Controller::buildPhys() {
    int32_t count = 0;
    if (vk::api_get_controller_phy_count(handle, &count) != 0) throwApiError();
    for (int i = 0; i < count; ++i) {
        vk::ApiHandle phy;
        if (vk::api_make_phy_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(i), &phy) !=
            0)
            throwApiError();
        std::string phyName = "phy" + std::to_string(i);
        Phy*& slot = phys[phyName];
        delete slot;
        slot = new Phy(this, phyName, i, phy);
    }
    return 1;
}

Phy* Controller::getPhy(const std::string& phyName) {
    auto it = phys.find(phyName);
    if (it == phys.end()) throwError(kNoSuchPhy);
    return it->second;
}
