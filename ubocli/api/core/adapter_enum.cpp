// OrvEnumAdaptersW: the host's adapters, one record per adapter to the
// caller's callback, in slot order, then the Drovan adapters.
#include <cstring>

#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/drovan/drovan_backend.h"

namespace ubo {

namespace {

constexpr int32_t kLastSlot = 15;
constexpr uint32_t kDrovanEntries = 16;

enum Availability : uint32_t { kAvlUnknown = 1, kAvlReadOnly = 2, kAvlReadWrite = 3 };

uint32_t combined(uint32_t a, uint32_t b) {
    if (a == kAvlReadWrite && b == kAvlReadWrite) return kAvlReadWrite;
    if (a == kAvlUnknown || b == kAvlUnknown) return kAvlUnknown;
    if (a == kAvlReadOnly || b == kAvlReadOnly) return kAvlReadOnly;
    return kAvlUnknown;
}

}  // namespace

ORV_STATUS OrvEnumAdaptersW(const wchar_t* machine, const wchar_t* domain, void* data,
                            OrvEnumCallback callback) {
    CApiTrace trace("OrvEnumAdaptersW");
    try {
        if (machine != nullptr && machine[0] != 0 && machine[0] != L'.') {
            wchar_t m[52] = {}, d[52] = {};
            WideStrUpper(WideStrNCopy(m, machine, 51));
            if (domain != nullptr) WideStrUpper(WideStrNCopy(d, domain, 51));
            return NetworkEnumAdapters();
        }
        return OrvApiInternalEnumAdapters(0, data, callback);
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

ORV_STATUS OrvApiInternalEnumAdapters(uint32_t noPartner, void* data, OrvEnumCallback callback,
                                      ORV_STATUS* drovanFailure) {
    ORV_ADAPTER_RECORD record{};
    bool reported = false;
    // An adapter whose node opens but that cannot say who it is is there: the
    // scan goes on after it, and the list ends with that failure rather than
    // look as if the adapter were absent.
    ORV_STATUS local = ORV_STS_OK;
    // The registry of remote adapters (indexes 0 to 10) is empty on this host.
    for (int32_t i = 0; i <= kLastSlot;) {
        AdapterReadFailure failed;
        int32_t slot = faos_GetAdapterInfo(i, record, &failed);
        if (slot < 0) {
            if (failed.slot >= 0) local = failed.status;
            i = failed.slot >= 0 ? failed.slot + 1 : i + 1;
            continue;
        }
        // Its row stands without what failed to be read of it; the list
        // ends with that failure.
        if (failed.slot >= 0) local = failed.status;
        if (noPartner == 0 && record.clustered != 0 && PartnerAdapterAtSlot(slot, &record)) {
            ORV_ADAPTER_RECORD partner{};
            if (faos_GetPartnerAdapterInfo(slot, &partner))
                record.availability = combined(record.availability, partner.availability);
        }
        reported = true;
        if (callback(kEnumAdapter, &record, data) != 1) return ORV_STS_OK;
        i = slot + 1;
    }
    // The Drovan adapters cannot be listed without the library's lock: the
    // list ends with that failure rather than look as if there were none.
    // An adapter whose subtree its reads left incomplete is not listed
    // either; the adapters after it are, and the list ends with its failure.
    // Nor is one that is not there; the adapters after it are.
    ORV_STATUS drovanStatus = ORV_STS_OK;
    for (uint32_t i = 0; i < kDrovanEntries; ++i) {
        std::memset(&record, 0, sizeof record);
        const ORV_STATUS drovan = Drovan_EnumAdapters(i, &record);
        if (drovan != ORV_STS_OK) {
            const bool lock = DrovanLockFailure(drovan);
            const bool failed = lock || DrovanLibraryFailed();
            if (failed && drovanStatus == ORV_STS_OK) drovanStatus = drovan;
            // A library that cannot be made has no adapter to list.
            if (lock || (!failed && drovan != ORV_STS_NOT_FOUND)) break;
            continue;
        }
        reported = true;
        record.softwareMajor = kApiVersionWord >> 24;
        record.softwareMinor = (kApiVersionWord >> 16) & 0xFF;
        if (callback(kEnumAdapter, &record, data) != 1) break;
    }
    callback(kEnumComplete, nullptr, data);
    if (local != ORV_STS_OK) return local;
    if (drovanStatus != ORV_STS_OK && drovanFailure != nullptr) *drovanFailure = drovanStatus;
    if (drovanStatus != ORV_STS_OK && drovanFailure == nullptr) return drovanStatus;
    return reported ? ORV_STS_OK : ORV_STS_NOT_FOUND;
}

ORV_STATUS OrvEnumAdaptersNoPartner(void* data, OrvEnumCallback callback) {
    return OrvApiInternalEnumAdapters(1, data, callback);
}

ORV_STATUS OrvApiInternalGetAdapterRecord(int32_t slot, ORV_ADAPTER_RECORD* record) {
    try {
        return faos_GetAdapterInfo(slot, *record) == slot ? ORV_STS_OK : ORV_STS_NOT_FOUND;
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

uint32_t MapTransferTypeCode(uint32_t code) {
    return code >= 1 && code <= 11 ? code : 0;
}

uint32_t MapDeviceInfoCode(uint32_t code) {
    return code == 1 ? 0 : code == 2 ? 2 : 1;
}

}  // namespace ubo
