/*
 * Runs the Drovan object library: it owns the QuonSystem tree and the lock it shares with
 * QuonAdapter, rebuilds the tree in getSystemConfig and records for each adapter the first read
 * that failed. Node operations look up the address in the current tree, check the node's class and
 * send one command under the lock. The tree is only as fresh as the last getSystemConfig; lookups
 * in between see the nodes that call built.
 */
#include "ubocli/drovan/library/quon_lib.h"

#include <cstdlib>
#include <cstring>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/model/writer.h"
#include "ubocli/drovan/transport/jov_device_commands.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace {

// Key of the lock that every process of the program shares.
constexpr int kLockKey = 512;

// The operation names the library answers true for, exactly as written.
constexpr const char* kSupported[] = {"createLogicalDrive",
                                      "createDedicatedSpare",
                                      "deleteLogicalDrive",
                                      "getSystemConfig",
                                      "getControllerCount",
                                      "getTasks",
                                      "getEvents",
                                      "getSystem",
                                      "identifyDevice",
                                      "initializeLogicalDrive",
                                      "syncRescan",
                                      "asyncRescan",
                                      "setPhysicalDriveCache",
                                      "setDeviceState",
                                      "synchronizeLogicalDrive"};

// The answer for an address that names no node or a node of the wrong class.
ReturnStructure refused() {
    return ReturnStructure(kRcCheckFailed);
}

// The path by which the driver reaches a device node, when it is a device.
bool devicePathOf(RaidObject* node, DevicePath& out) {
    // Logical drives, adapters and any other class have no driver path, so passthrough to them is
    // refused.
    if (node->isA("QuonHardDrive"))
        out = static_cast<QuonHardDrive*>(node)->getDevicePath();
    else if (node->isA("QuonCDROMDrive"))
        out = static_cast<QuonCDROMDrive*>(node)->getPath();
    else if (node->isA("QuonEnclosure"))
        out = static_cast<QuonEnclosure*>(node)->getEnclosurePath();
    else if (node->isA("QuonTapeDrive"))
        out = static_cast<QuonTapeDrive*>(node)->getPath();
    else
        return false;
    return true;
}

}  // namespace

QuonLib::QuonLib() : lock_(new LinuxLocker(kLockKey, "")) {
    trace(kTraceConstruct, "Constructing RaidLib\n");
    // The adapters get the lock before the first tree exists.
    QuonAdapter::setLibraryLock(lock_);
    root_ = new QuonSystem;
    sys::SystemTime t;
    sys::os().systemTime(t);
    // New arrays draw their unique ids from the generator.
    std::srand(static_cast<unsigned>(t.seconds));
}

QuonLib::~QuonLib() {
    trace(kTraceDestruct, "Destructing RaidLib\n");
    root_->deleteChildren();
    delete root_;
    // The adapters' pointer is cleared before the lock is deleted, so it never refers to a freed
    // lock.
    QuonAdapter::setLibraryLock(nullptr);
    delete lock_;
}

RaidObject* QuonLib::objectAt(const Addr& a) {
    return root_->getObject(a);
}

RaidObject* QuonLib::adapterOf(const Addr& a) {
    return root_->getObject(Addr(a.getAdapterID()));
}

ReturnStructure QuonLib::getSystemConfig(char** xml) {
    // A caller with no buffer gets a one-byte empty string for the writer.
    if (!*xml) *xml = new char[1]();
    Hold hold(*lock_);
    // The tree stays as it was.
    if (!hold.held()) return hold.refusal();
    // Children are deleted before the root, then a new tree is built from the drivers.
    root_->deleteChildren();
    delete root_;
    root_ = new QuonSystem;
    root_->build();
    XMLWriter writer(xml);
    writer.tree(root_);
    // A subtree built without some of its reads would show devices, arrays
    // or the adapter itself as absent: the first adapter's first read that
    // failed is the answer, and each adapter keeps its own.
    incomplete_ = root_->incomplete();
    // incomplete_ is replaced, so marks set by markIncomplete since the last build are dropped;
    // the map is ordered by id, so failures on adapters 2 and 0 answer adapter 0's.
    return incomplete_.empty() ? ReturnStructure(kRcSuccess) : incomplete_.begin()->second;
}

// Success for an adapter whose subtree was built whole or that the last build did not see.
ReturnStructure QuonLib::adapterFailure(int32_t adapterID) const {
    const auto it = incomplete_.find(adapterID);
    return it == incomplete_.end() ? ReturnStructure(kRcSuccess) : it->second;
}

ReturnStructure QuonLib::getControllerCount(int32_t* count) {
    *count = root_->getControllerCount();
    return ReturnStructure(kRcSuccess);
}

ReturnStructure QuonLib::scsiPassthrough(Addr device, ScsiRequest* request) {
    RaidObject* adapter = adapterOf(device);
    RaidObject* node = objectAt(device);
    DevicePath path;
    // The address must name a node, its adapter id an Adapter node, and the node one of the four
    // device classes.
    if (!adapter || !node || !adapter->isA("Adapter") || !devicePathOf(node, path))
        return refused();
    return underLock([&] {
        JovSCSIPassthrough command(static_cast<Adapter*>(adapter)->getControllerID(), path,
                                   request);
        return command.send();
    });
}

ReturnStructure QuonLib::rescan(const Addr& a, bool asynchronous) {
    RaidObject* node = objectAt(a);
    // Only a QuonAdapter node can be rescanned; the rescan runs under the lock and its answer is
    // returned.
    if (!node || !node->isA("QuonAdapter")) return refused();
    return underLock([&] { return static_cast<QuonAdapter*>(node)->rescan(asynchronous); });
}

ReturnStructure QuonLib::syncRescan(Addr adapter) {
    return rescan(adapter, false);
}

ReturnStructure QuonLib::asyncRescan(Addr adapter) {
    return rescan(adapter, true);
}

ReturnStructure QuonLib::getTasks(Addr logicalDrive, char** xml) {
    RaidObject* node = objectAt(logicalDrive);
    if (!node || !node->isA("QuonBasicLogicalDrive")) return refused();
    Progress progress;
    ProgressCollection collection;
    ReturnStructure result;
    {
        // The lock is held only while the progress is read; the XML is written after it is
        // released.
        Hold hold(*lock_);
        if (!hold.held()) return hold.refusal();
        result = static_cast<QuonBasicLogicalDrive*>(node)->getProgress(&progress);
    }
    collection.add(progress);
    if (!*xml) *xml = new char[1]();
    XMLWriter writer(xml);
    writer.text("<ProgressCollection> ");
    collection.writeXML(writer);
    writer.text(" </ProgressCollection>");
    // The XML is written even when getProgress failed, and the answer is getProgress's.
    return result;
}

bool QuonLib::isSupported(const char* name) {
    // A null name answers false; matching is exact and case-sensitive, so any name outside
    // kSupported answers false.
    if (!name) return false;
    for (const char* s : kSupported)
        if (std::strcmp(s, name) == 0) return true;
    return false;
}

}  // namespace ubo::drovan
