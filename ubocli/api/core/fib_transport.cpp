/*
 * Carries FIBs from a context to the driver and supplies small OS services. Each request goes
 * through route, which sends only for a local context with its own channel and answers remote and
 * partner-view contexts with stubs. While a read snapshot is active, reads answered in place are
 * kept and replayed, and any other request clears what was kept. faos_SendReceiveFIB sets the
 * transport header fields and issues the ioctl on the channel's descriptor. The public entry
 * points run inside ApiFrame; the rest wraps time, sleep, errno, debug text and a forced crash.
 */
#include "ubocli/api/core/fib_transport.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/read_snapshot.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/debug_dump.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/signals.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

ORV_STATUS faos_SendReceiveFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib) {
    int fd = context.channel ? context.channel->fd : -1;
    OrvUxDbgPrint(kDbgFib, 5, "-> faos_SendReceiveFIB with fd=%d\n", fd);
    DbgDumpFibHeader(kDbgFib, 3, "faos_SendReceiveFIB", fib);
    // These four header fields are overwritten whatever the caller set, so callers fill only the
    // command and payload.
    fib.Header.XferState = kFibXferStateDriver;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.SenderData = 0;
    fib.Header.SenderSize = kFibSenderSize;
    ORV_STATUS status = ORV_STS_OK;
    // Without a channel the descriptor is -1; the reply, if any, lands in `fib` itself.
    if (sys::os().ioctl(fd, ORVCTL_SENDFIB, &fib) == 0) {
        OrvUxDbgPrint(kDbgIoctl, 5, "-- faos_SendReceiveFIB, Passed ORVCTL_SENDFIB\n");
    } else {
        int err = errno;
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faos_SendReceiveFIB, Failed ioctl:ORVCTL_SENDFIB, errno=%d:%s\n", err,
                      errnoText(err));
        FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "SENDFIB", err, errnoText(err));
        OrvUxDbgPrint(kDbgThrow, 2, "-- faos_SendReceiveFIB: return ORV_STS_UX_IOCTL_FAILED\n");
        // A failure is returned, not thrown; the callers below decide whether to throw.
        status = ORV_STS_UX_IOCTL_FAILED;
    }
    OrvUxDbgPrint(kDbgFib, 2, "<- faos_SendReceiveFIB with fd=%d\n", fd);
    return status;
}

namespace {

// The checks run in a fixed order: context kind first, then partner kind. An unknown value of
// either gives its own status before anything is sent.
ORV_STATUS route(ORVAPI_CONTEXT& context, ORV_FIB& fib, bool synchronous) {
    if (context.kind == kContextRemote) return RemoteStub();
    if (context.kind != kContextLocal) return ORV_STS_INVALID_CONTEXT_KIND;
    if (context.partnerKind == kPartnerView) return PartnerStub();
    if (context.partnerKind != kPartnerOwnChannel) return ORV_STS_INVALID_PARTNER_KIND;
    if (synchronous) LocalSendReceiveSynchFIB();  // throws: no such transport here
    return faos_SendReceiveFIB(context, fib);
}

// Within a read snapshot: a read answered in the block is sent once; any
// request that may change the adapter forgets what was kept.
ORV_STATUS throughSnapshot(ORVAPI_CONTEXT& context, ORV_FIB& fib) {
    if (!snapshot::FibOnlyReads(fib)) {
        snapshot::Forget();
        return route(context, fib, false);
    }
    if (!snapshot::FibAnsweredInPlace(fib)) return route(context, fib, false);
    std::span<uint8_t> block(reinterpret_cast<uint8_t*>(&fib), sizeof fib);
    // The request is copied before sending because the reply overwrites the FIB in place; the
    // copy, byte for byte, is the key.
    const ORV_FIB request = fib;
    std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(&request), sizeof request);
    // A kept answer for an identical request is copied into the whole FIB and nothing reaches the
    // driver.
    if (snapshot::Recall(&context, snapshot::Path::Fib, key, block)) return ORV_STS_OK;
    const ORV_STATUS status = route(context, fib, false);
    // Only successful answers are kept, so a failure is never replayed.
    if (status == ORV_STS_OK) snapshot::Keep(&context, snapshot::Path::Fib, key, block);
    return status;
}

}  // namespace

// Never synchronous. With throwIt false the caller gets the status; with it true any non-OK status
// is thrown.
ORV_STATUS internalSendReceiveFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib, bool throwIt) {
    ORV_STATUS status =
        snapshot::Active() ? throughSnapshot(context, fib) : route(context, fib, false);
    if (throwIt && status != ORV_STS_OK) throw status;
    return status;
}

ORV_STATUS internalSendReceiveSynchFIB(ORVAPI_CONTEXT& context, ORV_FIB& fib) {
    ORV_STATUS status = route(context, fib, true);
    if (status != ORV_STS_OK) throw status;
    return status;
}

// throwIt is true, so a failed send is thrown inside the frame's callback.
ORV_STATUS OrvSendReceiveFIB(ORV_HANDLE handle, ORV_FIB* fib) {
    return ApiFrame(handle, Gate::RawFib, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return internalSendReceiveFIB(c, *fib, true); });
}

// The six numeric arguments are ignored; the same context checks as route pick the status, and
// nothing is sent.
ORV_STATUS OrvUnsupportedOsRequest(ORV_HANDLE handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t) {
    return ApiFrame(handle, Gate::RawFib, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (c.kind == kContextRemote) return RemoteStub();
        if (c.kind != kContextLocal) return ORV_STS_INVALID_CONTEXT_KIND;
        if (c.partnerKind == kPartnerView) return ORV_STS_NOT_SUPPORTED;
        if (c.partnerKind != kPartnerOwnChannel) return ORV_STS_INVALID_PARTNER_KIND;
        return ORV_STS_NOT_ON_THIS_OS;
    });
}

void faos_GetSystemTime(bool utc, OrvSystemTime& out) {
    sys::SystemTime now;
    sys::os().systemTime(now);
    time_t t = static_cast<time_t>(now.seconds);
    struct ::tm tm {};
    if (utc)
        gmtime_r(&t, &tm);
    else
        sys::os().localtime(t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 gives month 1.
    out.year = static_cast<uint16_t>(tm.tm_year + 1900);
    out.month = static_cast<uint16_t>(tm.tm_mon + 1);
    out.weekday = static_cast<uint16_t>(tm.tm_wday);
    out.day = static_cast<uint16_t>(tm.tm_mday);
    out.hour = static_cast<uint16_t>(tm.tm_hour);
    out.minute = static_cast<uint16_t>(tm.tm_min);
    out.second = static_cast<uint16_t>(tm.tm_sec);
    // The milliseconds come from the seam's time, not from the broken-down time.
    out.milliseconds = static_cast<uint16_t>(now.milliseconds);
}

void faos_Sleep(uint32_t milliseconds) {
    sys::os().sleepMs(milliseconds);
}

uint32_t faos_GetOsType() {
    return kHostOsId;
}

// Returns the calling thread's errno as it is now, so it must be called before anything else can
// change it.
int faos_GetErrno() {
    return errno;
}

void faos_DbgPrintText(const char* text) {
    OrvUxDbgPrint(kDbgText, 2, "%s", text);
}

// The process's own handler (which puts the terminal back) runs as it would
// for a real fault, and a handler that returns does not keep the process
// alive.
void faos_ForceCrash() {
    faux_ForceCrash();
}

}  // namespace ubo
