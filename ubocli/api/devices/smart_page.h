// The informational-exceptions control mode page of a disk (page 0x1C),
// read and written through the adapter's MODE SENSE / MODE SELECT requests.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// Flag bits of the page's flags byte.
constexpr uint8_t kPagePerf = 0x80, kPageDexcpt = 0x08, kPageTest = 0x04, kPageLogerr = 0x01;

struct SmartPage {
    uint8_t flags = 0;
    uint8_t mrie = 0;  // MRIE in the low 4 bits
    uint32_t interval = 0;
    uint32_t reportCount = 0;
    uint32_t flag(uint8_t bit) const { return (flags & bit) != 0 ? 1 : 0; }
};

// The current values, or with `changeable` which of them can change. The
// request's status (not thrown).
ORV_STATUS ReadSmartPage(ORVAPI_CONTEXT& context, uint16_t cookie, bool changeable,
                         SmartPage& page);
// Writes the page twice (first without, then with saving); failures thrown.
void WriteSmartPage(ORVAPI_CONTEXT& context, uint16_t cookie, const SmartPage& page);

}  // namespace ubo
