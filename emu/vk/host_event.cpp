// Firmware command 0x5B: the host posts an event, and the controller takes
// it into its event queue like one of its own.
#include <cstring>

#include "emu/vk/events.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

// The text in bytes [from, end) of the area up to its terminator.
std::string textAt(const uint8_t* area, size_t from, size_t end) {
    if (from >= end) return {};
    const char* p = reinterpret_cast<const char*>(area + from);
    return std::string(p, strnlen(p, end - from));
}

}  // namespace

// 0x5B: the 128-byte event record as data. Sense data at 0 (18 bytes), value
// at 18, code at 22, source at 24 (0x30 + source 0..3, or 0x40: the sense
// data is the caller's), severity at 25, the two texts in the 98 bytes from
// 26, header size 0x80 at 124, sense length 0x12 at 127.
void postHostEvent(CorvaneCall& call) {
    constexpr size_t kRecord = 128, kDescription = 26, kDescriptionEnd = 124;
    const uint8_t* cmd = call.command();
    if (cmd[1] != call.sc.host.hostWords() || call.length != kRecord)
        return call.firmwareError(kErrSizeMismatch);
    if (getU16(cmd + 6) != 1) return call.firmwareError(kErrParamListLength);
    const uint8_t* r = call.data();
    if (r[124] != 0x80 || r[127] != 0x12) return call.firmwareError(kErrNotAligned);
    uint8_t source = r[24];
    if (!((source >= 0x30 && source <= 0x33) || source == 0x40))
        return call.firmwareError(kErrInvalidField);

    Event e;
    int64_t now = call.sc.host.fixedTime ? *call.sc.host.fixedTime : call.nowMs / 1000;
    e.time = static_cast<uint32_t>(now);
    e.code = getU16(r + 22);
    e.severity = r[25];
    e.parameter = textAt(r, kDescription, kDescriptionEnd);
    e.description = textAt(r, kDescription + e.parameter.size() + 1, kDescriptionEnd);
    static const char digits[] = "0123456789abcdef";
    std::string sense;
    for (size_t i = 0; i < 18; ++i) {
        sense += digits[r[i] >> 4];
        sense += digits[r[i] & 15];
    }
    Json posted = {{"source", source == 0x40 ? 128 : source - 0x30},
                   {"value", getU16(r + 18)},
                   {"sense", sense}};
    appendEvent(call.sc, call.ctl, std::move(e), Json{{"posted", posted}});
    call.changed = true;
}

}  // namespace vkemu
