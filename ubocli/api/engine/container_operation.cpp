// The container operation entry: its prologue and the actions other than
// the delete (container_delete.cpp).
#include "ubocli/api/engine/container_operation.h"

#include <cstring>
#include <memory>
#include <string>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

using namespace pck;

// The rules of the actions (the status of each in container_checks.h).
constexpr uint64_t kNoDynamicDiskTrouble =
    kNotDynamicDisk | kDynamicNoFsPartitions | kNoSpanningVolume;
constexpr uint64_t kClearOfAnyUse =
    kNotFtDiskSet | kNotPassThrough | kNotLocked | kNoDynamicDiskTrouble;
constexpr uint64_t kClearOfFree = kNotInMultilevel | kNotReadOnly | kNoTask | kNotSnapshot |
                                  kNotInSnapshot | kNotFtDiskSet | kNotPassThrough | kNotLocked |
                                  kNoDynamicDiskTrouble;
constexpr uint64_t kClearWhole = kNotInMultilevel | kNotReadOnly | kNoTask | kNotSnapshot |
                                 kNotInSnapshot | kNotPassThrough | kNotLocked;
constexpr uint64_t kAccessChange = kNotInMultilevel | kNotBrokenMirrorSlave | kNotSnapshot |
                                   kNotInSnapshot | kNotLocked | kNotInUse;

// Passes `mask` to PCK_ValidateContainerState with `false` as the last argument and ignores the
// result. The header describes ContainerStateHolds as the non-throwing form, so callers here go on
// only when this returns.
void check(ORVAPI_CONTEXT& c, uint32_t number, uint64_t mask) {
    PCK_ValidateContainerState(c, number, mask, false);
}

// Copies a T out of the caller's untyped buffer byte by byte, so the buffer needs no particular
// alignment. For example, a set-I/O-delay buffer yields its first 4 bytes as a uint32_t.
template <class T>
T parameterOf(const void* parameter) {
    // A missing parameter becomes BAD_PARAMETER before any bytes are read.
    if (parameter == nullptr) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
    T value;
    std::memcpy(&value, parameter, sizeof value);
    return value;
}

// The host lets go of the container, the adapter zeroes all of it, and
// the host's removal is completed. The cleared container stays on the
// adapter, so a host that is told of its disks gets it back, empty: else
// a container cleared (or created by clearing) would stay lost to the host
// until the next rescan.
void clearContainer(ORVAPI_CONTEXT& c, uint32_t number) {
    CtrRemovalToken* raw = nullptr;
    // The third argument is 1 here and 0 in move. The container is also notified and, below,
    // exposed again under the same number.
    ORV_STATUS st = internalPrepareCtrForRemoval(c, number, 1, 0, &raw);
    // The token is owned at once, so it is freed on every exit, including a failed status or a
    // throw from the clear itself.
    std::unique_ptr<CtrRemovalToken> token(raw);
    if (st != ORV_STS_OK) throw st;
    CT_ClearContainer(c, number);
    NotifyContainerChange(c, number);
    // With no token there is no host removal to complete, so the clear ends after the
    // notification.
    if (token == nullptr) return;
    st = internalCtrRemovalComplete(c, number, 0, token.get());
    // Re-exposure happens only when the OS type asks for it and the number is below
    // containerCountWord. A number at or above that count is one the host does not see (compare
    // promote).
    if (st == ORV_STS_OK && OrvOsNeedsCtrExposure(c.generalInformation.osType) != 0 &&
        number < c.generalInformation.containerCountWord)
        st = internalExposeCtrToOs(c, number, 0);
    // One throw reports either a failed completion or a failed exposure.
    if (st != ORV_STS_OK) throw st;
}

// A prepare, change, complete bracket with a plain word token. If the CT call throws, the
// completion is not reached.
void changeAccess(ORVAPI_CONTEXT& c, uint32_t number, bool readOnly) {
    uint32_t token = 0;
    ORV_STATUS st = internalPrepareCtrForChange(c, number, &token);
    if (st != ORV_STS_OK) throw st;
    if (readOnly)
        CT_MakeReadOnly(c, number);
    else
        CT_MakeReadWrite(c, number);
    st = internalCtrChangeComplete(c, number, 0, token);
    if (st != ORV_STS_OK) throw st;
}

void setIoDelay(ORVAPI_CONTEXT& c, uint32_t number, const void* parameter) {
    // Existence is tested first, so a missing container is reported even when the parameter is
    // null.
    if (CT_ContainerExists(c, number) == 0) throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
    const uint32_t delay = parameterOf<uint32_t>(parameter);
    // The accepted range is 0 to 100: 100 passes and 101 gives DELAY_TOO_LONG.
    if (delay > kMostIoDelay) throw ORV_STATUS{ORV_STS_DELAY_TOO_LONG};
    CT_MirrorDelay(c, number, delay);
    // The report body is 64 zeroed bytes with the container number in its first 4.
    uint8_t body[64] = {};
    std::memcpy(body, &number, sizeof number);
    AIF_SendApiReport(c, kIoDelayReportClass, body);
}

void promote(ORVAPI_CONTEXT& c, uint32_t number) {
    check(c, number,
          kNotMultilevel | kNotInMultilevel | kNotSnapshot | kNotPassThrough | kNotLocked);
    // The adapter hands the promoted container's old level a number the
    // host cannot see.
    if (CT_AllocateContainerNumber(c, true, false) < c.generalInformation.containerCountWord)
        throw ORV_STATUS{ORV_STS_NO_HIDDEN_NUMBER};
    // Reached only after the hidden-number probe above found a free number; the number itself is
    // not passed on.
    CT_Promote(c, number);
}

void move(ORVAPI_CONTEXT& c, uint32_t number, const void* parameter) {
    check(c, number, kNotInMultilevel | kNoTask | kNotSnapshot | kNotPassThrough | kNotLocked);
    // Only the number word of the destination id is used.
    const uint32_t destination = parameterOf<ORV_CONTAINER_ID>(parameter).number;
    // The destination is tested before the host is asked to let go, so a taken number leaves the
    // host's view untouched.
    if (CT_IsContainerNumberInUse(c, destination, true) != 0)
        throw ORV_STATUS{ORV_STS_NUMBER_IN_USE};
    CtrRemovalToken* raw = nullptr;
    // Both flags are 0, unlike clear's permanent 1.
    ORV_STATUS st = internalPrepareCtrForRemoval(c, number, 0, 0, &raw);
    std::unique_ptr<CtrRemovalToken> token(raw);
    if (st != ORV_STS_OK) throw st;
    CT_MoveContainer(c, number, destination);
    if (token == nullptr) return;
    st = internalCtrRemovalComplete(c, number, 0, token.get());
    // The destination number is exposed with 1 as the last argument. Unlike clear, there is no
    // containerCountWord test.
    if (st == ORV_STS_OK && OrvOsNeedsCtrExposure(c.generalInformation.osType) != 0)
        st = internalExposeCtrToOs(c, destination, 1);
    if (st != ORV_STS_OK) throw st;
}

// Read-modify-write of the 16-bit user flags. With flags 0x0005, clearing mask 0x0004 writes
// 0x0001, and setting mask 0x0002 writes 0x0007.
void changeUserFlags(ORVAPI_CONTEXT& c, uint32_t number, const void* parameter, bool set) {
    check(c, number, kNotInMultilevel | kNotSnapshot);
    const uint16_t mask = parameterOf<uint16_t>(parameter);
    const uint16_t flags = CT_ReadUserFlags(c, number);
    CT_WriteUserFlags(c, number,
                      static_cast<uint16_t>(set ? (flags | mask) : (flags & ~uint32_t{mask})));
}

void scrub(ORVAPI_CONTEXT& c, uint32_t number, bool repair) {
    // Only the repairing scrub is refused for dead partitions, and this is tested before the
    // general rules. A no-fix scrub of such a container goes on to the kRedundant check.
    if (repair && ContainerStateHolds(c, number, kHasDeadPartitions))
        throw ORV_STATUS{ORV_STS_SCRUB_DEAD_PARTITIONS};
    check(c, number, kRedundant | kNotPassThrough | kNotLocked);
    // A container passing kMustBeMultilevel gets the Scrub2 variants; any other gets the plain
    // ones.
    const bool multilevel = ContainerStateHolds(c, number, kMustBeMultilevel);
    if (repair)
        multilevel ? CT_Scrub2(c, number) : CT_Scrub(c, number);
    else
        multilevel ? CT_Scrub2NoFix(c, number) : CT_ScrubNoFix(c, number);
}

// Dispatches on the operation code. A case that ends in break answers OK; the others return their
// own status. Codes with no case, such as 24, answer BAD_OPERATION.
ORV_STATUS run(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, uint32_t operation,
               const void* parameter) {
    // Only the number is taken here. Delete and RAID-5 restore also need the id itself.
    const uint32_t number = GetContainerNumber(id);
    switch (operation) {
        case kCtrLock:
            check(c, number, kNotInMultilevel);
            CT_LockContainer(c, number);
            break;
        case kCtrUnlock:
            check(c, number, kNotInMultilevel | kNoTask);
            CT_UnlockContainer(c, number);
            break;
        case kCtrMakeReadOnly:
        case kCtrMakeReadWrite:
            check(c, number, kAccessChange);
            // Making read-only adds the file-system-type and NetWare rules to kAccessChange.
            if (operation == kCtrMakeReadOnly) check(c, number, kNoFileSystemType2 | kNotNetWare);
            changeAccess(c, number, operation == kCtrMakeReadOnly);
            break;
        case kCtrSetIoDelay:
            setIoDelay(c, number, parameter);
            break;
        case kCtrClearUnused:
        case kCtrClearAny:
        case kCtrClear:
        case kCtrClear8:
        case kCtrClearWhole:
            // Each clear runs its own rules and those of the clears after it.
            if (operation == kCtrClearUnused || operation == kCtrClearAny)
                check(c, number, kClearOfAnyUse);
            // Traced: ClearUnused checks kClearOfAnyUse, the usage code, kClearOfFree and then
            // kClearWhole. ClearAny skips the usage test. Clear and Clear8 check kClearOfFree and
            // kClearWhole. ClearWhole checks only kClearWhole.
            if (operation == kCtrClearUnused &&
                IsContainerUsageInUse(CT_GetContainerUsage(c, number)))
                throw ORV_STATUS{ORV_STS_CONTAINER_IN_USE};
            if (operation != kCtrClearWhole) check(c, number, kClearOfFree);
            check(c, number, kClearWhole);
            clearContainer(c, number);
            break;
        case kCtrPromote:
            promote(c, number);
            break;
        case kCtrDelete:
        case kCtrDelete11:
        case kCtrDeleteOnDevice:
        case kCtrForcedDelete:
            // Receives the whole id and the operation code, since each of the four delete codes is
            // passed through unchanged.
            DeleteContainer(c, id, operation);
            break;
        case kCtrMove:
            move(c, number, parameter);
            break;
        case kCtrOp15:
            check(c, number, kNotPassThrough);
            // The second container is optional; when given, it must not be in use by the host and
            // must pass the pass-through rule.
            if (parameter != nullptr) {
                const uint32_t other = parameterOf<ORV_CONTAINER_ID>(parameter).number;
                if (IsContainerUsageInUse(CT_GetContainerUsage(c, other)))
                    throw ORV_STATUS{ORV_STS_CONTAINER_IN_USE};
                check(c, other, kNotPassThrough);
            }
            // Any rule that fails is reported ahead of NOT_IMPLEMENTED.
            return ORV_STS_NOT_IMPLEMENTED;
        case kCtrOp16:
            check(c, number, kNotPassThrough);
            return ORV_STS_NOT_IMPLEMENTED;
        case kCtrOp17:
        case kCtrOp27:
        case kCtrOp28:
            // These codes answer NOT_IMPLEMENTED without any state check.
            return ORV_STS_NOT_IMPLEMENTED;
        case kCtrAddLevel:
            check(c, number,
                  kNotMultilevel | kNotInMultilevel | kNotSnapshot | kNotInSnapshot |
                      kNotPassThrough | kNotLocked);
            CT_AddLevel(c, number);
            break;
        case kCtrSetUserFlags:
        case kCtrClearUserFlags:
            changeUserFlags(c, number, parameter, operation == kCtrSetUserFlags);
            break;
        case kCtrScrub:
        case kCtrScrubNoFix:
            scrub(c, number, operation == kCtrScrub);
            break;
        case kCtrSetLabel: {
            check(c, number, kNotInMultilevel | kNotPassThrough | kNotLocked);
            // The state rules come first, so a bad state outranks a null label. CT_WriteName
            // reports by status, which is rethrown.
            if (parameter == nullptr) return ORV_STS_BAD_PARAMETER;
            const ORV_STATUS st = CT_WriteName(c, number, parameter);
            if (st != ORV_STS_OK) throw st;
            break;
        }
        case kCtrRestartMorph:
            check(c, number, kNotLocked);
            CT_RestartMorph(c, number);
            break;
        case kCtrRestoreRaid5: {
            check(c, number, kHasDeadPartitions);
            const ORV_STATUS st = CT_EnableRaid5(c, number, GetContainerUid(id));
            // The configuration-change hook runs whatever the status, and the status is returned
            // rather than thrown.
            OnConfigChanged(c);
            return st;
        }
        default:
            return ORV_STS_BAD_OPERATION;
    }
    return ORV_STS_OK;
}

}  // namespace

// Reads the cached disk-set info; only a shared value of exactly 1 counts.
bool IsContainerOnSharedChannel(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id) {
    ORV_DISKSET_INFO info{};
    CT_GetCachedContainerInfo(c, GetContainerNumber(id), &info);
    return info.shared == 1;
}

bool ContainerStateHolds(ORVAPI_CONTEXT& c, uint32_t number, uint64_t mask) {
    uint32_t exists = 0;
    // The existence output is dropped, and any status other than OK reads as false.
    return PCK_CheckContainerState(c, number, mask, &exists) == ORV_STS_OK;
}

bool IsPartnerContext(const ORVAPI_CONTEXT& c) {
    return c.partnerKind == kPartnerView;
}

// True only for the five codes listed; every other usage code, including NOT_AVAILABLE and
// UNKNOWN, reads as not in use.
bool IsContainerUsageInUse(uint32_t usage) {
    switch (usage) {
        case ORV_CU_NTFS:
        case ORV_CU_FAT:
        case ORV_CU_HPFS:
        case ORV_CU_NETWARE:
        case ORV_CU_UX_OPEN:
            return true;
        default:
            return false;
    }
}

namespace {
// Thread-local, so each thread's OrvContainer call sets and reads its own note.
thread_local std::string t_containerNote;
}  // namespace

const std::string& OrvContainerNote() {
    return t_containerNote;
}

void SetContainerNote(const std::string& text) {
    t_containerNote = text;
}

ORV_STATUS OrvContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* id, uint32_t operation,
                        const void* parameter) {
    // Cleared before the frame runs, so a note from an earlier call cannot outlive an early
    // failure of this one.
    t_containerNote.clear();
    return ApiFrame(
        handle, Gate::ReadWriteDvnCap, "OrvContainer", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            // A remote context gets a stub answer, with operation 28 taking the not-implemented
            // stub.
            if (c.kind == kContextRemote)
                return operation == kCtrOp28 ? RemoteStubNotImplemented() : RemoteStub();
            if (id == nullptr) return ORV_STS_BAD_PARAMETER;
            const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *id);
            // A container the partner handles is sent back through this entry on the partner's
            // handle, which clears the note again.
            if (partner != 0) return OrvContainer(partner, id, operation, parameter);
            if (c.drovanAdapter != nullptr)
                return Drovan_Container(c.drovanAdapter, id, operation, parameter);
            // Reached only for a local context with an id, no partner and no drovan adapter.
            return run(c, *id, operation, parameter);
        });
}

}  // namespace ubo
