// The partition cache load of a caller that takes the cache's mutex before
// it loads, so that what it then reads is what this load built.
#pragma once

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// As CT_LoadPartitionCache, for a caller that holds the cache's mutex and
// has looked at no record under it yet: a stale cache is rebuilt.
ORV_STATUS CT_LoadPartitionCacheHeld(ORVAPI_CONTEXT& context);

}  // namespace ubo
