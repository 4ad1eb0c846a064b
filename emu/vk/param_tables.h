// The firmware's parameter tables: which (table, id) exist and how many bytes
// each carries. Corvane tables are named here as the host software names them
// (0x402, 0x840C, 0x200 + port, ...); on the wire they travel with bit 15 set.
#pragma once

#include <cstdint>

namespace vkemu {

// Store key of one parameter: canonical table in the high half, id in the low.
inline uint32_t paramKey(uint16_t table, uint16_t id) {
    return (static_cast<uint32_t>(table) << 16) | id;
}
inline uint16_t keyTable(uint32_t key) {
    return static_cast<uint16_t>(key >> 16);
}
inline uint16_t keyId(uint32_t key) {
    return static_cast<uint16_t>(key);
}

// Corvane: the canonical name of a table as it arrives on the wire (bit 15
// set): the wire value itself for the tables whose name carries bit 15
// (0x840C, 0x8410 + slot, 0x8006), else the value without bit 15.
uint16_t corvaneCanonicalTable(uint16_t wireTable);

// Corvane: defined size of (table, id) from the firmware's size table, 0 when
// the id is not defined (or the table unknown).
uint32_t corvaneParamSize(uint16_t table, uint16_t id);

// Corvane: parameters whose length the host chooses per request (lists and
// logs); their defined size is not enforced.
bool corvaneParamVariable(uint16_t table, uint16_t id);

// Tarsis: defined size of (table, id) on the older generation, 0 when unknown.
// The unit descriptor (0x300 + unit, id 6) is variable, up to 512 bytes.
uint32_t tarsisParamSize(uint16_t table, uint16_t id);
bool tarsisParamVariable(uint16_t table, uint16_t id);

}  // namespace vkemu
