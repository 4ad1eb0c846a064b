// What the disk-set operations share: the firmware's record of a set read
// and sent as it is, this node's and the partner's host ids, partner
// forwarding and the notifications.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/disksets/disk_set_ops.h"

namespace ubo {

// The firmware's record of a set.
struct DsRecord {
    uint64_t stamp = 0, creator = 0;
    char label[kLabelBytes] = {};
    uint32_t sequence = 0, state = 0;
    uint64_t owner = 0, created = 0;
    uint32_t attributes = 0, memberCount = 0;
};
constexpr uint32_t kDsStateShared = 0x04, kDsStatePrivate = 0x08, kDsStateMixed = 0x10,
                   kDsStateAttached = 0x20;
constexpr uint32_t kDsAttrSpare = 1, kDsAttrOsManaged = 2;
// The API record's values.
constexpr uint32_t kDsShared = 1, kDsPrivate = 2, kDsMixed = 3;
constexpr uint32_t kDsAttached = 2, kDsNotAttached = 1;

enum DsChangeSubCommand : uint32_t {
    DSC_CREATE = 3,
    DSC_DELETE = 4,
    DSC_ADD_MEMBER = 5,
    DSC_REMOVE_MEMBER = 6,
    DSC_TAKE_OWNERSHIP = 8,
    DSC_RELEASE_OWNERSHIP = 9,
    DSC_FORCE_OWNERSHIP = 10,
    DSC_UPDATE = 16,
    DSC_ATTACH = 17,
    DSC_DETACH = 18,
};

// The set's record as the firmware reads it by id; its status as sent.
ORV_STATUS DsReadRecord(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID& id, DsRecord& r);
// Sends the 120-byte record: the set's id, `owner` and `sequence`; label and
// attributes as `r` holds them (only the update reads them).
ORV_STATUS DsSendRecord(ORVAPI_CONTEXT& c, uint32_t sub, const DsRecord& r, uint64_t owner,
                        uint32_t sequence);
// Sends the 128-byte form for one member disk.
ORV_STATUS DsSendMember(ORVAPI_CONTEXT& c, uint32_t sub, const DsRecord& r, uint32_t cookie);

uint64_t DsLocal(ORVAPI_CONTEXT& c);
// The cluster partner's host id; 0 without a partner.
uint64_t DsPartner(ORVAPI_CONTEXT& c);
inline bool DsHasPartner(const ORVAPI_CONTEXT& c) {
    return c.partnerHandle != 0;
}
// OrvDiskSet on the partner's adapter; on success the own adapter hears
// `notify`.
ORV_STATUS DsForward(ORVAPI_CONTEXT& c, uint32_t op, ORV_DISKSET_ID* id,
                     ORV_DISKSET_OPTIONS* options, uint32_t notify);
// Tells the partner's adapter (when there is one) of a change made here.
void DsNotifyPartner(ORVAPI_CONTEXT& c, uint32_t code);

// The owner test of a shared set: 1 when this node owns it, 0 when the
// partner does (the operation is forwarded), else the refusal (434 for
// nobody, `stranger` for another node).
ORV_STATUS DsOwnerCheck(ORVAPI_CONTEXT& c, uint64_t owner, ORV_STATUS stranger);
constexpr ORV_STATUS kDsPartnerOwns = 0;

// Asks the adapter to stop a job (AIF request 104): 1 when the reply leaves
// it stopping or gone; throws 6 when the job refuses.
ORV_STATUS DsStopJob(ORVAPI_CONTEXT& c, uint32_t taskId);

}  // namespace ubo
