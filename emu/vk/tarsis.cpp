// The Tarsis firmware: 512-byte command packets carried by ioctl requests
// 0x1F (commands) and 0x1C (event queue).
#include <cstdlib>
#include <cstring>

#include "emu/common/json_fields.h"
#include "emu/vk/drives.h"
#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/tarsis_unit_model.h"
#include "emu/vk/tarsis_units.h"

namespace vkemu {

namespace {

constexpr uint8_t kRequestCommand = 0x1F;
constexpr uint8_t kRequestEvent = 0x1C;
constexpr uint16_t kTableProgress = 0x406;
constexpr uint32_t kDiagLogSize = 32768;
constexpr uint16_t kNoDriveAtPort = 0x41C4;
constexpr uint16_t kAborted = 0x04C7;

// Parameter block: {u16 table, u8 id, u8 size} then the value; its length is
// size + 4. Packet: byte 1 = 4, u16 at 6 = 1. The size byte holds the low 8
// bits of a unit descriptor's length, which may reach 512.
struct TarsisParamRequest {
    uint16_t table = 0;
    uint16_t id = 0;
    uint32_t size = 0;
};

bool decodeTarsisParam(TarsisCall& call, TarsisParamRequest& p) {
    const uint8_t* pk = call.packet();
    const uint8_t* d = call.data();
    if (pk[1] != 4 || getU16(pk + 6) != 1 || call.length < 4 ||
        ((call.length - 4) & 0xFF) != d[3]) {
        call.fail(kTarsisSizeMismatch);
        return false;
    }
    p.table = getU16(d);
    p.id = d[2];
    p.size = call.length - 4;
    uint32_t defined = tarsisParamSize(p.table, p.id);
    bool variable = tarsisParamVariable(p.table, p.id);
    if ((defined && !variable && defined != p.size) || (variable && p.size > defined) ||
        (!variable && p.size > 0xFF)) {
        call.fail(kTarsisSizeMismatch);
        return false;
    }
    return true;
}

// 0x52: get parameter. The progress table answers for the unit in byte 3.
void tarsisGetParam(TarsisCall& call) {
    TarsisParamRequest p;
    if (!decodeTarsisParam(call, p)) return;
    uint8_t* out = call.data() + 4;
    if (p.table == kTableProgress && p.id == 2) {
        if (const Unit* u = tarsisUnit(call.ctl, call.packet()[3])) {
            std::memset(out, 0, p.size);
            for (size_t i = 0; i < u->tarsis.progress.size() && 2 * i + 1 < p.size; ++i)
                putU16(out + 2 * i, u->tarsis.progress[i]);
            return;
        }
    }
    if (!readParam(call.sc, call.ctl, p.table, p.id, out, p.size)) call.fail(kTarsisNoParamIndex);
}

// 0x53: set parameter.
void tarsisSetParam(TarsisCall& call) {
    TarsisParamRequest p;
    if (!decodeTarsisParam(call, p)) return;
    Bytes scratch(p.size + 1);  // never empty: a zero-length value still has an address
    if (!readParam(call.sc, call.ctl, p.table, p.id, scratch.data(), p.size))
        return call.fail(kTarsisNoParamIndex);
    call.sc.setParam(call.ctl, paramKey(p.table, p.id), call.data() + 4, p.size);
    call.changed = true;
}

// 0x5C: the next word of the event queue (code in the low byte, the unit or
// port in the high byte); 0 when the queue is empty.
void readEvent(TarsisCall& call) {
    call.sideEffect = true;
    if (call.length != 2) return call.fail(kTarsisSizeMismatch);
    Json& cj = call.sc.docOf(call.ctl);
    uint16_t word = 0;
    auto it = cj.find("aens");
    if (it == cj.end()) return putU16(call.data(), word);
    Json& q = *it;
    if (q.is_array() && !q.empty()) {
        int64_t w = 0;
        if (emucommon::wholeNumber(q[0], w)) word = static_cast<uint16_t>(w);
        q.erase(0);
        call.changed = true;
    }
    if (q.is_array() && q.empty()) cj.erase("aens");
    putU16(call.data(), word);
}

// 0x18: flags byte 5 = 4, byte 6 = 1 start, 0 stop.
void mediaScan(TarsisCall& call) {
    const uint8_t* pk = call.packet();
    if (pk[1] != 2 || call.flagsIn != 4 || pk[6] > 1) return call.fail(kTarsisSizeMismatch);
    call.sc.docOf(call.ctl)["media_scan"] = pk[6] == 1;
    call.changed = true;
}

// 0x59: u16 at 6 = 2; the log text in a 32768-byte buffer.
void diagLog(TarsisCall& call) {
    const uint8_t* pk = call.packet();
    if (pk[1] != 4 || getU16(pk + 6) != 2 || call.length != kDiagLogSize)
        return call.fail(kTarsisSizeMismatch);
    const Json& cj = call.sc.docOf(call.ctl);
    std::string text = cj.contains("diag_log") && cj["diag_log"].is_string()
                           ? cj["diag_log"].get<std::string>()
                           : std::string();
    putText(call.data(), kDiagLogSize - 1, text);
    call.data()[kDiagLogSize - 1] = 0;
}

// 0x56: u16 at 6 = 8; the whole image as data. The controller keeps its size.
void download(TarsisCall& call) {
    const uint8_t* pk = call.packet();
    if (pk[1] != 4 || getU16(pk + 6) != 8 || call.length == 0)
        return call.fail(kTarsisSizeMismatch);
    call.sc.docOf(call.ctl)["downloaded"] = call.length;
    call.changed = true;
}

// 0x11 (size 5, u16 at 6 = 8, no data) and 0xB1 (size 7, data): byte 2 =
// 0xFF, byte 3 = port, task file at 8..19 written back.
void tarsisAta(TarsisCall& call) {
    uint8_t* pk = call.packet();
    bool withData = pk[0] == 0xB1;
    if (pk[1] != (withData ? 7 : 5) || pk[2] != 0xFF || (!withData && getU16(pk + 6) != 8))
        return call.fail(kTarsisSizeMismatch);
    int port = pk[3];
    const Drive* d = port < 16 && call.ctl.driveAt[static_cast<size_t>(port)] >= 0
                         ? &call.ctl.drives[static_cast<size_t>(call.ctl.driveAt[port])]
                         : nullptr;
    if (!d || d->status == 0 || d->status == 1) return call.fail(kNoDriveAtPort);
    uint8_t* tf = pk + 8;
    uint8_t command = tf[11], features = tf[0];
    if (withData) {
        if (call.length != 512) return call.fail(kTarsisSizeMismatch);
        if (command == 0xEC) return identifyPage(*d, call.data());
        bool smart = command == 0xB0 && tf[6] == 0x4F && tf[8] == 0xC2;
        if (smart && features == 0xD0) return smartDataPage(*d, call.data());
        if (smart && features == 0xD1) return smartThresholdPage(*d, call.data());
    } else if (call.length == 0) {
        if (command == 0xE5) {  // CHECK POWER MODE: active
            putU16(tf + 2, 0xFF);
            return;
        }
        if (command == 0xE7 || command == 0xEA || command == 0xE0 || command == 0xE1 ||
            command == 0xE3)
            return;
    }
    tf[0] = 0x04;  // error register: aborted
    call.fail(kAborted);
}

const TarsisOpcode kTarsisOpcodes[] = {
    {0x05, kRequestCommand, "verify", tarsisVerify},
    {0x06, kRequestCommand, "scan port", tarsisScanPort},
    {0x07, kRequestCommand, "import drives", tarsisImportDrives},
    {0x09, kRequestCommand, "replace unit member", tarsisReplaceMember},
    {0x0A, kRequestCommand, "remove port", tarsisRemovePort},
    {0x0E, kRequestCommand, "flush unit cache", tarsisFlushUnit},
    {0x11, kRequestCommand, "ATA pass-through without data", tarsisAta},
    {0x15, kRequestCommand, "delete or export unit", tarsisRemoveUnit},
    {0x17, kRequestCommand, "unit task", tarsisUnitTask},
    {0x18, kRequestCommand, "media scan", mediaScan},
    {0x52, kRequestCommand, "get parameter", tarsisGetParam},
    {0x53, kRequestCommand, "set parameter", tarsisSetParam},
    {0x54, kRequestCommand, "create unit", tarsisCreateUnit},
    {0x56, kRequestCommand, "firmware download", download},
    {0x59, kRequestCommand, "read diagnostic log", diagLog},
    {0x5C, kRequestEvent, "read next AEN", readEvent},
    {0xB1, kRequestCommand, "ATA pass-through with data", tarsisAta},
};

}  // namespace

std::span<const TarsisOpcode> tarsisOpcodes() {
    return kTarsisOpcodes;
}

const TarsisOpcode* findTarsisOpcode(uint8_t opcode) {
    for (const TarsisOpcode& o : kTarsisOpcodes)
        if (o.opcode == opcode) return &o;
    return nullptr;
}

}  // namespace vkemu
