// The host's part in splitting a mirror and in snapshots: the system's
// buffers are flushed before the adapter splits, so that both halves hold
// what the host wrote. This host has no snapshot path of its own.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

enum FaSplitMode : uint32_t { FA_SPLIT_PRIMARY = 2, FA_SPLIT_SECONDARY = 3, FA_SNAPSHOT = 4 };

// Mode 2 splits with CT_Split, 3 with CT_Split2 (`a` the mirror, `b` the
// new number); any other mode throws 31. The split's failure is thrown.
void faux_snapshot(ORVAPI_CONTEXT& context, uint32_t mode, const void* record, uint32_t a,
                   uint32_t b);

}  // namespace ubo
