// Changing disk sets: the one public entry `OrvDiskSet` with its operation
// codes and option records, the ownership, attribute and attachment
// operations, the membership operations (create, add, remove, delete), and
// the two routines that bring a set to a wanted state in one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_DS_ATTRIBUTES_ELSEWHERE = 2;
constexpr ORV_STATUS ORV_STS_DISK_IN_A_SET = 428;
constexpr ORV_STATUS ORV_STS_DS_MIXED_CHANNELS = 429;
constexpr ORV_STATUS ORV_STS_DS_CREATE_FAILED = 430;
constexpr ORV_STATUS ORV_STS_DS_ADD_FAILED = 431;
constexpr ORV_STATUS ORV_STS_DS_REMOVE_FAILED = 432;
constexpr ORV_STATUS ORV_STS_DS_NOT_OWNER = 434;
constexpr ORV_STATUS ORV_STS_DS_OWNED = 435;
constexpr ORV_STATUS ORV_STS_DS_LAST_DISKS = 439;
constexpr ORV_STATUS ORV_STS_DS_HOST_MANAGED = 449;
constexpr ORV_STATUS ORV_STS_DS_ATTACH_FAILED = 450;
constexpr ORV_STATUS ORV_STS_DS_STILL_ATTACHED = 451;
constexpr ORV_STATUS ORV_STS_DS_DELETE_FAILED = 452;
constexpr ORV_STATUS ORV_STS_DS_PARTNER_OWNS = 458;
constexpr ORV_STATUS ORV_STS_DS_NOT_SHARED_DISK = 510;
constexpr ORV_STATUS ORV_STS_DS_TOO_MANY_SETS = 519;
constexpr ORV_STATUS ORV_STS_DS_HOLDS_CONTAINERS = 534;
constexpr ORV_STATUS ORV_STS_DS_LEGACY_DRIVE = 542;
// What the firmware answers to an attach list while I/O must be paused.
constexpr ORV_STATUS ORV_STS_DS_PAUSE_NEEDED = 550;

// The operations of OrvDiskSet.
enum DsOperation : uint32_t {
    kDsCreate = 0,
    kDsDelete = 1,
    kDsAddDisks = 2,
    kDsRemoveDisks = 3,
    kDsUnused = 4,  // answers 66
    kDsTakeOwnership = 5,
    kDsForceOwnership = 6,
    kDsReleaseOwnership = 7,
    kDsChangeLabel = 8,
    kDsChangeSparePool = 9,
    kDsOnline = 10,
    kDsOffline = 11,
    kDsChangeOsManaged = 12,
    kDsAttachOnly = 13,
    kDsDetachOnly = 14,
};

constexpr uint32_t kDsMaxDevices = 64;
constexpr uint32_t kDsMaxSets = 32;

// The option records, one form per operation (all words u32).
struct DsCreateOptions {
    uint32_t sparePool, init, partner, warnings, count;
    ORV_DEVICE_ID devices[kDsMaxDevices];
    char label[kLabelBytes];
};
struct DsAddOptions {
    uint32_t init, warnings, count;
    ORV_DEVICE_ID devices[kDsMaxDevices];
};
struct DsRemoveOptions {
    uint32_t warnings, unconditional, init, count;
    ORV_DEVICE_ID devices[kDsMaxDevices];
};
struct DsDeleteOptions {
    uint32_t unconditional, init;
};
struct DsOwnershipOptions {
    uint32_t unused, unconditional, partner;
};
struct DsLabelOptions {
    uint32_t unconditional;
    char label[kLabelBytes];
};
struct DsSpareOptions {
    uint32_t unconditional, spare;
};
struct DsUnconditionalOptions {
    uint32_t unconditional;  // attach, detach
};
struct DsOsManagedOptions {
    uint32_t osManaged;
};
union ORV_DISKSET_OPTIONS {
    DsCreateOptions create;
    DsAddOptions add;
    DsRemoveOptions remove;
    DsDeleteOptions del;
    DsOwnershipOptions ownership;
    DsLabelOptions label;
    DsSpareOptions spare;
    DsUnconditionalOptions attach;
    DsOsManagedOptions osManaged;
};
static_assert(sizeof(DsCreateOptions) == 820, "create options");
static_assert(offsetof(DsCreateOptions, devices) == 20 && offsetof(DsCreateOptions, label) == 788);
static_assert(offsetof(DsAddOptions, devices) == 12 && offsetof(DsRemoveOptions, devices) == 16);
static_assert(sizeof(ORV_DISKSET_OPTIONS) == 820, "options");

// Warning words of the membership operations.
constexpr uint32_t kDsWarnCreate = 1, kDsWarnAdd = 2, kDsWarnRemove = 4;

ORV_STATUS OrvDiskSet(ORV_HANDLE handle, ORV_DISKSET_ID* id, uint32_t op,
                      ORV_DISKSET_OPTIONS* options);

// The operations, run inside OrvDiskSet's frame.
ORV_STATUS DS_TakeOwnership(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id,
                            const DsOwnershipOptions& options);
ORV_STATUS DS_ForceOwnership(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsOwnershipOptions& options);
ORV_STATUS DS_ReleaseOwnership(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsOwnershipOptions& options);
// Label (op 8), spare pool (op 9) and OS managed (op 12).
ORV_STATUS DS_ChangeAttribute(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, uint32_t op,
                              ORV_DISKSET_OPTIONS& options);
ORV_STATUS DS_Attach(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id);
ORV_STATUS DS_Detach(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id);
ORV_STATUS DS_ResourceOnline(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsUnconditionalOptions& o);
ORV_STATUS DS_ResourceOffline(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsUnconditionalOptions& o);
ORV_STATUS DS_LinkToHost(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id, uint32_t osManaged);
// 1, or 145 while jobs stay on the disk; throws 6 when a job refuses to stop.
ORV_STATUS DS_StopDeviceTasks(ORVAPI_CONTEXT& c, uint32_t cookie);
ORV_STATUS DS_StopMemberTasks(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id);
ORV_STATUS DS_PauseReleaseIo(ORVAPI_CONTEXT& c);

ORV_STATUS DS_CreateDiskSet(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsCreateOptions& o);
ORV_STATUS DS_AddDisks(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsAddOptions& o);
ORV_STATUS DS_RemoveDisks(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsRemoveOptions& o);
ORV_STATUS DS_DeleteDiskSet(ORVAPI_CONTEXT& c, ORV_DISKSET_ID* id, DsDeleteOptions& o);
// 1; throws 6 when a job refuses to stop, 113 when jobs stay after seven passes.
ORV_STATUS DS_StopContainerTasks(ORVAPI_CONTEXT& c, uint32_t container);
ORV_STATUS DS_InitializeMembers(ORVAPI_CONTEXT& c, const ORV_DISKSET_ID* id);

// Label (or null) and attribute flags (bit 0 spare pool, bit 1 OS managed).
ORV_STATUS OrvSetDiskSetAttributes(ORV_HANDLE handle, const ORV_DISKSET_ID* id, const char* label32,
                                   uint32_t flags);
// Brings the set to `wanted`: its owner field selects the owner (0 this
// node, 1 the cluster partner, 2 nobody); its attributes, label and attached
// value (2 attached, 1 detached, else as it is) are what the set should have.
ORV_STATUS OrvSetDiskSetInfo(ORV_HANDLE handle, ORV_DISKSET_ID* id, const ORV_DISKSET_INFO* wanted,
                             uint32_t unconditional);

}  // namespace ubo
