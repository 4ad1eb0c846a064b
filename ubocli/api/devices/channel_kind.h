// The device walks of one channel kind: the adapter hands out devices of
// every bus, so a walk goes on until it finds one on a bus of the kind
// asked for.
#pragma once

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

inline uint32_t BusKindOf(const ORVAPI_CONTEXT& context, uint32_t bus) {
    return bus < kBusKindCount ? context.busKinds[bus] : 0;
}

// Repeats `next(after)` from the device just found (`found`, which each
// call refills) while the walk succeeds on buses of another kind.
template <class Next>
ORV_STATUS ContinueToChannelKind(const ORVAPI_CONTEXT& context, ORV_STATUS status, bool walking,
                                 uint32_t kind, const ORV_DEVICE_ID& found, Next next) {
    while (status == ORV_STS_OK && walking && BusKindOf(context, found.bus) != kind) {
        ORV_DEVICE_ID after = found;
        status = next(after);
    }
    return status;
}

}  // namespace ubo
