// The Tarsis firmware: 512-byte command packets carried by ioctl requests
// 0x1F (commands) and 0x1C (event queue).
#include <cstring>

#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"

namespace vkemu {

namespace {

constexpr uint8_t kRequestCommand = 0x1F;
constexpr uint8_t kRequestEvent = 0x1C;

// Parameter block: {u16 table, u8 id, u8 size} then the value; its length is
// size + 4. Packet: byte 1 = 4, u16 at 6 = 1.
struct ParamRequest {
    uint16_t table = 0;
    uint16_t id = 0;
    uint32_t size = 0;
};

bool decodeParam(TarsisCall& call, ParamRequest& p) {
    const uint8_t* pk = call.packet();
    const uint8_t* d = call.data();
    if (pk[1] != 4 || getU16(pk + 6) != 1 || call.length < 4 || call.length != 4u + d[3]) {
        call.fail(kTarsisSizeMismatch);
        return false;
    }
    p.table = getU16(d);
    p.id = d[2];
    p.size = d[3];
    uint32_t defined = tarsisParamSize(p.table, p.id);
    if (defined && !tarsisParamVariable(p.table, p.id) && defined != p.size) {
        call.fail(kTarsisSizeMismatch);
        return false;
    }
    return true;
}

// 0x52: get parameter.
void getParam(TarsisCall& call) {
    ParamRequest p;
    if (!decodeParam(call, p)) return;
    if (!readParam(call.sc, call.ctl, p.table, p.id, call.data() + 4, p.size))
        call.fail(kTarsisNoParamIndex);
}

// 0x53: set parameter.
void setParam(TarsisCall& call) {
    ParamRequest p;
    if (!decodeParam(call, p)) return;
    Bytes scratch(p.size + 1);  // never empty: a zero-length value still has an address
    if (!readParam(call.sc, call.ctl, p.table, p.id, scratch.data(), p.size))
        return call.fail(kTarsisNoParamIndex);
    call.sc.setParam(call.ctl, paramKey(p.table, p.id), call.data() + 4, p.size);
    call.changed = true;
}

// 0x5C: next event word; the queue is empty for now (code 0).
void readEvent(TarsisCall& call) {
    if (call.length != 2) return call.fail(kTarsisSizeMismatch);
    putU16(call.data(), 0);
}

const TarsisOpcode kOpcodes[] = {
    {0x52, kRequestCommand, "get parameter", getParam},
    {0x53, kRequestCommand, "set parameter", setParam},
    {0x5C, kRequestEvent, "read next AEN", readEvent},
};

}  // namespace

std::span<const TarsisOpcode> tarsisOpcodes() {
    return kOpcodes;
}

const TarsisOpcode* findTarsisOpcode(uint8_t opcode) {
    for (const TarsisOpcode& o : kOpcodes)
        if (o.opcode == opcode) return &o;
    return nullptr;
}

}  // namespace vkemu
