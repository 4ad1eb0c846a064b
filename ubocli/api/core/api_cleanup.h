// The library's shutdown.
#pragma once

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// Frees the handle table (the handle numbering starts again); 1.
ORV_STATUS OrvApiCleanup();

}  // namespace ubo
