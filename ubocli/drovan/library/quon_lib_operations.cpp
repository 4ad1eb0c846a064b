// The library's operations on logical drives, drives, spares and the
// adapter's event log and metadata: each finds its node, checks its class
// and runs the node's operation under the library lock.
#include <cstring>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"

namespace ubo::drovan {

namespace {

// importConfiguration accepts only this kind; any other kind, or a null buffer, is refused before
// the adapter is looked up.
constexpr int32_t kImportKind = 2;
// setPhysicalDriveCache enables the members' write cache only for mode 2; every other mode, 1
// included, disables it.
constexpr int32_t kCacheEnable = 2;

// The answer, kRcCheckFailed, for a node that is missing or of the wrong class and for arguments
// the operations reject.
ReturnStructure refused() {
    return ReturnStructure(kRcCheckFailed);
}

// Whether a change's answer is that one of its commands failed (the node, the
// driver or the device): the commands before it may have acted.
bool commandFailed(const ReturnStructure& r) {
    const int32_t code = r.GetReturnCode();
    return code == kRcNoNode || code == kRcIoctlFailed || code == kRcBadStatus;
}

}  // namespace

// Refused unless the address resolves to a QuonAdapter. The creation runs under the library lock,
// and its answer passes through changed, so a failed command marks the adapter incomplete.
ReturnStructure QuonLib::createLogicalDrive(Addr a, LogicalDriveSpec& spec) {
    RaidObject* adapter = adapterOf(a);
    if (!adapter || !adapter->isA("QuonAdapter")) return refused();
    return changed(a, underLock([&] {
                       return QuonAdapter::createLogicalDrive(static_cast<QuonAdapter*>(adapter), a,
                                                              spec);
                   }));
}

// Any of the three command failures calls markIncomplete for the address's adapter, because
// earlier commands of the change may already have acted; success and refusals pass untouched, and
// the answer is returned unchanged either way.
ReturnStructure QuonLib::changed(const Addr& a, const ReturnStructure& r) {
    if (commandFailed(r)) markIncomplete(a.getAdapterID(), r);
    return r;
}

// The caller's *xml is replaced: its old buffer is freed with delete[], so it must be null or come
// from new[], and the new text is a new[] copy that the caller then owns.
ReturnStructure QuonLib::getEvents(Addr a, uint32_t first, char** xml) {
    auto* adapter = objectOf<QuonAdapter>(a, "QuonAdapter");
    if (!adapter) return refused();
    // Starts as an empty, value-initialised new[] string whose address getEventLog receives.
    char* text = new char[1]();
    {
        Hold hold(lock());
        // When the lock cannot be taken, the working buffer is freed and the hold's refusal
        // returned, with *xml left untouched.
        if (!hold.held()) {
            delete[] text;
            return hold.refusal();
        }
        adapter->getEventLog(first, &text);
    }
    // The copy is made after the hold's scope has ended, so the lock is not held while copying;
    // its size is strlen plus one for the terminator.
    const size_t n = std::strlen(text);
    auto* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    delete[] text;
    delete[] * xml;
    *xml = copy;
    return ReturnStructure(kRcSuccess);
}

// Unlike the changes wrapped in changed, a failed import does not mark the adapter incomplete.
ReturnStructure QuonLib::importConfiguration(Addr a, int32_t kind, ByteBuffer* data) {
    if (kind != kImportKind || !data) return refused();
    RaidObject* adapter = adapterOf(a);
    if (!adapter || !adapter->isA("QuonAdapter")) return refused();
    return underLock([&] { return static_cast<QuonAdapter*>(adapter)->importMetaData(*data); });
}

ReturnStructure QuonLib::exportConfiguration(Addr a, ByteBuffer* data) {
    RaidObject* adapter = adapterOf(a);
    if (!data || !adapter || !adapter->isA("QuonAdapter")) return refused();
    return underLock([&] { return static_cast<QuonAdapter*>(adapter)->exportMetaData(*data); });
}

// value has two meanings. For a QuonHardDrive it is a cache mode narrowed to 32 bits; for any
// other address it is read as a name pointer and handed to renameLogicalDrive, which refuses
// addresses that are not a QuonBasicLogicalDrive.
ReturnStructure QuonLib::setWriteCacheMode(Addr a, intptr_t value) {
    if (auto* d = objectOf<QuonHardDrive>(a, "QuonHardDrive")) {
        return underLock([&] { return d->setWriteCache(static_cast<int32_t>(value)); });
    }
    return renameLogicalDrive(a, reinterpret_cast<const char*>(value));
}

ReturnStructure QuonLib::renameLogicalDrive(Addr a, const char* name) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return changed(a, underLock([&] { return ld->setName(name); }));
}

// The second argument is ignored.
ReturnStructure QuonLib::setPhysicalDriveCache(Addr a, int32_t, int32_t mode) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock(
        [&] { return QuonBasicLogicalDrive::setDriveWriteCache(ld, mode == kCacheEnable); });
}

// disabled true sends cache mode 0; false sends 1.
ReturnStructure QuonLib::setWriteCacheDisabled(Addr a, bool disabled) {
    auto* d = objectOf<QuonHardDrive>(a, "QuonHardDrive");
    if (!d) return refused();
    return underLock([&] { return d->setWriteCache(disabled ? 0 : 1); });
}

// repair selects startVerify; otherwise startVerifyNoRepair runs.
ReturnStructure QuonLib::synchronizeLogicalDrive(Addr a, bool repair) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock([&] { return repair ? ld->startVerify() : ld->startVerifyNoRepair(); });
}

ReturnStructure QuonLib::initializeLogicalDrive(Addr a, int32_t mode, int32_t level) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock([&] { return ld->initialize(mode, level); });
}

// No note is wanted, and deleted takes its default.
ReturnStructure QuonLib::deleteLogicalDrive(Addr a) {
    return deleteLogicalDrive(a, nullptr);
}

ReturnStructure QuonLib::deleteLogicalDrive(Addr a, std::string* note, bool* deleted) {
    // Cleared first so that a refused call reports false.
    if (deleted) *deleted = false;
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    // The removal's answer passes through changed, so a failed command marks the adapter
    // incomplete.
    return changed(a, underLock([&] { return ld->remove(note, deleted); }));
}

ReturnStructure QuonLib::reactivateLogicalDrive(Addr a, int32_t value) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock([&] { return ld->reactivate(value); });
}

ReturnStructure QuonLib::setDeviceState(Addr a, int32_t state) {
    auto* device = objectOf<PhysicalDevice>(a, "PhysicalDevice");
    if (!device) return refused();
    return underLock([&] { return device->setState(state); });
}

// Each entry is looked up as its adapter's logical drive, with the other address parts unset. A
// missing node refuses the whole call at once, while a node of another class is skipped. The
// answer is that of the last logical drive handled, or kRcCheckFailed when no entry was handled,
// an empty collection included.
ReturnStructure QuonLib::createDedicatedSpare(Addr hardDrive, AddrCollection logicalDrives) {
    ReturnStructure result = refused();
    for (int i = 0; i < logicalDrives.size(); ++i) {
        const Addr e = logicalDrives.elementAt(i);
        RaidObject* node =
            objectAt(Addr(e.getAdapterID(), kUnset, e.getLogicalDriveID(), kUnset, kUnset));
        if (!node) return refused();
        if (!node->isA("QuonBasicLogicalDrive")) continue;
        // The hard drive is looked up with its array and logical-drive parts unset, so the address
        // names the drive itself.
        Addr own = hardDrive;
        own.setArrayID(kUnset);
        own.setLogicalDriveID(kUnset);
        auto* d = objectOf<QuonHardDrive>(own, "QuonHardDrive");
        if (!d) return refused();
        // The lock is taken per logical drive and released at the end of each pass; a lock failure
        // returns the hold's refusal right away.
        Hold hold(lock());
        if (!hold.held()) return hold.refusal();
        result = d->createDedicatedSpare(static_cast<QuonBasicLogicalDrive*>(node));
    }
    return result;
}

// off is inverted for the nodes' identify. The class is tested as HardDrive, then LogicalDrive,
// then Adapter, and any other node is refused.
ReturnStructure QuonLib::identifyDevice(Addr a, bool off) {
    RaidObject* node = objectAt(a);
    if (!node) return refused();
    const bool on = !off;
    if (node->isA("HardDrive")) {
        return underLock([&] { return static_cast<HardDrive*>(node)->identify(on); });
    }
    if (node->isA("LogicalDrive")) {
        return underLock([&] { return static_cast<LogicalDrive*>(node)->identify(on); });
    }
    if (node->isA("Adapter")) {
        return underLock([&] { return static_cast<Adapter*>(node)->identify(on); });
    }
    return refused();
}

ReturnStructure QuonLib::setPriority(Addr a, int32_t value, int32_t level) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock([&] { return ld->setPriority(value, level); });
}

ReturnStructure QuonLib::abortTask(Addr a, int32_t value) {
    auto* ld = objectOf<QuonBasicLogicalDrive>(a, "QuonBasicLogicalDrive");
    if (!ld) return refused();
    return underLock([&] { return ld->abortTask(value); });
}

// Refused unless the address names a QuonAdapter; the adapter's spare check runs under the library
// lock.
ReturnStructure QuonLib::checkSpares(Addr a) {
    auto* adapter = objectOf<QuonAdapter>(a, "QuonAdapter");
    if (!adapter) return refused();
    return underLock([&] { return QuonAdapter::checkSpares(adapter); });
}

}  // namespace ubo::drovan
