// Making a disk set and growing it: the disks named are checked (each on a
// shared channel, in no set yet, all on one channel group, and ready for
// containers), then the firmware hears one request per disk. A disk whose
// request fails is reported in the warnings word; the others go on.
#include <algorithm>
#include <cstring>

#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/disksets/ds_transport.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Allowed only when init is non-zero, because initialization writes a fresh partition table.
constexpr uint32_t kSliceLegacy = 3;       // a drive with a foreign partition table
constexpr uint32_t kMbrUnreadable = 2;     // CT_IsDiskInitialized
// A disk with this indicator cannot start a set and can join only a private one.
constexpr uint32_t kIndicatorPrivate = 0;  // not on a shared channel

// The checks of one disk that is to join a set of shared kind `shared`
// (0 while the set is being made: the first disk decides). `group` is the
// first disk's shared-channel indicator.
ORV_STATUS checkNewMember(ORVAPI_CONTEXT& c, uint32_t cookie, uint32_t init, uint32_t shared,
                          uint32_t& group, bool first) {
    ORV_DISKSET_INFO info;
    uint32_t indicator = 0;
    // Only ORV_STS_DISK_NOT_OWNED, meaning a disk in no set, passes; any other status, success
    // included, refuses the disk.
    ORV_STATUS st = DS_GetDiskSetInfo(c, cookie, &info, &indicator);
    // Making a set: the first disk fixes group; indicators 5, 5, 7 give pass, pass, then
    // MIXED_CHANNELS for the third disk.
    if (shared == 0) {
        if (indicator == kIndicatorPrivate) return ORV_STS_DS_NOT_SHARED_DISK;
        if (st != ORV_STS_DISK_NOT_OWNED) return ORV_STS_DISK_IN_A_SET;
        if (first) group = indicator;
        if (indicator != group) return ORV_STS_DS_MIXED_CHANNELS;
    } else {
        // Growing a set: private disks join private sets and shared-channel disks join shared
        // ones; group is not consulted here.
        if (st != ORV_STS_DISK_NOT_OWNED) return ORV_STS_DISK_IN_A_SET;
        if ((indicator != kIndicatorPrivate && shared == kDsPrivate) ||
            (indicator == kIndicatorPrivate && shared == kDsShared))
            return ORV_STS_DS_MIXED_CHANNELS;
    }
    int32_t slice = CT_GetSliceFromDevt(c, cookie, false, nullptr);
    if (slice == -1) return ORV_STS_DEVICE_NOT_FOUND;
    if (CT_GetSliceInfo(c, static_cast<uint32_t>(slice)).state == kSliceLegacy && init == 0)
        return ORV_STS_DS_LEGACY_DRIVE;
    return ORV_STS_OK;
}

// The devices in the partner's numbering: their shared-channel ids.
bool toShared(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* in, ORV_DEVICE_ID* out, uint32_t count) {
    // The first id that fails to translate ends the loop; callers then fail the whole operation.
    for (uint32_t i = 0; i < count; ++i)
        if (DS_DeviceIdToShared(c.handle, in[i], &out[i]) != ORV_STS_OK) return false;
    return true;
}

// Writes a fresh partition table on the disk: 12 when its table cannot be
// read.
ORV_STATUS initializeDisk(ORVAPI_CONTEXT& c, uint32_t cookie) {
    // Any answer but the unreadable one leads to a fresh table, already initialized disks
    // included.
    int32_t slice = CT_GetSliceFromDevt(c, cookie, true, nullptr);
    if (CT_IsDiskInitialized(c, static_cast<uint32_t>(slice)) == kMbrUnreadable)
        return ORV_STS_DEVICE_NOT_FOUND;
    return CT_WriteMbr(c, static_cast<uint32_t>(slice));
}

struct MemberInit {
    ORVAPI_CONTEXT* c;
    ORV_STATUS last = ORV_STS_OK;
};

int32_t initializeMember(int32_t code, void* data, const ORV_DEVICE_ID* device) {
    auto& s = *static_cast<MemberInit*>(data);
    // Non-item codes and items without a device are passed over with 1; 0 comes back only after
    // DEVICE_NOT_FOUND.
    if (code != kDsItem || device == nullptr) return 1;
    s.last = initializeDisk(*s.c, static_cast<uint32_t>(DeviceIdToDevCookie(*s.c, *device)));
    return s.last == ORV_STS_DEVICE_NOT_FOUND ? 0 : 1;
}

}  // namespace

ORV_STATUS DS_CreateDiskSet(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsCreateOptions& o) {
    if (c.handle == 0) return ORV_STS_INVALID_HANDLE;
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    // With the zero test below, count stays in 1..kDsMaxDevices, the size of cookies.
    if (o.count > kDsMaxDevices) return ORV_STS_TOO_MANY_ELEMENTS;
    // A set needs a disk to be made on.
    if (o.count == 0) return ORV_STS_BAD_PARAMETER;
    uint32_t cookies[kDsMaxDevices];
    uint32_t group = 0;
    // All disks are checked before any request is sent, so a refusal changes nothing.
    for (uint32_t i = 0; i < o.count; ++i) {
        cookies[i] = static_cast<uint32_t>(DeviceIdToDevCookie(c, o.devices[i]));
        ORV_STATUS st = checkNewMember(c, cookies[i], o.init, 0, group, i == 0);
        if (st != ORV_STS_OK) return st;
    }
    int32_t sets = 0;
    ORV_STATUS st = DS_ListDiskSets(c, nullptr, &sets);
    if (st != ORV_STS_OK) return st;
    if (sets >= static_cast<int32_t>(kDsMaxSets)) return ORV_STS_DS_TOO_MANY_SETS;
    st = DS_CheckLabelUnique(c, o.label);
    if (st != ORV_STS_OK) return st;

    // forwarded starts zeroed, so its partner field is 0 and the partner's adapter takes the local
    // path; the devices go in the partner's numbering.
    if (o.partner != 0) {
        if (!DsHasPartner(c)) return ORV_STS_NOT_FOUND;
        ORV_DISKSET_OPTIONS forwarded{};
        DsCreateOptions& f = forwarded.create;
        f.sparePool = o.sparePool;
        f.init = o.init;
        f.count = o.count;
        std::memcpy(f.label, o.label, kLabelBytes);
        if (!toShared(c, o.devices, f.devices, o.count)) return ORV_STS_DS_CREATE_FAILED;
        st = OrvDiskSet(c.partnerHandle, id, kDsCreate, &forwarded);
        // Warnings come back even on failure; only success notifies this adapter.
        o.warnings = f.warnings;
        if (st == ORV_STS_OK) DS_Notify(c, kDsNotifyChange);
        return st;
    }

    DsRecord r;
    uint64_t local = DsLocal(c);
    r.stamp = DS_MakeStamp();
    r.creator = local;
    r.owner = local;
    r.created = DS_MakeStamp();
    std::memcpy(r.label, o.label, kLabelBytes);
    r.sequence = 1;
    r.attributes = o.sparePool != 0 ? kDsAttrSpare : 0;
    // The first disk that takes the set makes it; the rest join it.
    uint32_t made = 0;
    // DSC_CREATE goes to each disk in turn until one accepts. With three disks, a failure on disk
    // 0 and success on disk 1 leave made at 1; disk 2 then joins by DSC_ADD_MEMBER and disk 0 is
    // left out.
    for (; made < o.count; ++made) {
        st = DsSendMember(c, DSC_CREATE, r, cookies[made]);
        if (st == ORV_STS_OK) break;
    }
    // No disk accepted: the id is zeroed and the last failure is returned.
    if (made == o.count) {
        std::memset(id, 0, 16);
        return st;
    }
    ORV_STATUS warning = ORV_STS_OK;
    ORV_STATUS result = ORV_STS_OK;
    // result keeps only the last add's status, while warning keeps any failure. A failed middle
    // add followed by a good last one returns OK plus kDsWarnCreate.
    for (uint32_t i = made + 1; i < o.count; ++i) {
        result = DsSendMember(c, DSC_ADD_MEMBER, r, cookies[i]);
        if (result != ORV_STS_OK) warning = result;
    }
    id->stamp = r.stamp;
    id->creator = r.creator;
    // Runs only when the last add succeeded or there was none, attaching the set around it;
    // DS_InitializeMembers's status replaces the warning.
    if (result == ORV_STS_OK && o.init != 0) {
        DS_Attach(c, id);
        warning = DS_InitializeMembers(c, id);
        DS_Detach(c, id);
    }
    // Reconfiguration runs whatever the result; the partner is told only on success.
    CT_Reconfig(c, 1);
    if (result == ORV_STS_OK) DsNotifyPartner(c, kDsNotifyChange);
    o.warnings = warning != ORV_STS_OK ? kDsWarnCreate : 0;
    return result;
}

// Mixed sets are refused. A shared set must be owned here or by the partner, which is then sent at
// most kDsMaxDevices devices. Private sets skip the owner test.
ORV_STATUS DS_AddDisks(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsAddOptions& o) {
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DISKSET_INFO info;
    if (DS_GetDiskSetInfoById(c, id, &info) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    if (info.shared == kDsMixed) return ORV_STS_DS_MIXED_CHANNELS;
    if (info.shared == kDsShared) {
        ORV_STATUS st = DsOwnerCheck(c, info.owner, ORV_STS_DS_NOT_OWNER);
        if (st == kDsPartnerOwns) {
            ORV_DISKSET_OPTIONS forwarded{};
            DsAddOptions& f = forwarded.add;
            f.init = o.init;
            f.count = std::min(o.count, kDsMaxDevices);
            if (!toShared(c, o.devices, f.devices, f.count)) return ORV_STS_DS_ADD_FAILED;
            st = OrvDiskSet(c.partnerHandle, id, kDsAddDisks, &forwarded);
            o.warnings = f.warnings;
            if (st == ORV_STS_OK) DS_Notify(c, kDsNotifyChange);
            return st;
        }
        if (st != ORV_STS_OK) return st;
    }
    // Taken before any change, so the initialization neither attaches nor detaches a set that was
    // already attached.
    bool notAttached = info.attached != kDsAttached;
    // Example: 60 members plus 5 new disks make 65, which is refused.
    if (o.count + info.memberCount > kDsMaxDevices) return ORV_STS_TOO_MANY_ELEMENTS;
    uint32_t cookies[kDsMaxDevices];
    uint32_t group = 0;
    for (uint32_t i = 0; i < o.count; ++i) {
        cookies[i] = static_cast<uint32_t>(DeviceIdToDevCookie(c, o.devices[i]));
        ORV_STATUS st = checkNewMember(c, cookies[i], o.init, info.shared, group, i == 0);
        if (st != ORV_STS_OK) return st;
    }
    DsRecord r;
    if (DsReadRecord(c, *id, r) != ORV_STS_OK) return ORV_STS_NO_DISK_SETS;
    ORV_STATUS warning = ORV_STS_OK;
    // Failures only set the warning; from here on the operation returns OK.
    for (uint32_t i = 0; i < o.count; ++i) {
        ORV_STATUS st = DsSendMember(c, DSC_ADD_MEMBER, r, cookies[i]);
        if (st != ORV_STS_OK) warning = st;
    }
    if (o.init != 0) {
        if (notAttached) DS_Attach(c, id);
        // Only DEVICE_NOT_FOUND counts as a warning; other initialization failures go unreported.
        for (uint32_t i = 0; i < o.count; ++i)
            if (initializeDisk(c, cookies[i]) == ORV_STS_DEVICE_NOT_FOUND)
                warning = ORV_STS_DEVICE_NOT_FOUND;
        if (notAttached) DS_Detach(c, id);
    }
    CT_Reconfig(c, 1);
    DsNotifyPartner(c, kDsNotifyChange);
    o.warnings = warning != ORV_STS_OK ? kDsWarnAdd : 0;
    return ORV_STS_OK;
}

// An enumeration failure wins; otherwise the last disk's status is returned.
ORV_STATUS DS_InitializeMembers(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id) {
    MemberInit s{&c};
    ORV_STATUS st = OrvEnumDiskSetMembers(c.handle, id, initializeMember, &s);
    return st != ORV_STS_OK ? st : s.last;
}

}  // namespace ubo
