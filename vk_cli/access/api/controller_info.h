// Read-only controller information: identity texts, counts and limits, the
// bus word and the controller logs.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

constexpr uint32_t kControllerLogSize = 32768;
constexpr uint32_t kControllerLogDefaultLength = 8192;

// Identity texts: the model needs 64 bytes, every other text 32.
int32_t api_get_controller_model(ApiHandle controller, char* text);
int32_t api_get_controller_serial(ApiHandle controller, char* text);
int32_t api_get_controller_pcb_version(ApiHandle controller, char* text);
int32_t api_get_controller_achip_version(ApiHandle controller, char* text);
int32_t api_get_controller_pchip_version(ApiHandle controller, char* text);
int32_t api_get_controller_firmware_version(ApiHandle controller, char* text);
int32_t api_get_controller_bios_version(ApiHandle controller, char* text);
int32_t api_get_controller_monitor_version(ApiHandle controller, char* text);

int32_t api_get_controller_port_count(ApiHandle controller, int32_t* count);
int32_t api_get_controller_drive_count(ApiHandle controller, int32_t* count);
int32_t api_get_controller_unit_count(ApiHandle controller, int32_t* count);
int32_t api_get_controller_memory_size(ApiHandle controller, uint32_t* bytes);
int32_t api_get_controller_bus_info(ApiHandle controller, uint32_t* bus);
int32_t api_get_controller_max_units(ApiHandle controller, int32_t* count);
int32_t api_get_controller_max_active_units(ApiHandle controller, int32_t* count);
int32_t api_get_controller_max_drives_per_unit(ApiHandle controller, int32_t* count);
int32_t api_get_controller_unit_limit(ApiHandle controller, int32_t* count);
int32_t api_get_controller_drive_limit(ApiHandle controller, int32_t* count);

// Logs fill a caller buffer of kControllerLogSize bytes: at most
// kControllerLogSize - 1 bytes of log, always terminated.
int32_t api_get_controller_diag_log(ApiHandle controller, char* buffer);
int32_t api_get_controller_log(ApiHandle controller, char* buffer);

int32_t api_commit_controller(ApiHandle controller);
int32_t api_start_controller_media_scan(ApiHandle controller);
int32_t api_stop_controller_media_scan(ApiHandle controller);
int32_t api_controller_query_unsupported(ApiHandle controller);

// Back end: the port count (table 0x403 id 3), zero-extended.
int32_t corvane_get_port_count(ApiHandle controller, int32_t* count);

}  // namespace vk
