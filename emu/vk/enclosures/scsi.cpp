// Firmware opcode 0x10: a SCSI command to the device at a port or to an
// enclosure processor, and the enclosure parameters the controller derives
// from its enclosures.
//
// Command (at region offset 128): 0x10, target (a port below 64; an SES
// enclosure at 64 + position with the LUN in bits 12-15 of the word at 2; a
// SAF-TE enclosure at 64 with the position as LUN), the word at 2, status
// at 4, 16 at 5, the word at 6, the CDB at 8. Data travels both ways.
#include <algorithm>
#include <cstring>

#include "emu/vk/bytes.h"
#include "emu/vk/drives.h"
#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

using Bytes = std::vector<uint8_t>;

// Targets below this are ports. Targets at or above it are enclosure processors.
constexpr uint8_t kTargetBase = 64;
// Byte 5 of the command must hold this value, or the firmware error is returned.
constexpr uint8_t kScatterGatherOffset = 16;

enum : uint8_t {
    kTestUnitReady = 0x00,
    kRequestSense = 0x03,
    kInquiry = 0x12,
    kReceiveDiagnostic = 0x1C,
    kSendDiagnostic = 0x1D,
    kWriteBuffer = 0x3B,
    kReadBuffer = 0x3C,
};

// Sense key 5 is ILLEGAL REQUEST. The ASC used is 0x24 (invalid field in CDB) by default, 0x20 for
// an invalid opcode, 0x25 for an unsupported logical unit and 0x26 for an invalid field in the
// parameter list.
void illegal(CorvaneCall& call, uint8_t asc = 0x24) {
    scsiCheckCondition(call, 0x05, asc, 0x00);
}

// Reads n bytes as a big-endian number. This is meant for n of at most 4.
uint32_t be(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Hands back a reply cut to the allocation length and the data buffer.
void enclosureReply(CorvaneCall& call, const Bytes& r, size_t allocation) {
    // The whole buffer is zeroed first, so bytes past the reply read as 0. Example: a 64-byte
    // reply with allocation 36 and a 512-byte buffer copies 36 bytes.
    std::memset(call.data(), 0, call.length);
    size_t n = std::min({r.size(), allocation, static_cast<size_t>(call.length)});
    if (n) std::memcpy(call.data(), r.data(), n);
}

Bytes enclosureInquiry(const Enclosure& e, const SubEnclosure& s, const uint8_t* cdb, bool& ok) {
    ok = true;
    uint8_t type = s.deviceType;
    if (cdb[1] & 0x01) {  // vital product data
        // EVPD supports only page 0, which lists pages 0 and 0x80, and page 0x80, the serial. Any
        // other page sets ok to false.
        if (cdb[2] == 0x00) return {type, 0x00, 0, 2, 0x00, 0x80};
        if (cdb[2] == 0x80) {
            // The serial is capped at 251 bytes so that the page length fits its one-byte field.
            size_t n = std::min<size_t>(e.serial.size(), 251);
            Bytes r(4 + n, 0);
            r[0] = type;
            r[1] = 0x80;
            r[3] = static_cast<uint8_t>(n);
            if (n) std::memcpy(&r[4], e.serial.data(), n);
            return r;
        }
        ok = false;
        return {};
    }
    if (cdb[2]) {
        ok = false;
        return {};
    }
    Bytes r(64, 0);
    r[0] = type;
    r[2] = 0x05;
    r[3] = 0x02;
    // The additional length is 59, which makes the standard INQUIRY data 64 bytes long.
    r[4] = 59;
    if (e.protocol == Enclosure::Protocol::Ses) r[6] = 0x40;  // ENCSERV
    putPadded(&r[8], 8, s.vendor);
    putPadded(&r[16], 16, s.product);
    putPadded(&r[32], 4, s.revision);
    putPadded(&r[37], 4, s.inquiryRevision);
    if (e.protocol == Enclosure::Protocol::Safte && e.safteSignature)
        std::memcpy(&r[44], "SAF-TE", 6);
    return r;
}

void toEnclosure(CorvaneCall& call, size_t index, size_t sub) {
    Enclosure& e = call.ctl.enclosures[index];
    const uint8_t* cdb = call.command() + 8;
    bool ses = e.protocol == Enclosure::Protocol::Ses;
    switch (cdb[0]) {
        case kTestUnitReady:
            return;
        case kRequestSense: {
            Bytes r(18, 0);
            r[0] = 0x70;
            r[7] = 10;
            return enclosureReply(call, r, cdb[4]);
        }
        case kInquiry: {
            bool ok;
            Bytes r = enclosureInquiry(e, e.subs[sub], cdb, ok);
            if (!ok) return illegal(call);
            return enclosureReply(call, r, be(cdb + 3, 2));
        }
        case kReceiveDiagnostic: {
            // RECEIVE DIAGNOSTIC needs an SES enclosure and the PCV bit.
            if (!ses || !(cdb[1] & 0x01)) return illegal(call);
            Bytes r = sesPage(e, sub, cdb[2]);
            if (r.empty()) return illegal(call);
            return enclosureReply(call, r, be(cdb + 3, 2));
        }
        case kSendDiagnostic: {
            size_t n = be(cdb + 3, 2);
            // SEND DIAGNOSTIC needs the PF bit and a parameter length from 4 up to the data
            // buffer's length.
            if (!ses || !(cdb[1] & 0x10) || n > call.length || n < 4) return illegal(call);
            if (!sesControl(call.sc, call.ctl, index, sub, call.data(), n))
                return illegal(call, 0x26);
            // changed is set only after an accepted control write, so refused data changes
            // nothing.
            call.changed = true;
            return;
        }
        case kReadBuffer: {
            // The buffer mode must be 1. The buffer id is in CDB byte 2, and the allocation length
            // is the 3 bytes at CDB byte 6.
            if (ses || (cdb[1] & 0x1F) != 0x01) return illegal(call);
            Bytes r = safteBuffer(e, cdb[2]);
            if (r.empty()) return illegal(call);
            return enclosureReply(call, r, be(cdb + 6, 3));
        }
        case kWriteBuffer: {
            size_t n = be(cdb + 6, 3);
            if (ses || (cdb[1] & 0x1F) != 0x01 || n > call.length) return illegal(call);
            if (!safteWrite(call.sc, call.ctl, index, call.data(), n)) return illegal(call, 0x26);
            call.changed = true;
            return;
        }
    }
    illegal(call, 0x20);
}

// The protocol the controller reports (a value written there wins).
uint8_t protocolOf(const CorvaneCall& call) {
    uint8_t p = 0;
    readParam(call.sc, call.ctl, 8, 2, &p, 1);
    return p;
}

}  // namespace

void enclosureScsi(CorvaneCall& call) {
    const uint8_t* cmd = call.command();
    if (cmd[5] != kScatterGatherOffset) return call.firmwareError(kErrInvalidField);
    uint8_t target = cmd[1];
    uint8_t lun = static_cast<uint8_t>(getU16(cmd + 2) >> 12);
    if (target < kTargetBase) return illegal(call, 0x25);  // no SCSI devices behind ports here
    bool ses = protocolOf(call) == 1;
    // Example: an SES enclosure at position 2 with the word at 2 holding 0x1000 is target 66, LUN
    // 1 and sub-enclosure 1. For SAF-TE, target 64 with LUN 5 means position 5. A SAF-TE target
    // other than 64 gives -1, which matches no position.
    int position = ses ? target - kTargetBase : (target == kTargetBase ? lun : -1);
    size_t sub = ses ? lun : 0;
    auto& list = call.ctl.enclosures;
    for (size_t i = 0; i < list.size(); ++i) {
        const Enclosure& e = list[i];
        if (e.position != position || (e.protocol == Enclosure::Protocol::Ses) != ses) continue;
        // A matching position without that LUN ends the search, giving LOGICAL UNIT NOT SUPPORTED.
        if (sub >= e.subs.size()) break;
        return toEnclosure(call, i, sub);
    }
    illegal(call, 0x25);  // LOGICAL UNIT NOT SUPPORTED
}

bool enclosureParam(const Controller& c, uint16_t id, uint8_t* out, size_t size) {
    if (c.enclosures.empty()) return false;
    std::memset(out, 0, size);
    // Parameter 2 is one byte: 1 for SES and 0 for SAF-TE, taken from the first enclosure.
    if (id == 2) {
        out[0] = c.enclosures.front().protocol == Enclosure::Protocol::Ses ? 1 : 0;
        return size > 0;
    }
    if (id == 4) {
        for (const Enclosure& e : c.enclosures)
            if (static_cast<size_t>(e.position) < size) out[e.position] = e.lunMode;
        return true;
    }
    return false;
}

bool driveSlotParam(const Controller& c, int port, uint16_t id, uint8_t* out, size_t size) {
    if (port < 0 || port >= 128 || c.driveAt[static_cast<size_t>(port)] < 0) return false;
    uint8_t enclosure = 0xFF, slot = 0xFF;
    for (const Enclosure& e : c.enclosures) {
        // Slot indices run on across all sub-enclosures of an enclosure. Example: 4 slots in sub 0
        // and the port in sub 1's second slot give slot 5.
        int index = 0;
        for (const SubEnclosure& s : e.subs)
            for (const ElementGroup& g : s.groups) {
                if (g.key != "slots") continue;
                for (const EnclosureElement& x : g.elements) {
                    // The first enclosure and slot that hold the port win.
                    if (x.port == port && enclosure == 0xFF) {
                        enclosure = static_cast<uint8_t>(e.position);
                        slot = static_cast<uint8_t>(index);
                    }
                    ++index;
                }
            }
    }
    // Parameter 30 gives the enclosure position and any other id gives the slot. When no slot
    // holds the port, the value is 0xFF.
    putUint(out, size, id == 30 ? enclosure : slot);
    return true;
}

}  // namespace vkemu
