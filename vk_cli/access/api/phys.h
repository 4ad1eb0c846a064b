// Phys of the SAS-capable controllers (family 8, and family 7 from firmware
// SRL 36): the phy list, the port-to-phy mapping both ways, and the per-phy
// getters with the one setter, the link speed control.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Link speeds: bit 0x01 = 1.5 Gbps, 0x02 = 3.0 Gbps in the supported set;
// in use and control: 0 none or auto, 1 = 1.5 Gbps, 2 = 3.0 Gbps.
enum : uint8_t { kLinkNone = 0, kLink1_5 = 1, kLink3_0 = 2 };
// What a phy has attached.
enum : uint8_t {
    kPhySataDrive = 1,
    kPhySasDrive = 2,
    kPhyEnclosure = 3,
    kPhyEnclosureError = 4,
};

int32_t api_get_controller_phy_count(ApiHandle controller, int32_t* count);
int32_t api_get_controller_phy_list(ApiHandle controller, ApiHandleList128* list);
int32_t api_get_port_phy(ApiHandle port, ApiHandle* phy);
int32_t api_get_phy_port(ApiHandle phy, ApiHandle* port);
int32_t api_get_phy_sas_address(ApiHandle phy, uint8_t address[8]);
int32_t api_get_phy_device_type(ApiHandle phy, uint8_t* type);
int32_t api_get_phy_link_speed_supported(ApiHandle phy, uint8_t* speeds);
int32_t api_get_phy_link_speed_enabled(ApiHandle phy, uint8_t* speed);
int32_t api_get_phy_link_control(ApiHandle phy, uint8_t* control);
// Takes effect at the controller's next restart.
int32_t api_set_phy_link_control(ApiHandle phy, int32_t control);

}  // namespace vk
