// The exposure hooks by adapter handle, for callers that hold a handle and
// not a context: each finds the context (9 when the handle is unknown) and
// runs the hook.
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/engine/container_operation.h"

namespace ubo {

// WithContext finds the context for the handle (9 when the handle is unknown) and returns whatever
// the lambda returns.
ORV_STATUS OrvPrepareCtrForRemoval(ORV_HANDLE handle, uint32_t container, uint32_t permanent,
                                   uint32_t unconditional, CtrRemovalToken** token) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        return internalPrepareCtrForRemoval(c, container, permanent, unconditional, token);
    });
}

ORV_STATUS OrvCtrRemovalComplete(ORV_HANDLE handle, uint32_t container, uint32_t failed,
                                 CtrRemovalToken* token) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        // A partner's context answers OK at once, skipping both the remote check and the driver
        // delete.
        if (IsPartnerContext(c)) return ORV_STATUS{ORV_STS_OK};
        return internalCtrRemovalComplete(c, container, failed, token);
    });
}

// The remote check happens inside the internal wrapper, not here.
ORV_STATUS OrvExposeCtrToOs(ORV_HANDLE handle, uint32_t container, uint32_t data) {
    return WithContext(
        handle, [&](ORVAPI_CONTEXT& c) { return internalExposeCtrToOs(c, container, data); });
}

// Calls the OS layer directly with no internal wrapper, so a remote context gets no RemoteStub
// branch and the mid-layer is told locally.
ORV_STATUS OrvUnExposeCtrToOs(ORV_HANDLE handle, uint32_t container) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        faos_UnExposeCtrToOs(c, container);
        return ORV_STATUS{ORV_STS_OK};
    });
}

// The change token is zeroed by the internal wrapper before any branch.
ORV_STATUS OrvPrepareCtrForChange(ORV_HANDLE handle, uint32_t container, uint32_t* token) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        return internalPrepareCtrForChange(c, container, token);
    });
}

ORV_STATUS OrvCtrChangeComplete(ORV_HANDLE handle, uint32_t container, uint32_t failed,
                                uint32_t token) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        return internalCtrChangeComplete(c, container, failed, token);
    });
}

// The container number reaches a hook that ignores it.
ORV_STATUS OrvCtrIsSystemBootDevice(ORV_HANDLE handle, uint32_t container, uint32_t* answer) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        return internalCtrIsSystemBootDevice(c, container, answer);
    });
}

}  // namespace ubo
