/*
 * Sends the cluster service's short requests over the disk-set transport: change notifications,
 * the attach list, arbitration and keep-alive for one set, the host-name broadcast and the start
 * and finish reports. Most public entries do their work inside an ApiFrame callback under a gate,
 * pack a fixed-size record and pass it to DS_SendReceiveFIB. Keep-alive alone resolves the handle
 * itself and uses the synchronous sender. The host-name broadcast walks the adapters twice through
 * OrvApiInternalEnumAdapters, with a pause between the passes, and tellAdapter opens and closes
 * each adapter in turn.
 */
#include "ubocli/api/disksets/ds_notify.h"

#include <cstring>

#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/disksets/ds_transport.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The attach list: stamps from 0, creators from 128, the count at 256.
constexpr size_t kAttachBytes = 260, kAttachCreators = 128, kAttachCount = 256;
// The arbitration request: the set's stamp and creator, the operation.
constexpr size_t kArbitrationBytes = 24, kArbitrationOperation = 16;
// The host-name record: the host's name, then the adapter's device name.
constexpr size_t kHostNameBytes = 128, kHostNameDevice = 64;
// Sixteen wide characters of device name; the buffers that hold it add one more slot for the
// terminator.
constexpr uint32_t kDeviceNameMax = 16;
// The body of a disk-set report.
constexpr size_t kReportBytes = 320, kReportCode = 32, kReportAdapter = 36;
// The pause, in milliseconds, between the forgetting pass and the naming pass of
// DS_BroadcastHostName.
constexpr uint32_t kBroadcastPauseMs = 3000;
constexpr uint32_t kOpenBuild = 7420;

// Packs the 24-byte request with the stamp at 0, the creator at 8 and the operation at 16, leaving
// bytes 20-23 zero; no reply is read. Only the keep-alive passes synchronous as true.
ORV_STATUS arbitration(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID& id, uint32_t operation,
                       bool synchronous) {
    uint8_t request[kArbitrationBytes] = {};
    std::memcpy(request, &id.stamp, 8);
    std::memcpy(request + 8, &id.creator, 8);
    std::memcpy(request + kArbitrationOperation, &operation, 4);
    if (synchronous)
        return DS_SendReceiveSynchFIB(context, DSC_ARBITRATION, request, sizeof request, nullptr,
                                      0);
    return DS_SendReceiveFIB(context, DSC_ARBITRATION, request, sizeof request, nullptr, 0);
}

// Shared body of arbitrate and release; a null id is refused inside the frame callback with
// ORV_STS_BAD_PARAMETER.
ORV_STATUS arbitrate(ORV_HANDLE handle, const ORV_DISKSET_ID* id, uint32_t operation) {
    return ApiFrame(handle, Gate::ClusterAccess, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (id == nullptr) return ORV_STS_BAD_PARAMETER;
        return arbitration(c, *id, operation, false);
    });
}

// What one pass of the broadcast tells each adapter.
struct HostNameSearch {
    // Room for kHostNameMax (51) characters plus a terminator; it stays zero-filled throughout the
    // first broadcast pass.
    char name[52];
    // Characters of `name` to send, at most 51; tellAdapter copies length + 1 bytes, so the zero
    // after the name goes too.
    uint32_t length;
};

// Opens the adapter read-only, tells it the host's name and closes it again.
// Always goes on to the next adapter.
uint32_t tellAdapter(uint32_t notice, ORV_ADAPTER_RECORD* record, void* data) {
    // Returning 1 keeps the enumeration going; other notices and null records are passed over.
    if (notice != kEnumAdapter || record == nullptr) return 1;
    const auto& search = *static_cast<const HostNameSearch*>(data);
    // The 16 copied wide characters sit in a 17-slot buffer, so the last slot ends the name even
    // when all 16 are used.
    wchar_t device[kDeviceNameMax + 1] = {};
    std::memcpy(device, record->deviceName, sizeof(wchar_t) * kDeviceNameMax);
    ORV_HANDLE handle = 0;
    // An adapter that will not open read-only is skipped, and the walk still continues.
    if (OrvOpenAdapterW(device, nullptr, kOpenBuild, ORV_ACC_READ_ONLY, &handle, nullptr) !=
        ORV_STS_OK)
        return 1;
    ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        uint8_t message[kHostNameBytes] = {};
        // The name goes at offset 0 and the narrowed device name at offset 64. The send's status
        // is dropped and the callback always answers OK, so a failure on one adapter does not stop
        // the broadcast.
        std::memcpy(message, search.name, std::min<size_t>(search.length + 1, sizeof search.name));
        NarrowFromWide(reinterpret_cast<char*>(message + kHostNameDevice), device, kDeviceNameMax);
        DS_SendReceiveFIB(c, DSC_HOST_NAME, message, sizeof message, nullptr, 0);
        return ORV_STS_OK;
    });
    OrvCloseAdapter(handle);
    return 1;
}

// The 320-byte body holds the event code at offset 32 and the id of the context's first adapter
// entry at 36, with the rest zero. It goes to AIF_SendApiReport under kClusterEventClass.
ORV_STATUS diskSetReport(ORV_HANDLE handle, uint32_t code) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        uint8_t body[kReportBytes] = {};
        std::memcpy(body + kReportCode, &code, 4);
        std::memcpy(body + kReportAdapter, &c.adapterList[0].adapterId, 4);
        AIF_SendApiReport(c, kClusterEventClass, body);
        return ORV_STS_OK;
    });
}

}  // namespace

ORV_STATUS DS_Notify(ORVAPI_CONTEXT& context, uint32_t code) {
    // A remote context gets RemoteStubNotImplemented without sending anything; otherwise the
    // 4-byte code is the whole request.
    if (context.kind == kContextRemote) return RemoteStubNotImplemented();
    return DS_SendReceiveFIB(context, DSC_NOTIFY, &code, sizeof code, nullptr, 0);
}

ORV_STATUS OrvDiskSetNotify(ORV_HANDLE handle, uint32_t code) {
    // A zero handle is refused before any frame is entered.
    if (handle == 0) return ORV_STS_INVALID_HANDLE;
    return ApiFrame(handle, Gate::ClusterAccess, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return DS_Notify(c, code); });
}

ORV_STATUS DS_AttachList(ORVAPI_CONTEXT& context, int32_t count, const ORV_DISKSET_ID* ids) {
    // ids must be non-null even for a count of 0, which sends an all-zero record. With a count of
    // 16, the stamps fill bytes 0-127 and the creators fill bytes 128-255 exactly.
    if (ids == nullptr || count < 0 || count > kAttachListMax) return ORV_STS_BAD_PARAMETER;
    try {
        uint8_t record[kAttachBytes] = {};
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(record + 8 * i, &ids[i].stamp, 8);
            std::memcpy(record + kAttachCreators + 8 * i, &ids[i].creator, 8);
        }
        uint32_t n = static_cast<uint32_t>(count);
        std::memcpy(record + kAttachCount, &n, 4);
        return DS_SendReceiveFIB(context, DSC_ATTACH_LIST, record, sizeof record, nullptr, 0);
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

ORV_STATUS OrvArbitrateDiskSet(ORV_HANDLE handle, const ORV_DISKSET_ID* id) {
    return arbitrate(handle, id, kDsArbitrate);
}

ORV_STATUS OrvReleaseDiskSet(ORV_HANDLE handle, const ORV_DISKSET_ID* id) {
    return arbitrate(handle, id, kDsRelease);
}

ORV_STATUS DS_KeepAlive(ORV_HANDLE handle, const ORV_DISKSET_ID* id) {
    // The handle is turned into a context directly rather than through ApiFrame, so no gate is
    // checked here.
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    return arbitration(*c, *id, kDsKeepAlive, true);
}

uint32_t OrvSendHostId() {
    wchar_t wide[kHostNameMax + 1] = {};
    // On input this is the buffer size in characters; afterwards it is clamped to 51, so the
    // narrowed name and its terminator fit `name`.
    uint32_t length = kHostNameMax + 1;
    if (faos_GetHostName(wide, length) != ORV_STS_OK) return 0;
    length = std::min(length, kHostNameMax);
    char name[kHostNameMax + 1] = {};
    NarrowFromWide(name, wide, length);
    return DS_BroadcastHostName(name, length);
}

uint32_t DS_BroadcastHostName(const char* name, uint32_t length) {
    // A null or empty name returns 0 without any adapter being contacted.
    if (name == nullptr || length == 0) return 0;
    HostNameSearch search{};
    search.length = std::min<uint32_t>(length, kHostNameMax);
    // Every adapter first forgets the name it knew, then learns the new one.
    // The name goes to the family-B adapters: a failed Drovan pass leaves
    // their answer as it is.
    ORV_STATUS drovan = ORV_STS_OK;
    // search.name is still all zeros while search.length already holds the real length, so this
    // pass sends a zero-filled name; its result is not looked at.
    OrvApiInternalEnumAdapters(0, &search, tellAdapter, &drovan);
    faos_Sleep(kBroadcastPauseMs);
    // The name goes into search only now, after the pause.
    std::memcpy(search.name, name, search.length);
    ORV_STATUS st = OrvApiInternalEnumAdapters(0, &search, tellAdapter, &drovan);
    // Success is judged by the second pass alone; either OK or ORV_STS_NOT_FOUND gives 1.
    return st == ORV_STS_OK || st == ORV_STS_NOT_FOUND ? 1 : 0;
}

ORV_STATUS OrvDiskSetStartEvent(ORV_HANDLE handle) {
    return diskSetReport(handle, kDsEventStart);
}

ORV_STATUS OrvDiskSetFinishEvent(ORV_HANDLE handle) {
    return diskSetReport(handle, kDsEventFinish);
}

}  // namespace ubo
