/*
 * Keeps the per-adapter state of management-service sessions. Registering stamps the context with
 * the service's callback, version, registration id and a last-use time, and
 * CloseIdleServiceSession later closes a session whose last use is too old. Also copies an
 * adapter's names out, finds a device's partner handle and forwards device-task checks by cookie.
 */
#include "ubocli/api/core/service_sessions.h"

#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

int32_t nowSeconds() {
    sys::SystemTime t;
    sys::os().systemTime(t);
    return static_cast<int32_t>(t.seconds);
}

}  // namespace

ORV_STATUS OrvRegisterServiceSession(ORV_HANDLE handle, uint32_t callbackData, uint32_t versionWord,
                                     uint32_t build, uint32_t registrationId,
                                     OrvServiceChangeCallback changeCallback) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    c->serviceOpened = 1;
    c->serviceCallbackData = callbackData;
    c->serviceChangeCallback = changeCallback;
    // The 4-byte version word is laid over the start of serviceVersion, then buildNumber is set
    // separately from `build`.
    std::memcpy(&c->generalInformation.serviceVersion, &versionWord, 4);
    c->generalInformation.serviceVersion.buildNumber = build;
    c->lastUse = nowSeconds();
    c->serviceRegistrationId = registrationId;
    if (c->partnerKind == kPartnerOwnChannel) c->secondEventChannel = nullptr;
    return ORV_STS_OK;
}

int32_t CloseIdleServiceSession() {
    int32_t now = nowSeconds();
    for (ORVAPI_CONTEXT* c : HandleTableContexts()) {
        // Example: a lastUse of 1000 is kept through a now of 1180 and closed at 1181; at most one
        // session is closed per call, the first in handle-table order.
        if (!c->serviceOpened || c->lastUse + kServiceIdleSeconds >= now) continue;
        // The id is read before OrvCloseAdapter, so nothing of the context is read once it is
        // closed.
        int32_t id = static_cast<int32_t>(c->serviceRegistrationId);
        OrvCloseAdapter(c->handle);
        return id;
    }
    return -1;
}

void OrvGetAdapterNames(ORV_HANDLE handle, OrvAdapterNames* names) {
    // Zeroing first leaves the last unit of each array at 0, because the copies take at most 258
    // and 15 units, so both names stay terminated even when cut.
    std::memset(names, 0, sizeof *names);
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return;
    WideStrNCopy(names->machine, c->generalInformation.machineName, kAdapterNamesMachineChars - 1);
    WideStrNCopy(names->adapter, c->generalInformation.deviceName, 15);
}

ORV_HANDLE GetPartnerDeviceHandle(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                  ORV_DEVICE_ID* out) {
    ORV_HANDLE partner = FindPartnerHandleForDevice(context, device);
    // `out` is filled only when a partner owns the device; otherwise it is left as the caller gave
    // it.
    if (partner != 0 && out != nullptr) DS_DeviceIdToShared(context.handle, device, out);
    return partner;
}

void CheckDeviceTasks(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device, uint32_t mask) {
    int32_t cookie = DeviceIdToDevCookie(context, device);
    PCK_CheckDeviceTasks(context, static_cast<uint16_t>(cookie), mask, false);
}

}  // namespace ubo
