// Public enclosure functions: discovery and pass-through, enclosure and
// element handles, and the enclosure as a whole. Every function returns 0,
// or -1 with the last-error record set.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Discovery, the controller's enclosure parameters and raw SCSI commands.
int32_t api_get_enclosure_list(ApiHandle controller, ApiHandleList16* out);
int32_t api_get_enclosure_count(ApiHandle controller, int32_t* count);
int32_t api_get_all_enclosure_list(ApiHandleList16* out);
int32_t api_get_all_enclosure_count(int32_t* count);
int32_t api_get_enclosure_protocol(ApiHandle h, uint8_t* protocol);
int32_t api_query_enclosure_protocol(ApiHandle h, uint8_t* protocol);
int32_t api_set_enclosure_protocol(ApiHandle h, const uint8_t* protocol);
int32_t api_get_enclosure_param_block(ApiHandle h, uint8_t block[1024]);
int32_t api_set_enclosure_param_block(ApiHandle h, const uint8_t block[1024]);
int32_t api_send_scsi_command(ApiHandle h, uint8_t cdb[16], void* data, int32_t length);
int32_t api_send_enclosure_scsi_command(ApiHandle enclosure, const uint8_t* cdb, int32_t cdb_length,
                                        uint8_t* status, uint8_t* sense, int32_t sense_length,
                                        void* data, int32_t length);

// Handles.
int32_t api_make_enclosure_handle(uint8_t controller, uint8_t enclosure, ApiHandle* out);
int32_t api_make_fan_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_make_power_supply_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_make_door_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_make_alarm_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_make_slot_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_make_temp_sensor_handle(ApiHandle enclosure, uint8_t index, ApiHandle* out);
int32_t api_get_element_enclosure(ApiHandle element, ApiHandle* out);
int32_t api_split_fan_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure, uint8_t* index);
int32_t api_split_power_supply_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure,
                                      uint8_t* index);
int32_t api_split_door_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure, uint8_t* index);
int32_t api_split_alarm_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure,
                               uint8_t* index);
int32_t api_split_slot_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure, uint8_t* index);
int32_t api_split_temp_sensor_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure,
                                     uint8_t* index);
// Places an SES element handle's index within its sub-enclosure (bytes 3, 5).
int32_t disp_resolve_element_index(ApiHandle* h);
int32_t encl_resolve_element_index(ApiHandle* h);

// Decoders: the global enclosure index is controller x 16 + position.
int32_t api_get_enclosure_index(ApiHandle h, uint8_t* index);
int32_t api_decode_enclosure_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure);
int32_t api_decode_fan_handle(ApiHandle h, uint8_t* index, uint8_t* element);
int32_t api_decode_power_supply_handle(ApiHandle h, uint8_t* index, uint8_t* element);
int32_t api_decode_door_handle(ApiHandle h, uint8_t* index, uint8_t* element);
int32_t api_decode_alarm_handle(ApiHandle h, uint8_t* index, uint8_t* element);
int32_t api_decode_slot_handle(ApiHandle h, uint8_t* index, uint8_t* element);
int32_t api_decode_temp_sensor_handle(ApiHandle h, uint8_t* index, uint8_t* element);

// The enclosure as a whole. Status: 1 OK, 2 FAIL, 3 WARNING, 5 NOT-INSTALLED,
// 6 UNKNOWN; other SES codes as reported.
int32_t api_get_enclosure_vendor(ApiHandle h, char out[9]);
int32_t api_get_enclosure_product_id(ApiHandle h, char out[17]);
int32_t api_get_enclosure_product_revision(ApiHandle h, char out[5]);
int32_t api_get_enclosure_logical_id(ApiHandle h, uint8_t out[8]);
// 0 when the elements of every sub-enclosure of an SES enclosure were read
// by its list (a SAF-TE enclosure keeps none: 0); else -1 with the error of
// the first sub-enclosure that could not be read, whose elements the element
// lists do not hold.
int32_t api_check_enclosure_elements(ApiHandle h);
// The same for the one sub-enclosure (LUN) the handle names, where the
// enclosure's own status element is read: 0 when its configuration was read
// (or the enclosure keeps no parts), else -1 with the error it was read with.
int32_t api_check_enclosure_part(ApiHandle h);
int32_t api_get_enclosure_serial_number(ApiHandle h, uint8_t out[128]);
int32_t api_get_enclosure_help_text(ApiHandle h, char* out, int32_t* length);
int32_t api_get_enclosure_status(ApiHandle h, uint32_t* status);
int32_t api_set_enclosure_identify(ApiHandle h, int32_t value);
int32_t api_get_enclosure_identify(ApiHandle h, uint8_t* identify);
int32_t api_is_identify_supported(ApiHandle h, int32_t* answer);

}  // namespace vk
