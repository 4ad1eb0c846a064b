#include "ubocli/api/maintenance/benchmark.h"

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"

namespace ubo {

ORV_STATUS OrvGetBenchmark(ORV_HANDLE handle, uint32_t* enabled) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT&) { return faos_GetBenchmark(handle, enabled); });
}

}  // namespace ubo
