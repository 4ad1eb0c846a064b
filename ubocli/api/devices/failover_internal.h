// What the failover routine and its per-adapter work share.
#pragma once

#include <cstdint>

#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/devices/failover.h"

namespace ubo {

// A slice of a failover record with this bit set is held for a rebuild.
constexpr uint32_t kFailoverSliceMarker = 0x80000000;
// The drive role of a PPI entry (its low 4 flag bits) of a hot spare.
constexpr uint8_t kPpiRoleHotSpare = 3;
// Spares lie on ordinary SCSI buses.
constexpr uint32_t kBusKindOrdinary = 1;

inline uint16_t cookieOf(const ORV_DEVICE_ID& d) {
    return DevCookieFromBusTargetLun(d.bus, d.target, d.lun);
}

// The operations that assign or remove spares.
inline bool changesSpares(uint32_t op) {
    return op == kFailoverAssign || op == kFailoverRemove || op == kFailoverAssignGlobal ||
           op == kFailoverRemoveGlobal;
}

// Opened for writing (read-write, low-level read-write or utility).
bool FailoverWrites(const ORVAPI_CONTEXT& context);
// The adapter keeps a software sector per drive.
bool FailoverSwSectors(const ORVAPI_CONTEXT& context);

}  // namespace ubo
