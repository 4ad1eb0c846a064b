// OrvCloseAdapter: the event thread and channels stopped first, then the
// channel, the caches, the handle and the context.
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/os/adapter_channel.h"

namespace ubo {

namespace {

void closeSlot(ORVAPI_CONTEXT& c, CAifReceiveSlot* slot) {
    if (slot == nullptr || c.channel == nullptr) return;
    try {
        faos_CloseAIFReceiveChannel(c.channel, slot);
    } catch (ORV_STATUS) {
    }
}

}  // namespace

ORV_STATUS OrvCloseAdapter(ORV_HANDLE handle) {
    CApiTrace trace("OrvCloseAdapter");
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    // Only a thread that was started is stopped; without a thread of its
    // own (the caller reads the events) the stop only frees what the start
    // made.
    if (c->eventThreadStarted) AIF_StopThread(*c);
    if (c->drovanAdapter != nullptr) Drovan_StopEventThread(*c);
    closeSlot(*c, c->eventChannel.exchange(nullptr));
    closeSlot(*c, c->secondEventChannel);
    c->secondEventChannel = nullptr;

    ORV_STATUS status = ORV_STS_OK;
    if (c->kind == kContextRemote) {
        status = RemoteStub();
    } else {
        delete c->identifyList;
        c->identifyList = nullptr;
        try {
            if (c->partnerKind == kPartnerView)
                PartnerStubThrow();
            else if (c->partnerKind != kPartnerOwnChannel)
                throw ORV_STATUS{ORV_STS_INVALID_PARTNER_KIND};
            else
                faos_CloseChannelToAdapter(*c);
            Drovan_CloseAdapter(c->drovanAdapter);
            c->drovanAdapter = nullptr;
        } catch (ORV_STATUS thrown) {
            status = thrown;
        }
    }
    if (!OrvIsServiceRegistrationDisabled()) NetworkDeregisterWithService(c);
    OrvGeneralCallbackShell(*c, kEventClose, nullptr);
    delete c->partitionCache;
    c->partitionCache = nullptr;
    RemoveAdapterHandle(handle);
    delete c;
    return status;
}

}  // namespace ubo
