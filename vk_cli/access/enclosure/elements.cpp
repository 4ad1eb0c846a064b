/*
 * Reads the two SAF-TE buffers an enclosure serves: the configuration, whose first seven bytes
 * become the element counts and flags, and the status buffer, passed through whole.
 */
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

enum : uint8_t {
    kSafteConfiguration = 0x00,
    kSafteStatus = 0x01,
};
constexpr int32_t kConfigLength = 64;

}  // namespace

int32_t encl_safte_config(ApiHandle h, SafteConfig* cfg) {
    uint8_t buf[kPageBufferSize];
    // Only 64 bytes are asked for, though buf holds 2048.
    if (encl_safte_read_buffer(encl_cache(), h, kSafteConfiguration, buf, kConfigLength) != 0)
        return -1;
    *cfg = SafteConfig{buf[0], buf[1], buf[2], buf[3], buf[4], buf[5], buf[6]};
    return 0;
}

int32_t encl_safte_status(ApiHandle h, uint8_t buffer[kPageBufferSize]) {
    return encl_safte_read_buffer(encl_cache(), h, kSafteStatus, buffer, kPageBufferSize);
}

}  // namespace vk
