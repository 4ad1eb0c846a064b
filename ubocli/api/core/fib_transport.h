// Moving FIBs to the adapter: the transport on the adapter channel's
// descriptor, the dispatcher that routes by the kind of context, and the
// public raw send. Also the small OS-layer helpers of this layer (time,
// sleep, the host OS id).
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_fib.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_INVALID_PARTNER_KIND = 59;
constexpr ORV_STATUS ORV_STS_INVALID_CONTEXT_KIND = 60;

// FIB command codes the library sends.
enum FibCommand : uint16_t {
    kFibTakeABreakPt = 124,
    kFibContainerCommand = 500,
    kFibClusterCommand = 550,
    kFibAifRequest = 700,
    kFibCheckRevision = 701,
    kFibRequestAdapterInfo = 703,
    kFibIsAdapterPaused = 704,
    kFibRequestSupplementAdapterInfo = 706,
};

// The caller's transfer state; the transport replaces it by the driver's.
constexpr uint32_t kFibXferStateHost = 0x21;
constexpr uint32_t kFibXferStateDriver = 1048577;  // bits 0 and 20
constexpr uint8_t kFibStructTFib = 1;
constexpr uint16_t kFibSenderSize = 512;

// Sends the FIB on the context's channel and leaves the reply in it: 1, or
// 479 with the failure in the status text. Never throws.
ORV_STATUS faos_SendReceiveFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib);
// Routes by context and partner kind; with `throwIt` a failure is thrown.
ORV_STATUS internalSendReceiveFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib, bool throwIt);
// The synchronous form; every status but 1 is thrown.
ORV_STATUS internalSendReceiveSynchFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib);
// The public raw send (read-write or low-level access).
ORV_STATUS OrvSendReceiveFIB(ORV_HANDLE handle, ORV_FIB* fib);
ORV_STATUS OrvUnsupportedOsRequest(ORV_HANDLE handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t);

// Eight 16-bit words: year, month, weekday (Sunday 0), day, hour, minute,
// second, millisecond.
struct OrvSystemTime {
    uint16_t year, month, weekday, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(OrvSystemTime) == 16, "system time record");

void faos_GetSystemTime(bool utc, OrvSystemTime& out);
void faos_Sleep(uint32_t milliseconds);
constexpr uint32_t kHostOsId = 5;
uint32_t faos_GetOsType();
int faos_GetErrno();
void faos_DbgPrintText(const char* text);
// A debugging entry point: ends the process at once with a memory fault.
[[noreturn]] void faos_ForceCrash();

}  // namespace ubo
