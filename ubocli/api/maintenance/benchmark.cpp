#include "ubocli/api/maintenance/benchmark.h"

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/maintenance/controller_parameters.h"

namespace ubo {

ORV_STATUS OrvGetBenchmark(ORV_HANDLE handle, uint32_t* enabled) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        // Another host's benchmark driver is not asked about from here.
        if (c.kind == kContextRemote) return ORV_STATUS{ORV_STS_BAD_OPERATION};
        return faos_GetBenchmark(handle, enabled);
    });
}

}  // namespace ubo
