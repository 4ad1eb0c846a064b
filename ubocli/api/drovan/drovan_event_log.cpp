// The event thread's step over the adapter's own event log: the entries the
// object library keeps of the controller's events become the API's events
// (configuration changes, failing drives and arrays, rescans) and the
// task-progress reports of the logical drives' verify, rebuild and
// initialisation. Runs under the back-end mutex.
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_channels.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/transport/event_records.h"

namespace ubo {

using namespace drovan;

namespace {

// Store record of the event log: the entry follows the length and type.
constexpr size_t kLogEntry = 6;
// Sense bytes of an event record.
constexpr size_t kSenseKey = kEvSense + 2, kSenseCode = kEvSense + 12;
// This additional sense code is tested twice: under the sense qualifier, and as a device
// information record.
constexpr uint8_t kAscFailurePrediction = 93;
// Qualifiers.
constexpr uint8_t kQualSense = 0, kQualFatalArray = 6, kQualInformation = 7;
// Sense keys of information events.
constexpr uint8_t kKeyManagement = 1, kKeyDevice = 3, kKeyArray = 6;
// kCodeAdded and kCodeRemoved are read under both the device key and the array key;
// kCodeArrayChanged is read only under the array key.
constexpr uint8_t kCodeAdded = 38, kCodeRemoved = 39, kCodeArrayChanged = 130;
// ORV_TASK_DETAILS offsets.
constexpr size_t kTdTask = 0, kTdFunction = 4, kTdKind = 8, kTdBus = 12, kTdTarget = 13,
                 kTdNumber = 20, kTdUid = 24, kTdState = 36, kTdProgress = 40, kTdSpecific1 = 44,
                 kTdSpecific2 = 48;
// Task details begin at byte 8 of a slot's event. Bytes 0 to 3 hold the event class that takeSlot
// writes.
constexpr size_t kBody = 8;
// A row with this function takes no new slot; it updates the slot already kept for the same path.
constexpr uint32_t kFunctionNone = 20;
// Words written at byte 12 of a container-state or failure body.
constexpr uint32_t kWordFailure = 9, kWordRecreateStarted = 4, kWordRecreateDone = 19;

// What one management update does (by additional sense code).
enum class Posts { None, Config, RecreateStarted, RecreateDone, Rescan };
// code is matched against the record's sense code. state is written to kTdState, function selects
// the report for a new slot, posts chooses the events, and changed asks for a container map
// refresh.
struct UpdateRow {
    uint8_t code;
    int32_t state;  // -1: the task state is not touched
    uint32_t function;
    Posts posts;
    bool changed;
};
// The search keeps the last matching row, and each code appears once here. States 2, 3 and 4 end a
// task and free its slot; state 0 keeps the slot.
constexpr UpdateRow kUpdates[] = {
    {1, 4, 20, Posts::None, false},               // verify aborted
    {15, 4, 20, Posts::None, false},              // zero device aborted
    {14, 4, 20, Posts::Config, false},            // recreate aborted
    {16, 0, 17, Posts::RecreateStarted, true},    // recreate started
    {137, 0, 17, Posts::RecreateStarted, false},  // hot-swap recreate started
    {17, 2, 20, Posts::RecreateDone, true},       // recreate completed
    {18, 3, 20, Posts::Config, false},            // recreate failed
    {19, 0, 7, Posts::None, false},               // verify started
    {20, 2, 20, Posts::None, false},              // verify completed
    {21, 3, 20, Posts::None, false},              // verify failed
    {27, 3, 20, Posts::None, false},              // zero device failed
    {22, 0, 20, Posts::None, false},              // verify failed at a block
    {23, 0, 20, Posts::None, false},              // verify fixed a block
    {24, 0, 20, Posts::None, false},              // verify fix failed at a block
    {25, 0, 3, Posts::None, true},                // zero device started
    {26, 2, 20, Posts::None, true},               // zero device completed
    {40, -1, 20, Posts::Rescan, true},            // rescan completed
};

// Fills out with the path getter that matches the object's class and returns true; for any class
// not listed it returns false and leaves out as it was.
bool pathOf(RaidObject* n, DevicePath& out) {
    if (n->isA("QuonHardDrive"))
        out = static_cast<QuonHardDrive*>(n)->getDevicePath();
    else if (n->isA("QuonTapeDrive"))
        out = static_cast<QuonTapeDrive*>(n)->getPath();
    else if (n->isA("QuonCDROMDrive"))
        out = static_cast<QuonCDROMDrive*>(n)->getPath();
    else if (n->isA("QuonSATAChannel"))
        out = static_cast<QuonSATAChannel*>(n)->getDevicePath();
    else if (n->isA("QuonSCSIChannel"))
        out = static_cast<QuonSCSIChannel*>(n)->getDevicePath();
    else if (n->isA("QuonEnclosure"))
        out = static_cast<QuonEnclosure*>(n)->getEnclosurePath();
    else if (n->isA("QuonBasicLogicalDrive"))
        out = static_cast<QuonBasicLogicalDrive*>(n)->getPath();
    else if (n->isA("QuonAdapter"))
        out = static_cast<QuonAdapter*>(n)->getDevicePath();
    else
        return false;
    return true;
}

// Paths match only when their counts are equal and their first a.used() bytes are equal.
bool samePathBytes(const DevicePath& a, const DevicePath& b) {
    return a.count == b.count && std::memcmp(a.path, b.path, static_cast<size_t>(a.used())) == 0;
}

// Searches the classes in kClasses order and returns the first object whose path matches, so a
// hard drive is found before a logical drive with the same path. An empty path returns null
// without searching.
RaidObject* findByPath(QuonAdapter* adapter, const DevicePath& path) {
    static const char* const kClasses[] = {
        "QuonHardDrive",   "QuonTapeDrive", "QuonCDROMDrive",        "QuonSATAChannel",
        "QuonSCSIChannel", "QuonEnclosure", "QuonBasicLogicalDrive", "QuonAdapter"};
    if (path.count == 0) return nullptr;
    for (const char* cls : kClasses)
        for (RaidObject* n : DrovanAll(adapter, cls)) {
            DevicePath p;
            if (pathOf(n, p) && samePathBytes(p, path)) return n;
        }
    return nullptr;
}

// The logical drive whose member the path addresses, or null.
RaidObject* arrayOfMember(QuonAdapter* adapter, DevicePath member) {
    // member is a copy, so trimming it leaves the caller's path intact. A count under 2 would
    // leave no array path, and one above kMaxBytes is refused before it is used as an index.
    // Example: a 3-byte member path drops to count 2, byte 2 is zeroed, and the result is compared
    // with each logical drive's path.
    if (member.count < 2 || member.count > DevicePath::kMaxBytes) return nullptr;
    --member.count;
    member.path[member.count] = 0;
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        const DevicePath p = ld->getPath();
        if (samePathBytes(p, member)) return ld;
    }
    return nullptr;
}

// Gives 0 for null and for any object that is not a PhysicalDevice.
int32_t deviceIdOf(RaidObject* n) {
    return n != nullptr && n->isA("PhysicalDevice") ? static_cast<PhysicalDevice*>(n)->getDeviceID()
                                                    : 0;
}

// The container number and UID of the object when it is a logical drive.
void containerOf(DROVAN_HANDLE& h, RaidObject* n, uint8_t* body) {
    // Writes the container number at byte 0 and the drive key at byte 4 of body. For an object
    // that is not a logical drive, ld is null when both helpers are called.
    auto* ld = n != nullptr && n->isA("QuonBasicLogicalDrive")
                   ? static_cast<QuonBasicLogicalDrive*>(n)
                   : nullptr;
    put32(body, 0, static_cast<uint32_t>(DrovanContainerNumber(h, ld)));
    put32(body, 4, DrovanDriveKey(ld));
}

// A body is always sent as 320 bytes, so each caller's buffer is exactly that size; with no body
// the length is 0.
void postQueue(DROVAN_HANDLE& h, uint32_t bit, const uint8_t* body = nullptr) {
    DrovanPostEvent(h, PostTarget::Queue, bit, body, body ? 320 : 0);
}

// target is cut to one byte at offset 5, and word12 goes at byte 12.
void postTarget(DROVAN_HANDLE& h, uint32_t bit, int32_t target, uint32_t word12) {
    uint8_t body[320] = {};
    body[5] = static_cast<uint8_t>(target);
    put32(body, 12, word12);
    postQueue(h, bit, body);
}

// With a null object the container fields at bytes 0 to 7 stay zero.
void postContainerState(DROVAN_HANDLE& h, RaidObject* object, uint32_t word12) {
    uint8_t body[320] = {};
    if (object != nullptr) containerOf(h, object, body);
    put32(body, 12, word12);
    postQueue(h, kEvContainerState, body);
}

// Sends the 8 bytes at kTdNumber, which takeSlot filled with the container number and drive key,
// then a configuration-changed event.
void postContainerSlot(DROVAN_HANDLE& h, const DrovanProgressSlot& s) {
    uint8_t body[320] = {};
    std::memcpy(body, s.event + kBody + kTdNumber, 8);
    postQueue(h, kEvContainer, body);
    postQueue(h, kEvConfigChanged);
}

bool inList(uint32_t f, std::initializer_list<uint32_t> list) {
    for (uint32_t v : list)
        if (v == f) return true;
    return false;
}

// A free slot for the task of `object` with function code f; null when the
// code or the object's class has no report.
DrovanProgressSlot* takeSlot(DROVAN_HANDLE& h, const DevicePath& path, RaidObject* object,
                             uint32_t f) {
    // Uses the first free slot. Nothing is written to the table until the end, so every early
    // return leaves the slot free.
    DrovanProgressSlot* slot = nullptr;
    for (DrovanProgressSlot& s : h.progressTable->slots)
        if (!s.inUse) {
            slot = &s;
            break;
        }
    if (slot == nullptr || object == nullptr) return nullptr;
    DrovanProgressSlot fresh;
    fresh.path = path;
    uint8_t* body = fresh.event + kBody;
    put32(fresh.event, 0, eventClass(kEvTaskProgress));
    // Functions 0, 1, 2 and 12 need a hard drive. Channel type 1 gives kind 2, type 0 gives kind
    // 0, and any other type or a missing channel gives kind 1. A missing channel also sets bus
    // 255.
    if (inList(f, {0, 1, 2, 12})) {
        if (!object->isA("QuonHardDrive")) return nullptr;
        auto* drive = static_cast<QuonHardDrive*>(object);
        Channel* ch = drive->getChannel();
        const int32_t type = ch ? ch->getChannelType() : -1;
        put32(body, kTdKind, type == 1 ? 2 : type == 0 ? 0 : 1);
        body[kTdBus] = ch ? static_cast<uint8_t>(ch->getChannelID()) : 255;
        body[kTdTarget] = static_cast<uint8_t>(drive->getDeviceID());
        put32(body, kTdTask, static_cast<uint32_t>(drive->getDeviceID()));
    } else if (inList(f, {3, 4, 5, 7, 8, 9, 14, 15, 16, 17, 18, 21})) {
        if (!object->isA("QuonBasicLogicalDrive")) return nullptr;
        auto* ld = static_cast<QuonBasicLogicalDrive*>(object);
        put32(body, kTdTask, DrovanTaskIdOfDrive(h, ld));
        containerOf(h, ld, body + kTdNumber);
        fresh.containerTask = true;
        const int32_t level = ld->getRaidLevel();
        // Functions 7/9 and 8/17 are picked by RAID level, and any other level gets 20. Example: f
        // 9 on a mirror becomes 7, f 17 on RAID 5 becomes 8.
        if (f == 7 || f == 9) f = level == kLevelMirror ? 7 : level == kLevelRaid5 ? 9 : 20;
        if (f == 8 || f == 17) f = level == kLevelMirror ? 17 : level == kLevelRaid5 ? 8 : 20;
    } else {
        return nullptr;
    }
    put32(body, kTdFunction, f);
    fresh.inUse = true;
    *slot = fresh;
    return slot;
}

// Returns the first in-use slot whose path matches, or null.
DrovanProgressSlot* slotWithPath(DROVAN_HANDLE& h, const DevicePath& path) {
    for (DrovanProgressSlot& s : h.progressTable->slots)
        if (s.inUse && samePathBytes(s.path, path)) return &s;
    return nullptr;
}

// The object's per cent now; false when its progress cannot be read.
bool percentOf(RaidObject* object, int32_t& percent) {
    // Objects that are not logical drives report 0 per cent and success, so their tasks show 0
    // until they end.
    percent = 0;
    if (object == nullptr || !object->isA("QuonBasicLogicalDrive")) return true;
    Progress p;
    if (DrovanReadProgress(static_cast<QuonBasicLogicalDrive*>(object), p) != ORV_STS_OK)
        return false;
    percent = p.getPercent();
    return true;
}

void managementUpdate(DROVAN_HANDLE& h, const DevicePath& absolute, RaidObject* object,
                      uint8_t code, bool& changed) {
    // Looks up the row for code; codes the table lacks do nothing. Events are posted first. For
    // rows with a state, the slot is then updated, reported and, for states 2 to 4, freed.
    const UpdateRow* row = nullptr;
    for (const UpdateRow& r : kUpdates)
        if (r.code == code) row = &r;
    if (row == nullptr) return;
    switch (row->posts) {
        case Posts::None:
            break;
        case Posts::Config:
            postQueue(h, kEvConfigChanged);
            break;
        case Posts::RecreateStarted:
            postContainerState(h, object, kWordRecreateStarted);
            postQueue(h, kEvConfigChanged);
            break;
        case Posts::RecreateDone:
            postContainerState(h, object, kWordRecreateDone);
            break;
        case Posts::Rescan:
            postQueue(h, kEvRescanDone);
            postQueue(h, kEvConfigChanged);
            ++h.rescanEvents;
            break;
    }
    // Only ever sets changed, so a true value from earlier in the record is kept.
    changed = changed || row->changed;
    if (row->state < 0) return;
    DrovanProgressSlot* slot = nullptr;
    // A row that starts a task takes a new slot, and its container slot event is posted at once.
    // Every other row looks for the slot of an earlier start by path. If no slot is found, the
    // update posts nothing further.
    if (row->function != kFunctionNone) {
        slot = takeSlot(h, absolute, object, row->function);
        if (slot != nullptr && slot->containerTask) postContainerSlot(h, *slot);
    } else {
        slot = slotWithPath(h, absolute);
    }
    if (slot == nullptr) return;
    uint8_t* body = slot->event + kBody;
    // Codes 22 to 24 each add one to the block count in kTdSpecific1. Code 22 also sets bit 4 in
    // kTdSpecific2.
    if (code >= 22 && code <= 24) put32(body, kTdSpecific1, get32(body, kTdSpecific1) + 1);
    if (code == 22) put32(body, kTdSpecific2, get32(body, kTdSpecific2) | 4);
    const uint32_t s = static_cast<uint32_t>(row->state);
    put32(body, kTdState, s);
    // A progress read that fails leaves what the slot last reported.
    int32_t percent = 0;
    // Progress is in tenths of a per cent: state 2 sets 1000 (100.0%), and 37% becomes 370. States
    // 3 and 4 keep the last value.
    if (s == 2)
        put32(body, kTdProgress, 1000);
    else if (s != 3 && s != 4 && percentOf(object, percent))
        put32(body, kTdProgress, static_cast<uint32_t>(percent) * 10);
    // The event is queued before the slot is cleared. An ending state is therefore reported once,
    // together with its container slot event for logical drive tasks.
    h.eventQueue.enqueue(slot->event);
    if (s >= 2 && s <= 4) {
        if (slot->containerTask) postContainerSlot(h, *slot);
        *slot = DrovanProgressSlot{};
    }
}

// The record's path is relative to the adapter and is appended to the adapter's own path. An
// unknown object triggers one map refresh and a fresh adapter lookup before the object is searched
// for again. refreshed stops a second refresh at the end.
void processRecord(DROVAN_HANDLE& h, QuonAdapter* adapter, const uint8_t* record) {
    const DevicePath recordPath = DevicePath::fromBytes(record + kEvPath);
    const DevicePath absolute = appendPath(adapter->getDevicePath(), recordPath);
    RaidObject* object = findByPath(adapter, absolute);
    bool refreshed = false;
    if (object == nullptr) {
        DrovanRefreshContainerMap(h);
        refreshed = true;
        adapter = DrovanFindAdapter(h);
        if (adapter == nullptr) return;
        object = findByPath(adapter, absolute);
    }
    const uint8_t qualifier = record[kEvQualifier];
    const uint8_t key = record[kSenseKey] & 0x0F, code = record[kSenseCode];
    bool changed = false;
    // When nothing matches the full path, the path without its last byte is tried. If that also
    // fails, the record is dropped.
    if (qualifier == kQualSense && code == kAscFailurePrediction) {
        if (object == nullptr) {
            DevicePath shorter = absolute;
            if (shorter.count > 0) --shorter.count;
            object = findByPath(adapter, shorter);
            if (object == nullptr) return;
        }
        postTarget(h, kEvFailurePredicted, deviceIdOf(object), 2);
    } else if (qualifier == kQualFatalArray) {
        if (object != nullptr) {
            postContainerState(h, nullptr, kWordFailure);
            uint8_t body[320] = {};
            containerOf(h, object, body);
            postQueue(h, kEvDevice, body);
            changed = true;
        }
    } else if (qualifier == 2 || qualifier == 3 || qualifier == 4 || qualifier == 5 ||
               qualifier == 9) {
        // A member is addressed by its array's path followed by the
        // member's byte: the array is the path without its last byte.
        if (RaidObject* ld = arrayOfMember(adapter, absolute)) {
            postContainerState(h, ld, kWordFailure);
            changed = true;
        }
    } else if (qualifier == kQualInformation) {
        if (key == kKeyManagement) {
            // The controller addresses a rebuild's records to the member it
            // rebuilds: the task is its array's, and so is the report.
            if (object == nullptr || !object->isA("QuonBasicLogicalDrive"))
                if (RaidObject* ld = arrayOfMember(adapter, absolute)) object = ld;
            // A logical drive's task is keyed by its own path, the same key progressPoll uses, so
            // the log and the poll share one slot.
            DevicePath taskPath = absolute;
            if (object != nullptr && object->isA("QuonBasicLogicalDrive"))
                taskPath = static_cast<QuonBasicLogicalDrive*>(object)->getPath();
            managementUpdate(h, taskPath, object, code, changed);
        } else if (key == kKeyDevice) {
            if (code == kCodeAdded) {
                postQueue(h, kEvConfigChanged);
                changed = true;
            } else if (code == kCodeRemoved && object != nullptr) {
                postQueue(h, kEvConfigChanged);
                postTarget(h, kEvDevice, deviceIdOf(object), 0);
                changed = true;
            } else if (code == kAscFailurePrediction && object != nullptr) {
                postTarget(h, kEvFailurePredicted, deviceIdOf(object), 0);
            }
        } else if (key == kKeyArray) {
            if (code == kCodeAdded) {
                postQueue(h, kEvConfigChanged);
                changed = true;
            } else if (code == kCodeRemoved || code == kCodeArrayChanged) {
                postQueue(h, kEvConfigChanged);
                uint8_t body[320] = {};
                // The device event carries bytes 2 and 3 of the record's relative path at offsets
                // 4 and 5.
                body[4] = recordPath.path[2];
                body[5] = recordPath.path[3];
                postQueue(h, kEvDevice, body);
                changed = true;
            }
        }
    }
    // Any change refreshes the container map once per record, unless the lookup above already did.
    if (changed && !refreshed) DrovanRefreshContainerMap(h);
}

// Does nothing unless this is the table's first poll or some slot is in use. Each running task of
// a logical drive is reported only when its tenths of a per cent change. Slots are freed only by
// the log's end records.
void progressPoll(DROVAN_HANDLE& h, QuonAdapter* adapter) {
    DrovanProgressTable& t = *h.progressTable;
    bool busy = false;
    for (const DrovanProgressSlot& s : t.slots) busy = busy || s.inUse;
    if (!t.firstPass && !busy) return;
    t.firstPass = false;
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        Progress p;
        // Drives whose progress cannot be read, or whose status is 0, are skipped.
        if (ld->getProgress(&p).GetReturnCode() != kRcSuccess || p.getStatus() == 0) continue;
        const uint32_t f = DrovanTaskFunctionCode(p.getType(), ld->getRaidLevel());
        const DevicePath path = ld->getPath();
        DrovanProgressSlot* slot = slotWithPath(h, path);
        // A task found running without a start record in the log gets a slot here, if its function
        // code has a report.
        if (slot == nullptr) slot = takeSlot(h, path, ld, f);
        if (slot == nullptr || p.getStatus() != kProgressRunning) continue;
        uint8_t* body = slot->event + kBody;
        const uint32_t progress = static_cast<uint32_t>(p.getPercent()) * 10;
        if (get32(body, kTdProgress) == progress) continue;
        put32(body, kTdState, 0);
        put32(body, kTdProgress, progress);
        h.eventQueue.enqueue(slot->event);
    }
}

}  // namespace

// On the first pass the log is only read up to its end, so old entries are never turned into
// events, and the container map is then built once. Later passes poll progress first and then look
// up the adapter again, ending the step if it is gone.
void DrovanAdapterLogStep(DROVAN_HANDLE& h, bool firstPass) {
    QuonAdapter* adapter = DrovanFindAdapter(h);
    if (adapter == nullptr) return;
    if (!firstPass) {
        progressPoll(h, adapter);
        adapter = DrovanFindAdapter(h);
        if (adapter == nullptr) return;
    }
    std::vector<ByteBuffer> records;
    const ReturnStructure r = adapter->getEventRecords(h.nextAdapterLogSeq, records);
    if (r.GetReturnCode() != kRcSuccess || records.empty()) return;
    for (const ByteBuffer& rec : records) {
        // Records too short to hold an entry are skipped without moving the sequence forward.
        if (rec.getLength() < static_cast<int32_t>(kLogEntry + kEventEntrySize)) continue;
        uint8_t entry[kEventEntrySize];
        std::memcpy(entry, rec.getData() + kLogEntry, sizeof entry);
        // The log's numbers wrap: after 0xFFFFFFFF every entry is at or past
        // 0, and those before the wrap have been taken already.
        const uint32_t sequence = get32(entry, kEntSequence);
        // Once a sequence is known, entries before the next expected number are skipped.
        if (h.adapterLogSeqSet && !DrovanSeqAtOrAfter(sequence, h.nextAdapterLogSeq)) continue;
        // Entries that are absent, the wrong size or read on the first pass still move the
        // sequence past themselves.
        if (get32(entry, kEntPresent) != 0 && get32(entry, kEntSize) == kEventEntrySize &&
            !firstPass) {
            // Each record may rebuild the tree: the adapter is found anew.
            if (QuonAdapter* a = DrovanFindAdapter(h)) processRecord(h, a, entry + kEntRecord);
        }
        // At 0xFFFFFFFF the next expected number wraps to 0, which DrovanSeqAtOrAfter accepts as
        // later.
        h.nextAdapterLogSeq = sequence + 1;
        h.adapterLogSeqSet = true;
    }
    if (firstPass) DrovanRefreshContainerMap(h);
}

}  // namespace ubo
