// Controller-wide policies: background task rates and modes, spin-up,
// auto-rebuild, carving, AV mode, JBOD export, caching policies, coercion
// and automatic port detection.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// API task rate 1..5 and the rate byte the controller stores.
constexpr uint8_t rate_to_byte(int32_t rate) {
    // Maps rate 1..5 onto bytes in downward steps of 50: 1 gives 220, 3 gives 120 and 5 gives 20.
    // corvaneSetRate rejects anything outside 1..5 before calling this.
    return uint8_t(270 - 50 * rate);
}
// Inverse of rate_to_byte with truncating division: 220 gives 1 and 20 gives 5. A byte between
// steps, such as 200, gives 1 (70 / 50), and 255 gives 0.
constexpr int32_t byte_to_rate(uint8_t v) {
    return (270 - int32_t(v)) / 50;
}

// Scale between the API coercion factor and the stored 64-bit value: factor f is stored as f ×
// 10^9, and reads divide by it, dropping any remainder.
constexpr uint64_t kCoercionUnit = 1000000000ull;

// Each get/enable/disable trio reads or writes one policy byte through a Policy record, and get
// fills *value with the raw byte.
int32_t api_get_controller_export_jbod(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_export_jbod(ApiHandle controller);
int32_t api_disable_controller_export_jbod(ApiHandle controller);
int32_t api_get_controller_degrade_cache_off(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_degrade_cache_off(ApiHandle controller);
int32_t api_disable_controller_degrade_cache_off(ApiHandle controller);
int32_t api_get_controller_ignore_fua(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_ignore_fua(ApiHandle controller);
int32_t api_disable_controller_ignore_fua(ApiHandle controller);
int32_t api_get_controller_force_drive_cache(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_force_drive_cache(ApiHandle controller);
int32_t api_disable_controller_force_drive_cache(ApiHandle controller);
int32_t api_get_controller_multi_lun_policy(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_multi_lun_policy(ApiHandle controller);
int32_t api_disable_controller_multi_lun_policy(ApiHandle controller);
int32_t api_get_controller_lba_reordering(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_lba_reordering(ApiHandle controller);
int32_t api_disable_controller_lba_reordering(ApiHandle controller);
int32_t api_get_controller_av_mode(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_av_mode(ApiHandle controller);
int32_t api_disable_controller_av_mode(ApiHandle controller);
int32_t api_enable_controller_av_mode_only(ApiHandle controller);

// The set variants take an int32 but store only its low byte.
int32_t api_get_controller_auto_rebuild(ApiHandle controller, uint8_t* value);
int32_t api_set_controller_auto_rebuild(ApiHandle controller, int32_t value);
int32_t api_get_controller_mode_page_control(ApiHandle controller, uint8_t* value);
int32_t api_set_controller_mode_page_control(ApiHandle controller, int32_t value);

// Rates use the 1..5 scale of rate_to_byte; on the corvane path, set rejects other values with
// kApiBadTaskRate.
int32_t api_get_controller_rebuild_rate(ApiHandle controller, int32_t* rate);
int32_t api_set_controller_rebuild_rate(ApiHandle controller, const int32_t* rate);
int32_t api_get_controller_verify_rate(ApiHandle controller, int32_t* rate);
int32_t api_set_controller_verify_rate(ApiHandle controller, const int32_t* rate);
// Mode get reports 0 or 1; set treats any nonzero mode as on and derives the stored mode from the
// current rate.
int32_t api_get_controller_rebuild_mode(ApiHandle controller, uint8_t* mode);
int32_t api_set_controller_rebuild_mode(ApiHandle controller, int32_t mode);
int32_t api_get_controller_verify_mode(ApiHandle controller, uint8_t* mode);
int32_t api_set_controller_verify_mode(ApiHandle controller, int32_t mode);

// Selftest flags and task setting 8 are 16-bit task-table values.
int32_t api_get_controller_selftest_flags(ApiHandle controller, uint16_t* flags);
int32_t api_set_controller_selftest_flags(ApiHandle controller, const uint16_t* flags);
int32_t api_get_controller_task_setting_8(ApiHandle controller, uint16_t* value);

// Spin-ups must lie between 1 and the controller's port count; stagger time accepts 0 to 60 and
// the ext variant 0 to 30.
int32_t api_get_controller_spinups(ApiHandle controller, int32_t* count);
int32_t api_set_controller_spinups_allowed(ApiHandle controller, int32_t count);
int32_t api_get_controller_stagger_time(ApiHandle controller, int32_t* seconds);
int32_t api_set_controller_stagger_time(ApiHandle controller, int32_t seconds);
int32_t api_get_controller_stagger_time_ext(ApiHandle controller, int32_t* value);
int32_t api_set_controller_stagger_time_ext(ApiHandle controller, int32_t value);

// The factor must be 1 to 100.
int32_t api_get_controller_coercion_factor(ApiHandle controller, int32_t* factor);
int32_t api_set_controller_coercion_factor(ApiHandle controller, uint32_t factor);
// LUN size is a 64-bit value passed as low and high 32-bit halves.
int32_t api_get_controller_lun_size(ApiHandle controller, uint32_t size[2]);
int32_t api_set_controller_lun_size(ApiHandle controller, uint32_t low, uint32_t high);

// Enable and disable differ only in the mode byte sent with the port list.
int32_t api_enable_port_auto_detect(ApiHandle controller, const ApiHandleList128* ports);
int32_t api_disable_port_auto_detect(ApiHandle controller, const ApiHandleList128* ports);

// Reports kApiNotSupported for any handle.
int32_t api_controller_setting_unsupported(ApiHandle controller);

}  // namespace vk
