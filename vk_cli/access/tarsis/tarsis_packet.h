// The Tarsis command packet, its parameter exchange and the unit descriptor
// records the older controllers keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// ioctl request numbers of the Tarsis driver.
enum : uint8_t {
    kTarsisRequestCommand = 0x1F,  // 31
    kTarsisRequestEvent = 0x1C,    // 28
};

// Firmware opcodes.
enum : uint8_t {
    kTarsisOpVerify = 0x05,
    kTarsisOpScanPort = 0x06,
    kTarsisOpImportDrives = 0x07,
    kTarsisOpReplaceMember = 0x09,
    kTarsisOpRemovePort = 0x0A,
    kTarsisOpFlushUnit = 0x0E,
    kTarsisOpAtaNoData = 0x11,
    kTarsisOpRemoveUnit = 0x15,
    kTarsisOpUnitTask = 0x17,
    kTarsisOpMediaScan = 0x18,
    kTarsisOpGetParam = 0x52,
    kTarsisOpSetParam = 0x53,
    kTarsisOpCreateUnit = 0x54,
    kTarsisOpDownload = 0x56,
    kTarsisOpDiagLog = 0x59,
    kTarsisOpNextAen = 0x5C,
    kTarsisOpAtaData = 0xB1,
};

// Packet sizes in 32-bit words (packet byte 1).
enum : uint8_t {
    kTarsisSizePlain = 2,     // no data, no argument word
    kTarsisSizeArgument = 3,  // one u32 argument at 8
    kTarsisSizeData = 4,      // with a data buffer
    kTarsisSizeAtaNoData = 5,
    kTarsisSizeAtaData = 7,
};

// Ports the port-scan bitmap (one u32 at packet byte 8) can name.
constexpr int kTarsisScanBitmapPorts = 32;

// Mode byte of the delete-or-export command.
enum : uint8_t {
    kTarsisExportUnit = 0,
    kTarsisDeleteUnit = 128,
};

// Unit task values (command 0x17).
enum : uint8_t {
    kTarsisTaskPauseRebuild = 2,
    kTarsisTaskRebuild = 4,  // mode 0 resume, 2 start, 3 start ignoring ECC errors
};

// Parameter tables and ids of the older controllers.
enum : uint16_t {
    kTarsisTableDrives = 2,     // id 2 drive count, id 3 port status bytes
    kTarsisTableUnits = 3,      // id 2 unit count, id 3 unit status bytes
    kTarsisTableDrive = 0x200,  // + port
    kTarsisTableUnit = 0x300,   // + unit
    kTarsisTableIdentity = 0x402,
    kTarsisTableController = 0x403,
    kTarsisTableTaskRate = 0x405,
    kTarsisTableProgress = 0x406,
};
enum : uint8_t {
    kTarsisIdCount = 2,
    kTarsisIdStatusBytes = 3,
    kTarsisIdPortCount = 3,         // table 0x403
    kTarsisIdProgress = 2,          // table 0x406
    kTarsisIdRateLow = 3,           // table 0x405
    kTarsisIdRateHigh = 4,          // table 0x405
    kTarsisIdDriveCapacity = 2,     // table 0x200 + port
    kTarsisIdDriveModel = 3,        // 40 bytes
    kTarsisIdDriveSerial = 4,       // 20 bytes
    kTarsisIdDriveUnit = 11,        // 0xFF none
    kTarsisIdDriveFirmware = 14,    // 8 bytes
    kTarsisIdDescriptorLength = 5,  // table 0x300 + unit: length + 3
    kTarsisIdDescriptor = 6,
    kTarsisIdWriteCache = 7,
};

constexpr uint32_t kTarsisPorts = 16;
constexpr uint32_t kTarsisUnits = 16;
constexpr uint32_t kTarsisStatusBytes = 16;     // ports or units 0..15
constexpr uint32_t kTarsisDescriptorMax = 512;  // bytes of a unit descriptor
constexpr uint32_t kTarsisRecordSize = 12;
constexpr uint32_t kTarsisMirrorSize = 36;        // mirror record and its two drives
constexpr uint32_t kTarsisMirrorBase = 24;        // first mirror of a RAID-10
constexpr uint32_t kTarsisMirrorStatusBase = 14;  // status byte of mirror i at 14 + i
constexpr uint32_t kTarsisDiagLogSize = 32768;
constexpr uint8_t kTarsisPortStatusReady = 0xFF;
constexpr uint8_t kTarsisNoUnit = 0xFF;  // drive parameter 11 of a free drive

// Configuration byte of a unit record.
enum : uint8_t {
    kTarsisRaid0 = 0,
    kTarsisRaid1 = 1,
    kTarsisMirror = 2,  // RAID-1, and every mirror of a RAID-10
    kTarsisRaid5 = 5,
    kTarsisRaid10 = 6,
    kTarsisSingle = 12,  // a single drive, and every member drive
    kTarsisSpare = 13,
    kTarsisDrive = 14,
    kTarsisJbod = 15,
};

// The 512-byte command packet; zero-filled before every command.
#pragma pack(push, 1)
struct TarsisCommandPacket {
    uint8_t opcode;
    uint8_t size;       // in 32-bit words
    uint8_t byte2;      // 0xFF in the ATA pass-through
    uint8_t unit;       // unit or port; out of create unit: the new unit
    uint8_t status;     // written by the controller; 0 success
    uint8_t flags;      // written by the controller on failure
    uint8_t arg6;       // low byte of the u16 count, or the first byte argument
    uint8_t arg7;       // high byte of the u16 count, or the second byte argument
    uint8_t rest[504];  // u32 argument or ATA registers from 8
};
struct TarsisParamBlock {
    uint16_t table;
    uint8_t id;
    uint8_t size;
    uint8_t value[1];  // `size` bytes
};
#pragma pack(pop)
static_assert(sizeof(TarsisCommandPacket) == 512);
static_assert(offsetof(TarsisCommandPacket, status) == 4 &&
              offsetof(TarsisCommandPacket, rest) == 8);
static_assert(offsetof(TarsisParamBlock, value) == 4);

// A zeroed packet with opcode and size.
TarsisCommandPacket tarsis_packet(uint8_t opcode, uint8_t size);
inline void tarsis_set_count(TarsisCommandPacket& p, uint16_t count) {
    p.arg6 = uint8_t(count);
    p.arg7 = uint8_t(count >> 8);
}
inline uint8_t* tarsis_bytes(TarsisCommandPacket& p) {
    return reinterpret_cast<uint8_t*>(&p);
}

// Opens the controller's node, sends one packet with its data, closes the
// node; 0 or -1 (the transport records the failure).
int32_t tarsis_send(ApiHandle controller, TarsisCommandPacket& packet, void* data, uint32_t length,
                    uint8_t request = kTarsisRequestCommand);

// The block's size byte holds the low 8 bits of `size`; the data length
// (size + 4) tells a descriptor of up to 512 bytes.
int32_t tarsis_get_param(ApiHandle controller, uint16_t table, uint8_t id, uint32_t size, void* out,
                         uint8_t unit = 0);
int32_t tarsis_set_param(ApiHandle controller, uint16_t table, uint8_t id, uint32_t size,
                         const void* value, uint8_t unit = 0);

// A unit's whole descriptor and the slice of it that a handle names.
struct TarsisDescriptor {
    uint8_t bytes[kTarsisDescriptorMax];
    uint32_t length;  // bytes the controller holds
    uint32_t offset;  // where the named record begins
    uint32_t size;    // bytes of the named record (the whole descriptor at depth 1)
    const uint8_t* record() const { return bytes + offset; }
};
// Reads the descriptor of the unit named by handle byte 4 and finds the
// record the handle names. Indexes taken from the handle are bounded by the
// record's member count and the descriptor's length.
int32_t tarsis_load_descriptor(ApiHandle unit, TarsisDescriptor* out);
// The named record (all 512 bytes at depth 1) into the caller's buffer.
int32_t tarsis_read_unit_descriptor(ApiHandle unit, uint8_t out[512]);

// Single-command senders.
int32_t tarsis_remove_port(ApiHandle controller, uint8_t port);
int32_t tarsis_replace_unit_member(ApiHandle controller, uint8_t unit, uint8_t position,
                                   uint8_t replacement_unit);
int32_t tarsis_unit_task(ApiHandle controller, uint8_t unit, uint8_t task, uint8_t mode,
                         uint8_t subunit);
int32_t tarsis_scan_port(ApiHandle port);
int32_t tarsis_send_remove_unit(ApiHandle unit, uint8_t mode);
int32_t tarsis_send_create_unit(ApiHandle controller, uint32_t data_length,
                                const uint8_t* descriptor, uint16_t descriptor_length,
                                ApiHandle* unit);
int32_t tarsis_import_drives(ApiHandle controller, uint32_t port_bitmap);
int32_t tarsis_read_diag_log(ApiHandle controller, char* buffer);
int32_t tarsis_download_image(ApiHandle controller, const void* image, uint32_t size);

}  // namespace vk
