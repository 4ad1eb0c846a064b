// The drive pass-through of the Corvane firmware: ATA task-file commands and
// SCSI CDBs sent to the drive on a port, answered from the drive's
// description.
//
// Command (at region offset 128): opcode, size in words, 0xFF, port, status,
// time-out code << 4 | protocol. ATA: parameter word at 6, the task file
// (features, sector count, LBA low, mid, high as u16 at 8..16, device at 18,
// command at 19), written back with the drive's registers. SCSI: direction
// at 6 (0x80 no data), 0x40 at 10, the CDB at 12; a failed command leaves
// its sense data in the first 18 bytes of the command header.
#include <algorithm>
#include <cstring>

#include "emu/vk/bytes.h"
#include "emu/vk/drives.h"

namespace vkemu {

namespace {

constexpr uint8_t kAtaWords = 5, kScsiWords = 0x43;
constexpr uint16_t kErrDriveNotReady = 0x0208, kErrDriveAborted = 0x020A, kErrScsiSense = 0x02C2;

const Drive* presentDriveOn(const Controller& c, uint8_t port) {
    if (port >= 128 || c.driveAt[port] < 0) return nullptr;
    const Drive& d = c.drives[static_cast<size_t>(c.driveAt[port])];
    return (d.status & 0x80) ? &d : nullptr;
}

// The drive on the command's port, or a firmware error.
const Drive* target(CorvaneCall& call) {
    const Drive* d = presentDriveOn(call.ctl, call.command()[3]);
    if (!d) call.firmwareError(kErrDriveNotReady, "Drive not ready");
    return d;
}

// ATA ABORT: error register (returned in the features field) 0x04.
void ataAbort(CorvaneCall& call) {
    putU16(call.command() + 8, 0x04);
    call.firmwareError(kErrDriveAborted, "Drive aborted command");
}

void ata(CorvaneCall& call, bool withData) {
    uint8_t* cmd = call.command();
    if (cmd[1] != (withData ? kAtaWords + call.sc.host.hostWords() : kAtaWords))
        return call.firmwareError(kErrSizeMismatch);
    const Drive* d = target(call);
    if (!d) return;
    uint8_t features = cmd[8], command = cmd[19];
    uint32_t sectors = getU16(cmd + 10);
    uint32_t expected = (sectors ? sectors : 256u) * 512u;
    // A command that moves one page needs data and a buffer that holds it.
    auto page = [&](void (*fill)(const Drive&, uint8_t*)) {
        if (!withData || call.length < 512 || sectors != 1)
            return call.firmwareError(kErrSizeMismatch);
        fill(*d, call.data());
    };
    switch (command) {
        case 0xEC:  // IDENTIFY DEVICE
            return page(identifyPage);
        case 0xB0:  // SMART, keyed by LBA mid/high 0x4F/0xC2
            if (cmd[14] != 0x4F || cmd[16] != 0xC2) return ataAbort(call);
            switch (features) {
                case 0xD0:
                    return page(smartDataPage);
                case 0xD1:
                    return page(smartThresholdPage);
                case 0xD8:  // ENABLE OPERATIONS
                case 0xD9:  // DISABLE OPERATIONS
                case 0xD4:  // EXECUTE OFF-LINE IMMEDIATE
                    return;
                case 0xDA:  // RETURN STATUS: 0xF4/0x2C when a threshold is exceeded
                    if (d->status == 0xF5) cmd[14] = 0xF4, cmd[16] = 0x2C;
                    return;
            }
            return ataAbort(call);
        case 0x20:  // READ SECTORS
        case 0x24:  // READ SECTORS EXT
        case 0x25:  // READ DMA EXT
        case 0xC8:  // READ DMA
            if (!withData || call.length < std::min(expected, 0x20000u))
                return call.firmwareError(kErrSizeMismatch);
            std::memset(call.data(), 0, call.length);
            return;
        case 0xE5:  // CHECK POWER MODE: active
            putU16(cmd + 10, 0xFF);
            return;
        case 0x00:  // NOP and the cache and power commands complete without data
        case 0xE7:
        case 0xEA:
        case 0xE0:
        case 0xE1:
        case 0xE3:
            if (withData) return call.firmwareError(kErrSizeMismatch);
            return;
    }
    ataAbort(call);
}

// A CHECK CONDITION with fixed-format sense data: key, ASC, ASCQ.
void checkCondition(CorvaneCall& call, uint8_t key, uint8_t asc, uint8_t ascq) {
    call.firmwareError(kErrScsiSense, "Target returned valid sense data during a SCSI PASSTHROUGH",
                       {}, 0x02);
    uint8_t* sense = call.region();
    std::memset(sense, 0, 18);
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    call.region()[127] = 18;
}

// Copies a reply of the command's allocation length (cut to the buffer).
void reply(CorvaneCall& call, const Bytes& r, size_t allocation) {
    size_t n = std::min({r.size(), allocation, static_cast<size_t>(call.length)});
    if (n) std::memcpy(call.data(), r.data(), n);
}

void inquiry(CorvaneCall& call, const Drive& d, const uint8_t* cdb) {
    size_t allocation = static_cast<size_t>(cdb[3]) << 8 | cdb[4];
    Bytes r;
    if (cdb[1] & 1) {  // vital product data
        switch (cdb[2]) {
            case 0x00:
                r = {0, 0x00, 0, 3, 0x00, 0x80, 0x83};
                break;
            case 0x80:
                r.assign(4 + d.serial.size(), 0);
                r[1] = 0x80;
                r[3] = static_cast<uint8_t>(d.serial.size());
                std::memcpy(r.data() + 4, d.serial.data(), d.serial.size());
                break;
            case 0x83:  // one NAA designator: the WWN
                r.assign(16, 0);
                r[1] = 0x83;
                r[3] = 12;
                r[4] = 0x01;  // binary
                r[5] = 0x03;  // NAA
                r[7] = 8;
                putBE(r.data() + 8, 8, d.wwn);
                break;
            default:
                return checkCondition(call, 0x05, 0x24, 0x00);
        }
    } else {
        if (cdb[2]) return checkCondition(call, 0x05, 0x24, 0x00);
        r.assign(36, ' ');
        r[0] = 0x00;  // direct-access block device
        r[1] = 0x00;
        r[2] = 0x05;
        r[3] = 0x02;
        r[4] = 31;
        r[5] = r[6] = r[7] = 0;
        std::memcpy(r.data() + 8, "ATA     ", 8);
        std::memcpy(r.data() + 16, d.model.data(), std::min<size_t>(d.model.size(), 16));
        std::string rev =
            d.firmware.size() > 4 ? d.firmware.substr(d.firmware.size() - 4) : d.firmware;
        std::memcpy(r.data() + 32, rev.data(), rev.size());
    }
    reply(call, r, allocation);
}

void scsi(CorvaneCall& call, bool withData) {
    uint8_t* cmd = call.command();
    if (cmd[1] != (withData ? kScsiWords + call.sc.host.hostWords() : kScsiWords))
        return call.firmwareError(kErrSizeMismatch);
    if (cmd[6] < 0x80 || cmd[6] > 0x83 || (cmd[6] == 0x80) == withData)
        return call.firmwareError(kErrSizeMismatch);
    const Drive* d = target(call);
    if (!d) return;
    const uint8_t* cdb = cmd + 12;
    uint64_t last = d->capacity ? d->capacity - 1 : 0;
    switch (cdb[0]) {
        case 0x00:  // TEST UNIT READY
            return;
        case 0x03: {  // REQUEST SENSE: nothing pending
            Bytes r(18, 0);
            r[0] = 0x70;
            r[7] = 10;
            return reply(call, r, cdb[4]);
        }
        case 0x12:
            return inquiry(call, *d, cdb);
        case 0x25: {  // READ CAPACITY(10)
            Bytes r(8);
            putBE(r.data(), 4, std::min<uint64_t>(last, 0xFFFFFFFFu));
            putBE(r.data() + 4, 4, 512);
            return reply(call, r, 8);
        }
        case 0x9E:  // READ CAPACITY(16)
            if ((cdb[1] & 0x1F) == 0x10) {
                Bytes r(32, 0);
                putBE(r.data(), 8, last);
                putBE(r.data() + 8, 4, 512);
                size_t allocation = static_cast<size_t>(cdb[10]) << 24 |
                                    static_cast<size_t>(cdb[11]) << 16 | cdb[12] << 8 | cdb[13];
                return reply(call, r, allocation);
            }
            break;
    }
    checkCondition(call, 0x05, 0x20, 0x00);  // ILLEGAL REQUEST, invalid operation code
}

}  // namespace

void scsiCheckCondition(CorvaneCall& call, uint8_t key, uint8_t asc, uint8_t ascq) {
    checkCondition(call, key, asc, ascq);
}

void noDataPassThrough(CorvaneCall& call) {
    if (call.command()[1] == kScsiWords) return scsi(call, false);
    ata(call, false);
}

void ataPassThrough(CorvaneCall& call) {
    ata(call, true);
}

void scsiPassThrough(CorvaneCall& call) {
    scsi(call, true);
}

}  // namespace vkemu
