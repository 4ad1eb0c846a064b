/*
 * Builds a flat, breadth-first list of a start node and all its descendants, then narrows that
 * list in place. Each apply sets rejected entries to null, and repackResultSet squeezes the nulls
 * out while keeping the surviving order. apply returns this so calls can be chained, and
 * resetFilters brings back the full list. Sorting by class looks the class name up in a table of
 * key functions and sorts by the pair each one returns.
 */
#include "ubocli/drovan/model/filter_collection.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/nodes.h"

namespace ubo::drovan {

namespace {

// Sort keys: a pair compared in order; classes without a second key use 0.
using Key = std::pair<int32_t, int32_t>;
using KeyOf = Key (*)(RaidObject*);

// Each key function answers (0,0) for a node of another type, so such a node sorts with the lowest
// keys.
Key adapterKey(RaidObject* n) {
    auto* a = dynamic_cast<Adapter*>(n);
    return {a ? a->getControllerID() : 0, 0};
}
// Orders devices by channel number, then by device ID; a device with no channel counts as channel
// 0. Example: channel 0 device 5 keys as (0,5) and sorts before channel 1 device 3, which keys as
// (1,3).
Key deviceKey(RaidObject* n) {
    auto* d = dynamic_cast<PhysicalDevice*>(n);
    if (!d) return {0, 0};
    return {d->getChannel() ? d->getChannel()->getChannelID() : 0, d->getDeviceID()};
}
Key arrayKey(RaidObject* n) {
    auto* a = dynamic_cast<Array*>(n);
    return {a ? a->getArrayID() : 0, 0};
}
Key logicalKey(RaidObject* n) {
    auto* l = dynamic_cast<LogicalDrive*>(n);
    return {l ? l->getLogicalDriveID() : 0, 0};
}
Key chunkKey(RaidObject* n) {
    auto* c = dynamic_cast<Chunk*>(n);
    return c ? Key{c->getChannelID(), c->getDeviceID()} : Key{0, 0};
}
Key channelKey(RaidObject* n) {
    auto* c = dynamic_cast<Channel*>(n);
    return {c ? c->getChannelID() : 0, 0};
}

struct SortRow {
    const char* name;
    KeyOf key;
};

// The class names whose collections are sorted, and by what.
constexpr SortRow kSortRows[] = {
    {"Adapter", adapterKey},        {"PhysicalDevice", deviceKey},
    {"CDROMDrive", deviceKey},      {"Enclosure", deviceKey},
    {"HardDrive", deviceKey},       {"OtherDevice", deviceKey},
    {"TapeDrive", deviceKey},       {"Array", arrayKey},
    {"BasicArray", arrayKey},       {"SpannedArray", arrayKey},
    {"LogicalDrive", logicalKey},   {"BasicLogicalDrive", logicalKey},
    {"HLogicalDrive", logicalKey},  {"Chunk", chunkKey},
    {"Channel", channelKey},        {"EthernetInterface", channelKey},
    {"iScsiInterface", channelKey}, {"FibreInterface", channelKey},
    {"SATAChannel", channelKey},    {"SCSIChannel", channelKey},
};

}  // namespace

FilterCollection::FilterCollection(RaidObject* root) : root_(root) {
    trace(kTraceConstruct, "Constructing FilterCollection\n");
    resetFilters();
}

FilterCollection::~FilterCollection() {
    trace(kTraceDestruct, "Destructing FilterCollection\n");
}

FilterCollection* FilterCollection::apply(RaidFilter* filter) {
    trace(kTraceFilter, "FilterCollection::apply(RaidFilter*)\n");
    // Only non-null entries reach keep. A rejected entry becomes null and is removed by the repack
    // below.
    for (RaidObject*& node : result_)
        if (node && !filter->keep(node)) node = nullptr;
    // The collection takes the filter's memory; filters own nothing.
    ::operator delete(static_cast<void*>(filter));
    repackResultSet();
    return this;
}

FilterCollection* FilterCollection::apply(const char* className, bool doSort) {
    tracef(kTraceFilter, "FilterCollection::apply(%s)\n", className);
    for (RaidObject*& node : result_)
        if (node && !node->isA(className)) node = nullptr;
    repackResultSet();
    if (doSort) {
        // Names are matched exactly, so a class not in the table leaves the list in breadth-first
        // order even when sorting is asked. std::sort is not stable, so nodes with equal keys may
        // come out in any order.
        for (const SortRow& row : kSortRows) {
            if (std::strcmp(row.name, className) != 0) continue;
            const KeyOf key = row.key;
            std::sort(result_.begin(), result_.end(),
                      [key](RaidObject* a, RaidObject* b) { return key(a) < key(b); });
            break;
        }
    }
    return this;
}

void FilterCollection::sort(Less less) {
    if (less) std::sort(result_.begin(), result_.end(), less);
}

void FilterCollection::resetFilters() {
    trace(kTraceFilter, "FilterCollection::resetFilters()\n");
    result_.clear();
    result_.push_back(root_);
    // An index loop is used, not a range loop, because push_back grows result_ while it is being
    // walked. Each node's children are appended after every node already queued, which gives
    // breadth-first order starting with the root. root_ must not be null.
    for (size_t i = 0; i < result_.size(); ++i)
        for (RaidObject* child : result_[i]->getChildren()) result_.push_back(child);
    repackResultSet();
}

void FilterCollection::repackResultSet() {
    trace(kTraceFilter, "FilterCollection::repackResultSet\n");
    scratch_.clear();
    // scratch_ is reused between calls to hold the survivors. For example, [A, null, B] becomes
    // [A, B].
    for (RaidObject* node : result_)
        if (node) scratch_.push_back(node);
    result_.clear();
    result_.insert(result_.end(), scratch_.begin(), scratch_.end());
}

int FilterCollection::size() const {
    trace(kTraceFilter, "FilterCollection::size\n");
    return static_cast<int>(result_.size());
}

RaidObject* FilterCollection::elementAt(int32_t index) const {
    tracef(kTraceFilter, "FilterCollection::elementAt(%d)\n", index);
    // An out-of-range index, negative ones included, returns null rather than failing.
    if (index < 0 || index >= static_cast<int32_t>(result_.size())) return nullptr;
    return result_[static_cast<size_t>(index)];
}

}  // namespace ubo::drovan
