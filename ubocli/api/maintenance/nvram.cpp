// The NVRAM routines over the file-system FIB.
#include "ubocli/api/maintenance/nvram.h"

#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/maintenance/container_cache.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The FIB command and request code of the NVRAM exchange. The request size is also the header size
// that NvramSendFib declares, whatever length its caller passes.
constexpr uint16_t kFibFileSystem = 300;
constexpr uint16_t kNvramRequestSize = 56;
constexpr uint32_t kNvramRequest = 30;
// NVRAM commands of the request.
constexpr uint32_t kNvramCommandReadState = 1;
constexpr uint32_t kNvramCommandRecondition = 10;
// Reply offsets; the first 436 bytes are copied back.
constexpr uint32_t kReplyCopied = 436;
// Byte offsets of 32-bit words in the reply: two status words, the NVRAM state, the battery word,
// and the two sizes near the end of the copied part.
constexpr size_t kRepStatus = 0, kRepCommandStatus = 4, kRepState = 8, kRepBattery = 12,
                 kRepSize2 = 428, kRepSize = 432;

// Feature flag: the adapter reconditions its battery on its own.
constexpr uint32_t kFeatureOwnBatteryCare = 0x200;
// The adapter type whose battery cannot be replaced by the library.
constexpr uint32_t kAdapterTypeNoBatteryReplace = 18;

// Used only by SetBatteryParameter: the code passed to SCSI_sendfib and the SCSI method set for
// that one call.
constexpr uint32_t kVmBatteryParameter = 0xF0000;
constexpr uint32_t kBatteryScsiMethod = 3;

// The access types that allow changes; OrvNvram requires one of them for every function except
// reading the state.
bool Writes(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// Reads a 32-bit word in host byte order at any byte offset; memcpy keeps the read legal whatever
// the alignment.
uint32_t Word(const uint8_t* reply, size_t offset) {
    uint32_t v;
    std::memcpy(&v, reply + offset, 4);
    return v;
}

// The controller's battery word as the record's battery state.
uint32_t BatteryState(uint32_t word) {
    // The controller numbers its states differently from the record: word 1 becomes kBatteryLow
    // (2), 2 becomes kBatteryNormal (3), 3 becomes kBatteryReconditioning (1), and anything else
    // becomes kBatteryNone.
    switch (word) {
        case 1:
            return kBatteryLow;
        case 2:
            return kBatteryNormal;
        case 3:
            return kBatteryReconditioning;
        default:
            return kBatteryNone;
    }
}

// Sends an NVRAM command; its reply, or the failure it reports.
ORV_STATUS NvramCommand(ORVAPI_CONTEXT& c, uint32_t command, uint8_t* reply) {
    // Request layout: word 0 is the NVRAM request code, word 1 is the command, and the rest of the
    // 56 bytes stay zero.
    uint8_t request[kNvramRequestSize] = {};
    std::memcpy(request, &kNvramRequest, 4);
    std::memcpy(request + 4, &command, 4);
    // The status this exchange returns is not looked at. The outcome comes only from the reply's
    // two words: the overall status first, then the command's own status, and each nonzero one is
    // logged and mapped to its own error.
    NvramSendFib(c, request, sizeof request, reply, kReplyCopied);
    if (const uint32_t s = Word(reply, kRepStatus); s != 0) {
        OrvUxDbgPrint(kDbgMisc, 1, "OrvNvram: Bad response Status = %d\n", static_cast<int>(s));
        return ORV_STS_NVRAM_BAD_RESPONSE;
    }
    if (const uint32_t s = Word(reply, kRepCommandStatus); s != 0) {
        OrvUxDbgPrint(kDbgMisc, 1, "OrvNvram: Bad NVRAM Command status = %d\n",
                      static_cast<int>(s));
        return ORV_STS_NVRAM_COMMAND_FAILED;
    }
    return ORV_STS_OK;
}

ORV_STATUS ReadState(ORVAPI_CONTEXT& c, ORV_HANDLE handle, ORV_NVRAM_INFO& info) {
    // Checked before the command is sent. Argument 0 only looks; the release function passes 1.
    const bool orphans = OrvCheckOrphanedCacheData(handle, 0) != 0;
    uint8_t reply[kReplyCopied] = {};
    const ORV_STATUS status = NvramCommand(c, kNvramCommandReadState, reply);
    if (status != ORV_STS_OK) return status;
    // For example, a reply state of 7 becomes kNvramUnknown and 3 stays kNvramNotChecked. Any
    // state becomes kNvramError when orphaned cache data was found.
    const uint32_t state = Word(reply, kRepState);
    // Cache data of a container that is gone is an error whatever the
    // controller says.
    info.state = orphans ? kNvramError : state <= kNvramNotChecked ? state : kNvramUnknown;
    info.battery = BatteryState(Word(reply, kRepBattery));
    info.totalSize = Word(reply, kRepSize);
    info.size2 = Word(reply, kRepSize2);
    return ORV_STS_OK;
}

}  // namespace

void NvramSendFib(ORVAPI_CONTEXT& c, const void* request, uint32_t requestLength, void* reply,
                  uint32_t replyLength) {
    // A zeroed FIB marked as coming from the host, with the file-system command and a declared
    // size fixed at kNvramRequestSize.
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibFileSystem;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = kNvramRequestSize;
    // A request longer than the FIB's data area is cut to ORV_FIB_DATA_SIZE bytes. The reply copy
    // is likewise capped at kReplyCopied (436) bytes, so a larger replyLength leaves the rest of
    // the caller's buffer untouched.
    std::memcpy(fib.data, request,
                requestLength < ORV_FIB_DATA_SIZE ? requestLength : ORV_FIB_DATA_SIZE);
    internalSendReceiveFIB(c, fib, true);
    std::memcpy(reply, fib.data, replyLength < kReplyCopied ? replyLength : kReplyCopied);
}

ORV_STATUS SetBatteryParameter(ORVAPI_CONTEXT& c, uint16_t value) {
    // The battery's requests go out with SCSI method 3 for this one request.
    const uint32_t saved = c.scsiMethodId;
    // The context's own method is put back after the send, so later requests use the method they
    // had. The value goes as 2 bytes in host byte order, and any failed send becomes
    // ORV_STS_BATTERY_PARAMETER_FAILED.
    c.scsiMethodId = kBatteryScsiMethod;
    uint8_t payload[2];
    std::memcpy(payload, &value, 2);
    const ORV_STATUS status = SCSI_sendfib(c, 0, kVmBatteryParameter, payload, 2, false);
    c.scsiMethodId = saved;
    return status == ORV_STS_OK ? ORV_STS_OK : ORV_STS_BATTERY_PARAMETER_FAILED;
}

ORV_STATUS OrvNvram(ORV_HANDLE handle, uint32_t function, ORV_NVRAM_INFO* info) {
    return ApiFrame(handle, Gate::ReadOnly, "OrvNvram", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Functions above kNvramBatteryReplaced are refused before anything is sent. Reading the
        // state works on a read-only open; every other function needs one of the write access
        // types.
        if (function > kNvramBatteryReplaced) return ORV_STS_INVALID_OPERATION;
        if (function != kNvramReadState && !Writes(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
        const uint32_t features = c.generalInformation.featureFlags;
        // Only the recondition command fills this reply, and its content is not returned to the
        // caller.
        uint8_t reply[kReplyCopied] = {};
        switch (function) {
            case kNvramReadState:
                if (info == nullptr) return ORV_STS_BAD_PARAMETER;
                return ReadState(c, handle, *info);
            case kNvramReleaseOrphans:
                // Answers OK whatever the release reports.
                OrvCheckOrphanedCacheData(handle, 1);
                return ORV_STS_OK;
            case kNvramRecondition:
                // Refused when the feature flags say the adapter reconditions its battery itself.
                if (features & kFeatureOwnBatteryCare) return ORV_STS_RECONDITION_NOT_SUPPORTED;
                return NvramCommand(c, kNvramCommandRecondition, reply);
            // After the range check only kNvramBatteryReplaced reaches here. Replacement is
            // refused only when the adapter type is kAdapterTypeNoBatteryReplace and the adapter
            // also looks after its battery; otherwise the low 16 bits of info->batteryParameter
            // are sent.
            default:
                if (c.generalInformation.adapterType == kAdapterTypeNoBatteryReplace &&
                    (features & kFeatureOwnBatteryCare) != 0) {
                    return ORV_STS_BATTERY_REPLACE_NOT_SUPPORTED;
                }
                if (info == nullptr) return ORV_STS_BAD_PARAMETER;
                return SetBatteryParameter(c, static_cast<uint16_t>(info->batteryParameter));
        }
    });
}

ORV_STATUS OrvNvramForAdapter(ORV_HANDLE handle, uint32_t index, uint32_t function,
                              ORV_NVRAM_INFO* info) {
    // The index is resolved to that adapter's handle. OrvNvram on it runs in its own frame with
    // its own access checks, and a failed lookup returns the lookup's status.
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) -> ORV_STATUS {
        ORV_HANDLE entry = 0;
        const ORV_STATUS status = OrvGetHandleByIndex(handle, index, &entry);
        if (status != ORV_STS_OK) return status;
        return OrvNvram(entry, function, info);
    });
}

}  // namespace ubo
