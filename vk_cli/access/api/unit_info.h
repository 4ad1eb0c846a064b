// Unit information: the unit list, simple unit parameters and the getters
// that rest on a unit's descriptor tree.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Status of a RAID-6 unit and of its first status group.
struct Raid6Status {
    uint8_t unit_status;
    ApiHandle unit_drive;
    uint8_t group_status;
    ApiHandle group_drive;
};

// Combined status of a RAID-10 or RAID-50 unit from its sub-units' statuses
// (precedence: recovery, inoperable, degraded, rebuilding, verifying,
// initializing, migrating, OK; 0x11 for no sub-unit).
uint8_t unit_combine_status(const uint8_t* statuses, int32_t count);
// Completion 0..100 of a progress word; -1 when its value is above 1024.
int32_t unit_progress_percent(uint16_t word);

// Corvane back end, shared with the drive getters.
int32_t corvane_get_raid6_status(ApiHandle unit, Raid6Status* out);
int32_t corvane_get_unit_list(ApiHandle controller, ApiHandleList128* out);
int32_t corvane_get_unit_type(ApiHandle unit, uint32_t* type);
int32_t corvane_get_unit_status(ApiHandle unit, uint8_t* status);
int32_t corvane_get_subunit_list(ApiHandle unit, ApiHandleList128* out);

int32_t api_get_unit_list(ApiHandle controller, ApiHandleList128* out);
int32_t api_get_unit_number(ApiHandle unit, uint8_t* number);
int32_t api_get_unit_flags(ApiHandle unit, uint8_t* flags);
int32_t api_get_unit_write_cache(ApiHandle unit, uint8_t* enabled);
int32_t api_get_unit_volume_count(ApiHandle unit, uint32_t* count);
int32_t api_get_unit_lun_count(ApiHandle unit, uint8_t* count);
int32_t api_get_unit_queuing(ApiHandle unit, uint8_t* policy);
int32_t api_enable_unit_queuing(ApiHandle unit);
int32_t api_disable_unit_queuing(ApiHandle unit);
int32_t api_get_unit_auto_verify(ApiHandle unit, uint8_t* policy);
int32_t api_get_unit_ignore_ecc(ApiHandle unit, uint8_t* policy);
int32_t api_get_unit_name(ApiHandle unit, char name[21]);
int32_t api_set_unit_name(ApiHandle unit, const char name[21]);
int32_t api_get_unit_serial_number(ApiHandle unit, char serial[21]);
int32_t api_get_unit_pellum_mode(ApiHandle unit, uint8_t* mode);

int32_t api_get_unit_status(ApiHandle unit, uint8_t* status);
int32_t api_get_unit_progress(ApiHandle unit, int32_t* percent);
int32_t api_get_unit_type(ApiHandle unit, uint32_t* type);
int32_t api_get_unit_capacity(ApiHandle unit, uint32_t blocks[2]);
int32_t api_get_unit_stripe_size(ApiHandle unit, int32_t* kb);
int32_t api_get_subunit_list(ApiHandle unit, ApiHandleList128* out);
int32_t api_get_subunit_count(ApiHandle unit, int32_t* count);
int32_t api_get_unit_group_list(ApiHandle unit, ApiHandleList128* out);
int32_t api_get_unit_group_count(ApiHandle unit, int32_t* count);
int32_t api_get_group_drive(ApiHandle group, ApiHandle* drive);
int32_t api_get_unit_initialized(ApiHandle unit, uint8_t* initialized);
int32_t api_get_unit_task_running(ApiHandle unit, uint8_t* running);
int32_t api_get_unit_lun_list(ApiHandle unit, ApiHandleList128* out);
int32_t api_get_lun_capacity(ApiHandle lun, uint32_t blocks[2]);
int32_t api_get_lun_number(ApiHandle lun, uint8_t* number);

}  // namespace vk
