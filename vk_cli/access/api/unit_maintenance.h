// Unit maintenance: migration, mirror and split, verify, rebuild, flush and
// the unit policies that are plain unit parameters.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Corvane back end.
int32_t corvane_migrate_unit(ApiHandle unit, const ApiHandleList128* drives, int32_t type,
                             int32_t stripe, uint8_t make_os_aware, int32_t group_size);
// Turns the single-disk unit into a mirror with the first free drive of the list.
int32_t corvane_mirror_single(ApiHandle unit, const ApiHandleList128* drives);
int32_t corvane_split_mirror(ApiHandle unit, uint8_t make_os_aware, ApiHandleList128* units);
// Task 0 starts a verify, 1 stops it.
int32_t corvane_verify_unit(ApiHandle unit, int32_t task);
int32_t corvane_rebuild_unit(ApiHandle unit, const ApiHandle* drive);

int32_t api_migrate_unit(ApiHandle unit, const ApiHandleList128* drives, int32_t type,
                         int32_t stripe, uint8_t make_os_aware, int32_t group_size);
int32_t api_split_mirror(ApiHandle unit, uint8_t make_os_aware, ApiHandleList128* units);
int32_t api_start_unit_verify(ApiHandle unit);
int32_t api_stop_unit_verify(ApiHandle unit);
int32_t api_rebuild_unit(ApiHandle unit, const ApiHandleList128* drives, uint8_t ignore_ecc);
int32_t api_pause_unit_rebuild(ApiHandle unit);
int32_t api_resume_unit_rebuild(ApiHandle unit);
int32_t api_flush_unit_write_cache(ApiHandle unit);
int32_t api_enable_unit_write_cache(ApiHandle unit);
int32_t api_disable_unit_write_cache(ApiHandle unit);
int32_t api_enable_unit_ignore_ecc(ApiHandle unit);
int32_t api_disable_unit_ignore_ecc(ApiHandle unit);
int32_t api_enable_unit_auto_verify(ApiHandle unit);
int32_t api_disable_unit_auto_verify(ApiHandle unit);
// The Pellum presets write parameters 21, 22 and 23 in turn; the first
// failure ends the call with -1.
int32_t api_set_unit_pellum_protection(ApiHandle unit);
int32_t api_set_unit_pellum_balance(ApiHandle unit);
int32_t api_set_unit_pellum_performance(ApiHandle unit);
// Mode 0 off, 1 basic, 2 intelligent; anything else is API error 122.
int32_t api_set_unit_read_cache(ApiHandle unit, uint8_t mode);
int32_t api_get_unit_tavrel(ApiHandle unit, uint8_t* value);
int32_t api_set_unit_tavrel(ApiHandle unit, int32_t value);
int32_t api_get_unit_dpo_policy(ApiHandle unit, uint8_t* value);
int32_t api_set_unit_dpo_policy(ApiHandle unit, int32_t value);

}  // namespace vk
