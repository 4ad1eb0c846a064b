/*
 * Carries OrvDiskSet calls to the disk-set operations and packs a set's record into the fixed byte
 * layouts the firmware exchanges. OrvDiskSet clears unused device slots in the caller's options
 * and turns remote contexts away. It runs dispatch between two configuration-change callbacks
 * under a StaleAfter guard. The record helpers write fields by offset into zeroed buffers: the
 * 384-byte read by id, the 120-byte change request and the 128-byte member form holding one disk
 * cookie. DsOwnerCheck compares a set's owner with this node's and the partner's host ids.
 */
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_set_internal.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/api/disksets/ds_transport.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The disk-set record inside a read by id and inside the change requests.
constexpr size_t kStamp = 0, kCreator = 8, kLabel = 16, kSequence = 48, kState = 52, kOwner = 56,
                 kCreated = 64, kAttributes = 72;
// The read by id sends and receives 384 bytes; the set's member count sits at offset 116 of the
// reply.
constexpr uint32_t kInfoReplyBytes = 384, kInfoMemberCount = 116;
// A member request is the 120-byte record followed by the disk's cookie and a member count.
constexpr uint32_t kRecordBytes = 120, kMemberRecordBytes = 128, kMemberCookie = 120,
                   kMemberCount = 124;

// memcpy reads and writes at any offset without alignment or aliasing trouble.
template <class T>
T rd(const uint8_t* p, size_t off) {
    T v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}
template <class T>
void wr(uint8_t* p, size_t off, T v) {
    std::memcpy(p + off, &v, sizeof v);
}

// The fields of the record a request carries besides the id, the sequence
// and the owner; every other byte goes as 0.
enum RecordFields : uint32_t { kLabelField = 1, kCreatedField = 2, kAttributesField = 4 };
constexpr uint32_t kWholeRecord = kLabelField | kCreatedField | kAttributesField;

// The creation date is sent only by member requests, through kWholeRecord.
uint32_t fieldsOf(uint32_t sub) {
    // Ownership changes, attach, detach and delete name the set and its owner
    // only.
    return sub == DSC_UPDATE ? kLabelField | kAttributesField : 0;
}

// Stamp, creator, sequence and owner are always written; the state word never is, so it goes as 0.
void putRecord(uint8_t* p, const DsRecord& r, uint64_t owner, uint32_t sequence, uint32_t fields) {
    wr(p, kStamp, r.stamp);
    wr(p, kCreator, r.creator);
    if (fields & kLabelField) std::memcpy(p + kLabel, r.label, kLabelBytes);
    wr(p, kSequence, sequence);
    wr(p, kOwner, owner);
    if (fields & kCreatedField) wr(p, kCreated, r.created);
    if (fields & kAttributesField) wr(p, kAttributes, r.attributes);
}

// Device slots past the count are cleared before an operation reads them.
void clearSlots(ORV_DEVICE_ID* devices, uint32_t count) {
    // Example: count 3 zeroes slots 3 to 63; a count of 64 or more zeroes none.
    for (uint32_t i = count; i < kDsMaxDevices; ++i) devices[i] = ORV_DEVICE_ID{};
}

ORV_STATUS dispatch(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, uint32_t op, ORV_DISKSET_OPTIONS* o) {
    // Operation 4 and codes above 14 are refused first, and attach-only and detach-only need no
    // options. Every code reaching the default is 8, 9 or 12.
    if (op == kDsUnused) return ORV_STS_NOT_IMPLEMENTED;
    if (op > kDsDetachOnly) return ORV_STS_BAD_PARAMETER;
    if (op == kDsAttachOnly) return DS_Attach(c, id);
    if (op == kDsDetachOnly) return DS_Detach(c, id);
    if (o == nullptr) return ORV_STS_BAD_PARAMETER;
    switch (op) {
        case kDsCreate:
            return DS_CreateDiskSet(c, id, o->create);
        case kDsDelete:
            return DS_DeleteDiskSet(c, id, o->del);
        case kDsAddDisks:
            return DS_AddDisks(c, id, o->add);
        case kDsRemoveDisks:
            return DS_RemoveDisks(c, id, o->remove);
        case kDsTakeOwnership:
            return DS_TakeOwnership(c, id, o->ownership);
        case kDsForceOwnership:
            return DS_ForceOwnership(c, id, o->ownership);
        case kDsReleaseOwnership:
            return DS_ReleaseOwnership(c, id, o->ownership);
        case kDsOnline:
            return DS_ResourceOnline(c, id, o->attach);
        case kDsOffline:
            return DS_ResourceOffline(c, id, o->attach);
        default:  // label, spare pool, OS managed
            return DS_ChangeAttribute(c, id, op, *o);
    }
}

}  // namespace

// The id goes out and the reply comes back in the same buffer; on failure r is left as it was.
ORV_STATUS DsReadRecord(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID& id, DsRecord& r) {
    uint8_t p[kInfoReplyBytes] = {};
    wr(p, kStamp, id.stamp);
    wr(p, kCreator, id.creator);
    ORV_STATUS st = DS_SendReceiveFIB(c, DSC_READ_BY_ID, p, sizeof p, p, sizeof p);
    if (st != ORV_STS_OK) return st;
    r.stamp = rd<uint64_t>(p, kStamp);
    r.creator = rd<uint64_t>(p, kCreator);
    std::memcpy(r.label, p + kLabel, kLabelBytes);
    r.sequence = rd<uint32_t>(p, kSequence);
    r.state = rd<uint32_t>(p, kState);
    r.owner = rd<uint64_t>(p, kOwner);
    r.created = rd<uint64_t>(p, kCreated);
    r.attributes = rd<uint32_t>(p, kAttributes);
    r.memberCount = rd<uint32_t>(p, kInfoMemberCount);
    return ORV_STS_OK;
}

// owner and sequence come from the arguments, not from r; no reply is read.
ORV_STATUS DsSendRecord(ORVAPI_CONTEXT& c, uint32_t sub, const DsRecord& r, uint64_t owner,
                        uint32_t sequence) {
    uint8_t p[kRecordBytes] = {};
    putRecord(p, r, owner, sequence, fieldsOf(sub));
    return DS_SendReceiveFIB(c, sub, p, sizeof p, nullptr, 0);
}

ORV_STATUS DsSendMember(ORVAPI_CONTEXT& c, uint32_t sub, const DsRecord& r, uint32_t cookie) {
    uint8_t p[kMemberRecordBytes] = {};
    // Owner and sequence come from r itself, and each request names one disk, so N disks take N
    // requests.
    putRecord(p, r, r.owner, r.sequence, kWholeRecord);
    wr(p, kMemberCookie, cookie);
    wr(p, kMemberCount, uint32_t{1});
    return DS_SendReceiveFIB(c, sub, p, sizeof p, nullptr, 0);
}

uint64_t DsLocal(ORVAPI_CONTEXT& c) {
    return DS_GetLocalHostId(c.handle);
}

uint64_t DsPartner(ORVAPI_CONTEXT& c) {
    return DS_GetPartnerHostId(c.handle, 1);
}

ORV_STATUS DsForward(ORVAPI_CONTEXT& c, uint32_t op, ORV_DISKSET_ID* id,
                     ORV_DISKSET_OPTIONS* options, uint32_t notify) {
    ORV_STATUS st = OrvDiskSet(c.partnerHandle, id, op, options);
    if (st == ORV_STS_OK) DS_Notify(c, notify);
    return st;
}

void DsNotifyPartner(ORVAPI_CONTEXT& c, uint32_t code) {
    if (DsHasPartner(c)) OrvDiskSetNotify(c.partnerHandle, code);
}

// Checked in order: no owner refuses with ORV_STS_DS_NOT_OWNER whatever stranger is. The partner
// counts only with a nonzero partner id and an open partner handle.
ORV_STATUS DsOwnerCheck(ORVAPI_CONTEXT& c, uint64_t owner, ORV_STATUS stranger) {
    if (owner == 0) return ORV_STS_DS_NOT_OWNER;
    if (owner == DsLocal(c)) return ORV_STS_OK;
    uint64_t partner = DsPartner(c);
    if (partner != 0 && owner == partner && DsHasPartner(c)) return kDsPartnerOwns;
    return stranger;
}

ORV_STATUS OrvDiskSet(ORV_HANDLE handle, ORV_DISKSET_ID* id, uint32_t op,
                      ORV_DISKSET_OPTIONS* options) {
    if (handle == 0) return ORV_STS_INVALID_HANDLE;
    return ApiFrame(handle, Gate::ClusterAccess, nullptr, [&](ORVAPI_CONTEXT& c) {
        OnConfigChanged(c);
        if (options != nullptr) {
            // A count above 63 leaves every slot as it came.
            if (op == kDsCreate) clearSlots(options->create.devices, options->create.count);
            if (op == kDsAddDisks) clearSlots(options->add.devices, options->add.count);
            if (op == kDsRemoveDisks) clearSlots(options->remove.devices, options->remove.count);
            // The release's partner field is zeroed whatever the caller passed.
            if (op == kDsReleaseOwnership) options->ownership.partner = 0;
        }
        // Remote contexts get the stub answer after the slots are cleared, without reaching any
        // operation.
        if (c.kind == kContextRemote) return RemoteStubNotImplemented();
        // Before and after every operation; a failure thrown from it marks
        // the cache stale too, as the firmware may have carried it out.
        StaleAfter stale(c);
        ORV_STATUS st = dispatch(c, id, op, options);
        // Called again after the operation, whatever its status.
        OnConfigChanged(c);
        return st;
    });
}

}  // namespace ubo
