/*
 * Reads a handle's benchmark-enabled flag inside a read-only API frame by forwarding to the remote
 * stub.
 */
#include "ubocli/api/benchmark.h"

#include "ubocli/api/call_frame.h"
#include "ubocli/api/remote_stubs.h"

namespace ubo {

ORV_STATUS OrvGetBenchmark(ORV_HANDLE handle, uint32_t* enabled) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT&) { return faos_GetBenchmark(handle, enabled); });
}

}  // namespace ubo
