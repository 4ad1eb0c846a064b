// The work of the failover routine on one adapter: the drives' slices, the
// spare commands to a container, to the global pool or to the pool of
// missing spares, the listings from the adapter's failover records, and
// the undoing of a half-done assignment or removal.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/devices/failover.h"
#include "ubocli/api/devices/failover_internal.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/missing_disks.h"
#include "ubocli/api/engine/operation_checks.h"

namespace ubo {
namespace {

constexpr uint32_t kMaxTarget = 16;  // targets 0 to 15 fit a device cookie
constexpr uint8_t kRoleMask = 0x0F;

// The adapter's failover record: the count, then the slices.
struct FailoverRecord {
    uint32_t count;
    uint32_t slices[kFailoverMaxDrives];
};
static_assert(sizeof(FailoverRecord) == kFailoverDataBytes, "failover record");

// The drives of the record's slices (the marker bit dropped when `all`,
// else the marked slices skipped).
std::vector<ORV_DEVICE_ID> recordDrives(ORVAPI_CONTEXT& c, uint32_t target, bool all) {
    FailoverRecord record{};
    CT_GetFailoverData(c, target, &record);
    std::vector<ORV_DEVICE_ID> drives;
    const uint32_t n = std::min(record.count, kFailoverMaxDrives);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t slice = record.slices[i];
        if ((slice & kFailoverSliceMarker) != 0) {
            if (!all) continue;
            slice &= ~kFailoverSliceMarker;
        }
        ORV_DEVICE_ID d{};
        DevCookieToDeviceId(c, d, static_cast<uint16_t>(CT_GetSliceInfo(c, slice).devCookie));
        drives.push_back(d);
    }
    return drives;
}

// The record's count (the drives of every slice) when it fits the caller's
// room; otherwise only the count.
ORV_STATUS listInto(ORVAPI_CONTEXT& c, uint32_t target, bool all, uint32_t* count,
                    ORV_DEVICE_ID* devices) {
    const uint32_t room = *count;
    std::vector<ORV_DEVICE_ID> drives = recordDrives(c, target, all);
    *count = static_cast<uint32_t>(drives.size());
    if (drives.size() > room || devices == nullptr) return ORV_STS_OK;
    std::copy(drives.begin(), drives.end(), devices);
    return ORV_STS_OK;
}

using SpareCommand = void (*)(ORVAPI_CONTEXT&, uint32_t, uint32_t);

// Sends `command` for every drive; when one fails, `undo` for the drives it
// reached (its own failures ignored) and the failure is returned.
ORV_STATUS sendAll(ORVAPI_CONTEXT& c, uint32_t target, const std::vector<uint16_t>& cookies,
                   SpareCommand command, SpareCommand undo, bool clearSpareFlag) {
    size_t done = 0;
    try {
        for (uint16_t cookie : cookies) {
            command(c, target, cookie);
            ++done;
            // The drive now serves as a spare through the controller's
            // assignment; the software sector no longer marks it.
            if (clearSpareFlag) CT_ClearSwSectorSpareFlag(c, cookie);
        }
    } catch (ORV_STATUS failure) {
        // Only the drives the command reached are put back. The drive an
        // assignment failed on is cleared too, in case the adapter took it
        // before it failed (a clear for this target cannot touch a spare of
        // another); the drive a removal failed on is not assigned again, as
        // that would make a drive that was never a spare one; drives the
        // command never reached keep what they are.
        if (done < cookies.size() && undo == CT_ClearFailover) ++done;
        for (size_t i = 0; i < done; ++i) {
            try {
                undo(c, target, cookies[i]);
            } catch (ORV_STATUS) {
            }
        }
        return failure;
    }
    return ORV_STS_OK;
}

// A hot spare among the adapter's unreachable PPI entries at `cookie`.
bool isMissingSpare(ORVAPI_CONTEXT& c, uint16_t cookie) {
    if (c.ppiTable == nullptr) return false;
    std::vector<PpiEntry> flagged(c.ppiTable->entries.size());
    const uint32_t n = CT_CopyMissingPpiEntries(c, flagged.data(), nullptr);
    for (uint32_t i = 0; i < n; ++i)
        if ((flagged[i].flags & kRoleMask) == kPpiRoleHotSpare && flagged[i].cookie == cookie)
            return true;
    return false;
}

ORV_STATUS removeDedicated(ORVAPI_CONTEXT& c, uint32_t uid, const ORV_DEVICE_ID* devices,
                           uint32_t n, const std::vector<uint16_t>& cookies) {
    const std::vector<ORV_DEVICE_ID> spares = recordDrives(c, uid, false);
    for (uint32_t i = 0; i < n; ++i) {
        const bool assigned = std::any_of(spares.begin(), spares.end(), [&](const auto& s) {
            return s.bus == devices[i].bus && s.target == devices[i].target &&
                   s.lun == devices[i].lun;
        });
        if (!assigned) return ORV_STS_NOT_A_FAILOVER_DISK;
    }
    return sendAll(c, uid, cookies, CT_ClearFailover, CT_AssignFailover, false);
}

}  // namespace

bool FailoverWrites(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

bool FailoverSwSectors(const ORVAPI_CONTEXT& c) {
    return (c.generalInformation.supplementFlags & kSupplementSwSector) != 0 &&
           c.drovanAdapter == nullptr;
}

ORV_STATUS FailoverSpaceOnAdapter(ORV_HANDLE handle, uint32_t uid, uint32_t op, uint32_t* count,
                                  ORV_DEVICE_ID* devices) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (count == nullptr) return ORV_STS_BAD_PARAMETER;
        const uint32_t n = *count;
        std::vector<uint16_t> cookies;
        if (changesSpares(op)) {
            if (!FailoverWrites(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
            PCK_ValidateDeviceList(&c, kBusKindOrdinary, devices, n);
            for (uint32_t i = 0; i < n; ++i) {
                if (devices[i].target >= kMaxTarget) throw ORV_STATUS{ORV_STS_DEVICE_NOT_FOUND};
                const uint16_t cookie = cookieOf(devices[i]);
                try {
                    CT_GetSliceFromDevt(c, cookie, true, nullptr);
                } catch (ORV_STATUS failure) {
                    // A global spare that has gone away is still known to
                    // the adapter as a missing hot spare: it is released
                    // from the pool of missing spares by its cookie.
                    if (op != kFailoverRemoveGlobal || failure != ORV_STS_DEVICE_NOT_FOUND ||
                        !isMissingSpare(c, cookie)) {
                        throw;
                    }
                    CT_ClearFailover(c, kMissingGlobalSpares, cookie);
                    return ORV_STS_OK;
                }
                cookies.push_back(cookie);
            }
        }
        switch (op) {
            case kFailoverAssign:
                return sendAll(c, uid, cookies, CT_AssignFailover, CT_ClearFailover,
                               FailoverSwSectors(c));
            case kFailoverRemove:
                return removeDedicated(c, uid, devices, n, cookies);
            case kFailoverList:
                return listInto(c, uid, false, count, devices);
            case kFailoverAssignGlobal:
                return sendAll(c, kGlobalSpare, cookies, CT_AssignFailover, CT_ClearFailover,
                               FailoverSwSectors(c));
            case kFailoverRemoveGlobal:
                return sendAll(c, kGlobalSpare, cookies, CT_ClearFailover, CT_AssignFailover,
                               false);
            case kFailoverListGlobal:
                return listInto(c, kGlobalSpare, true, count, devices);
            default:
                return ORV_STS_FAILOVER_BAD_OPTION;
        }
    });
}

}  // namespace ubo
