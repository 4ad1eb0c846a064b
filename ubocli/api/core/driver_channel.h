// The driver channel of an adapter being opened: its node opened read-write
// under the adapter's lock, the adapter confirmed with a FIB; the driver's
// revision check, the adapter's PCI position and the host's name; and the
// adapter-identity exchange that the enumeration uses on a bare descriptor.
#pragma once

#include <cstdint>

#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_MINIPORT_TOO_NEW = 87;
constexpr ORV_STATUS ORV_STS_MINIPORT_TOO_OLD = 84;

// 1 with the record filled; throws 479 when the driver refuses the exchange.
// The supplement request only adds to the record: the driver declining it
// means there is none, and its failure (an I/O error, say) leaves the record
// without it and, with `supplementFailure` given, puts 479 there.
int32_t faux_FillAdapterInfoStruct(int fd, const char* adapterName, ORV_ADAPTER_RECORD& record,
                                   ORV_STATUS* supplementFailure = nullptr);
// An adapter whose node opened but whose identity exchange failed: it is
// there, and the scan that met it ends with -1. One whose supplement request
// failed is there with its record (without the supplement) and its slot.
struct AdapterReadFailure {
    int32_t slot = -1;
    ORV_STATUS status = ORV_STS_OK;
};
// The first slot from `firstSlot` on whose adapter answers, with its record;
// -1 when none, or when the first adapter found fails the exchange (its slot
// and status then go to `failure` when given, as they do when only its
// supplement request failed and the slot is answered).
int32_t faos_GetAdapterInfo(int32_t firstSlot, ORV_ADAPTER_RECORD& record,
                            AdapterReadFailure* failure = nullptr);
// True with the channel in the context; false when the node does not open.
// Throws 91, 473 (a name that is not this build's form), 134 (another
// process has it read-write), 484 (no right to the node) or 479.
bool faos_OpenChannelToAdapter(ORVAPI_CONTEXT& context, const wchar_t* name);
void faos_CloseChannelToAdapter(ORVAPI_CONTEXT& context);
// 1, 87 (the driver refuses this library), 84 (the driver is too old), 91;
// throws 479.
ORV_STATUS faos_CheckDriverCompatibility(ORVAPI_CONTEXT& context);
void faos_GetPCIBusAndSlotInfo(ORVAPI_CONTEXT& context, int16_t& bus, int16_t& slot);
// The host's name as wide text cut to capacity - 1; `capacity` receives the length.
int32_t faos_GetHostName(wchar_t* buffer, uint32_t& capacity);

// What this host answers without doing anything.
int32_t faos_CheckAdapterAccess(ORVAPI_CONTEXT& context, uint32_t access);     // 1
int32_t faos_IsThereOCE(ORVAPI_CONTEXT& context);                              // 1
int32_t faos_GetPartnerAdapterInfo(int32_t slot, ORV_ADAPTER_RECORD* record);  // 0
// 1, without opening anything or writing `partnerHandle`.
int32_t faos_OpenClusterPartnerAdapter(const wchar_t* name, const wchar_t* domain, uint32_t build,
                                       uint32_t access, uint32_t options,
                                       OrvCredentialsCallbackW callback, void* callbackData,
                                       ORV_HANDLE ownHandle, ORV_HANDLE* partnerHandle);

// The end offset of the first match of the extended regular expression in
// `text`; 0 when the pattern does not compile or nothing matches.
int32_t faux_RegexMatchEnd(const char* text, const char* pattern);

}  // namespace ubo
