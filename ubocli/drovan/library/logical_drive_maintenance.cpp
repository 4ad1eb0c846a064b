// The operations on a logical drive that exists on the controller: verify,
// priority, abort, initialise, reactivate, rename and delete.
#include <cstring>
#include <string>
#include <vector>

#include "ubocli/drovan/library/library_steps.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/linux_command.h"

namespace ubo::drovan {

namespace {

constexpr int32_t kSingle = 15;
constexpr int32_t kReactivatable = 1, kWantedState = 2, kNotReactivatable = 6;
constexpr int32_t kDetailTaskRunning = 10;
constexpr int kCacheModeDisable = 1, kCacheModeEnable = 2;

QuonAdapter* quonAdapterOf(const QuonBasicLogicalDrive* ld) {
    Adapter* a = ld->getAdapter();
    return a && a->isA("QuonAdapter") ? static_cast<QuonAdapter*>(a) : nullptr;
}

// The array's dedicated spares: hot spares whose array id is this drive's.
std::vector<QuonHardDrive*> dedicatedSpares(Adapter* a, uint32_t uniqueID) {
    std::vector<QuonHardDrive*> out;
    FilterCollection* drives = (new FilterCollection(a))->apply("QuonHardDrive", false);
    for (int i = 0; i < drives->size(); ++i) {
        auto* d = static_cast<QuonHardDrive*>(drives->elementAt(i));
        if (d->getState() == QuonHardDrive::kHotSpare &&
            static_cast<uint32_t>(d->getArrayUniqueID()) == uniqueID)
            out.push_back(d);
    }
    delete drives;
    return out;
}

// The drive of every chunk that the tree holds, in chunk order.
std::vector<QuonHardDrive*> chunkDrives(QuonBasicLogicalDrive* ld, Adapter* a) {
    std::vector<QuonHardDrive*> out;
    FilterCollection* chunks = (new FilterCollection(ld))->apply("Chunk", false);
    for (int i = 0; i < chunks->size(); ++i) {
        auto* c = static_cast<Chunk*>(chunks->elementAt(i));
        RaidObject* n =
            a->getObject(a->getControllerID(), kUnset, kUnset, c->getChannelID(), c->getDeviceID());
        if (n && n->isA("QuonHardDrive")) out.push_back(static_cast<QuonHardDrive*>(n));
    }
    delete chunks;
    return out;
}

// A member as the text of a failed delete names it: " channel:device".
std::string memberName(const QuonHardDrive* d) {
    return " " + std::to_string(channelOf(d)) + ":" + std::to_string(d->getDeviceID());
}

std::string memberList(const std::string& names) {
    return names.empty() ? " none" : names;
}

// Reads a drive's image, renames it and writes it back. The drives renamed
// are those the configuration lists for the array, so a read that fails in
// any way (one that never reached the drive, or any failure status, an
// answer that nothing is there included) is that drive's failure: it keeps
// the old name.
ReturnStructure renameOn(int key, const QuonHardDrive* d, const char* name) {
    JovMetaData m;
    {
        JovReadMetaData read(key, d->getDevicePath());
        const ReturnStructure r = read.readFromDevice(m);
        if (failed(r)) return r;
    }
    m.setAlias(name);
    return writeImage(key, d->getDevicePath(), m);
}

}  // namespace

ReturnStructure QuonBasicLogicalDrive::startVerify() {
    JovServiceVerifyDevice verify(getAdapter()->getControllerID(), path_, true, true);
    return verify.send();
}

ReturnStructure QuonBasicLogicalDrive::startVerifyNoRepair() {
    JovServiceVerifyDevice verify(getAdapter()->getControllerID(), path_, false, true);
    return verify.send();
}

ReturnStructure QuonBasicLogicalDrive::setPriority(int32_t, int32_t level) {
    JovSetPriority priority(getAdapter()->getControllerID(), path_, level);
    return priority.send();
}

ReturnStructure QuonBasicLogicalDrive::abortTask(int32_t) {
    JovAbortTask abort(getAdapter()->getControllerID(), path_);
    const ReturnStructure r = abort.send();
    return failed(r) ? r : ReturnStructure(kRcSuccess);
}

ReturnStructure QuonBasicLogicalDrive::initialize(int32_t mode, int32_t level) {
    const int key = getAdapter()->getControllerID();
    const ReturnStructure b = blockIO(key, path_);
    if (failed(b)) return b;
    {
        JovInitializeArray init(key, path_, mode);
        const ReturnStructure r = init.send();
        if (failed(r)) return r;
    }
    JovSetPriority priority(key, path_, level);
    return priority.send();
}

ReturnStructure QuonBasicLogicalDrive::reactivate(int32_t state) {
    if (state != kWantedState) return ReturnStructure(kRcNotProvided);
    if (getState() != kReactivatable || subState_ == kNotReactivatable)
        return ReturnStructure(kRcCheckFailed);
    JovReactivateArray command(getAdapter()->getControllerID(), path_);
    return command.send();
}

ReturnStructure QuonBasicLogicalDrive::setName(const char* name) {
    if (!name) return ReturnStructure(kRcCheckFailed);
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    Progress progress;
    ReturnStructure result = getProgress(&progress);
    // A task that cannot be looked at may be running: no rename then.
    if (failed(result)) return result;
    if (progress.getType() != 0) return refusal(kDetailTaskRunning);
    JovBlockUnblockIO block(key, path_);
    result = block.block();
    if (failed(result)) return result;
    for (QuonHardDrive* spare : dedicatedSpares(a, uniqueID_)) {
        const ReturnStructure w = renameOn(key, spare, name);
        if (failed(w)) {
            block.unblock();  // the array gets its I/O back whatever the spare did
            return w;
        }
    }
    for (QuonHardDrive* d : chunkDrives(this, a)) {
        const ReturnStructure w = renameOn(key, d, name);
        if (failed(w)) result = w;
    }
    const ReturnStructure u = block.unblock();
    if (failed(u)) return u;
    std::strncpy(name_, name, 16);
    name_[16] = '\0';
    return result;
}

ReturnStructure QuonBasicLogicalDrive::remove() {
    return remove(nullptr);
}

ReturnStructure QuonBasicLogicalDrive::remove(std::string* note, bool* deleted) {
    if (deleted) *deleted = false;
    Adapter* a = getAdapter();
    QuonAdapter* qa = quonAdapterOf(this);
    const int key = a->getControllerID();
    const bool single = getRaidLevel() == kSingle;
    if (!single) {
        Progress progress;
        const ReturnStructure p = getProgress(&progress);
        if (failed(p)) return p;
        if (progress.getType() != 0) {
            JovAbortTask abort(key, path_);
            const ReturnStructure r = abort.send();
            if (failed(r)) return r;
        }
    }
    for (QuonHardDrive* spare : dedicatedSpares(a, uniqueID_)) {
        const ReturnStructure r = spare->deleteDedicatedSpare();
        if (failed(r)) return r;
    }
    const ReturnStructure b = blockIO(key, path_);
    if (failed(b)) return b;
    std::string wiped;
    // From here on a failure gives the array its I/O back, since the array
    // is still there, and says whose metadata is already gone.
    auto giveUp = [&](const ReturnStructure& r) {
        JovBlockUnblockIO unblock(key, path_);
        unblock.unblock();
        if (note) *note = "Not deleted; metadata already wiped on:" + memberList(wiped);
        return r;
    };
    if (!single && qa && qa->getFeature(QuonAdapterFeatures::kEnableHDDCache)) {
        JovDriveCacheSettings cache(key, path_, kCacheModeEnable);
        const ReturnStructure r = cache.send();
        if (failed(r)) return giveUp(r);
    }
    ReturnStructure wipeFailure(kRcSuccess);
    std::string notWiped;
    // Only the members whose drive the tree holds are wiped. A tree that is
    // used is whole, so a member without a drive there is gone (its drive
    // answered that it is not there, or nothing stands at its address): it
    // holds nothing the delete could wipe, and is passed over.
    for (QuonHardDrive* d : chunkDrives(this, a)) {
        // The drive's first sector goes with its metadata: a clear that
        // fails leaves the drive not wiped, as a failed wipe does.
        ReturnStructure w = wipeImage(key, d->getDevicePath());
        if (const ReturnStructure z = d->clearFirstSector(); !failed(w) && failed(z)) w = z;
        (failed(w) ? notWiped : wiped) += memberName(d);
        if (failed(w)) wipeFailure = w;
    }
    ReturnStructure result;
    if (single) {
        JovConfigureSingleDrive unconfigure(key, path_);
        result = unconfigure.send(false);
    } else {
        JovServiceArrayDelete del(key, path_);
        result = del.send();
    }
    if (failed(result)) return giveUp(result);
    if (deleted) *deleted = true;
    if (qa) QuonAdapter::releaseLogicalDriveID(qa, path_);
    // The array is gone, but a member kept its metadata: not a success, and
    // the note says both.
    if (failed(wipeFailure) && note)
        *note = "Deleted; metadata not wiped on:" + memberList(notWiped);
    return failed(wipeFailure) ? wipeFailure : result;
}

ReturnStructure QuonBasicLogicalDrive::setDriveWriteCache(QuonBasicLogicalDrive* ld, bool enable) {
    JovDriveCacheSettings cache(ld->getAdapter()->getControllerID(), ld->path_,
                                enable ? kCacheModeEnable : kCacheModeDisable);
    return cache.send();
}

void QuonBasicLogicalDrive::unblockMembers(QuonAdapter* adapter, QuonHardDrive* const* members,
                                           int n) {
    for (int i = 0; i < n; ++i) {
        JovBlockUnblockIO block(adapter->getControllerID(), members[i]->commandPath());
        block.unblock();
    }
}

}  // namespace ubo::drovan
