// Little-endian byte access for the wire records. The emulator reads and
// writes every record by byte offset; it never overlays a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vkemu {

using Bytes = std::vector<uint8_t>;

inline uint16_t getU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void putU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the low `size` bytes of v, little-endian (zero beyond 8 bytes).
inline void putUint(uint8_t* p, size_t size, uint64_t v) {
    for (size_t i = 0; i < size; ++i) p[i] = i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0;
}

// Copies a text into a field of `size` bytes, NUL-padded (cut when longer).
inline void putText(uint8_t* p, size_t size, std::string_view text) {
    size_t n = text.size() < size ? text.size() : size;
    if (n) std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, size - n);
}

// Writes the low `size` bytes of v, big-endian (the SCSI fields).
inline void putBE(uint8_t* p, size_t size, uint64_t v) {
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

// Copies a text into a field of `size` bytes, space-padded (cut when longer).
inline void putPadded(uint8_t* p, size_t size, std::string_view text) {
    size_t n = text.size() < size ? text.size() : size;
    std::memset(p, ' ', size);
    if (n) std::memcpy(p, text.data(), n);
}

}  // namespace vkemu
