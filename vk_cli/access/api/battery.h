// The battery backup unit (BBU) of a controller.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Status word bits (table 0x8006 id 2).
enum : uint32_t {
    // Required by passGate for the kModule and kBattery gates.
    kBbuModulePresent = 1u << 31,
    // Required by passGate for the kBattery gate only.
    kBbuBatteryPresent = 1u << 30,
    // api_get_bbu_ready reports 8 when it is set.
    kBbuReady = 1u << 3,
    // This flag and the next are read as 0 or 1, and only once both presence bits are set.
    kBbuFlag11 = 1u << 11,
    kBbuFlag14 = 1u << 14,
};

// Works while the unit is disabled; every other getter first needs the online byte set.
int32_t api_get_bbu_online_state(ApiHandle controller, int32_t* state);
int32_t api_get_bbu_status_word(ApiHandle controller, uint32_t* word);
int32_t api_get_bbu_present(ApiHandle controller, int32_t* present);
int32_t api_get_bbu_battery_present(ApiHandle controller, int32_t* present);
int32_t api_get_bbu_ready(ApiHandle controller, int32_t* ready);
int32_t api_get_bbu_voltage_status(ApiHandle controller, int32_t* status);
int32_t api_get_bbu_temperature_status(ApiHandle controller, int32_t* status);
int32_t api_get_bbu_status_flag_11(ApiHandle controller, int32_t* flag);
int32_t api_get_bbu_status_flag_14(ApiHandle controller, int32_t* flag);
// A one-byte signed reading, widened.
int32_t api_get_bbu_temperature(ApiHandle controller, int32_t* celsius);
int32_t api_get_bbu_serial(ApiHandle controller, char text[32]);
int32_t api_get_bbu_firmware_version(ApiHandle controller, char text[32]);
int32_t api_get_bbu_bootloader_version(ApiHandle controller, char text[32]);
int32_t api_get_bbu_pcb_revision(ApiHandle controller, int32_t* revision);
int32_t api_get_bbu_info_text(ApiHandle controller, char text[64]);
int32_t api_get_bbu_battery_install_date(ApiHandle controller, char text[16]);
int32_t api_get_bbu_last_capacity_test(ApiHandle controller, char text[16]);
int32_t api_get_bbu_backup_capacity(ApiHandle controller, int32_t* hours);
int32_t api_get_bbu_value_11(ApiHandle controller, int32_t* value);
int32_t api_get_bbu_value_16(ApiHandle controller, int32_t* value);
// Succeeds with -1 for a code outside 0..9.
int32_t api_get_bbu_status(ApiHandle controller, int32_t* status);

// Enable and disable write the online byte without any presence check.
int32_t api_enable_bbu(ApiHandle controller);
int32_t api_disable_bbu(ApiHandle controller);
int32_t api_start_bbu_test(ApiHandle controller);
int32_t api_send_bbu_command_24(ApiHandle controller);
// Returns 0 without contacting the controller.
int32_t api_init_bbu(ApiHandle controller);

}  // namespace vk
