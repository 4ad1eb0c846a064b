// Drives made known to a controller and taken out of its configuration, a
// unit removed with its drives, and the rescan of a controller's ports.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Corvane back end.
int32_t corvane_add_drive(ApiHandle port, ApiHandle* drive);
int32_t corvane_remove_drive(ApiHandle drive);
int32_t corvane_scan_ports(ApiHandle controller, const uint8_t bitmap[32]);
int32_t corvane_rescan_controller(ApiHandle controller, uint8_t make_os_aware,
                                  ApiHandleList128* units, ApiHandleList128* drives);

int32_t api_add_drive(ApiHandle port, ApiHandle* drive);
int32_t api_remove_drive(ApiHandle drive);
int32_t api_remove_unit(ApiHandle unit, uint8_t make_os_aware);
int32_t api_rescan_controller(ApiHandle controller, uint8_t make_os_aware, ApiHandleList128* units,
                              ApiHandleList128* drives);
int32_t api_get_reserved_flag(ApiHandle h, uint32_t unused_low, uint32_t unused_high,
                              uint8_t* flag);

}  // namespace vk
