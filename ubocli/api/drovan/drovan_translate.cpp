// The back end's two vocabularies: the object library's return structures,
// RAID levels, progress types, stripe sizes and drive states against the
// storage API's statuses, container types, task function codes, priorities
// and chunk sizes.

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_channels.h"
#include "ubocli/os/adapter_lock.h"

namespace ubo {

using namespace drovan;

namespace {

// The library's API return codes 0 to 21, in order.
constexpr ORV_STATUS kApiCodeStatus[] = {7,  578, 22, 7,   7,  12, 546, 496, 19,  12, 145,
                                         26, 26,  7,  165, 49, 50, 469, 469, 115, 31, 7};

// The library's lock could not be had: the statuses and texts of the
// adapter lock files, with the system's reason.
ORV_STATUS lockStatus(const ReturnStructure& r) {
    // The signed return value carries the system's reason into the lock failure's message.
    const int err = r.GetSignedReturnValue();
    // A lock file that could not be opened has its own status and text. Every other lock failure
    // is reported as an fcntl failure.
    if (r.GetAPIReturnCode() == kLockNotOpened)
        return LockFileFailure(kMsgLockOpenFormat, kMsgLockOpenTemplate, err,
                               ORV_STS_UX_LOCK_OPEN_FAILED);
    return LockFileFailure(kMsgLockFcntlFormat, kMsgLockFcntlTemplate, err,
                           ORV_STS_UX_LOCK_FCNTL_FAILED);
}

}  // namespace

// True for the two lock file statuses and for a missing authorisation.
bool DrovanLockFailure(ORV_STATUS status) {
    return status == ORV_STS_UX_LOCK_OPEN_FAILED || status == ORV_STS_UX_LOCK_FCNTL_FAILED ||
           status == ORV_STS_UX_AUTH_REQUIRED;
}

// Codes outside the table, negatives included, answer library failure instead of reading past it;
// for example, code 22 gives kDvnLibraryFailure.
ORV_STATUS DrovanTranslateApiCode(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(std::size(kApiCodeStatus)))
        return kDvnLibraryFailure;
    return kApiCodeStatus[code];
}

ORV_STATUS DrovanTranslateReturn(const ReturnStructure& r) {
    // Only a failed check carries a further API code to translate, and a failed lock is split
    // further by lockStatus. Each of the other return codes maps to one status.
    switch (r.GetReturnCode()) {
        case kRcSuccess:
            return ORV_STS_OK;
        case kRcNotProvided:
            return ORV_STS_NOT_SUPPORTED;
        case kRcCheckFailed:
            return DrovanTranslateApiCode(r.GetAPIReturnCode());
        case kRcNoNode:
            return ORV_STS_OUT_OF_MEMORY;
        case kRcIoctlFailed:
            return kDvnLibraryFailure;
        case kRcNotLocked:
            return lockStatus(r);
        default:  // a bad command status, too many spares, nothing written, ...
            return ORV_STS_GENERAL_FAILURE;
    }
}

// Each known RAID level gets its container type. Any other level gives 22.
uint32_t DrovanContainerType(int32_t level) {
    switch (level) {
        case kLevelStripe:
            return 2;
        case kLevelMirror:
            return 1;
        case kLevelVolume:
            return 3;
        default:
            return 22;
    }
}

// Container types 23, 28 and 29 all read as a mirror. Any type not listed gives -1.
int32_t DrovanRaidLevel(uint32_t type) {
    switch (type) {
        case 2:
            return kLevelStripe;
        case 3:
            return kLevelVolume;
        case 23:
        case 28:
        case 29:
            return kLevelMirror;
        default:
            return -1;
    }
}

uint32_t DrovanMirrorState(int32_t state) {
    // States 1 to 3 give 4. Every other state, negatives included, gives 0.
    return state >= 1 && state <= 3 ? 4 : 0;
}

// Only a free drive may be used. Online drives, spares and drives in any other state each get
// their own refusal.
ORV_STATUS DrovanDriveUseStatus(int32_t state) {
    switch (state) {
        case kDriveFree:
            return ORV_STS_OK;
        case kDriveOnline:
            return kDvnDriveInUse;
        case kDriveSpare:
            return kDvnIsGlobalSpare;
        default:
            return kDvnDriveUnusable;
    }
}

int32_t DrovanStripeSize(uint32_t chunk) {
    // A chunk matches a listed size given either as that number or as that number times 1024, so
    // 64 and 65536 both give 64.
    for (uint32_t kb : {8u, 16u, 32u, 64u, 128u})
        if (chunk == kb || chunk == kb * 1024) return static_cast<int32_t>(kb);
    // Any chunk that matches no listed size gives 1.
    return 1;
}

int32_t DrovanPriorityOfDelay(uint32_t delay) {
    // Delays below 50 give 2, delays from 50 to 99 give 1, and delays from 100 up give 0; for
    // example, 75 gives 1.
    return delay < 50 ? 2 : delay < 100 ? 1 : 0;
}

uint32_t DrovanDelayOfPriority(int32_t priority) {
    // Undoes DrovanPriorityOfDelay for 0, 1 and 2: 2 to 0 and back to 2, 1 to 50 and back to 1, 0
    // to 100 and back to 0. Any other priority gives 100.
    return priority == 1 ? 50 : priority == 2 ? 0 : 100;
}

// Operations 5 to 8 give 1, 21 gives 4 and 23 gives 5. Any other operation gives 0.
uint32_t DrovanTaskAction(uint32_t operation) {
    if (operation >= 5 && operation <= 8) return 1;  // initialise
    if (operation == 21) return 4;                   // verify with repair
    if (operation == 23) return 5;                   // verify without repair
    return 0;
}

// List codes depend on the progress type alone. Types 1, 4, 5 and 6 keep a specific code, and
// every other type gives 20.
uint32_t DrovanListFunctionCode(int32_t type) {
    switch (type) {
        case 1:
            return 3;  // clear
        case 4:
        case 5:
            return 7;  // build or verify
        case 6:
            return 17;  // rebuild
        default:
            return 20;
    }
}

uint32_t DrovanTaskFunctionCode(int32_t type, int32_t level) {
    // Types above 7 give 0, and negative types fall through to 20. Types 4 to 6 keep a specific
    // code only on a mirror: a type 6 task on a stripe gives 20 here, although the task list gives
    // it 17.
    if (type > 7) return 0;
    switch (type) {
        case 1:
            return 3;
        case 3:
            return 1;
        case 4:
        case 5:
            return level == kLevelMirror ? 7 : 20;
        case 6:
            return level == kLevelMirror ? 17 : 20;
        default:
            return 20;
    }
}

uint32_t DrovanBusKind(QuonAdapter* adapter) {
    if (adapter == nullptr) return 0;
    // A SATA channel takes precedence over SCSI. Only the first SCSI channel's transfer speed is
    // used.
    if (!DrovanAll(adapter, "QuonSATAChannel").empty()) return 11;
    std::vector<RaidObject*> scsi = DrovanAll(adapter, "QuonSCSIChannel");
    if (scsi.empty()) return 0;
    // Transfer speeds 1 to 7 against the API's bus kinds.
    constexpr uint32_t kBySpeed[] = {0, 1, 3, 5, 6, 7, 9, 10};
    const int32_t speed = static_cast<QuonSCSIChannel*>(scsi.front())->getTransferSpeed();
    // A speed indexes the table directly, so speed 3 gives 5. Speeds outside 1 to 7 give 0.
    return speed >= 1 && speed <= 7 ? kBySpeed[speed] : 0;
}

uint32_t DrovanDeviceKind(uint32_t busKind) {
    // Bus kind 11 gives 2, bus kind 0 gives 1, and every other bus kind gives 0.
    return busKind == 11 ? 2 : busKind != 0 ? 0 : 1;
}

uint32_t DrovanPortCount(QuonAdapter* adapter) {
    if (adapter == nullptr) return 0;
    std::vector<RaidObject*> sata = DrovanAll(adapter, "QuonSATAChannel");
    // Returns the port count of the first SATA channel only. An adapter without one gives 0.
    return sata.empty()
               ? 0
               : static_cast<uint32_t>(static_cast<SATAChannel*>(sata.front())->getPorts());
}

}  // namespace ubo
