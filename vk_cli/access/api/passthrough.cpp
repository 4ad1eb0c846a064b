/*
 * Sends ATA and SCSI pass-through commands to a drive, and raw firmware commands to a controller.
 * The ATA path picks its back end by family (Tarsis or Corvane) without dispatch, while the SCSI
 * and firmware-command paths go through dispatch. The Corvane functions open the controller, fill
 * the command block at kCorvaneCommandOffset inside a zeroed region, send it with
 * corvane_send_firmware and close the controller. The ATA registers are in-out and are read back
 * from the command block after the send. The api_* entry points only forward their arguments,
 * passing timeout 0 for the ATA call that has none.
 */
#include "vk_cli/access/api/passthrough.h"

#include <algorithm>
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

namespace vk {

namespace {

constexpr uint8_t kDownloadMicrocode = 0x92;
constexpr uint32_t kSenseBytes = 18;

}  // namespace

// The timeout travels as 4 bits in steps of 10 seconds and is capped at 150 seconds (code 15); up
// to 9 seconds gives 0. Example: 45 seconds gives 4, and 200 gives 15.
uint8_t passthrough_timeout_code(int64_t seconds) {
    if (seconds <= 9) return 0;
    if (seconds > 150) seconds = 150;
    return uint8_t(seconds / 10);
}

// Byte length from the registers: sector_count blocks of 512 bytes, or, for opcode 0x92, a block
// count with lba_low's low byte as the high byte and sector_count's low byte as the low byte. A
// count of 0 gives 0x20000 bytes. Example: 0x92 with lba_low 0x01 and sector_count 0x10 gives
// 0x110 blocks, which is 139264 bytes.
uint32_t ata_data_length(uint8_t command, uint16_t sector_count, uint16_t lba_low) {
    uint32_t blocks = sector_count;
    if (command == kDownloadMicrocode)
        blocks = uint32_t(lba_low & 0xFF) << 8 | (sector_count & 0xFF);
    return blocks == 0 ? 0x20000u : blocks * 512u;
}

int32_t corvane_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                uint8_t* command, void* data, uint32_t data_size,
                                int64_t timeout_seconds) {
    uint32_t length = ata_data_length(*command, *sector_count, *lba_low);
    // The transport copies length bytes into and out of data.
    if (data != nullptr && length > data_size) return err_api(kApiBadArgument);
    ApiHandle ctl = controllerOf(drive);
    int fd;
    if (os_open_controller(ctl, &fd) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    bool withData = data != nullptr;
    cmd[0] = withData ? kOpAtaDataPassthrough : kOpNoDataPassthrough;
    // The word count grows by the host word count only when a data buffer is attached.
    cmd[1] = uint8_t(withData ? 5 + corvane_host_word_count() : 5);
    cmd[2] = 0xFF;
    cmd[3] = drive.port();
    // The timeout code goes in the high nibble and the protocol's low two bits in the low nibble;
    // e.g. 30 seconds with protocol 1 gives 0x31.
    cmd[5] = uint8_t(passthrough_timeout_code(timeout_seconds) << 4 | (protocol & 3));
    // Without data, the parameter word is fixed at 8 and the caller's value is ignored.
    put16(cmd + 6, withData ? uint32_t(parameter_word) : 8u);
    put16(cmd + 8, *features);
    put16(cmd + 10, *sector_count);
    put16(cmd + 12, *lba_low);
    put16(cmd + 14, *lba_mid);
    put16(cmd + 16, *lba_high);
    cmd[18] = *device;
    cmd[19] = *command;
    // The registers are copied back before rc is checked, so the caller's values are overwritten
    // even when the send fails.
    int32_t rc = corvane_send_firmware(&fd, region, data, length);
    *features = uint16_t(get16(cmd + 8));
    *sector_count = uint16_t(get16(cmd + 10));
    *lba_low = uint16_t(get16(cmd + 12));
    *lba_mid = uint16_t(get16(cmd + 14));
    *lba_high = uint16_t(get16(cmd + 16));
    *device = cmd[18];
    *command = cmd[19];
    os_close_controller(fd);
    // Any nonzero transport status becomes -1.
    return rc == 0 ? 0 : -1;
}

int32_t corvane_scsi_passthrough(ApiHandle drive, uint8_t direction, const uint8_t* cdb,
                                 int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                 int32_t sense_length, void* data, int32_t data_length,
                                 int64_t timeout_seconds) {
    bool noData = direction == 0x80;
    // The direction must be 0x80-0x83 and the CDB 1-256 bytes long; 0x80 means no data and skips
    // the buffer checks.
    if (cdb == nullptr || cdb_length < 1 || cdb_length > 256 || direction < 0x80 ||
        direction > 0x83 || (!noData && (data == nullptr || data_length <= 0)))
        return err_api(kApiBadArgument);
    ApiHandle ctl = controllerOf(drive);
    int fd;
    if (os_open_controller(ctl, &fd) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = noData ? kOpNoDataPassthrough : kOpScsiDataPassthrough;
    // 0x43 words, plus the host word count when data is sent.
    cmd[1] = uint8_t(noData ? 0x43 : 0x43 + corvane_host_word_count());
    cmd[2] = 0xFF;
    cmd[3] = drive.port();
    cmd[5] = uint8_t(passthrough_timeout_code(timeout_seconds) << 4);
    cmd[6] = direction;
    cmd[10] = 0x40;
    std::memcpy(cmd + 12, cdb, size_t(cdb_length));
    // The length is passed even for direction 0x80, where no buffer is sent.
    uint32_t length = data_length > 0 ? uint32_t(data_length) : 0;
    int32_t rc = corvane_send_firmware(&fd, region, noData ? nullptr : data, length);
    // The SCSI status is read back from cmd[4]. Only a nonzero status copies sense bytes, at most
    // 18 of them, from the start of the region.
    if (status) *status = cmd[4];
    if (cmd[4] != 0 && sense != nullptr && sense_length > 0)
        std::memcpy(sense, region, std::min<uint32_t>(uint32_t(sense_length), kSenseBytes));
    os_close_controller(fd);
    return rc == 0 ? 0 : -1;
}

int32_t disp_send_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                  uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                  uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                  uint8_t* command, void* data, uint32_t data_size,
                                  int64_t timeout_seconds) {
    int32_t family = os_get_controller_family(drive);
    // The Tarsis back end takes no timeout; timeout_seconds reaches only the Corvane path.
    if (family == kFamilyTarsis)
        return tarsis_ata_passthrough(drive, protocol, parameter_word, features, sector_count,
                                      lba_low, lba_mid, lba_high, device, command, data, data_size);
    if (familyIn(family, kFamCorvane))
        return corvane_ata_passthrough(drive, protocol, parameter_word, features, sector_count,
                                       lba_low, lba_mid, lba_high, device, command, data, data_size,
                                       timeout_seconds);
    // Other families get -1 without err_api being called.
    return -1;
}

int32_t disp_send_scsi_passthrough(ApiHandle drive, uint8_t direction, const uint8_t* cdb,
                                   int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                   int32_t sense_length, void* data, int32_t data_length,
                                   int64_t timeout_seconds) {
    // Only drive-kind handles, which also cover ports, are accepted; dispatch then admits only the
    // Halvane family.
    if (drive.kind() != kHandleDrive) return err_api(kApiBadDriveId);
    return dispatch(drive, fam(kFamilyHalvane), kKnownFamilies, [&](int32_t) {
        return corvane_scsi_passthrough(drive, direction, cdb, cdb_length, status, sense,
                                        sense_length, data, data_length, timeout_seconds);
    });
}

int32_t disp_send_firmware_command(ApiHandle controller, int32_t option, void* command, void* data,
                                   int32_t length) {
    (void)option;  // the transport takes it and does nothing with it
    return dispatch(controller, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        ApiHandle ctl = controllerOf(controller);
        // A negative length is sent as 0.
        uint32_t l = length > 0 ? uint32_t(length) : 0;
        return corvane_firmware_command(ctl, static_cast<uint8_t*>(command), data, l);
    });
}

int32_t api_send_ata_passthrough_timeout(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                         uint16_t* features, uint16_t* sector_count,
                                         uint16_t* lba_low, uint16_t* lba_mid, uint16_t* lba_high,
                                         uint8_t* device, uint8_t* command, void* data,
                                         uint32_t data_size, int32_t timeout_seconds) {
    return disp_send_ata_passthrough(drive, protocol, parameter_word, features, sector_count,
                                     lba_low, lba_mid, lba_high, device, command, data, data_size,
                                     timeout_seconds);
}

int32_t api_send_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                                 uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                                 uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                                 uint8_t* command, void* data, uint32_t data_size) {
    // Timeout 0 gives timeout code 0 in the Corvane command.
    return disp_send_ata_passthrough(drive, protocol, parameter_word, features, sector_count,
                                     lba_low, lba_mid, lba_high, device, command, data, data_size,
                                     0);
}

int32_t api_send_firmware_command(ApiHandle controller, int32_t option, void* command, void* data,
                                  int32_t length) {
    return disp_send_firmware_command(controller, option, command, data, length);
}

int32_t api_send_scsi_passthrough(ApiHandle drive, int32_t reserved, int32_t direction,
                                  const uint8_t* cdb, int32_t cdb_length, uint8_t* status,
                                  uint8_t* sense, int32_t sense_length, void* data,
                                  int32_t data_length, int32_t timeout_seconds) {
    (void)reserved;
    // The direction is narrowed to its low byte before the range check; e.g. 0x180 becomes 0x80
    // and passes as no-data.
    return disp_send_scsi_passthrough(drive, uint8_t(direction), cdb, cdb_length, status, sense,
                                      sense_length, data, data_length, timeout_seconds);
}

}  // namespace vk
