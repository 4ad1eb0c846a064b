// The adapter's event log: the controller hands out each event once, so
// every fetch keeps them in a store that all processes share, numbered on;
// readers are served from the store. Every process that fetches also
// answers the controller's requests and runs the periodic check with the
// automatic failover, whatever access its adapters were opened with.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ubocli/drovan/library/library_steps.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/transport/event_records.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

namespace {

// A log record: payload length, type, then the 104-byte event entry.
constexpr int kRecLength = 0, kRecType = 4, kRecPayload = 6;
constexpr uint32_t kCheckSeconds = 14;  // a check runs when more have passed
constexpr int32_t kLimitGlobalSpares = 10, kLimitSparesPerArray = 11;
constexpr int32_t kDetailNoSpares = 20;
constexpr int32_t kDegraded = 3;
constexpr int kMembersInPage = 4;

// The controller's requests to the host (sense key 6) and the one
// notification the library answers (key 1).
constexpr uint8_t kKeyNotice = 1, kKeyRequest = 6;
constexpr uint8_t kZeroDeviceCompleted = 0x1A, kStateDirty = 0x20, kNeedsInitialize = 0x51,
                  kNeedsVerify = 0x52, kNeedsRebuild = 0x53, kNeedsVerifyAutofix = 0x55,
                  kNeedsVerifyAutofixQuiet = 0x57, kNeedsVerifyQuiet = 0x58;
struct VerifyRow {
    uint8_t code;
    bool autofix, notification;
};
constexpr VerifyRow kVerifies[] = {{kStateDirty, true, false},
                                   {kNeedsVerify, false, true},
                                   {kNeedsVerifyAutofix, true, true},
                                   {kNeedsVerifyAutofixQuiet, true, false},
                                   {kNeedsVerifyQuiet, false, false}};
constexpr int kInitializeMode = 1;

LinuxLocker* libraryLock = nullptr;

const uint8_t* entryOf(const StorShMem::Record& r) {
    return r.data() + kRecPayload;
}
uint32_t sequenceOf(const uint8_t* entry) {
    return wire::le32(entry + kEntSequence);
}
bool entryValid(const uint8_t* entry) {
    return eventRecordValid(entry + kEntRecord);
}

// Takes the library lock around state-changing work whose caller does not
// hold it, so that two processes never start the same failover.
// Without the lock the work is not done.
class LibraryHold {
  public:
    LibraryHold() : lock_(libraryLock), held_(lock_ == nullptr || lock_->lock()) {}
    ~LibraryHold() {
        if (lock_ && held_) lock_->unlock();
    }
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;
    bool held() const { return held_; }
    ReturnStructure refusal() const { return lock_->notLocked(); }

  private:
    LinuxLocker* lock_;
    bool held_;
};

}  // namespace

void QuonAdapter::setLibraryLock(LinuxLocker* lock) {
    libraryLock = lock;
}

std::map<int32_t, uint32_t>& QuonAdapter::lastRecoveryTime() {
    static std::map<int32_t, uint32_t> times;
    return times;
}

ReturnStructure QuonAdapter::updateEventLog() {
    // The controller hands out each event once: it is asked under the
    // store's lock when that can be had, so that every event it hands out is
    // numbered and kept before another process appends. Its requests are
    // answered at every fetch, whether or not the log could keep the events;
    // what it could not keep the store reports.
    std::unique_ptr<JovGetEvents> events;
    eventLog_->appendAll(
        [&](const std::deque<StorShMem::Record>& log, std::vector<StorShMem::Record>& added) {
            events = std::make_unique<JovGetEvents>(getControllerID(), devicePath_);
            if (!events->succeeded()) return;
            uint32_t next = 0;
            for (const StorShMem::Record& r : log)
                if (entryValid(entryOf(r))) next = sequenceOf(entryOf(r)) + 1;
            const int count = events->getCount();
            for (int i = 0; i < count; ++i) {
                if (!events->isValid(i)) continue;
                uint8_t entry[kEventEntrySize];
                events->getEvent(i, entry);
                wire::put32(entry + kEntSequence, next++);
                StorShMem::Record& out = added.emplace_back();
                wire::put32(out.data() + kRecLength, kEventEntrySize);
                wire::put16(out.data() + kRecType, 0);
                std::memcpy(out.data() + kRecPayload, entry, kEventEntrySize);
            }
        });
    if (!events->succeeded()) return events->getResult();
    processEvents(events->getData());
    return events->getResult();
}

void QuonAdapter::processEvents(const uint8_t* list) {
    const int key = getControllerID();
    const int count = eventListCount(list);
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = list + kEventListFirst + kEventRecordSize * i;
        // Every event is answered, one the log leaves out too; but a path
        // that does not fit behind the adapter's names no object, and no
        // command goes out without its object.
        const DevicePath own = DevicePath::fromBytes(record + kEvPath);
        if (own.count > DevicePath::kMaxBytes ||
            devicePath_.count + own.count > DevicePath::kMaxBytes)
            continue;
        const uint8_t senseKey = record[kEvSense + 2] & 0x0F, code = record[kEvSense + 12];
        const DevicePath object = appendPath(devicePath_, own);
        if (senseKey == kKeyNotice && code == kZeroDeviceCompleted) {
            JovBlockUnblockIO unblock(key, object);
            unblock.unblock();
            continue;
        }
        if (senseKey != kKeyRequest) continue;
        for (const VerifyRow& v : kVerifies) {
            if (v.code != code) continue;
            JovServiceVerifyDevice verify(key, object, v.autofix, v.notification);
            verify.send();
        }
        if (code == kNeedsInitialize) {
            blockIO(key, object);
            JovInitializeArray init(key, object, kInitializeMode);
            init.send();
        } else if (code == kNeedsRebuild) {
            JovDeviceFuncPage page(key, object);
            if (!page.succeeded()) continue;
            for (int k = 0; k < kMembersInPage; ++k) {
                if (page.page().getMemberEntry(k) != 1) continue;
                JovRecreateDevice recreate(key,
                                           appendPath(object, DevicePath{static_cast<uint8_t>(k)}));
                recreate.send();
                break;
            }
        }
    }
}

ReturnStructure QuonAdapter::getEventLog(uint32_t first, char** text) {
    const ReturnStructure r = updateEventLog();
    periodicCheck();
    std::string out = *text ? *text : "";
    if (failed(r)) {
        out += "<EventLog/>";
    } else {
        out += "<EventLog>";
        const int n = eventLog_->getCount();
        StorShMem::Record rec;
        for (int i = 0; i < n; ++i) {
            eventLog_->getRecord(i, rec.data());
            const uint8_t* entry = entryOf(rec);
            if (sequenceOf(entry) >= first && entryValid(entry)) appendEventXml(out, entry);
        }
        out += "</EventLog>";
    }
    auto* replaced = new char[out.size() + 1];
    std::memcpy(replaced, out.c_str(), out.size() + 1);
    delete[] * text;
    *text = replaced;
    return r;
}

ReturnStructure QuonAdapter::getEventRecords(uint32_t first, std::vector<ByteBuffer>& records) {
    ReturnStructure r;
    {
        // The caller does not hold the library lock here.
        LibraryHold hold;
        if (!hold.held()) return hold.refusal();
        r = updateEventLog();
        periodicCheck();
    }
    if (failed(r)) return r;
    const int n = eventLog_->getCount();
    StorShMem::Record rec;
    for (int i = 0; i < n; ++i) {
        eventLog_->getRecord(i, rec.data());
        if (sequenceOf(entryOf(rec)) >= first)
            records.emplace_back(StorShMem::kRecordSize, rec.data());
    }
    return r;
}

void QuonAdapter::periodicCheck() {
    const uint32_t now = nowSeconds();
    uint32_t& last = lastRecoveryTime()[getControllerID()];
    if (now - last <= kCheckSeconds) return;
    last = now;
    QuonSafteManager::updateSlotStatus(this, nullptr);
    if (QuonSafteManager::slotsChanged(this)) rescan(true);
    Progress progress;
    if (failed(getProgress(&progress)) || progress.getStatus() != 0) return;
    startFailover();
}

ReturnStructure QuonAdapter::startFailover() {
    if (getLimit(kLimitSparesPerArray) == 0 && getLimit(kLimitGlobalSpares) == 0)
        return refusal(kDetailNoSpares);
    FilterCollection* lds = (new FilterCollection(this))->apply("QuonBasicLogicalDrive", false);
    FilterCollection* drives = (new FilterCollection(this))->apply("QuonHardDrive", false);
    ReturnStructure result(kRcSuccess);
    bool done = false;
    for (int i = 0; i < lds->size() && !done; ++i) {
        auto* ld = static_cast<QuonBasicLogicalDrive*>(lds->elementAt(i));
        if (ld->getState() != kDegraded) continue;
        // Dedicated spares first, then the global ones.
        for (int pass = 0; pass < 2 && !done; ++pass) {
            for (int j = 0; j < drives->size() && !done; ++j) {
                auto* h = static_cast<QuonHardDrive*>(drives->elementAt(j));
                if (h->getState() != QuonHardDrive::kHotSpare) continue;
                const int32_t owner = h->getArrayUniqueID();
                const bool fits = pass == 0 ? static_cast<uint32_t>(owner) == ld->getUniqueID()
                                            : owner == 0 || owner == -1;
                if (!fits) continue;
                const ReturnStructure r = h->replaceMissingMember(ld);
                if (!failed(r)) {
                    result = r;
                    done = true;
                }
            }
        }
    }
    delete drives;
    delete lds;
    return result;
}

ReturnStructure QuonAdapter::checkSpares(RaidObject* node) {
    const int key = node->isA("Adapter") ? static_cast<Adapter*>(node)->getControllerID() : -1;
    ReturnStructure result(kRcSuccess);
    uint32_t removed = 0;
    FilterCollection* drives = (new FilterCollection(node))->apply("QuonHardDrive", false);
    for (int i = 0; i < drives->size(); ++i) {
        auto* h = static_cast<QuonHardDrive*>(drives->elementAt(i));
        if (h->getState() != QuonHardDrive::kHotSpare) continue;
        JovTestUnitReady tur(key, h->getDevicePath());
        if (!tur.completed() || tur.isReady()) continue;
        if (h->getArrayUniqueID() == -1)
            h->deleteGlobalSpare();
        else
            h->deleteDedicatedSpare();
        ++removed;
    }
    delete drives;
    result.SetUnsignedReturnValue(static_cast<int32_t>(removed));
    return result;
}

ReturnStructure QuonAdapter::createLogicalDrive(QuonAdapter* adapter, const Addr& a,
                                                LogicalDriveSpec& spec) {
    switch (spec.raidLevel) {
        case 0:
        case 1:
        case 9:
        case 15:
            return QuonBasicLogicalDrive::create(adapter, a, spec);
        default:
            return ReturnStructure(kRcNotProvided);
    }
}

}  // namespace ubo::drovan
