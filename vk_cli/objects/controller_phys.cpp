// The phys of a controller: one object per phy the library counts, /cN/phyM,
// and their table.
#include <iostream>
#include <string>

#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/phy.h"

namespace {

constexpr int kNoSuchPhy = 136;     // "Invalid phy specified."
constexpr int kNotSupported = 149;  // "Feature not supported."
constexpr int kRuleWidth = 77;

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

// The phy table: one row per phy the controller counts. A controller that
// cannot say whether it has phys is treated as one without.
int Controller::showPhyTable() {
    int32_t supported = 0;
    if (vk::api_is_phy_supported(handle, &supported) != 0 || supported != 1)
        throwError(kNotSupported);
    std::cout << "\n"
              << "                             Device              --- Link Speed (Gbps) ---\n"
              << "Phy     SAS Addesss          Type     Device     Supported  Enabled  Control\n"
              << std::string(kRuleWidth, '-') << std::endl;
    int32_t count = 0;
    if (vk::api_get_controller_phy_count(handle, &count) != 0) throwApiError();
    for (int i = 0; i < count; ++i) {
        // A phy the controller counts but that has no object here is skipped.
        auto it = phys.find("phy" + std::to_string(i));
        if (it == phys.end()) continue;
        // A row whose read fails ends with its error; the other rows follow.
        try {
            it->second->showRow(true);
        } catch (VK_Exception& e) {
            if (e.getCode() != 0) throw;
            reportFailedRow(e);
        }
    }
    return count;
}
