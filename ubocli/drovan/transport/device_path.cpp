/*
 * Converts a DevicePath to and from its 52-byte record, and builds, prints and compares paths. The
 * record copies all 48 path bytes whatever the count says.
 */
#include "ubocli/drovan/transport/device_path.h"

#include <cstdio>
#include <cstring>

#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

// Bytes past the 48th are dropped, so count ends as the smaller of the list's length and 48.
DevicePath::DevicePath(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        if (count < kMaxBytes) path[count++] = b;
}

// The count is taken as read, even above 48; used() keeps later loops within the record.
DevicePath DevicePath::fromBytes(const uint8_t* r) {
    DevicePath p;
    p.count = wire::le16(r);
    p.reserved[0] = r[2];
    p.reserved[1] = r[3];
    std::memcpy(p.path, r + 4, kMaxBytes);
    return p;
}

void DevicePath::toBytes(uint8_t* r) const {
    wire::put16(r, count);
    r[2] = reserved[0];
    r[3] = reserved[1];
    std::memcpy(r + 4, path, kMaxBytes);
}

DevicePath appendPath(const DevicePath& a, const DevicePath& b) {
    // The bytes past the count are kept: a controller puts a channel's
    // number right behind the channel's path.
    DevicePath out = a;
    if (a.count + b.count > DevicePath::kMaxBytes) return DevicePath();
    for (int i = 0; i < b.count; ++i) out.path[a.count + i] = b.path[i];
    out.count = static_cast<uint16_t>(a.count + b.count);
    return out;
}

// Example: the bytes 0x00, 0x1A, 0x05 give "01a5". The buffer is zeroed first, so the text is
// terminated even when no piece fits.
char* pathToHex(const DevicePath& p, char* buffer, size_t size) {
    std::memset(buffer, 0, size);
    size_t len = 0;
    for (int i = 0; i < p.used(); ++i) {
        char piece[4];
        const size_t n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "%x", p.path[i]));
        if (len + n + 1 < size) {
            std::memcpy(buffer + len, piece, n);
            len += n;
        }
    }
    return buffer;
}

bool samePath(const DevicePath& a, const DevicePath& b) {
    uint8_t ra[52], rb[52];
    a.toBytes(ra);
    b.toBytes(rb);
    return std::memcmp(ra, rb, sizeof ra) == 0;
}

}  // namespace ubo::drovan
