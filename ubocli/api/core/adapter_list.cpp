/*
 * Answers questions about a context's adapter list: ids by index, the index of an id, and handles
 * for ids, indexes, devices and containers, all read from adapterList and adapterListCount. The
 * public calls resolve their handle through WithContext and report NOT_FOUND when nothing matches.
 * The same context also holds a last-use time in seconds and a service registration id. The remote
 * calls turn narrow strings into wide ones and pass them to stubs that return RemoteStub().
 */
#include "ubocli/api/core/adapter_list.h"

#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// The system time's seconds field is cut to 32 bits.
int32_t nowSeconds() {
    sys::SystemTime t;
    sys::os().systemTime(t);
    return static_cast<int32_t>(t.seconds);
}

}  // namespace

ORV_STATUS OrvGetAdapterIdList(ORV_HANDLE handle, uint32_t* count, uint32_t* ids,
                               uint32_t sizeInBytes) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        // The size is in bytes at 4 per id, so 3 adapters need 12. On failure neither ids nor
        // count is written.
        if (sizeInBytes < 4 * c.adapterListCount) return ORV_STS_BUFFER_TOO_SMALL;
        for (uint32_t i = 0; i < c.adapterListCount; ++i) ids[i] = c.adapterList[i].adapterId;
        *count = c.adapterListCount;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetHandleForAdapterId(ORV_HANDLE handle, uint32_t adapterId, ORV_HANDLE* out) {
    *out = 0;
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        *out = FindHandleForAdapterId(c, adapterId);
        return *out != 0 ? ORV_STS_OK : ORV_STS_NOT_FOUND;
    });
}

ORV_STATUS OrvGetAdapterIdIndex(ORV_HANDLE handle, uint32_t adapterId, uint32_t* index) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        for (uint32_t i = 0; i < c.adapterListCount; ++i)
            if (c.adapterList[i].adapterId == adapterId) {
                *index = i;
                return ORV_STS_OK;
            }
        return ORV_STS_NOT_FOUND;
    });
}

ORV_STATUS OrvGetHandleByIndex(ORV_HANDLE handle, uint32_t index, ORV_HANDLE* out) {
    *out = 0;
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        if (index >= c.adapterListCount) return ORV_STS_NOT_FOUND;
        *out = c.adapterList[index].handle;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetAdapterIdByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* adapterId) {
    *adapterId = 0;
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        if (index >= c.adapterListCount) return ORV_STS_NOT_FOUND;
        *adapterId = c.adapterList[index].adapterId;
        return ORV_STS_OK;
    });
}

uint32_t OrvGetScsiMethod(ORV_HANDLE handle) {
    ORVAPI_CONTEXT* context = HandleToContext(handle);
    return context ? context->scsiMethodId : 0;
}

ORV_STATUS OrvTouchServiceSession(ORV_HANDLE handle) {
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        c.lastUse = nowSeconds();
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetServiceRegistration(ORV_HANDLE handle, uint32_t* id) {
    *id = 0;
    return WithContext(handle, [&](ORVAPI_CONTEXT& c) {
        *id = c.serviceRegistrationId;
        return ORV_STS_OK;
    });
}

ORV_HANDLE FindHandleForAdapterId(const ORVAPI_CONTEXT& context, uint32_t adapterId) {
    // The walk is bounded by both the count and kAdapterListMax, and the first match wins. A
    // return of 0 means no entry matched.
    for (uint32_t i = 0; i < context.adapterListCount && i < kAdapterListMax; ++i)
        if (context.adapterList[i].adapterId == adapterId) return context.adapterList[i].handle;
    return 0;
}

uint32_t GetAdapterIdForHandle(const ORVAPI_CONTEXT& context, ORV_HANDLE handle) {
    for (uint32_t i = 0; i < context.adapterListCount && i < kAdapterListMax; ++i)
        if (context.adapterList[i].handle == handle) return context.adapterList[i].adapterId;
    return 0;
}

ORV_HANDLE FindPartnerHandleForDevice(const ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device) {
    // A device whose host adapter is the first list entry gets 0, meaning no partner handle. Any
    // other device is looked up by its adapter id.
    if (context.adapterListCount > 0 && device.hostAdapterId == context.adapterList[0].adapterId)
        return 0;
    return FindHandleForAdapterId(context, device.hostAdapterId);
}

ORV_HANDLE GetPartnerHandleForContainer(const ORVAPI_CONTEXT& context,
                                        const ORV_CONTAINER_ID& container) {
    const auto owner = static_cast<uint32_t>(container.ownerAdapterId);
    // The search starts at index 1, so a container owned by the first entry's adapter gives 0.
    for (uint32_t i = 1; i < context.adapterListCount && i < kAdapterListMax; ++i)
        if (context.adapterList[i].adapterId == owner) return context.adapterList[i].handle;
    return 0;
}

namespace {

constexpr size_t kRemoteNameMax = 51;

// At most 51 characters of each string go into zero-filled 52-character buffers, so both stay
// terminated. A null pointer becomes an empty string.
ORV_STATUS remoteA(ORV_STATUS (*wide)(const wchar_t*, const wchar_t*, uint32_t),
                   const char* machine, const char* name, uint32_t word) {
    wchar_t m[kRemoteNameMax + 1] = {};
    wchar_t n[kRemoteNameMax + 1] = {};
    if (machine) WideFromNarrow(m, machine, kRemoteNameMax);
    if (name) WideFromNarrow(n, name, kRemoteNameMax);
    return wide(m, n, word);
}

}  // namespace

// The wide forms do no work and return RemoteStub(); the narrow forms reach them through remoteA.
ORV_STATUS OrvRemoteCall1W(const wchar_t*, const wchar_t*, uint32_t) {
    return RemoteStub();
}
ORV_STATUS OrvRemoteCall2W(const wchar_t*, const wchar_t*, uint32_t) {
    return RemoteStub();
}
ORV_STATUS OrvRemoteCall3W(const wchar_t*, const wchar_t*, uint32_t) {
    return RemoteStub();
}
ORV_STATUS OrvRemoteCall4W(const wchar_t*, const wchar_t*, uint32_t) {
    return RemoteStub();
}
ORV_STATUS OrvRemoteCall1A(const char* m, const char* n, uint32_t w) {
    return remoteA(OrvRemoteCall1W, m, n, w);
}
ORV_STATUS OrvRemoteCall2A(const char* m, const char* n, uint32_t w) {
    return remoteA(OrvRemoteCall2W, m, n, w);
}
ORV_STATUS OrvRemoteCall3A(const char* m, const char* n, uint32_t w) {
    return remoteA(OrvRemoteCall3W, m, n, w);
}
ORV_STATUS OrvRemoteCall4A(const char* m, const char* n, uint32_t w) {
    return remoteA(OrvRemoteCall4W, m, n, w);
}

}  // namespace ubo
