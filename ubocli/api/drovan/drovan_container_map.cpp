// The per-handle container map: the container number of a logical drive is
// the slot of its key among the handle's 24. Drives keep their numbers
// across rebuilds of the tree; a vanished drive frees its number; new drives
// take the lowest free numbers in collection order.
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/addr.h"

namespace ubo {

using namespace drovan;

// Zero means no key everywhere in the map: slotOf treats 0 as a free slot, so a drive whose key is
// 0 (null, a unique id of 0, or a path of three entries or fewer) never gets a container number.
uint32_t DrovanDriveKey(QuonBasicLogicalDrive* ld) {
    if (ld == nullptr) return 0;
    if (ld->getRaidLevel() != kLevelVolume) return ld->getUniqueID();
    // A single-drive volume has no unique id: its place on the controller
    // names it.
    const DevicePath p = ld->getPath();
    if (p.count <= 3) return 0;
    // Example: path[2] = 1 and path[3] = 5 give 0xFF0000 + 256 + 5 = 0xFF0105.
    return 0xFF0000u + 256u * p.path[2] + p.path[3];
}

namespace {

// The first matching slot wins; searched with key 0 it finds the lowest free slot, which is how
// new drives take the lowest free numbers.
int32_t slotOf(const uint32_t* map, uint32_t key) {
    for (uint32_t i = 0; i < kDrovanMapSlots; ++i)
        if (map[i] == key) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t DrovanContainerNumber(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld) {
    const uint32_t key = DrovanDriveKey(ld);
    return key == 0 ? -1 : slotOf(h.containerMap, key);
}

// The key is not looked for before a slot is taken, so callers check DrovanContainerNumber first,
// as findCreated does. A full map is left as it is and the answer is -1.
int32_t DrovanAssignContainerNumber(DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld) {
    const uint32_t key = DrovanDriveKey(ld);
    if (key == 0) return -1;
    const int32_t slot = slotOf(h.containerMap, 0);
    if (slot >= 0) h.containerMap[slot] = key;
    return slot;
}

// Key 0 is never cleared, since it would match a free slot.
void DrovanReleaseContainerNumber(DROVAN_HANDLE& h, uint32_t key) {
    const int32_t slot = slotOf(h.containerMap, key);
    if (key != 0 && slot >= 0) h.containerMap[slot] = 0;
}

int32_t DrovanNumberOfUid(const DROVAN_HANDLE& h, uint32_t uid) {
    return slotOf(h.containerMap, uid);
}

// Every drive is checked and the last match wins; -1 when no drive holds the number.
int32_t DrovanDriveIdOfNumber(const DROVAN_HANDLE& h, QuonAdapter* adapter, uint32_t number) {
    int32_t id = -1;
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        const int32_t n = DrovanContainerNumber(h, ld);
        if (n >= 0 && static_cast<uint32_t>(n) == number) id = ld->getLogicalDriveID();
    }
    return id;
}

// Example: container number 3 gives task id 103; a drive without a number gives 0.
uint32_t DrovanTaskIdOfDrive(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld) {
    const int32_t n = DrovanContainerNumber(h, ld);
    return n < 0 ? 0 : static_cast<uint32_t>(n) + 100;
}

// Two passes over one drive list: first every drive whose key is already in the old map keeps its
// slot, then drives new to the map take the lowest slot still free in the fresh map. Keys of
// vanished drives are not carried over. Example: an old map of A, B, C and a tree of C and D give
// D, 0, C.
void DrovanRebuildContainerMap(DROVAN_HANDLE& h, QuonAdapter* adapter) {
    uint32_t fresh[kDrovanMapSlots] = {};
    const std::vector<QuonBasicLogicalDrive*> lds = DrovanLogicalDrives(adapter);
    for (QuonBasicLogicalDrive* ld : lds) {
        const uint32_t key = DrovanDriveKey(ld);
        const int32_t old = key == 0 ? -1 : slotOf(h.containerMap, key);
        if (old >= 0) fresh[old] = key;
    }
    for (QuonBasicLogicalDrive* ld : lds) {
        const uint32_t key = DrovanDriveKey(ld);
        if (key == 0 || slotOf(h.containerMap, key) >= 0) continue;
        const int32_t slot = slotOf(fresh, 0);
        if (slot >= 0) fresh[slot] = key;
    }
    std::memcpy(h.containerMap, fresh, sizeof fresh);
    h.mapTree = DrovanTreeBuilds();
}

QuonBasicLogicalDrive* DrovanFindContainer(const DROVAN_HANDLE& h, uint32_t number) {
    QuonAdapter* adapter = DrovanFindAdapter(h);
    if (adapter == nullptr) return nullptr;
    const int32_t id = DrovanDriveIdOfNumber(h, adapter, number);
    if (id < 0) return nullptr;
    return dynamic_cast<QuonBasicLogicalDrive*>(DrovanObjectAt(h, id, kUnset, kUnset));
}

// A drive without a number gets UINT32_MAX here, which nextDrive skips as a cursor and sorts last.
void DrovanFillContainerId(const DROVAN_HANDLE& h, QuonBasicLogicalDrive* ld,
                           ORV_CONTAINER_ID& id) {
    id.number = static_cast<uint32_t>(DrovanContainerNumber(h, ld));
    id.uid = DrovanDriveKey(ld);
    id.ownerAdapterId = 0;
}

}  // namespace ubo
