/*
 * Builds enclosure nodes for devices that answer INQUIRY, keeping SAF-TE configuration and status
 * for those whose reply carries the marker. QuonSafteManager drives slot indicators through two
 * process-wide maps keyed by adapter id and hex path: each drive's identify start time and each
 * enclosure's last slot-status hash. identify lights or clears a drive's indicator through the
 * enclosures on its channel. writeSlots sends per-slot status bytes to every SAF-TE enclosure
 * under the adapter, and slotsChanged reports when an enclosure's hash moves.
 */
#include "ubocli/drovan/library/quon_enclosure.h"

#include <cstdio>
#include <new>
#include <vector>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/jov_device_commands.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace {

constexpr int kEnclosureInquiryLength = 54;
constexpr int kSafteData = 2048;
constexpr uint8_t kWriteSlotStatus = 0x10;
// Returned by identify when no enclosure accepted the command.
constexpr int kNoIdentify = -9;
// Slot status bits.
constexpr uint8_t kSlotOk = 0x01, kSlotFailed = 0x02, kSlotRebuilding = 0x04, kSlotPfa = 0x40,
                  kSlotFree = 0x80, kSlotHotSpare = 0x01;

int64_t now() {
    sys::SystemTime t;
    sys::os().systemTime(t);
    return t.seconds;
}

// The key depends only on adapter id and path, not on node pointers, so it finds the same entry
// after the tree is rebuilt; snprintf cuts a key longer than 159 characters.
std::string key(int adapterID, const DevicePath& path) {
    char hex[128];
    pathToHex(path, hex, sizeof hex);
    char text[160];
    std::snprintf(text, sizeof text, "Adapter%d,%s", adapterID, hex);
    return text;
}

// The enclosures below a node, in collection order.
std::vector<QuonEnclosure*> enclosuresBelow(RaidObject* node) {
    std::vector<QuonEnclosure*> out;
    // The pointers are copied out before the filtered collection is deleted; they stay nodes of
    // the tree, not owned by the vector.
    FilterCollection* all = (new FilterCollection(node))->apply("QuonEnclosure", false);
    for (int i = 0; i < all->size(); ++i)
        out.push_back(static_cast<QuonEnclosure*>(all->elementAt(i)));
    delete all;
    return out;
}

}  // namespace

QuonEnclosure::QuonEnclosure(Adapter* adapter, Channel* channel, int32_t deviceID,
                             const char* vendor, const char* model, const char* serialNumber,
                             const char* firmwareLevel, int32_t state, const char* fruNumber,
                             const DevicePath& path)
    : Enclosure(adapter, channel, deviceID, vendor, model, serialNumber, firmwareLevel, state,
                fruNumber),
      path_(path) {
    trace(kTraceConstruct, "Constructing QuonEnclosure\n");
}

QuonEnclosure::~QuonEnclosure() {
    trace(kTraceDestruct, "Destructing QuonEnclosure\n");
}

QuonEnclosure* QuonEnclosure::build(const JovSCSIDeviceDef& def, QuonAdapter* adapter,
                                    Channel* channel, const DevicePath& channelPath) {
    const int k = adapter->getControllerID();
    const DevicePath path = devicePathOf(channelPath, def);
    InquiryTexts t;
    if (!readInquiry(k, path, kEnclosureInquiryLength, def.getLun(), t)) return nullptr;
    trace(kTraceBuild, "new QuonEnclosure\n");
    // Enclosures get no identity page: serial "none", FRU empty, state always present.
    auto* enclosure = new QuonEnclosure(adapter, channel, def.getTarget(), t.vendor, t.model,
                                        "none", t.firmwareLevel, QuonHardDrive::kPresent, "", path);
    if (t.safte) {
        JovSafteCommand safte(k, path, kSafteData, true);
        // All three parts must be there; otherwise the data stays invalid and writeSlots skips
        // this enclosure.
        if (safte.succeeded() && safte.getConfig() && safte.getStatus()) {
            // Each part is copied twice: one copy becomes a child node, the other is held through
            // the setters for slot writes.
            enclosure->addChild(new SafteConfig(*safte.getConfig()));
            enclosure->addChild(new SafteStatus(*safte.getStatus()));
            enclosure->setSafteConfig(new SafteConfig(*safte.getConfig()));
            enclosure->setSafteStatus(new SafteStatus(*safte.getStatus()));
            enclosure->setSafteDataValid(true);
        }
    }
    return enclosure;
}

// Function-local statics: created on first use and shared by every adapter of the process.
std::map<std::string, int64_t>& QuonSafteManager::identifyTimers() {
    static std::map<std::string, int64_t> timers;
    return timers;
}

std::map<std::string, int32_t>& QuonSafteManager::slotHash() {
    static std::map<std::string, int32_t> hashes;
    return hashes;
}

std::string QuonSafteManager::makeDeviceKey(QuonHardDrive* drive) {
    return key(drive->getAdapter()->getControllerID(), drive->getDevicePath());
}

std::string QuonSafteManager::makeEnclosureKey(QuonEnclosure* enclosure) {
    return key(enclosure->getAdapter()->getControllerID(), enclosure->getEnclosurePath());
}

void QuonSafteManager::slotBytes(const QuonHardDrive* d, uint8_t* status, uint8_t* second) {
    const int32_t s = d->getState();
    *status = 0;
    *second = 0;
    // A failed drive with a PFA error gives 0x42 with no OK bit, and a good free drive gives 0x81.
    // A good rebuilding drive gives 0x05, and a good hot spare gives 0x01 with 0x01 in the second
    // byte.
    if (!d->getPfaError() && s != QuonHardDrive::kFailed) *status |= kSlotOk;
    if (s == QuonHardDrive::kFailed) *status |= kSlotFailed;
    if (s == QuonHardDrive::kRebuilding) *status |= kSlotRebuilding;
    if (d->getPfaError()) *status |= kSlotPfa;
    if (s == QuonHardDrive::kFree) *status |= kSlotFree;
    if (s == QuonHardDrive::kHotSpare) *second |= kSlotHotSpare;
}

ReturnStructure QuonSafteManager::identify(QuonHardDrive* drive, bool on) {
    auto* adapter = static_cast<QuonAdapter*>(drive->getAdapter());
    if (!adapter || !drive->getChannel()) return ReturnStructure(kRcCheckFailed);
    // Only enclosures under the drive's own channel are asked.
    const std::vector<QuonEnclosure*> enclosures = enclosuresBelow(drive->getChannel());
    if (enclosures.empty()) return ReturnStructure(kRcCheckFailed);
    // Before lighting, the clear pass writes a plain OK to this drive's slot in every SAF-TE
    // enclosure under the adapter.
    if (on) clearSlotStatus(adapter, drive);
    bool done = false;
    for (QuonEnclosure* e : enclosures) {
        JovSafteCommand safte(adapter->getControllerID(), e->getEnclosurePath(), kSafteData, true);
        safte.identify(on, drive->getDeviceID());
        if (safte.succeeded()) done = true;
    }
    // The timer changes only when some enclosure accepted, so a failed identify-on leaves the
    // indicator counted as expired.
    if (done) {
        if (on)
            identifyTimers()[makeDeviceKey(drive)] = now();
        else
            identifyTimers().erase(makeDeviceKey(drive));
    }
    // Turning off always rewrites the slot bytes, whether or not an enclosure accepted.
    if (!on) updateSlotStatus(adapter, drive);
    return ReturnStructure(done ? kRcSuccess : kNoIdentify);
}

bool QuonSafteManager::identifyExpired(QuonHardDrive* drive) {
    const std::string k = makeDeviceKey(drive);
    auto it = identifyTimers().find(k);
    if (it == identifyTimers().end()) return true;
    // Compared as unsigned 32-bit seconds, as the timers are kept.
    const uint32_t elapsed = static_cast<uint32_t>(now()) - static_cast<uint32_t>(it->second);
    // A value equal to the limit still counts as lit. A start of 4294967290 read at 5 after the
    // counter wraps gives 11 elapsed.
    if (elapsed <= kIdentifySeconds) return false;
    // The entry goes before the identify-off call, because that call rewrites the slots and tests
    // this drive's timer again. With the entry gone, that test returns at once instead of
    // repeating the off call.
    identifyTimers().erase(it);
    identify(drive, false);
    return true;
}

ReturnStructure QuonSafteManager::writeSlots(QuonAdapter* adapter, QuonHardDrive* drive,
                                             bool clear) {
    for (QuonEnclosure* e : enclosuresBelow(adapter)) {
        if (!e->getSafteDataValid() || !e->getSafteConfig() || !e->getSafteStatus()) continue;
        const int n = e->getSafteConfig()->slotCount;
        std::vector<uint8_t> data;
        try {
            // One command byte then three bytes per slot, all zero: 8 slots give 25 bytes, with
            // slot i starting at 1 + 3i. On allocation failure, earlier enclosures have already
            // been written.
            data.assign(static_cast<size_t>(3 * n + 1), 0);
        } catch (const std::bad_alloc&) {
            return ReturnStructure(kRcNoNode);
        }
        data[0] = kWriteSlotStatus;
        auto* channel = static_cast<Channel*>(e->getChannel());
        for (int i = 0; i < n; ++i) {
            const int32_t id = e->getSafteStatus()->getSlotDeviceID(i);
            RaidObject* node = channel ? channel->getObject(adapter->getControllerID(), kUnset,
                                                            kUnset, channel->getChannelID(), id)
                                       : nullptr;
            // Slots whose device id finds no node, or a node that is not a QuonHardDrive, keep
            // their zero bytes.
            if (!node || !node->isA("QuonHardDrive")) continue;
            auto* x = static_cast<QuonHardDrive*>(node);
            uint8_t* slot = data.data() + 1 + 3 * i;
            if (clear) {
                // Clearing with no drive given marks every drive slot OK; with a drive given, only
                // its slot.
                if (!drive || x == drive) slot[0] = kSlotOk;
                continue;
            }
            // Every drive's identify timer is tested, so an indicator that
            // has run its time goes off whichever drive was asked for; a
            // slot whose indicator is lit keeps its bytes zero.
            const bool expired = identifyExpired(x);
            // With a drive given, only its slot gets status bytes; the others stay zero.
            if (!expired || (drive && x != drive)) continue;
            slotBytes(x, &slot[0], &slot[1]);
        }
        JovSafteCommand safte(adapter->getControllerID(), e->getEnclosurePath(),
                              static_cast<int>(data.size()), false);
        // The write is sent for every SAF-TE enclosure and its result is not checked, so the call
        // reports success.
        safte.writeSlotStatus(data.data(), static_cast<int>(data.size()));
    }
    return ReturnStructure(kRcSuccess);
}

ReturnStructure QuonSafteManager::updateSlotStatus(QuonAdapter* adapter, QuonHardDrive* drive) {
    return writeSlots(adapter, drive, false);
}

ReturnStructure QuonSafteManager::clearSlotStatus(QuonAdapter* adapter, QuonHardDrive* drive) {
    return writeSlots(adapter, drive, true);
}

bool QuonSafteManager::slotsChanged(QuonAdapter* adapter) {
    bool changed = false;
    for (QuonEnclosure* e : enclosuresBelow(adapter)) {
        JovSafteCommand safte(adapter->getControllerID(), e->getEnclosurePath(), kSafteData, true);
        if (!safte.succeeded()) continue;
        if (safte.readSlotStatus().GetReturnCode() != kRcSuccess) continue;
        const int32_t h = safte.getSlotHash();
        const std::string k = makeEnclosureKey(e);
        auto it = slotHash().find(k);
        // A first reading is stored as the baseline and does not count as a change.
        if (it == slotHash().end()) it = slotHash().emplace(k, h).first;
        if (it->second != h) changed = true;
        // The stored hash follows each read, so one change is reported once.
        it->second = h;
    }
    return changed;
}

}  // namespace ubo::drovan
