// Who owns a disk set, and its label and attributes: take, force and
// release ownership, and the changes of label, spare pool and OS managed.
// A shared set that the partner node owns is changed by the partner's
// adapter; every change made here is announced to the partner's.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

// With options.partner set the whole call goes to the partner's adapter; otherwise the record is
// read here and a take is sent only when another node, or none, owns it. The release of a private
// set and the take that follows both use r.sequence + 1 from the one read at the top.
ORV_STATUS DS_TakeOwnership(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id,
                            const DsOwnershipOptions& options) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    if (options.partner != 0) {
        if (!DsHasPartner(c)) return ORV_STS_NOT_FOUND;
        ORV_DISKSET_OPTIONS o{};
        // Only the unconditional word is passed on; the partner field is zero, so the partner's
        // adapter takes the set for itself instead of forwarding it again.
        o.ownership = {0, options.unconditional, 0};
        ORV_DISKSET_ID copy = *id;
        return DsForward(c, kDsTakeOwnership, &copy, &o, kDsNotifyChange);
    }
    // Local clients hear of the ownership event before any check, so they hear it even when the
    // call then fails.
    DS_Notify(c, kDsNotifyOwnership);
    DsRecord r;
    if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (r.state & kDsStateMixed) return ORV_STS_DS_MIXED_CHANNELS;
    uint64_t local = DsLocal(c);
    // Already owned here: nothing is sent and the partner is not told.
    if (r.owner == local) return ORV_STS_OK;
    if (r.owner != 0) {
        // A shared set is not taken from its owner; a private one is
        // released on the owner's behalf first.
        if (r.state & kDsStateShared) return ORV_STS_DS_OWNED;
        if (DsSendRecord(c, DSC_RELEASE_OWNERSHIP, r, r.owner, r.sequence + 1) != ORV_STS_OK)
            return ORV_STS_DS_OWNED;
    }
    if ((r.attributes & kDsAttrOsManaged) && options.unconditional == 0)
        return ORV_STS_DS_HOST_MANAGED;
    ORV_STATUS st = DsSendRecord(c, DSC_TAKE_OWNERSHIP, r, local, r.sequence + 1);
    if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    return st;
}

// Unlike take, a set another node owns is forced over without being released first, shared or not.
// Among the ownership checks, only a partner owner that still answers stops it. The caller's own
// options object is what gets forwarded, so its partner field is left at zero after a forwarded
// call.
ORV_STATUS DS_ForceOwnership(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsOwnershipOptions& options) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    if (options.partner != 0) {
        if (!DsHasPartner(c)) return ORV_STS_NOT_FOUND;
        options.partner = 0;
        return DsForward(c, kDsForceOwnership, id, reinterpret_cast<ORV_DISKSET_OPTIONS*>(&options),
                         kDsNotifyOwnership);
    }
    DS_Notify(c, kDsNotifyOwnership);
    DsRecord r;
    if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (r.state & kDsStateMixed) return ORV_STS_DS_MIXED_CHANNELS;
    uint64_t local = DsLocal(c);
    if (r.owner == local) return ORV_STS_OK;
    if ((r.attributes & kDsAttrOsManaged) && options.unconditional == 0)
        return ORV_STS_DS_HOST_MANAGED;
    // A partner that still reads the set is alive: it must release it.
    uint64_t partner = DsPartner(c);
    // A successful info read through the partner handle shows the partner is alive. If
    // DsHasPartner is false or that read fails, the force goes ahead.
    if (partner != 0 && r.owner == partner && DsHasPartner(c)) {
        ORV_DISKSET_INFO info;
        if (OrvGetDiskSetInfoById(c.partnerHandle, id, &info) == ORV_STS_OK)
            return ORV_STS_DS_PARTNER_OWNS;
    }
    ORV_STATUS st = DsSendRecord(c, DSC_FORCE_OWNERSHIP, r, local, r.sequence + 1);
    if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyOwnership);
    return st;
}

// A set nobody owns counts as released and returns OK, even before the mixed-channel test. A
// shared set owned elsewhere goes to the partner's adapter when DsOwnerCheck reports
// kDsPartnerOwns, and any other result of that check is returned as it stands. A private set is
// released here whoever owns it.
ORV_STATUS DS_ReleaseOwnership(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsOwnershipOptions& options) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    DS_Notify(c, kDsNotifyChange);
    DsRecord r;
    if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (r.owner == 0) return ORV_STS_OK;
    if (r.state & kDsStateMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if ((r.state & kDsStateShared) && r.owner != DsLocal(c)) {
        ORV_STATUS st = DsOwnerCheck(c, r.owner, ORV_STS_DS_NOT_OWNER);
        if (st != kDsPartnerOwns) return st;
        return DsForward(c, kDsReleaseOwnership, id,
                         reinterpret_cast<ORV_DISKSET_OPTIONS*>(&options), kDsNotifyChange);
    }
    if ((r.attributes & kDsAttrOsManaged) && options.unconditional == 0)
        return ORV_STS_DS_HOST_MANAGED;
    // An attached set is released only when unconditional is set. It is first taken offline with
    // unconditional offline options, and the offline result is not checked.
    if (r.state & kDsStateAttached) {
        if (options.unconditional == 0) return ORV_STS_DS_STILL_ATTACHED;
        DsUnconditionalOptions offline{1};
        DS_ResourceOffline(c, id, offline);
    }
    ORV_STATUS st = DsSendRecord(c, DSC_RELEASE_OWNERSHIP, r, r.owner, r.sequence + 1);
    if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    return st;
}

// op picks one change, each reading its own member of options. Label uniqueness is checked before
// the record is read, so a duplicate label fails even for a set that cannot be read. The record
// keeps its owner and is written back with sequence + 1.
ORV_STATUS DS_ChangeAttribute(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, uint32_t op,
                              ORV_DISKSET_OPTIONS& options) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    DS_Notify(c, kDsNotifyChange);
    if (op == kDsChangeLabel) {
        ORV_STATUS unique = DS_CheckLabelUnique(c, options.label.label);
        if (unique != ORV_STS_OK) return unique;
    }
    DsRecord r;
    if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (r.state & kDsStateMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if (r.state & kDsStateShared) {
        ORV_STATUS st = DsOwnerCheck(c, r.owner, ORV_STS_DS_NOT_OWNER);
        if (st == kDsPartnerOwns) return DsForward(c, op, id, &options, kDsNotifyChange);
        if (st != ORV_STS_OK) return st;
    }
    // The label and spare-pool forms begin with the unconditional word; the
    // OS-managed change is the host's own and has no such test.
    if (op != kDsChangeOsManaged && (r.attributes & kDsAttrOsManaged) &&
        options.label.unconditional == 0)
        return ORV_STS_DS_HOST_MANAGED;
    if (op == kDsChangeLabel) std::memcpy(r.label, options.label.label, kLabelBytes);
    // Sets or clears one bit and leaves the others, e.g. attributes 3 with bit 1 and on == 0 gives
    // 2.
    auto setBit = [&](uint32_t bit, uint32_t on) {
        r.attributes = on != 0 ? (r.attributes | bit) : (r.attributes & ~bit);
    };
    if (op == kDsChangeSparePool) setBit(kDsAttrSpare, options.spare.spare);
    if (op == kDsChangeOsManaged) setBit(kDsAttrOsManaged, options.osManaged.osManaged);
    ORV_STATUS st = DsSendRecord(c, DSC_UPDATE, r, r.owner, r.sequence + 1);
    if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    return st;
}

// Writes the label and both attributes in one update, replacing all attribute bits with flags
// masked to spare and OS managed. A null label with zero flags returns OK and sends nothing, so a
// caller that wants both attributes cleared must pass a label. The argument checks run before
// ApiFrame.
ORV_STATUS OrvSetDiskSetAttributes(ORV_HANDLE handle, const ORV_DISKSET_ID* id, const char* label32,
                                   uint32_t flags) {
    if (label32 == nullptr && flags == 0) return ORV_STS_OK;
    if ((flags & (kDsAttrSpare | kDsAttrOsManaged)) == (kDsAttrSpare | kDsAttrOsManaged))
        return ORV_STS_BAD_PARAMETER;
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    return ApiFrame(handle, Gate::ClusterAccess, nullptr, [&](ORVAPI_CONTEXT& c) {
        DsRecord r;
        if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
        if (r.state & kDsStateMixed) return ORV_STS_DS_MIXED_CHANNELS;
        // A shared set owned elsewhere is accepted only when the partner owns it and the partner
        // handle resolves to a context; otherwise the call returns ATTRIBUTES_ELSEWHERE or
        // INVALID_HANDLE.
        if ((r.state & kDsStateShared) && r.owner != DsLocal(c)) {
            uint64_t partner = DsPartner(c);
            if (partner == 0 || partner != r.owner) return ORV_STS_DS_ATTRIBUTES_ELSEWHERE;
            if (HandleToContext(c.partnerHandle) == nullptr) return ORV_STS_INVALID_HANDLE;
            // The partner's own view of the set is not reachable from here.
            ORV_STATUS st = RemoteStubNotImplemented();
            if (st == ORV_STS_OK) DS_Notify(c, kDsNotifyChange);
            return st;
        }
        if (label32 != nullptr) std::memcpy(r.label, label32, kLabelBytes);
        r.attributes = flags & (kDsAttrSpare | kDsAttrOsManaged);
        StaleAfter stale(c);
        ORV_STATUS st = DsSendRecord(c, DSC_UPDATE, r, r.owner, r.sequence + 1);
        if (st == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
        return st;
    });
}

}  // namespace ubo
