// The benchmark driver of hosts that have one.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// Whether the benchmark driver is enabled; this host has none: the state is
// 0 and the answer 514. A remote adapter's answer is 92.
ORV_STATUS OrvGetBenchmark(ORV_HANDLE handle, uint32_t* enabled);

}  // namespace ubo
