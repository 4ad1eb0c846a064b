// SAF-TE buffers: configuration, enclosure status, device slot status and
// global flags, and the two writes the enclosure takes (global flags and a
// slot operation).
#include <cmath>
#include <cstring>

#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/scenario.h"

namespace vkemu {

namespace {

using Bytes = std::vector<uint8_t>;

// SAF-TE READ BUFFER buffer ids, and the first data byte of the two WRITE BUFFER operations.
enum : uint8_t {
    kConfiguration = 0x00,
    kStatus = 0x01,
    kSlotStatus = 0x04,
    kGlobalFlags = 0x05,
    kWriteGlobalFlags = 0x15,
    kSlotOperation = 0x12,
};

// Only sub-enclosure 0 is consulted. A missing group yields a shared empty list, so its count is
// 0.
const std::vector<EnclosureElement>& list(const Enclosure& e, const char* key) {
    static const std::vector<EnclosureElement> none;
    for (const ElementGroup& g : e.subs[0].groups)
        if (g.key == key) return g.elements;
    return none;
}

uint8_t count(const Enclosure& e, const char* key) {
    return static_cast<uint8_t>(list(e, key).size());
}

// Status bytes: fans 0 operational, 1 malfunctioning, 2 not installed, 0x80
// unknown; supplies 0 on, 1 off, 0x10 failed; doors 0 locked, 1 unlocked.
uint8_t fanByte(const EnclosureElement& x) {
    // Not-installed is tested before fail, so a not-installed fan reports 2 even when it is marked
    // failed.
    if (x.code == kSesNotInstalled) return 2;
    if (x.fail) return 1;
    return x.code == kSesOk ? 0 : 0x80;
}

uint8_t supplyByte(const EnclosureElement& x) {
    // A not-installed supply reports 0x20. Otherwise failed (0x10) and off (1) combine, so a
    // failed, switched-off supply gives 0x11.
    if (x.code == kSesNotInstalled) return 0x20;
    return static_cast<uint8_t>((x.fail ? 0x10 : 0) | (x.off ? 1 : 0));
}

uint8_t doorByte(const EnclosureElement& x) {
    // Any code other than OK reports 0x80.
    if (x.code != kSesOk) return 0x80;
    return x.unlocked ? 1 : 0;
}

// The value is offset by 10 and clamped to one byte. Examples: 25 °C gives 35; in Fahrenheit 25 °C
// gives 77 + 10 = 87; -20 °C gives -10, clamped to 0.
uint8_t temperatureByte(const Enclosure& e, const EnclosureElement& x) {
    double t = e.fahrenheit ? x.celsius * 9.0 / 5.0 + 32.0 : x.celsius;
    long v = std::lround(t) + 10;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint32_t slotWord(const EnclosureElement& x) {
    if (x.safteWord) return *x.safteWord;
    // bit 0 a device is in the slot, bit 2 it is operational, bit 1 empty.
    return x.port >= 0 ? 0x5u : 0x2u;
}

}  // namespace

Bytes safteBuffer(const Enclosure& e, uint8_t id) {
    const auto& fans = list(e, "fans");
    const auto& supplies = list(e, "supplies");
    const auto& slots = list(e, "slots");
    const auto& doors = list(e, "doors");
    const auto& sensors = list(e, "sensors");
    const auto& alarms = list(e, "alarms");
    switch (id) {
        // Doors and alarms are reported only as present (1) or absent (0). Byte 6 is 0x80 when
        // temperatures are in Celsius.
        case kConfiguration: {
            Bytes b(64, 0);
            b[0] = count(e, "fans");
            b[1] = count(e, "supplies");
            b[2] = count(e, "slots");
            b[3] = doors.empty() ? 0 : 1;
            b[4] = count(e, "sensors");
            b[5] = alarms.empty() ? 0 : 1;
            b[6] = e.fahrenheit ? 0 : 0x80;
            return b;
        }
        // The counts reported in the configuration buffer determine the layout: one byte per fan,
        // per supply and per slot (the port, or 0xFF when empty), then the door, the speaker and
        // one byte per sensor.
        case kStatus: {
            Bytes b;
            for (const auto& x : fans) b.push_back(fanByte(x));
            for (const auto& x : supplies) b.push_back(supplyByte(x));
            for (const auto& x : slots)
                b.push_back(x.port >= 0 ? static_cast<uint8_t>(x.port) : 0xFF);
            b.push_back(doors.empty() ? 0x80 : doorByte(doors[0]));
            b.push_back(e.globalFlags[0] & 1);  // speaker
            for (const auto& x : sensors) b.push_back(temperatureByte(e, x));
            return b;
        }
        case kSlotStatus: {
            // The layout is a big-endian word per slot, then a zero byte, then one ident byte per
            // slot. Example: 2 slots give 11 bytes, with the ident bytes at 9 and 10.
            Bytes b(4 * slots.size() + 1 + slots.size(), 0);
            for (size_t i = 0; i < slots.size(); ++i) {
                uint32_t w = slotWord(slots[i]);
                for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<uint8_t>(w >> (8 * (3 - k)));
                b[4 * slots.size() + 1 + i] = slots[i].ident ? 1 : 0;
            }
            return b;
        }
        case kGlobalFlags:
            return Bytes(e.globalFlags, e.globalFlags + 3);
    }
    return {};
}

// Both the compiled enclosure and the scenario document are changed, so the new state survives a
// write-back. Global flags need the opcode plus 3 bytes, and only bit 0 (audible) is kept in the
// document. A slot operation names the slot in byte 1 and sets ident from bit 2 of byte 2.
bool safteWrite(Scenario& sc, Controller& c, size_t enclosure, const uint8_t* data, size_t length) {
    Enclosure& e = c.enclosures[enclosure];
    nlohmann::json& doc = sc.docOf(c)["enclosures"][enclosure];
    if (length >= 4 && data[0] == kWriteGlobalFlags) {
        std::memcpy(e.globalFlags, data + 1, 3);
        doc["audible"] = (e.globalFlags[0] & 1) != 0;
        return true;
    }
    if (length >= 3 && data[0] == kSlotOperation) {
        ElementGroup* g = e.group(0, "slots");
        if (!g || data[1] >= g->elements.size()) return false;
        bool ident = data[2] & 0x04;
        g->elements[data[1]].ident = ident;
        doc["slots"][data[1]]["ident"] = ident;
        return true;
    }
    return false;
}

}  // namespace vkemu
