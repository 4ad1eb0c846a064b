// Controller information, settings, events and firmware of the older
// controllers (family 3).
#pragma once

#include <cstdint>

#include "vk_cli/access/api/events.h"
#include "vk_cli/access/api/handles.h"

namespace vk {

int32_t tarsis_get_controller_model(ApiHandle h, char* text);
int32_t tarsis_get_controller_serial(ApiHandle h, char* text);
// The first 20 bytes of text.
int32_t tarsis_set_controller_serial(ApiHandle h, const char* text);
int32_t tarsis_get_controller_pcb_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_achip_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_pchip_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_firmware_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_bios_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_monitor_version(ApiHandle h, char* text);
int32_t tarsis_get_controller_port_count(ApiHandle h, int32_t* count);
int32_t tarsis_get_controller_drive_count(ApiHandle h, int32_t* count);
int32_t tarsis_get_controller_unit_count(ApiHandle h, int32_t* count);
int32_t tarsis_get_controller_memory_size(ApiHandle h, uint32_t* bytes);
int32_t tarsis_get_controller_diag_log(ApiHandle h, char* buffer);
int32_t tarsis_start_controller_media_scan(ApiHandle h);
int32_t tarsis_stop_controller_media_scan(ApiHandle h);
int32_t tarsis_commit_controller(ApiHandle h);
int32_t tarsis_report_firmware_image(ApiHandle h);
// One image in one command; the reset the controller answers with counts as success.
int32_t tarsis_download_firmware(ApiHandle h, const void* image, uint32_t size);

// Task rate 1..5 from the pair of table 0x405 (-1 for a pair of no rate).
int32_t tarsis_get_controller_task_rate(ApiHandle h, int32_t* rate);
int32_t tarsis_set_controller_task_rate(ApiHandle h, const int32_t* rate);

int32_t tarsis_get_controller_rebuild_rate(ApiHandle h, int32_t* rate);
int32_t tarsis_set_controller_rebuild_rate(ApiHandle h, const int32_t* rate);
int32_t tarsis_get_controller_verify_rate(ApiHandle h, int32_t* rate);
int32_t tarsis_set_controller_verify_rate(ApiHandle h, const int32_t* rate);

// The next entry of the controller's event word queue; code 0 ends a walk.
int32_t tarsis_get_next_event(ApiHandle h, ApiEvent* event);
int32_t tarsis_get_first_event(ApiHandle h, ApiEvent* event);
int32_t tarsis_get_next_event(ApiHandle h, uint32_t sequence_id, ApiEvent* event);

}  // namespace vk
