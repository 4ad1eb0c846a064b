// Bringing a disk set to a wanted state in one call: owner, attributes,
// label and attachment, each changed only where it differs, in an order
// that keeps the set usable (offline before it changes hands, attributes
// written while it is still owned here). Every client of the adapter hears
// when such a change begins and ends.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/disksets/ds_transport.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Owner selectors of the wanted record.
constexpr uint64_t kOwnerThisNode = 0, kOwnerPartner = 1, kOwnerNobody = 2;

// Ends the disk-set change whichever way the call returns.
class ChangeReports {
  public:
    ChangeReports(ORV_HANDLE handle, bool on) : handle_(handle), on_(on) {
        if (on_) OrvDiskSetStartEvent(handle_);
    }
    ~ChangeReports() {
        if (on_) OrvDiskSetFinishEvent(handle_);
    }
    ChangeReports(const ChangeReports&) = delete;
    ChangeReports& operator=(const ChangeReports&) = delete;

  private:
    ORV_HANDLE handle_;
    bool on_;
};

struct Pending {
    bool attributes = false;  // OS managed or spare pool
    bool label = false;
};

// Writes the wanted attributes (and label, when it changes).
ORV_STATUS writeAttributes(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id,
                           const ORV_DISKSET_INFO& current, const ORV_DISKSET_INFO& wanted,
                           const Pending& pending) {
    uint32_t flags =
        (wanted.sparePool != 0 ? kDsAttrSpare : 0) | (wanted.osManaged != 0 ? kDsAttrOsManaged : 0);
    if (flags == (kDsAttrSpare | kDsAttrOsManaged))
        return current.osManaged != 0 ? ORV_STS_DS_HOST_MANAGED : ORV_STS_BAD_PARAMETER;
    // Clearing both attributes without a new label still has to reach the
    // firmware: the current label goes with it.
    const char* label = pending.label ? wanted.label : nullptr;
    if (label == nullptr && flags == 0) label = current.label;
    return OrvSetDiskSetAttributes(c.handle, id, label, flags);
}

// The ownership change towards `wanted`. A set wanted for the partner is
// taken (or forced) by the partner's adapter: taken here, it would stay here.
ORV_STATUS changeOwner(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, uint32_t op, uint64_t current,
                       uint64_t wanted) {
    uint64_t partner = DsPartner(c);
    uint32_t onPartner = partner != 0 && wanted == partner ? 1 : 0;
    DsOwnershipOptions o{0, 1, onPartner};
    if (op == kDsTakeOwnership) return DS_TakeOwnership(c, id, o);
    if (op == kDsReleaseOwnership) return DS_ReleaseOwnership(c, id, o);
    if (current != DsLocal(c) && current != partner) return DS_ForceOwnership(c, id, o);
    ORV_STATUS st = DS_ReleaseOwnership(c, id, o);
    o.partner = onPartner;
    if (st == ORV_STS_OK) st = DS_TakeOwnership(c, id, o);
    if (st != ORV_STS_OK) {
        DsOwnershipOptions force{0, 1, onPartner};
        st = DS_ForceOwnership(c, id, force);
    }
    return st;
}

ORV_STATUS setInfo(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, const ORV_DISKSET_INFO& wantedIn,
                   uint32_t unconditional) {
    ORV_DISKSET_INFO current;
    if (DS_GetDiskSetInfoById(c, id, &current) != ORV_STS_OK) return ORV_STS_BAD_PARAMETER;
    ChangeReports reports(c.handle, current.shared != kDsPrivate);
    ORV_DISKSET_INFO wanted = wantedIn;
    switch (wanted.owner) {
        case kOwnerThisNode:
            wanted.owner = DsLocal(c);
            break;
        case kOwnerPartner:
            wanted.owner = DsPartner(c);
            if (wanted.owner == 0) return ORV_STS_DS_ATTRIBUTES_ELSEWHERE;
            break;
        case kOwnerNobody:
            wanted.owner = 0;
            break;
        default:
            return ORV_STS_DS_NOT_OWNER;
    }
    uint32_t ownerOp = 0;
    if (wanted.owner != current.owner)
        ownerOp = wantedIn.owner == kOwnerNobody ? kDsReleaseOwnership
                  : current.owner == 0           ? kDsTakeOwnership
                                                 : kDsForceOwnership;
    Pending pending;
    pending.attributes =
        wanted.osManaged != current.osManaged || wanted.sparePool != current.sparePool;
    ORV_STATUS labelStatus = ORV_STS_OK;
    if (std::memcmp(wanted.label, current.label, kLabelBytes) != 0) {
        // A label another set carries is not written; the caller hears why.
        labelStatus = DS_CheckLabelUnique(c, wanted.label);
        pending.label = labelStatus == ORV_STS_OK;
    }
    bool attach = wanted.attached == kDsAttached;
    bool detach = wanted.attached == kDsNotAttached && current.attached == kDsAttached;
    if (current.osManaged != 0 && wanted.osManaged != 0 && wanted.shared != kDsPrivate &&
        unconditional == 0)
        return ORV_STS_DS_HOST_MANAGED;

    if (ownerOp != 0) {
        if (current.attached == kDsAttached) {
            DsUnconditionalOptions offline{1};
            if (DS_ResourceOffline(c, id, offline) != ORV_STS_OK) return ORV_STS_DS_STILL_ATTACHED;
        }
        bool any = pending.attributes || pending.label;
        if (wanted.owner == 0 || (current.owner == DsLocal(c) && any)) {
            ORV_STATUS st = writeAttributes(c, id, current, wanted, pending);
            if (st == ORV_STS_OK)
                pending = {};
            else if (wanted.owner == 0)
                return st;
        }
        ORV_STATUS st = changeOwner(c, id, ownerOp, current.owner, wanted.owner);
        if (ownerOp == kDsReleaseOwnership) attach = detach = false;
        if (st != ORV_STS_OK) return st;
    }
    if ((pending.attributes || pending.label) &&
        writeAttributes(c, id, current, wanted, pending) != ORV_STS_OK)
        return ORV_STS_DS_FAILED;
    ORV_STATUS result = ORV_STS_OK;
    DsUnconditionalOptions always{1};
    if (attach) result = DS_ResourceOnline(c, id, always);
    if (detach) result = DS_ResourceOffline(c, id, always);
    return result == ORV_STS_OK && labelStatus != ORV_STS_OK ? labelStatus : result;
}

}  // namespace

ORV_STATUS OrvSetDiskSetInfo(ORV_HANDLE handle, ORV_DISKSET_ID* id, const ORV_DISKSET_INFO* wanted,
                             uint32_t unconditional) {
    if (id == nullptr || wanted == nullptr) return ORV_STS_BAD_PARAMETER;
    if (handle == 0) return ORV_STS_INVALID_HANDLE;
    return ApiFrame(handle, Gate::ClusterAccess, nullptr, [&](ORVAPI_CONTEXT& c) {
        OnConfigChanged(c);
        if (c.kind == kContextRemote) return RemoteStubNotImplemented();
        StaleAfter stale(c);
        return setInfo(c, id, *wanted, unconditional);
    });
}

}  // namespace ubo
