// Drive command pass-through: ATA task-file commands, SCSI CDBs and raw
// firmware commands. The functions here validate nothing about the command
// itself; they must never be reachable from command text. The drive getters
// offer the validating ATA and SCSI entry points.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

enum : uint8_t {
    kOpNoDataPassthrough = 0x11,
    kOpAtaDataPassthrough = 0xB1,
    kOpScsiDataPassthrough = 0xF1,
};

// Time-out code of a time-out in seconds: 0 up to 9 s, else min(t, 150) / 10.
uint8_t passthrough_timeout_code(int64_t seconds);
// Bytes an ATA command moves: sector count blocks (DOWNLOAD MICROCODE takes
// its count from LBA low and sector count), 0x20000 bytes for a count of 0.
uint32_t ata_data_length(uint8_t command, uint16_t sector_count, uint16_t lba_low);

// data_size is the size of the caller's data buffer: a transfer larger than
// it is refused with API error 122 before anything is sent.
int32_t corvane_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                uint8_t* command, void* data, uint32_t data_size,
                                int64_t timeout_seconds);
int32_t corvane_scsi_passthrough(ApiHandle drive, uint8_t direction, const uint8_t* cdb,
                                 int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                 int32_t sense_length, void* data, int32_t data_length,
                                 int64_t timeout_seconds);

int32_t disp_send_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                  uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                  uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                  uint8_t* command, void* data, uint32_t data_size,
                                  int64_t timeout_seconds);
int32_t disp_send_scsi_passthrough(ApiHandle drive, uint8_t direction, const uint8_t* cdb,
                                   int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                   int32_t sense_length, void* data, int32_t data_length,
                                   int64_t timeout_seconds);
int32_t disp_send_firmware_command(ApiHandle controller, int32_t option, void* command, void* data,
                                   int32_t length);

int32_t api_send_ata_passthrough_timeout(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                         uint16_t* features, uint16_t* sector_count,
                                         uint16_t* lba_low, uint16_t* lba_mid, uint16_t* lba_high,
                                         uint8_t* device, uint8_t* command, void* data,
                                         uint32_t data_size, int32_t timeout_seconds);
int32_t api_send_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                 uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                 uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                 uint8_t* command, void* data, uint32_t data_size);
int32_t api_send_firmware_command(ApiHandle controller, int32_t option, void* command, void* data,
                                  int32_t length);
int32_t api_send_scsi_passthrough(ApiHandle drive, int32_t reserved, int32_t direction,
                                  const uint8_t* cdb, int32_t cdb_length, uint8_t* status,
                                  uint8_t* sense, int32_t sense_length, void* data,
                                  int32_t data_length, int32_t timeout_seconds);

}  // namespace vk
