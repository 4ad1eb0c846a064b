// Changes to the containers of a Drovan adapter: creation from free space,
// the operations of OrvContainer (delete, clear, scrub, io delay, label,
// restore, rebuild, member write cache) and the global spares. Every change
// is announced to every process through the event store.
#include <vector>

#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/os/debug_log.h"

namespace ubo {

using namespace drovan;

namespace {

constexpr uint64_t kMemberOffset = 65536;
constexpr uint32_t kTypeQuickMirror = 23, kTypeClearMirror = 29;
constexpr uint32_t kMaxDelay = 100;
constexpr uint32_t kDeleteSleepMs = 1000;
// OrvFailoverSpace functions.
enum Spare : uint32_t {
    kSetDedicated = 0,
    kRemoveDedicated = 1,
    kShowDedicated = 2,
    kSetGlobal = 3,
    kRemoveGlobal = 4,
    kShowGlobal = 5,
    kSetDedicatedChecked = 6  // as 0, after the caller's free-space check
};

Addr adapterAddr(const DROVAN_HANDLE& h) {
    return Addr(static_cast<int32_t>(h.adapterNumber));
}

Addr driveAddr(const DROVAN_HANDLE& h, int32_t ld) {
    return Addr(static_cast<int32_t>(h.adapterNumber), kUnset, ld, kUnset, kUnset);
}

// A drive named by a device id: its target is the drive's device id; the
// bus is not compared (a Drovan adapter numbers its devices across its
// channels).
bool sameTarget(QuonHardDrive* d, uint32_t target) {
    return static_cast<uint32_t>(d->getDeviceID()) == target;
}

// A blank or empty label field names no label.
bool labelEmpty(const char* label) {
    if (label == nullptr) return true;
    for (size_t i = 0; i < 16 && label[i] != 0; ++i)
        if (label[i] != ' ') return false;
    return true;
}

// A whole drive as a single-drive volume.
ORV_STATUS createVolume(DROVAN_HANDLE& h, QuonAdapter* adapter, const ORV_FREE_SPACE& element) {
    LogicalDriveSpec spec(kLevelVolume, 1, "");
    spec.initializeMode = 3;
    for (QuonHardDrive* d : DrovanHardDrives(adapter)) {
        if (!sameTarget(d, element.device.target)) continue;
        const ORV_STATUS st = DrovanDriveUseStatus(d->getState());
        if (st != ORV_STS_OK) return st;
        spec.addChunk(d->getChannel()->getChannelID(), d->getDeviceID(), 0, d->getSize(), 0, 0);
        return DrovanTranslateReturn(DrovanLibrary()->createLogicalDrive(adapterAddr(h), spec));
    }
    return kDvnNoDriveAtTarget;
}

// After a create: the tree read again, and the logical drive on the
// elements (the members were free drives, so it is the new one) numbered.
// `found` tells whether the tree holds it. A read that leaves the tree
// incomplete has it built once more at the lookup; when no whole tree can be
// had the drive gets no number, and the read's failure is the answer.
ORV_STATUS findCreated(DROVAN_HANDLE& h, ORV_CONTAINER_ID* created, uint32_t count,
                       const ORV_FREE_SPACE* elements, bool* found) {
    DrovanRefreshConfig();
    QuonAdapter* adapter = DrovanFindAdapter(h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        bool onElement = false;
        for (Chunk* c : DrovanChunks(ld))
            for (uint32_t i = 0; i < count; ++i)
                onElement = onElement ||
                            static_cast<uint32_t>(c->getDeviceID()) == elements[i].device.target;
        if (!onElement) continue;
        *found = true;
        if (created != nullptr) {
            const int32_t n = DrovanContainerNumber(h, ld) >= 0
                                  ? DrovanContainerNumber(h, ld)
                                  : DrovanAssignContainerNumber(h, ld);
            created->number = static_cast<uint32_t>(n);
            created->uid = DrovanDriveKey(ld);
            created->ownerAdapterId = 0;
        }
        break;
    }
    return ORV_STS_OK;
}

// `made` is set once the logical drive exists on the adapter.
ORV_STATUS createPrimary(DROVAN_HANDLE& h, ORV_CONTAINER_ID* created, uint32_t type,
                         const char* label, uint32_t count, const ORV_FREE_SPACE* elements,
                         uint32_t chunkSize, bool* made) {
    QuonAdapter* adapter = DrovanFindAdapter(h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    const int32_t level = DrovanRaidLevel(type);
    if (level < 0) return kDvnNoRaidLevel;
    LogicalDriveSpec spec;
    spec.raidLevel = level;
    spec.stripeSize = DrovanStripeSize(chunkSize);
    if (level == kLevelStripe && spec.stripeSize == 1) return kDvnBadChunkSize;
    if (level == kLevelVolume) {
        if (count != 1) return kDvnBadParameter;
        if (!adapter->getFeature(QuonAdapterFeatures::kSimpleVolume) || !labelEmpty(label))
            return ORV_STS_NOT_SUPPORTED;
    }
    char name[17] = {};
    if (!labelEmpty(label)) std::strncpy(name, label, 16);
    spec.setName(name);
    spec.initializeMode = type == kTypeClearMirror ? 2 : type == kTypeQuickMirror ? 1 : 3;
    // Each element takes the first drive with its target, so two drives of
    // one device id on different channels never give one element two chunks.
    std::vector<bool> taken(count, false);
    for (QuonHardDrive* d : DrovanHardDrives(adapter)) {
        for (uint32_t i = 0; i < count; ++i) {
            const ORV_FREE_SPACE& e = elements[i];
            if (taken[i] || !sameTarget(d, e.device.target)) continue;
            taken[i] = true;
            const uint64_t offset = e.start > kMemberOffset - 1 ? e.start - kMemberOffset : e.start;
            const uint64_t start = offset / 512, blocks = e.size / 512;
            ORV_STATUS st = DrovanDriveUseStatus(d->getState());
            if (st == ORV_STS_OK && d->getRawSize() < start + blocks) st = kDvnNoSpace;
            if (st != ORV_STS_OK) return st;
            spec.addChunk(d->getChannel()->getChannelID(), d->getDeviceID(),
                          static_cast<int32_t>(start), static_cast<int32_t>(blocks), 0, 0);
        }
    }
    const ORV_STATUS st =
        level == kLevelVolume
            ? createVolume(h, adapter, elements[0])
            : DrovanTranslateReturn(DrovanLibrary()->createLogicalDrive(adapterAddr(h), spec));
    bool found = false;
    if (st == ORV_STS_OK) {
        // The drive stays whatever the reads after it answer.
        *made = true;
        return findCreated(h, created, count, elements, &found);
    }
    // A create whose command failed after others had reached the adapter
    // left the adapter's tree incomplete: the array may be defined all the
    // same (a drive-cache or initialisation step failing leaves it so). It
    // stays, and is announced, when the tree read again holds it.
    if (DrovanLibrary()->adapterWhole(static_cast<int32_t>(h.adapterNumber))) return st;
    findCreated(h, created, count, elements, &found);
    *made = found;
    return st;
}

ORV_STATUS taskAction(DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld, uint32_t operation) {
    Progress p;
    const ORV_STATUS read = DrovanReadProgress(ld, p);
    if (read != ORV_STS_OK) return read;
    if (p.getStatus() == kProgressRunning) return kDvnTaskRunning;
    const uint32_t action = DrovanTaskAction(operation);
    if ((operation == 5 || operation == 6) && ld->getOSPartition()) return kDvnOsPartition;
    const Addr a = driveAddr(h, ld->getLogicalDriveID());
    if (action == 1) {
        if (ld->getState() == 3) return kDvnBadOperation;
        return DrovanTranslateReturn(DrovanLibrary()->initializeLogicalDrive(a, 1, 2));
    }
    if (ld->getState() != 2) return kDvnBadOperation;
    return DrovanTranslateReturn(DrovanLibrary()->synchronizeLogicalDrive(a, action == 4));
}

ORV_STATUS deleteContainer(DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld, uint32_t operation,
                           bool* gone) {
    const bool conditional = operation == 10 || operation == 11;
    Progress p;
    const ORV_STATUS read = DrovanReadProgress(ld, p);
    if (read != ORV_STS_OK) return read;
    if (conditional && ld->getOSPartition()) return kDvnOsPartition;
    if (p.getStatus() == kProgressRunning) {
        if (conditional) return kDvnTaskRunning;
        const ORV_STATUS st = DrovanTaskControl(h, DrovanTaskIdOfDrive(h, ld), 2);
        if (st == ORV_STS_OK) faos_Sleep(kDeleteSleepMs);
        if (st != ORV_STS_OK && st != kDvnNoTask) return kDvnTaskRunning;
    }
    const uint32_t key = DrovanDriveKey(ld);
    std::string note;
    bool deleted = false;
    const ReturnStructure r =
        DrovanLibrary()->deleteLogicalDrive(driveAddr(h, ld->getLogicalDriveID()), &note, &deleted);
    // Once the array is gone its number is free, even when a member's wipe
    // failed and the delete answers that failure.
    *gone = deleted || r.GetReturnCode() == kRcSuccess;
    if (*gone) DrovanReleaseContainerNumber(h, key);
    // A failure names the members whose metadata is already gone, or those
    // that kept it: the status alone cannot say.
    if (!note.empty()) OrvUxDbgPrint(kDbgMisc, 1, "container delete: %s\n", note.c_str());
    // A container that was deleted is said deleted, with the members whose
    // wipe failed, beside the status of that failure.
    if (deleted && r.GetReturnCode() != kRcSuccess) SetContainerNote(note);
    return DrovanTranslateReturn(r);
}

ORV_STATUS ioDelay(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld, const void* parameter) {
    const uint32_t delay = parameter ? get32(parameter, 0) : 0;
    if (delay > kMaxDelay) return kDvnDelayTooLong;
    Progress p;
    const ORV_STATUS read = DrovanReadProgress(ld, p);
    if (read != ORV_STS_OK) return read;
    if (p.getType() == 0) return kDvnNoTask;
    // The whole answer counts: a node that cannot be opened or a failed
    // ioctl leaves the driver's status word at 0, and status 12 is good.
    return DrovanTranslateReturn(DrovanLibrary()->setPriority(driveAddr(h, ld->getLogicalDriveID()),
                                                              0, DrovanPriorityOfDelay(delay)));
}

ORV_STATUS rebuild(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld) {
    // The member to rebuild is the failed one.
    for (Chunk* c : DrovanChunks(ld)) {
        QuonHardDrive* d = DrovanHardDriveAt(h, c->getChannelID(), c->getDeviceID());
        if (d != nullptr && d->getState() == kDriveFailed)
            return DrovanTranslateReturn(d->setState(kDriveRebuilding));
    }
    return kDvnNothingToRebuild;
}

ORV_STATUS memberCache(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld, const void* parameter) {
    const bool on = parameter != nullptr && get32(parameter, 0) != 0;
    for (Chunk* c : DrovanChunks(ld)) {
        if (c == nullptr) return kDvnNullMember;
        QuonHardDrive* d = DrovanHardDriveAt(h, c->getChannelID(), c->getDeviceID());
        if (d == nullptr) return kDvnNoDevice;
        if (!d->getWriteCacheEnableSupported()) return ORV_STS_NOT_SUPPORTED;
        const ORV_STATUS st = DrovanTranslateReturn(d->setWriteCache(on ? 1 : 0));
        if (st != ORV_STS_OK) return st;
    }
    return ORV_STS_OK;
}

ORV_STATUS containerOperation(DROVAN_HANDLE& h, const ORV_CONTAINER_ID* id, uint32_t operation,
                              const void* parameter, bool* deleted) {
    const bool known = operation == 4 || (operation >= 5 && operation <= 7) || operation == 21 ||
                       operation == 23 || (operation >= 10 && operation <= 13) || operation == 22 ||
                       operation == 26 || operation == 27 || operation == 28;
    if (!known) return kDvnBadOperation;
    if (operation == 4 && parameter != nullptr && get32(parameter, 0) > kMaxDelay)
        return kDvnDelayTooLong;
    if ((operation >= 10 && operation <= 13) && DrovanFindAdapter(h) == nullptr)
        return DrovanMissing(h, ORV_STS_NOT_FOUND);
    QuonBasicLogicalDrive* ld = id ? DrovanFindContainer(h, id->number) : nullptr;
    if (ld == nullptr) return DrovanMissing(h, kDvnNoContainer);
    switch (operation) {
        case 4:
            return ioDelay(h, ld, parameter);
        case 10:
        case 11:
        case 12:
        case 13:
            return deleteContainer(h, ld, operation, deleted);
        case 22:
            if (ld->getRaidLevel() == kLevelVolume) return ORV_STS_NOT_SUPPORTED;
            {
                char name[17] = {};
                if (parameter != nullptr)
                    std::strncpy(name, static_cast<const char*>(parameter), 16);
                // Through the library, under its lock: two processes that
                // rename one array take turns over its members' metadata.
                return DrovanTranslateReturn(DrovanLibrary()->renameLogicalDrive(
                    driveAddr(h, ld->getLogicalDriveID()), name));
            }
        case 26:
            return DrovanTranslateReturn(
                DrovanLibrary()->reactivateLogicalDrive(driveAddr(h, ld->getLogicalDriveID()), 2));
        case 27:
            return rebuild(h, ld);
        case 28:
            return memberCache(h, ld, parameter);
        default:
            return taskAction(h, ld, operation);
    }
}

ORV_STATUS failoverSpace(DROVAN_HANDLE& h, uint32_t function, uint32_t* count,
                         ORV_DEVICE_ID* devices) {
    QuonAdapter* adapter = DrovanFindAdapter(h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    const Addr base = adapterAddr(h);
    if (function == kSetGlobal || function == kRemoveGlobal) {
        const ORV_DEVICE_ID& d = devices[0];
        const bool set = function == kSetGlobal;
        for (QuonHardDrive* drive : DrovanHardDrives(adapter)) {
            if (d.lun != 0 || !sameTarget(drive, d.target)) continue;
            if (!set && drive->getState() != kDriveSpare) continue;
            if (set) {
                const ORV_STATUS st = DrovanDriveUseStatus(drive->getState());
                if (st != ORV_STS_OK) return st;
            }
            Addr a(base.getAdapterID(), kUnset, kUnset, drive->getChannel()->getChannelID(),
                   drive->getDeviceID());
            return DrovanTranslateReturn(
                DrovanLibrary()->setDeviceState(a, set ? kDriveSpare : kDriveFree));
        }
        return set ? kDvnNoDevice : kDvnNoGlobalSpare;
    }
    // The list of global spares.
    const uint32_t kind = DrovanDeviceKind(DrovanBusKind(adapter));
    const uint32_t room = *count;
    uint32_t n = 0;
    for (QuonHardDrive* drive : DrovanHardDrives(adapter)) {
        if (drive->getState() != kDriveSpare) continue;
        if (devices != nullptr && n < room) {
            devices[n] = ORV_DEVICE_ID{};
            devices[n].kind = kind;
            devices[n].bus = static_cast<uint8_t>(drive->getChannel()->getChannelID());
            devices[n].target = static_cast<uint8_t>(drive->getDeviceID());
        }
        ++n;
    }
    *count = n;
    if (n == 0) return kDvnNoGlobalSpare;
    return devices != nullptr && n > room ? ORV_STS_BUFFER_TOO_SMALL : ORV_STS_OK;
}

}  // namespace

ORV_STATUS Drovan_CreatePrimaryContainer(DROVAN_HANDLE* h, ORV_CONTAINER_ID* created, uint32_t type,
                                         const char* label, uint32_t count,
                                         const ORV_FREE_SPACE* elements, uint32_t chunkSize) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (count == 0 || elements == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    ORV_CONTAINER_ID id{UINT32_MAX, 0, 0};
    bool made = false;
    const ORV_STATUS st = createPrimary(*h, &id, type, label, count, elements, chunkSize, &made);
    if (!made) return st;
    // A container that was made is announced, with its number (-1 when it
    // has none), even when the read that numbers it failed.
    if (created != nullptr) *created = id;
    DrovanPostEvent(*h, PostTarget::Store, kEvContainerCreated, &id, sizeof id);
    DrovanPostEvent(*h, PostTarget::Store, kEvConfigChanged, nullptr, 0);
    DrovanPostEvent(*h, PostTarget::Store, kEvConfigChanged, nullptr, 0);
    return st;
}

ORV_STATUS Drovan_Container(DROVAN_HANDLE* h, const ORV_CONTAINER_ID* id, uint32_t operation,
                            const void* parameter) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    bool deleted = false;
    const ORV_STATUS st = containerOperation(*h, id, operation, parameter, &deleted);
    if (st == ORV_STS_OK && operation >= 10 && operation <= 13) {
        DrovanPostEvent(*h, PostTarget::Store, kEvContainerDeleted, id, sizeof *id);
        DrovanPostEvent(*h, PostTarget::Store, kEvContainer, id, sizeof *id);
        DrovanPostEvent(*h, PostTarget::Store, kEvConfigChanged, nullptr, 0);
        DrovanRefreshContainerMap(*h);
    } else if (deleted) {
        // Deleted, but a member kept its metadata: the failure is answered,
        // and the map no longer holds the array.
        DrovanRefreshContainerMap(*h);
    }
    return st;
}

ORV_STATUS Drovan_FailoverSpace(DROVAN_HANDLE* h, const ORV_CONTAINER_ID* /*id*/, uint32_t function,
                                uint32_t* count, ORV_DEVICE_ID* devices) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    switch (function) {
        case kShowDedicated:
            if (count != nullptr) *count = 0;
            return ORV_STS_OK;
        case kSetDedicated:
        case kSetDedicatedChecked:
        case kRemoveDedicated:
            // Drovan adapters keep no dedicated spares through this path:
            // saying so is better than a success that did nothing.
            if (count != nullptr) *count = 0;
            return ORV_STS_NOT_SUPPORTED;
        case kSetGlobal:
        case kRemoveGlobal:
            if (count == nullptr || *count == 0 || devices == nullptr) return kDvnBadParameter;
            break;
        case kShowGlobal:
            if (count == nullptr) return kDvnBadParameter;
            break;
        default:
            return ORV_STS_OK;
    }
    DrovanLock lock;
    const ORV_STATUS st = failoverSpace(*h, function, count, devices);
    if (st == ORV_STS_OK && (function == kSetGlobal || function == kRemoveGlobal)) {
        DrovanPostEvent(*h, PostTarget::Store, kEvSpareChanged, devices, sizeof *devices);
        DrovanPostEvent(*h, PostTarget::Store, kEvConfigChanged, nullptr, 0);
        DrovanRefreshContainerMap(*h);
    }
    return st;
}

ORV_STATUS Drovan_CreateMirrorFromVolume() {
    return ORV_STS_NOT_SUPPORTED;
}

}  // namespace ubo
