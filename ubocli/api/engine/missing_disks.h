// The drives the adapter remembers but cannot reach: the flagged entries of
// its PPI table, without duplicates and without drives that answer now,
// sorted by device cookie.
#pragma once

#include <cstdint>
#include <vector>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/ct_devices.h"

namespace ubo {

class CMissingDriveList {
  public:
    std::vector<PpiEntry> entries;
};

// Copies, in table order, every flagged entry of the context's PPI copy
// into `out` (room for every entry); stores and returns how many.
uint32_t CT_CopyMissingPpiEntries(ORVAPI_CONTEXT& context, PpiEntry* out, uint32_t* count);
// CT_GetMissingDiskList: device_services.h.

}  // namespace ubo
