// Firmware SRL and the feature predicates built on it.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

int32_t corvane_get_firmware_srl(ApiHandle controller, uint32_t* srl);
// The SRL a firmware command is laid out for: a controller that refuses to
// tell it is taken for older firmware (30); a read that fails on the way to
// the controller fails with its error, as it tells nothing of the firmware.
int32_t corvane_get_layout_srl(ApiHandle controller, uint32_t* srl);
int32_t disp_get_firmware_srl(ApiHandle controller, uint32_t* srl);
int32_t disp_has_phy_support(ApiHandle controller, int32_t* supported);

int32_t api_get_controller_firmware_srl(ApiHandle controller, uint32_t* srl);
int32_t api_is_tavrel_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_dpo_policy_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_ext_drive_stats_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_phy_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_read_cache_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_task_mode_supported(ApiHandle controller, int32_t* supported);
int32_t api_is_basic_verify_supported(ApiHandle controller, int32_t* supported);

}  // namespace vk
