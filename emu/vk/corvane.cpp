// The Corvane driver (control codes) and firmware (opcodes behind the
// pass-through control code 0x108).
#include <cstring>

#include "emu/vk/drives.h"
#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/port_scan.h"
#include "emu/vk/unit_commands.h"

namespace vkemu {

void CorvaneCall::firmwareError(uint16_t error, std::string_view description, std::string_view text,
                                uint8_t status) const {
    putCorvaneError(buf, error, description, text, status);
}

void putCorvaneError(uint8_t* buf, uint16_t error, std::string_view description,
                     std::string_view text, uint8_t status) {
    uint8_t* r = buf + CorvaneCall::kRegion;
    buf[CorvaneCall::kCommand + 4] = status ? status : 1;
    putU16(r + 22, error);
    // Both texts with their terminators fit between 26 and the header size at 124.
    constexpr size_t kRoom = 124 - 26;
    std::memset(r + 26, 0, kRoom);
    size_t d = description.size() < kRoom - 2 ? description.size() : kRoom - 2;
    if (d) std::memcpy(r + 26, description.data(), d);
    size_t left = kRoom - d - 2;
    size_t t = text.size() < left ? text.size() : left;
    if (t) std::memcpy(r + 26 + d + 1, text.data(), t);
}

namespace {

constexpr uint32_t kCompatSize = 128;
constexpr uint32_t kLockRecordSize = 12;

// 0x101: the driver's compatibility information, 128 bytes: version text at
// 0, kind letter at 11, highest SRL at 38, lowest SRL at 44, reference
// version at 50, 52 and 54.
void compatInfo(CorvaneCall& call) {
    if (call.length != kCompatSize) return call.firmwareError(kErrSizeMismatch);
    const Driver& d = *call.sc.driverOf(call.ctl);
    uint8_t* out = call.data();
    std::memset(out, 0, kCompatSize);
    putText(out, 37, d.version);
    if (d.kind) out[11] = static_cast<uint8_t>(*d.kind);
    putU16(out + 38, d.srlHigh);
    putU16(out + 44, d.srlLow);
    putU16(out + 50, d.reference[0]);
    putU16(out + 52, d.reference[1]);
    putU16(out + 54, d.reference[2]);
}

// 0x106: take the management lock; data {u32 timeout ms, 8 zero bytes}.
void lockDriver(CorvaneCall& call) {
    if (call.length != kLockRecordSize) return call.firmwareError(kErrSizeMismatch);
    if (call.ctl.lock.heldAt(call.nowMs)) return call.driverStatus(kDrvAlreadyLocked);
    call.sc.setLock(call.ctl, DriverLock{true, getU32(call.data()), call.nowMs});
    call.changed = true;
    call.driverLock = true;
}

// 0x107: release it.
void unlockDriver(CorvaneCall& call) {
    if (call.length != kLockRecordSize) return call.firmwareError(kErrSizeMismatch);
    if (!call.ctl.lock.heldAt(call.nowMs)) {
        if (call.ctl.lock.held) {  // expired: forget it, answered alike either way
            call.sc.setLock(call.ctl, DriverLock{});
            call.changed = true;
            call.sideEffect = true;
        }
        return call.driverStatus(kDrvNotLocked);
    }
    call.sc.setLock(call.ctl, DriverLock{});
    call.changed = true;
    call.driverLock = true;
}

// 0x108: hand the firmware command at region offset 128 to its opcode.
void passThrough(CorvaneCall& call) {
    if (call.region()[124] != 128) return call.firmwareError(kErrNotAligned);
    const CorvaneOpcode* op = findCorvaneOpcode(call.command()[0]);
    if (!op) return call.firmwareError(kErrInvalidOpcode);
    call.command()[4] = 0;
    op->handler(call);
}

// Parameter block: {u16 table | 0x8000, u16 id, u16 size, u16 0} then the value.
struct ParamRequest {
    uint16_t table = 0;  // canonical
    uint16_t id = 0;
    uint32_t size = 0;
};

bool decodeParam(CorvaneCall& call, ParamRequest& p) {
    const uint8_t* cmd = call.command();
    if (cmd[1] != 2 + call.sc.host.hostWords()) {
        call.firmwareError(kErrSizeMismatch);
        return false;
    }
    if (getU16(cmd + 6) != 1) {
        call.firmwareError(kErrParamListLength);
        return false;
    }
    const uint8_t* d = call.data();
    if (call.length < 8 || call.length != 8u + getU16(d + 4)) {
        call.firmwareError(kErrSizeMismatch);
        return false;
    }
    uint16_t wire = getU16(d);
    p.id = getU16(d + 2);
    p.size = getU16(d + 4);
    if (!(wire & 0x8000)) {
        call.firmwareError(kErrNoParamIndex);
        return false;
    }
    p.table = corvaneCanonicalTable(wire);
    uint32_t defined = corvaneParamSize(p.table, p.id);
    if (defined && !corvaneParamVariable(p.table, p.id) && defined != p.size) {
        call.firmwareError(kErrParamItemSize);
        return false;
    }
    return true;
}

// 0x52 GET_PARAM: the value goes to data offset 8.
void getParam(CorvaneCall& call) {
    call.sideEffect = true;
    ParamRequest p;
    if (!decodeParam(call, p)) return;
    // Reading a unit's descriptor list is how the host watches its tasks: the
    // list it gets already shows what the time did, a finished migration
    // included, so no read sees the old layout beside the new one.
    if (p.table >= 0x300 && p.table < 0x320 && p.id == 11) advanceTasks(call, p.table - 0x300);
    const Scenario& sc = call.replacement ? *call.replacement : call.sc;
    const Controller& ctl = call.replacement ? sc.controllers[call.ctl.index] : call.ctl;
    if (!readParam(sc, ctl, p.table, p.id, call.data() + 8, p.size))
        return call.firmwareError(kErrNoParamIndex);
}

// 0x53 SET_PARAM: the value comes from data offset 8.
void setParam(CorvaneCall& call) {
    ParamRequest p;
    if (!decodeParam(call, p)) return;
    Bytes scratch(p.size + 1);  // never empty: a zero-length value still has an address
    if (!readParam(call.sc, call.ctl, p.table, p.id, scratch.data(), p.size))
        return call.firmwareError(kErrNoParamIndex);
    const uint8_t* value = call.data() + 8;
    if (uint16_t e = captureWriteError(call.ctl, p.table, p.id, value, p.size))
        return call.firmwareError(e);
    if (uint16_t e = phyWriteError(p.table, p.id, value, p.size)) return call.firmwareError(e);
    call.sc.setParam(call.ctl, paramKey(p.table, p.id), call.data() + 8, p.size);
    call.changed = true;
}

const ControlCode kControlCodes[] = {
    {0x101, "driver compatibility information", compatInfo},
    {0x102, "newest event", newestEvent},
    {0x103, "oldest event", oldestEvent},
    {0x104, "next event", nextEvent},
    {0x105, "previous event", previousEvent},
    {0x106, "get driver lock", lockDriver},
    {0x107, "release driver lock", unlockDriver},
    {0x108, "firmware command pass-through", passThrough},
};

const CorvaneOpcode kOpcodes[] = {
    {0x52, "GET_PARAM", getParam},
    {0x53, "SET_PARAM", setParam},
    {0x06, "port scan / automatic detection", portScan},
    {0x1E, "battery capacity test", batteryTest},
    {0x1F, "battery request", batteryRequest},
    {0x5B, "post host event", postHostEvent},
    {0x74, "create unit", createUnit},
    {0x6F, "reconfigure unit / make mirror / split mirror", reconfigureUnit},
    {0x07, "import units", importUnits},
    {0x15, "remove unit", removeUnit},
    {0x05, "verify unit", verifyUnit},
    {0x09, "attach replacement", attachReplacement},
    {0x17, "start rebuild", startRebuild},
    {0x0E, "flush write cache", flushUnit},
    {0x0A, "remove drive", removeDrive},
    {0x56, "firmware download chunk", downloadChunk},
    {0x11, "drive command pass-through without data", noDataPassThrough},
    {0xB1, "ATA pass-through with data", ataPassThrough},
    {0xF1, "SCSI pass-through with data", scsiPassThrough},
    {0x10, "enclosure SCSI pass-through", enclosureScsi},
};

}  // namespace

std::span<const ControlCode> controlCodes() {
    return kControlCodes;
}

std::span<const CorvaneOpcode> corvaneOpcodes() {
    return kOpcodes;
}

const ControlCode* findControlCode(uint32_t code) {
    for (const ControlCode& c : kControlCodes)
        if (c.code == code) return &c;
    return nullptr;
}

const CorvaneOpcode* findCorvaneOpcode(uint8_t opcode) {
    for (const CorvaneOpcode& o : kOpcodes)
        if (o.opcode == opcode) return &o;
    return nullptr;
}

}  // namespace vkemu
