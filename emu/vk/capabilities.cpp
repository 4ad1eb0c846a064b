// What a controller can do, as its firmware reports it: the capability bits
// of the identity table and the unit limits of the settings table follow
// from the family, so a scenario only names the family.
#include "emu/vk/capabilities.h"

#include <cstring>

#include "emu/vk/bytes.h"

namespace vkemu {

namespace {

constexpr uint16_t kIdentityTable = 0x402;
constexpr uint16_t kCapabilities = 21;      // 8 bytes of capability bits
constexpr uint8_t kCapabilityRaid6 = 0x02;  // byte 0
constexpr uint16_t kSettingsTable = 0x403;
constexpr uint16_t kMaxUnits = 39;          // u16, family 8
constexpr uint16_t kMaxDrivesPerUnit = 40;  // u16, family 8

// RAID 6 came with family 7; family 8 keeps it. Family 9 is an older design.
bool hasRaid6(const Controller& c) {
    return c.family == 7 || c.family == 8;
}

// Family 8 keeps 32 units (tables 0x300 to 0x31F) of at most 32 drives.
constexpr uint64_t kFamily8Units = 32;
constexpr uint64_t kFamily8DrivesPerUnit = 32;

}  // namespace

bool capabilityParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    if (c.gen != Generation::Corvane) return false;
    if (table == kIdentityTable && id == kCapabilities) {
        std::memset(out, 0, size);
        if (size > 0 && hasRaid6(c)) out[0] = kCapabilityRaid6;
        return true;
    }
    if (table == kSettingsTable && c.family == 8 && (id == kMaxUnits || id == kMaxDrivesPerUnit)) {
        putUint(out, size, id == kMaxUnits ? kFamily8Units : kFamily8DrivesPerUnit);
        return true;
    }
    return false;
}

}  // namespace vkemu
