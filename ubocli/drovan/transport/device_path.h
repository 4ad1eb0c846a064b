// The 52-byte path that names a controller, array, logical device or
// physical device to the Drovan driver; a child's path is its parent's with
// further bytes appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace ubo::drovan {

struct DevicePath {
    static constexpr int kMaxBytes = 48;
    uint16_t count = 0;  // path bytes in use, 0-48
    uint8_t reserved[2] = {0, 0};
    uint8_t path[kMaxBytes] = {};

    DevicePath() = default;
    DevicePath(std::initializer_list<uint8_t> bytes);
    // From a 52-byte record as it stands in a reply.
    static DevicePath fromBytes(const uint8_t* record);
    void toBytes(uint8_t* record) const;
    // The bytes in use, never more than the 48 the record holds.
    int used() const { return count < kMaxBytes ? count : kMaxBytes; }
};
static_assert(sizeof(DevicePath) == 52);

// A with B's used bytes appended. The record holds 48 bytes: a sum above
// that is refused with the empty path, which names nothing, so a bad path
// read from a device can never run past the record or name a wrong object.
DevicePath appendPath(const DevicePath& a, const DevicePath& b);
// Lower-case hexadecimal of each used byte, without separators or leading
// zeros; a piece that would not leave room for the terminator is skipped.
char* pathToHex(const DevicePath& p, char* buffer, size_t size);
// All 52 bytes equal, the bytes past the count included.
bool samePath(const DevicePath& a, const DevicePath& b);

}  // namespace ubo::drovan
