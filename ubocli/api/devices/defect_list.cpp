// A disk's primary or grown defect list, fetched from the adapter in pieces
// of at most 15 descriptors.
#include <algorithm>
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Selects the list: 0 is primary and 1 is grown. Any other value is refused with
// ORV_STS_BAD_OPERATION.
constexpr uint32_t kPrimary = 0, kGrown = 1;
constexpr uint32_t kPieceMax = 15;
constexpr uint32_t kPieceRequestBytes = 140;
// Byte offsets in the piece request. The reply overwrites the count with the number of descriptors
// returned, and 15 descriptors of 8 bytes from byte 20 fill the 140 bytes exactly.
constexpr size_t kPieceLetter = 0, kPieceFormat = 4, kPieceTotal = 8, kPieceFirst = 12,
                 kPieceCount = 16, kPieceDescriptors = 20, kDescriptorBytes = 8;

// Big-endian read of the given number of bytes; for example, bytes 01 02 03 give 0x010203.
uint32_t be(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

ORV_STATUS defects(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device, uint32_t list, uint32_t* count,
                   ORV_DEFECT_ENTRY* entries, uint32_t capacity) {
    if (device == nullptr || count == nullptr) return ORV_STS_BAD_PARAMETER;
    if (list != kPrimary && list != kGrown) return ORV_STS_BAD_OPERATION;
    ORV_DEVICE_ID translated{};
    // A device reached through a partner adapter is answered by repeating the call on that
    // partner's handle with the translated id.
    ORV_HANDLE partner = GetPartnerDeviceHandle(c, *device, &translated);
    if (partner != 0) return OrvGetDefectList(partner, &translated, list, count, entries, capacity);
    int32_t cookie = DeviceIdToDevCookie(c, *device);
    if (cookie < 0) return ORV_STS_DEVICE_NOT_FOUND;
    uint32_t counts[3] = {};
    // counts[0] and counts[1] hold the primary and grown totals. counts[2] is the format word,
    // which is copied into every piece request.
    SCSI_sendfib(c, static_cast<uint32_t>(cookie), kVmDefectCounts, counts, sizeof counts, true);
    uint32_t total = list == kPrimary ? counts[0] : counts[1];
    *count = total;
    // With no buffer, only the count is reported, so a caller can size its buffer first.
    if (entries == nullptr) return ORV_STS_OK;
    uint32_t stored = 0;
    while (stored < total) {
        if (stored == capacity) return ORV_STS_BUFFER_TOO_SMALL;
        uint8_t q[kPieceRequestBytes] = {};
        q[kPieceLetter] = list == kPrimary ? 'p' : 'g';
        // For example, a total of 40 asks for 15, 15 and then 10 descriptors, starting at 0, 15
        // and 30.
        uint32_t wanted = std::min(kPieceMax, total - stored);
        std::memcpy(q + kPieceFormat, &counts[2], 4);
        std::memcpy(q + kPieceTotal, &total, 4);
        std::memcpy(q + kPieceFirst, &stored, 4);
        std::memcpy(q + kPieceCount, &wanted, 4);
        SCSI_sendfib(c, static_cast<uint32_t>(cookie), kVmDefectPiece, q, sizeof q, true);
        uint32_t got;
        std::memcpy(&got, q + kPieceCount, 4);
        // A reply of zero descriptors would never advance the loop, and more than 15 would read
        // past the request, so either one fails the call.
        if (got == 0 || got > kPieceMax) return ORV_STS_GENERAL_FAILURE;
        for (uint32_t i = 0; i < got && stored < total; ++i) {
            if (stored == capacity) return ORV_STS_BUFFER_TOO_SMALL;
            const uint8_t* d = q + kPieceDescriptors + i * kDescriptorBytes;
            // Each descriptor is a 3-byte big-endian field, one byte, then a 4-byte big-endian
            // field.
            entries[stored++] = {be(d, 3), d[3], be(d + 4, 4)};
        }
    }
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS OrvGetDefectList(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t list,
                            uint32_t* count, ORV_DEFECT_ENTRY* entries, uint32_t capacity) {
    // A Drovan adapter keeps no defect lists: refused before the frame's checks.
    const ORVAPI_CONTEXT* known = HandleToContext(handle);
    if (known != nullptr && known->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        return defects(c, device, list, count, entries, capacity);
    });
}

}  // namespace ubo
