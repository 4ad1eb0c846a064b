// Byte access to the little-endian records the Drovan drivers exchange, and
// the big-endian fields of SCSI command blocks.
#pragma once

#include <cstdint>

namespace ubo::drovan::wire {

// Reads and writes 16- and 32-bit integers at a byte pointer one byte at a time, in little-endian
// or big-endian order, so neither the host's own byte order nor the pointer's alignment matters;
// each call touches exactly two or four bytes, which the caller must supply.
inline uint16_t le16(const uint8_t* p) {
    // Each byte is shifted as an int before the cast, so bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}
inline void putBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void putBe32(uint8_t* p, uint32_t v) {
    // Byte i takes bits 31 down to 24 first: 0x12345678 is stored as 12 34 56 78.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace ubo::drovan::wire
