// Public functions of enclosure elements: fans, door locks, alarms, drive
// slots (with the port and unit identify that go through them), temperature
// sensors and power supplies. Every function returns 0, or -1 with the
// last-error record set; outputs are written only on success unless noted.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Fans. Status: 0 OK, 1 FAIL, 2 NOT-INSTALLED, 3 OFF, 0x80 NOT-REPORTABLE
// (SAF-TE: the enclosure's status byte).
int32_t api_get_fan_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_fan_list(ApiHandle enclosure, ApiHandleList16* out);
int32_t api_get_fan_status(ApiHandle fan, uint8_t* status);
int32_t api_get_fan_speed_step(ApiHandle fan, uint8_t* step);
int32_t api_get_fan_rpm(ApiHandle fan, int32_t* rpm);
int32_t api_get_fan_identify(ApiHandle fan, uint8_t* identify);
int32_t api_get_fan_power_state(ApiHandle fan, int32_t* state);
int32_t api_set_fan_speed_step(ApiHandle fan, uint8_t step);
int32_t api_set_fan_identify(ApiHandle fan, uint8_t value);
int32_t api_set_fan_on(ApiHandle fan);
int32_t api_set_fan_off(ApiHandle fan);
int32_t api_get_fan_status_list(ApiHandleList16 fans, uint8_t* status, uint32_t capacity);
int32_t api_get_fan_speed_list(ApiHandleList16 fans, uint8_t* steps, uint32_t step_capacity,
                               int32_t* rpms, uint32_t rpm_capacity);
int32_t api_get_fan_identify_list(ApiHandleList16 fans, uint8_t* identify, uint32_t capacity);

// Door locks. Status: 0 locked, 1 unlocked, 2 not installed, 128 unknown.
int32_t api_get_door_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_door_list(ApiHandle enclosure, ApiHandleList16* out);
int32_t api_get_door_status(ApiHandle door, int32_t* status);
int32_t api_lock_door(ApiHandle door);
int32_t api_unlock_door(ApiHandle door);
int32_t api_set_door_identify(ApiHandle door, uint8_t value);
int32_t api_get_door_identify(ApiHandle door, uint8_t* identify);

// Alarms. SES status: 0 OK, 1 sounding, 2 NOT-INSTALLED, 3 muted, 4 FAIL,
// 5 muted while a failure or tone is reported; SAF-TE: speaker byte.
int32_t api_get_alarm_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_alarm_list(ApiHandle enclosure, ApiHandleList16* out);
int32_t api_get_alarm_status(ApiHandle alarm, uint32_t* status);
int32_t api_set_alarm_identify(ApiHandle alarm, int32_t value);
int32_t api_get_alarm_identify(ApiHandle alarm, uint8_t* identify);
int32_t api_mute_alarm(ApiHandle alarm);
int32_t api_unmute_alarm(ApiHandle alarm);
int32_t api_get_alarm_mute(ApiHandle alarm, uint8_t* mute);
int32_t api_set_alarm_on(ApiHandle alarm, int32_t tone);
int32_t api_set_alarm_off(ApiHandle alarm);
int32_t api_get_alarm_state(ApiHandle alarm, uint8_t* state);

// Drive slots. Status flags: 0x1 device present, 0x8 device OK, 0x2 empty,
// 0x4 occupied.
int32_t api_get_slot_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_slot_list(ApiHandle enclosure, ApiHandleList128* out);
int32_t api_get_slot_status(ApiHandle slot, uint32_t* flags);
int32_t api_get_slot_status_list(ApiHandleList128 slots, uint32_t* flags, uint32_t size);
int32_t api_get_slot_identify(ApiHandle slot, uint8_t* identify);
int32_t api_set_slot_identify(ApiHandle slot, int32_t on);
int32_t api_get_slot_identify_list(ApiHandleList128 slots, uint8_t* identify, uint32_t size);
int32_t api_get_port_slot(ApiHandle port, ApiHandle* slot);
int32_t api_get_slot_port(ApiHandle slot, ApiHandle* port);
int32_t api_get_port_identify(ApiHandle port, uint8_t* identify);
int32_t api_set_port_identify(ApiHandle port, int32_t on);
int32_t api_get_unit_identify(ApiHandle unit, uint8_t* identify);
int32_t api_set_unit_identify(ApiHandle unit, int32_t on);

// Temperature sensors. Status: 0 OK, 1 critical, 2 not installed, 128
// indeterminate. Limit flags: 8 OT failure, 4 OT warning, 2 UT failure,
// 1 UT warning.
int32_t api_get_temp_sensor_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_temp_sensor_list(ApiHandle enclosure, ApiHandleList32* out);
int32_t api_get_temp_sensor_status(ApiHandle sensor, uint8_t* status);
int32_t api_get_temp_sensor_limit_flags(ApiHandle sensor, uint8_t* flags);
int32_t api_get_temp_sensor_temperature(ApiHandle sensor, int32_t* celsius);
int32_t api_set_temp_sensor_identify(ApiHandle sensor, int32_t on);
int32_t api_get_temp_sensor_identify(ApiHandle sensor, uint8_t* identify);
int32_t api_get_temp_sensor_status_list(ApiHandleList32 sensors, uint8_t* status,
                                        uint32_t status_size, uint8_t* limits, uint32_t limit_size);
int32_t api_get_temp_sensor_temperature_list(ApiHandleList32 sensors, int32_t* celsius,
                                             uint32_t size);
int32_t api_get_temp_sensor_identify_list(ApiHandleList32 sensors, uint8_t* identify,
                                          uint32_t size);

// Power supplies. Status: 0 OK, 1 FAIL, 2 not installed, 3 OFF, 128
// indeterminate. Fault: 4 over-voltage, 2 under-voltage, 1 over-current.
int32_t api_get_power_supply_count(ApiHandle enclosure, int32_t* count);
int32_t api_get_power_supply_list(ApiHandle enclosure, ApiHandleList16* out);
int32_t api_get_power_supply_status(ApiHandle supply, uint8_t* status);
int32_t api_get_power_supply_fault(ApiHandle supply, uint8_t* fault);
int32_t api_get_power_supply_identify(ApiHandle supply, uint8_t* identify);
int32_t api_set_power_supply_identify(ApiHandle supply, int32_t on);
int32_t api_set_power_supply_on(ApiHandle supply);
int32_t api_set_power_supply_off(ApiHandle supply);
int32_t api_get_power_supply_power_state(ApiHandle supply, int32_t* state);
int32_t api_get_power_supply_status_list(ApiHandleList16 supplies, uint8_t* status,
                                         uint32_t status_size, uint8_t* faults,
                                         uint32_t fault_size);
int32_t api_get_power_supply_identify_list(ApiHandleList16 supplies, uint8_t* identify,
                                           uint32_t size);

// Decodings of one SES status element, shared by the single and bulk reads.
uint8_t ses_fan_status(const uint8_t e[4]);
uint32_t ses_alarm_status(const uint8_t e[4]);
uint32_t ses_slot_flags(const uint8_t e[4]);
uint8_t ses_sensor_status(const uint8_t e[4]);
uint8_t ses_supply_status(const uint8_t e[4]);
// Temperature of a sensor element; -1 with the error (111, 121, 125) recorded.
int32_t ses_sensor_temperature(const uint8_t e[4], int32_t* celsius);
// SAF-TE slot status word to flags; a Fahrenheit or Celsius byte to Celsius.
uint32_t safte_slot_flags(uint32_t word);
int32_t safte_celsius(uint8_t byte, bool celsius);

}  // namespace vk
