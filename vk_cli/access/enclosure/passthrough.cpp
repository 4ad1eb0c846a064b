// The controller's SCSI pass-through to enclosure processors (firmware opcode
// 0x10) and the raw SAF-TE buffers and SES pages sent through it.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/read_cache.h"

namespace vk {

namespace {

constexpr uint8_t kOpEnclosureScsi = 0x10;
constexpr uint8_t kScatterGatherOffset = 16;
constexpr size_t kCdbOffset = 8;        // within the firmware command
constexpr size_t kSenseLengthAt = 127;  // within the command header
constexpr size_t kSecondStatusAt = 21;
// Keys under which a command keeps the SES pages it read (0xFE00 + page code;
// no parameter table has such a number).
constexpr uint16_t kPageKeyBase = 0xFE00;

enum : uint8_t {
    kInquiry = 0x12,
    kReceiveDiagnostic = 0x1C,
    kSendDiagnostic = 0x1D,
    kWriteBuffer = 0x3B,
    kReadBuffer = 0x3C,
};

struct Address {
    uint8_t target;
    uint16_t lunWord;
    uint16_t word6;
};

// Target and LUN words: a port below 64; an SES enclosure at its own target
// with the LUN in bits 12-15; a SAF-TE enclosure at target 64, LUN = position.
Address addressOf(ApiHandle h, uint8_t lun, bool sesTakesLun) {
    uint8_t t = h.b[4];
    if (t < kEnclosureTargetBase) return {t, lun, lun};
    if (h.b[7] == kProtocolSes) return {t, uint16_t(sesTakesLun ? (lun & 0x0F) << 12 : 0), 0};
    return {kEnclosureTargetBase, uint16_t(((t - kEnclosureTargetBase) & 0x0F) << 12), 0};
}

void prepare(uint8_t region[kCorvaneRegionSize], const Address& a) {
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpEnclosureScsi;
    cmd[1] = a.target;
    put16(cmd + 2, a.lunWord);
    cmd[5] = kScatterGatherOffset;
    put16(cmd + 6, a.word6);
}

void putBE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

}  // namespace

int32_t encl_scsi_command(EnclosureRecord*, ApiHandle h, uint8_t cdb[16], void* data,
                          int32_t length, uint8_t lun) {
    int fd;
    if (os_open_controller(controllerOf(h), &fd) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    Address a = addressOf(h, lun, true);
    prepare(region, a);
    // The LUN goes into the CDB's LUN field too; the caller sees it.
    cdb[1] |= uint8_t(((a.lunWord >> 12) & 0x7) << 5);
    uint8_t* cmd = region + kCorvaneCommandOffset;
    std::memcpy(cmd + kCdbOffset, cdb, 16);
    int32_t rc = corvane_send_firmware(&fd, region, data, length > 0 ? uint32_t(length) : 0);
    os_close_controller(fd);
    std::memcpy(cdb, cmd + kCdbOffset, 16);
    return rc == 0 ? 0 : -1;
}

int32_t encl_scsi_command_sense(EnclosureRecord*, ApiHandle h, const uint8_t* cdb,
                                int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                int32_t sense_length, void* data, int32_t length, uint8_t lun) {
    int fd;
    if (os_open_controller(controllerOf(h), &fd) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    prepare(region, addressOf(h, lun, false));
    uint8_t* cmd = region + kCorvaneCommandOffset;
    std::memcpy(cmd + kCdbOffset, cdb, size_t(std::clamp(cdb_length, 0, 16)));
    int32_t rc = corvane_send_firmware(&fd, region, data, length > 0 ? uint32_t(length) : 0);
    os_close_controller(fd);
    auto copySense = [&] {
        if (sense == nullptr || sense_length <= 0) return;
        // The length byte lies inside the 128-byte header, and so does what it counts.
        size_t n = std::min<size_t>(region[kSenseLengthAt], size_t(sense_length));
        std::memcpy(sense, region, n);
    };
    if (status) *status = cmd[4];
    if (cmd[4] != 0) copySense();
    if (region[kSecondStatusAt] != 0) {
        if (status) *status = region[kSecondStatusAt];
        copySense();
    }
    return rc == 0 ? 0 : -1;
}

int32_t encl_inquiry(EnclosureRecord* cache, ApiHandle h, void* data, int32_t length, uint8_t lun) {
    if (data && length > 0) std::memset(data, 0, size_t(length));
    ReadOnlyScope reading;
    uint8_t cdb[16] = {kInquiry, 0, 0, 0, 0xFF};
    return encl_scsi_command(cache, h, cdb, data, length, lun);
}

int32_t encl_safte_read_buffer(EnclosureRecord* cache, ApiHandle h, uint8_t id, uint8_t* buffer,
                               int32_t length) {
    std::memset(buffer, 0, kPageBufferSize);
    ReadOnlyScope reading;
    uint8_t cdb[16] = {kReadBuffer, 0x01, id};
    putBE16(cdb + 7, uint32_t(length));
    return encl_scsi_command(cache, h, cdb, buffer, length, 0);
}

int32_t encl_safte_write_buffer(EnclosureRecord* cache, ApiHandle h, uint8_t* buffer,
                                int32_t length) {
    uint8_t cdb[16] = {kWriteBuffer, 0x01, 0};
    putBE16(cdb + 7, uint32_t(length));
    return encl_scsi_command(cache, h, cdb, buffer, length, 0);
}

int32_t encl_page_size(const uint8_t* page) {
    return int32_t((uint32_t(page[2]) << 8 | page[3]) + 4);
}

int32_t encl_ses_read_page(EnclosureRecord* cache, ApiHandle h, uint8_t page, uint8_t* buffer,
                           int32_t length) {
    std::memset(buffer, 0, kPageBufferSize);
    ReadOnlyScope reading;
    // A command keeps each page it read, by enclosure position and LUN.
    uint8_t controller = controllerOf(h).controller();
    uint16_t key = uint16_t(kPageKeyBase | page), where = uint16_t(h.b[4] << 8 | h.b[5]);
    if (length > 0 && read_cache_find(controller, key, where, uint32_t(length), buffer)) return 0;
    uint8_t cdb[16] = {kReceiveDiagnostic, 0x01, page};
    putBE16(cdb + 3, uint32_t(length));
    if (encl_scsi_command(cache, h, cdb, buffer, length, h.b[5]) != 0) return -1;
    // Every later step trusts the page length: one that claims more than was
    // read is as wrong as another page.
    if (buffer[0] != page || encl_page_size(buffer) > length) return err_api(kApiWrongPage);
    if (length > 0) read_cache_store(controller, key, where, uint32_t(length), buffer);
    return 0;
}

int32_t encl_ses_write_page(EnclosureRecord* cache, ApiHandle h, uint8_t* buffer, int32_t length) {
    uint8_t cdb[16] = {kSendDiagnostic, 0x10};
    putBE16(cdb + 3, uint32_t(length));
    return encl_scsi_command(cache, h, cdb, buffer, length, h.b[5]);
}

}  // namespace vk
