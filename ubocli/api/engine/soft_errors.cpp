// The soft-error requests: one 240-byte record of the adapter's device
// ioctl, sent out and answered in place.
#include "ubocli/api/engine/soft_errors.h"

#include <algorithm>
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/maintenance/controller_parameters.h"

namespace ubo {

namespace {

// Request code passed to SCSI_sendfib for every soft-error operation. The record goes out and the
// reply is read back from the same 240-byte buffer.
constexpr uint32_t kVmSoftErrors = 85;
// Every request checks this bit of the adapter's feature flags before anything is sent. Without
// it, each request throws ORV_STS_NO_SOFT_ERRORS_FEATURE.
constexpr uint32_t kFeatureSoftErrors = 0x100;  // bit 8
constexpr uint32_t kRequestBytes = 240;
constexpr uint32_t kGetMode = 5, kSetMode = 6, kList = 7;
// Record layout: operation word at 0 and count word at 4. The count word carries the mode for the
// get and set requests. Then come the list key at 8 and the reply status at 12, with 8-byte
// entries from 16 to the end.
constexpr uint32_t kOffOperation = 0, kOffCount = 4, kOffKey = 8, kOffStatus = 12, kOffEntries = 16,
                   kEntryBytes = 8;
// The entries the reply has room for.
constexpr uint32_t kBatch = (kRequestBytes - kOffEntries) / kEntryBytes;  // 28
// Status 3 is accepted only by list requests. A get or set answered with 3 fails like any other
// unexpected status.
constexpr uint32_t kReplyOk = 0, kReplyRefused = 2, kReplyListOk = 3;
// Valid modes are 0 through 2, both when sent and when read back.
constexpr uint32_t kHighestMode = 2;

// Reads the word through memcpy, in host byte order, so any offset works regardless of alignment.
uint32_t word(const uint8_t* r, uint32_t off) {
    uint32_t v = 0;
    std::memcpy(&v, r + off, 4);
    return v;
}
void put(uint8_t* r, uint32_t off, uint32_t v) {
    std::memcpy(r + off, &v, 4);
}

void requireFeature(const ORVAPI_CONTEXT& c) {
    if ((c.generalInformation.featureFlags & kFeatureSoftErrors) == 0)
        throw ORV_STATUS{ORV_STS_NO_SOFT_ERRORS_FEATURE};
}

// Sends the request; the reply's status decides, 3 being success only
// in the list.
void exchange(ORVAPI_CONTEXT& c, uint8_t* r, bool list) {
    SCSI_sendfib(c, 0, kVmSoftErrors, r, kRequestBytes, true);
    uint32_t status = word(r, kOffStatus);
    if (status == kReplyOk || (list && status == kReplyListOk)) return;
    // Status 2 maps to ORV_STS_GENERAL_FAILURE. Every other status not accepted above maps to
    // ORV_STS_SOFT_ERROR_REPLY (304).
    throw ORV_STATUS{status == kReplyRefused ? ORV_STS_GENERAL_FAILURE : ORV_STS_SOFT_ERROR_REPLY};
}

}  // namespace

ORV_STATUS OrvSetSoftErrorMode(ORV_HANDLE handle, uint32_t mode) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        requireFeature(c);
        // A mode above 2, say 3, is refused here without any request reaching the adapter.
        if (mode > kHighestMode) return ORV_STS_BAD_OPERATION;
        uint8_t r[kRequestBytes] = {};
        put(r, kOffOperation, kSetMode);
        put(r, kOffCount, mode);
        exchange(c, r, false);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetSoftErrorMode(ORV_HANDLE handle, uint32_t* mode) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        requireFeature(c);
        uint8_t r[kRequestBytes] = {};
        put(r, kOffOperation, kGetMode);
        exchange(c, r, false);
        uint32_t answer = word(r, kOffCount);
        // A reply mode outside 0..2 counts as a bad reply. A null `mode` still sends the request
        // and discards the answer.
        if (answer > kHighestMode) return ORV_STS_SOFT_ERROR_REPLY;
        if (mode != nullptr) *mode = answer;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvEnumSoftErrors(ORV_HANDLE handle, SoftErrorCallback callback, void* user) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        requireFeature(c);
        uint8_t r[kRequestBytes] = {};
        put(r, kOffOperation, kList);
        exchange(c, r, true);
        // The first list request asks for nothing and only learns the total from the reply's count
        // word.
        const uint32_t total = word(r, kOffCount);
        // Ceiling division. A total of 60 gives 60/28 = 2 plus 1 for the remainder, so 3 batches.
        // The last one asks for 60 % 28 = 4 entries.
        const uint32_t batches = total / kBatch + (total % kBatch != 0 ? 1 : 0);
        // Each batch resumes after the key of the previous batch's last entry, so the first batch
        // starts at 0.
        uint32_t key = 0;
        for (uint32_t b = 0; b < batches; ++b) {
            const bool lastBatch = b + 1 == batches;
            const uint32_t wanted = lastBatch && total % kBatch != 0 ? total % kBatch : kBatch;
            // The previous reply has overwritten the buffer, so it is cleared before the next
            // request is built.
            std::memset(r, 0, sizeof r);
            put(r, kOffOperation, kList);
            put(r, kOffCount, wanted);
            put(r, kOffKey, key);
            exchange(c, r, true);
            // The reply holds 28 entries at most, and no more than were asked
            // for, whatever count it gives: a larger count would report more
            // entries than the list holds. A short batch is the last.
            const uint32_t delivered = std::min({word(r, kOffCount), wanted, kBatch});
            // An empty reply ends the listing, even if fewer entries than the total were
            // delivered.
            if (delivered == 0) break;
            for (uint32_t i = 0; i < delivered; ++i) {
                // Entry layout: bytes 0-2 are bus, target and lun, read as signed. Byte 3 holds
                // the two flag bits. Bytes 4-7 hold the entry's key.
                const uint8_t* e = r + kOffEntries + i * kEntryBytes;
                if (callback != nullptr)
                    callback(static_cast<int8_t>(e[0]), static_cast<int8_t>(e[1]),
                             static_cast<int8_t>(e[2]), e[3] & 1u, e[3] & 2u, user);
            }
            // The next batch asks from the last delivered key plus one. With last key 41, the next
            // request carries key 42.
            key = word(r + kOffEntries + (delivered - 1) * kEntryBytes, 4) + 1;
            // A count larger than wanted also stops the loop here, after the capped entries were
            // delivered.
            if (word(r, kOffCount) != wanted) break;
        }
        // Succeeds even when the adapter delivered fewer entries than its first total announced.
        return ORV_STS_OK;
    });
}

}  // namespace ubo
