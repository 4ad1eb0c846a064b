/*
 * Answers the general-information, paused and OEM-id queries, and wraps the OS semaphore and mutex
 * routines so they return a status. The information routines copy the record cached in a context
 * and fall back to a locally built record when no context is found. The pause and OEM-id queries
 * run inside ApiFrame, so the gate and the adapter mutex apply before any FIB is sent.
 */
#include "ubocli/api/core/adapter_queries.h"

#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_nodes.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/engine/ct_primitive.h"

namespace ubo {

namespace {

constexpr uint32_t kCtGetOemId = 193;
constexpr size_t kModelNameChars = 18;

// Runs `f`; a thrown status becomes the result, a failure of the system 6.
template <class F>
ORV_STATUS shielded(F f) {
    try {
        return f();
    } catch (ORV_STATUS s) {
        return s;
    }
}

}  // namespace

void FillLocalGeneralInformation(ORV_GENERAL_INFO& r) {
    std::memset(&r, 0, sizeof r);
    // The four bytes of kApiVersionWord are copied raw into apiVersion, and buildNumber is set
    // separately afterwards.
    std::memcpy(&r.apiVersion, &kApiVersionWord, 4);
    r.apiVersion.buildNumber = kApiBuildNumber;
    WideFromNarrow(r.modelName, "No Information", kModelNameChars);
    r.oemCode = kBuildOem;
    r.osType = kHostOsId;
}

void OrvGetGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record) {
    CApiTrace trace("OrvGetGeneralInformation");
    // A zero handle skips the lookup; both a zero handle and an unknown nonzero handle end in the
    // local record.
    ORVAPI_CONTEXT* c = handle ? HandleToContext(handle) : nullptr;
    if (c != nullptr)
        *record = c->generalInformation;
    else
        FillLocalGeneralInformation(*record);
}

ORV_STATUS OrvGetOpenGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record) {
    // Unlike OrvGetGeneralInformation, an unknown handle is reported rather than replaced by the
    // local record.
    if (handle == 0 || HandleToContext(handle) == nullptr) return ORV_STS_INVALID_HANDLE;
    OrvGetGeneralInformation(handle, record);
    return ORV_STS_OK;
}

ORV_STATUS OrvGetPartnerGeneralInformation(ORV_HANDLE handle, uint32_t index,
                                           ORV_GENERAL_INFO* record) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE entry = 0;
        // A failing index lookup is returned unchanged and `record` stays untouched; an index that
        // yields an unknown handle gives the local record.
        ORV_STATUS st = OrvGetHandleByIndex(handle, index, &entry);
        if (st != ORV_STS_OK) return st;
        OrvGetGeneralInformation(entry, record);
        return ORV_STS_OK;
    });
}

void OrvGetPartnerContextGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    // No context, a zero partnerHandle or an unknown partner all give the local record; this
    // routine passes no gate and writes no trace.
    ORVAPI_CONTEXT* partner = c && c->partnerHandle ? HandleToContext(c->partnerHandle) : nullptr;
    if (partner != nullptr)
        *record = partner->generalInformation;
    else
        FillLocalGeneralInformation(*record);
}

bool internalIsAdapterPaused(ORVAPI_CONTEXT& context) {
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibIsAdapterPaused;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = 4;
    internalSendReceiveFIB(context, fib, true);
    // The reply overwrites the FIB in place; any nonzero first data element counts as paused.
    return fib.data[0] != 0;
}

ORV_STATUS OrvIsAdapterPaused(ORV_HANDLE handle, uint32_t* paused) {
    // A pause-tolerant gate, because the ReadOnly gate would answer ORV_STS_ADAPTER_PAUSED before
    // the query runs.
    return ApiFrame(handle, Gate::ReadOnlyPauseOk, nullptr, [&](ORVAPI_CONTEXT& c) {
        *paused = internalIsAdapterPaused(c) ? 1 : 0;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvIsClusterPaused(ORV_HANDLE handle, uint32_t* paused) {
    return ApiFrame(handle, Gate::ReadOnlyPauseOk, nullptr, [&](ORVAPI_CONTEXT& c) {
        uint32_t answer = 0;
        // At most kAdapterListMax members are asked, whatever adapterListCount says. The walk
        // stops at the first paused member, and any member's error is returned with *paused unset.
        // An empty list answers 0.
        for (uint32_t i = 0; i < c.adapterListCount && i < kAdapterListMax; ++i) {
            ORV_STATUS st = OrvIsAdapterPaused(c.adapterList[i].handle, &answer);
            if (st != ORV_STS_OK) return st;
            if (answer != 0) break;
        }
        *paused = answer;
        return ORV_STS_OK;
    });
}

ORV_STATUS CT_GetOemId(ORVAPI_CONTEXT& context, uint32_t* oemId) {
    uint32_t p1 = *oemId;
    ORV_STATUS st = CT_SendReceiveFIB(context, kCtGetOemId, &p1, nullptr, nullptr, nullptr, 0,
                                      nullptr, 0, false);
    // On failure *oemId is zeroed and the status is thrown, so the enclosing ApiFrame turns it
    // into the result.
    if (st != ORV_STS_OK) {
        *oemId = 0;
        throw st;
    }
    *oemId = p1;
    return ORV_STS_OK;
}

ORV_STATUS OrvGetAdapterOemId(ORV_HANDLE handle, uint32_t* oemId) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return CT_GetOemId(c, oemId); });
}

ORV_STATUS OrvPHSleep(uint32_t milliseconds) {
    faos_Sleep(milliseconds);
    return ORV_STS_OK;
}

ORV_STATUS OrvPHCreateSemaphore(CSemaHandle** sema) {
    *sema = nullptr;
    // *sema is cleared first, so a throw inside leaves it null.
    return shielded([&] {
        *sema = faos_CreateSemaphore();
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvPHSetSemaphore(CSemaHandle* sema) {
    return shielded(
        [&] { return faos_SetSemaphore(sema) == 1 ? ORV_STS_OK : ORV_STS_GENERAL_FAILURE; });
}

ORV_STATUS OrvPHWaitForSemaphore(CSemaHandle* sema) {
    return shielded([&] {
        // Waits without a limit; 1 from the OS routine means the semaphore was taken.
        return faos_WaitForSemaphore(sema, kSemaWaitForever) == 1 ? ORV_STS_OK
                                                                  : ORV_STS_GENERAL_FAILURE;
    });
}

ORV_STATUS OrvPHDestroySemaphore(CSemaHandle* sema) {
    return shielded(
        [&] { return faos_DestroySemaphore(sema) == 1 ? ORV_STS_OK : ORV_STS_GENERAL_FAILURE; });
}

ORV_STATUS OrvPHCreateMutex(CMutexHandle** mutex) {
    CApiTrace trace("OrvPHCreateMutex");
    *mutex = nullptr;
    return shielded([&] {
        *mutex = faos_CreateMutex(nullptr);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvPHGetMutex(CMutexHandle* mutex) {
    return shielded([&] {
        faos_WaitForAndGetMutex(mutex);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvPHReleaseMutex(CMutexHandle* mutex) {
    return shielded([&] {
        faos_ReleaseMutex(mutex);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvPHDestroyMutex(CMutexHandle* mutex) {
    return shielded([&] {
        faos_DestroyMutex(mutex);
        return ORV_STS_OK;
    });
}

}  // namespace ubo
