// Drive and port information, drive-to-unit relations and the validating
// ATA and SCSI commands.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Parameter word (data-transfer class) of an ATA command: 8 no data, 9 DMA
// in, 13 PIO in, 15 PIO out; -1 with API error 83 or 84 for a command (or
// SMART feature) that is not accepted.
int32_t ata_command_parameter_word(uint8_t command, uint16_t features);
// True when a CDB's operation (and service action, where it has one) is a
// reading or reporting command that may be sent.
bool scsi_command_accepted(const uint8_t* cdb, int32_t length);

int32_t corvane_get_drive_unit(ApiHandle drive, ApiHandle* out);
int32_t corvane_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out);

int32_t api_get_drive_list(ApiHandle controller, ApiHandleList128* out);
int32_t api_get_port_list(ApiHandle controller, ApiHandleList128* out);
int32_t api_get_drive_port(ApiHandle drive, ApiHandle* port);
int32_t api_get_drive_unit(ApiHandle drive, ApiHandle* unit);
int32_t api_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out);
int32_t api_get_controller_active_drive_count(ApiHandle controller, int32_t* count);

int32_t api_get_drive_status(ApiHandle drive, uint8_t* status);
int32_t api_get_drive_status_list(const ApiHandleList128& drives, uint8_t* statuses, uint32_t size);
int32_t api_get_drive_capacity(ApiHandle drive, uint32_t blocks[2]);
int32_t api_get_drive_model(ApiHandle drive, char out[64]);
int32_t api_get_drive_serial(ApiHandle drive, char out[32]);
int32_t api_get_drive_firmware_version(ApiHandle drive, char out[32]);
int32_t api_get_drive_flags(ApiHandle drive, uint8_t* flags);
int32_t api_get_drive_queuing_supported(ApiHandle drive, uint8_t* supported);
int32_t api_get_drive_queuing_enabled(ApiHandle drive, uint8_t* enabled);
int32_t api_get_drive_link_speed_supported(ApiHandle drive, uint8_t* speeds);
int32_t api_get_drive_link_speed(ApiHandle drive, uint8_t* speed);
int32_t api_get_drive_link_speeds(ApiHandle drive, uint8_t out[2]);
int32_t api_get_drive_interface(ApiHandle drive, uint8_t* interface);
int32_t api_get_drive_port_count(ApiHandle drive, uint32_t* count);
int32_t api_get_drive_connection_count(ApiHandle drive, uint32_t* count);
int32_t api_get_drive_reallocated_sectors(ApiHandle drive, uint32_t* count);
int32_t api_get_drive_power_on_hours(ApiHandle drive, uint32_t* hours);
int32_t api_get_drive_temperature(ApiHandle drive, int32_t* celsius);
int32_t api_get_drive_spindle_speed(ApiHandle drive, uint32_t* rpm);
int32_t api_get_drive_wwn(ApiHandle drive, uint8_t out[8]);
int32_t api_get_drive_smart_data(ApiHandle drive, uint8_t out[512]);
int32_t api_get_drive_identify_data(ApiHandle drive, uint8_t out[512]);

// Validated ATA command; data_size is the size of the data buffer (a
// transfer larger than it is refused with API error 122).
int32_t api_send_ata_command_timeout(ApiHandle drive, uint32_t protocol, uint16_t* features,
                                     uint16_t* sector_count, uint16_t* lba_low, uint16_t* lba_mid,
                                     uint16_t* lba_high, uint8_t* device, uint8_t* command,
                                     void* data, uint32_t data_size, uint32_t timeout_seconds);
int32_t api_send_ata_command(ApiHandle drive, uint32_t protocol, uint16_t* features,
                             uint16_t* sector_count, uint16_t* lba_low, uint16_t* lba_mid,
                             uint16_t* lba_high, uint8_t* device, uint8_t* command, void* data,
                             uint32_t data_size);
// Validated SCSI command: only reading and reporting commands pass.
int32_t api_send_drive_scsi_command(ApiHandle drive, uint8_t unused, uint8_t direction,
                                    const uint8_t* cdb, int32_t cdb_length, uint8_t* status,
                                    uint8_t* sense, int32_t sense_length, void* data,
                                    int32_t data_length, uint32_t timeout_seconds);

}  // namespace vk
