// Units and drives of the older controllers (family 3), read from the unit
// status bytes, the port status bytes and the 12-byte unit records.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Mapped unit statuses.
enum : uint8_t {
    kTarsisStatusOk = 0xFF,
    kTarsisStatusVerifying = 0xFB,
    kTarsisStatusInitializing = 0xF7,
    kTarsisStatusDegraded = 0xEF,
    kTarsisStatusRebuilding = 0xDF,
    kTarsisStatusOther = 0x11,
};

// Raw unit status byte to the status the rest of the system shows.
uint8_t tarsis_map_unit_status(uint8_t raw);

// Units.
// 1 when the unit is there, 0 when not, -1 when its status could not be read.
int32_t tarsis_unit_exists(ApiHandle controller, uint8_t unit);
int32_t tarsis_get_unit_raw_status(ApiHandle unit, uint8_t* raw);
int32_t tarsis_get_unit_list(ApiHandle controller, ApiHandleList128* out);
int32_t tarsis_get_unit_flags(ApiHandle unit, uint8_t* flags);
int32_t tarsis_get_unit_write_cache(ApiHandle unit, uint8_t* enabled);
int32_t tarsis_get_unit_status(ApiHandle unit, uint8_t* status);
int32_t tarsis_get_unit_progress(ApiHandle unit, int32_t* percent);
int32_t tarsis_get_unit_type(ApiHandle unit, uint32_t* type);
int32_t tarsis_get_unit_capacity(ApiHandle unit, uint32_t blocks[2]);
int32_t tarsis_get_unit_stripe_size(ApiHandle unit, int32_t* kb);
int32_t tarsis_get_subunit_list(ApiHandle unit, ApiHandleList128* out);
int32_t tarsis_get_subunit_count(ApiHandle unit, int32_t* count);

// Drives and ports.
int32_t tarsis_drive_present(ApiHandle controller, uint8_t port, bool* present);
int32_t tarsis_get_drive_list(ApiHandle controller, ApiHandleList128* out);
int32_t tarsis_get_port_list(ApiHandle controller, ApiHandleList128* out);
int32_t tarsis_get_drive_unit(ApiHandle drive, ApiHandle* out);
int32_t tarsis_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out);
int32_t tarsis_get_drive_status(ApiHandle drive, uint8_t* status);
int32_t tarsis_get_drive_capacity(ApiHandle drive, uint32_t blocks[2]);
int32_t tarsis_get_drive_model(ApiHandle drive, char out[64]);
int32_t tarsis_get_drive_serial(ApiHandle drive, char out[32]);
int32_t tarsis_get_drive_firmware_version(ApiHandle drive, char out[32]);
int32_t tarsis_get_drive_smart_data(ApiHandle drive, uint8_t out[512]);
int32_t tarsis_get_drive_identify_data(ApiHandle drive, uint8_t out[512]);

// ATA pass-through (the packet carries no time-out). data_size is the size
// of the caller's buffer: a transfer larger than it is refused with API
// error 122 before anything is sent.
int32_t tarsis_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                               uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                               uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                               uint8_t* command, void* data, uint32_t data_size);

}  // namespace vk
