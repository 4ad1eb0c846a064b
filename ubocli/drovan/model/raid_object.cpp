/*
 * RaidObject nodes form a tree through a child vector and a parent pointer, which addChild and
 * insertChild set together. getRoot and isAncestorOf climb the parent links, and deleteChildren
 * frees a subtree depth-first, since the destructor deletes no child. getObject picks a search by
 * address type. Logical-drive addresses are looked up across the whole tree by adapter controller
 * ID and drive number. Every other address is matched pre-order from this node with the virtual
 * matches, which the base class answers false.
 */
#include "ubocli/drovan/model/raid_object.h"

#include <cstring>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/model/nodes.h"

namespace ubo::drovan {

RaidObject::RaidObject() {
    trace(kTraceConstruct, "Constructing RaidObject\n");
}

RaidObject::~RaidObject() {
    trace(kTraceDestruct, "Destructing RaidObject\n");
}

// The base only knows its own name; DROVAN_NODE_NAMES in each subclass tests its name and then
// defers here.
bool RaidObject::isA(const char* name) const {
    return std::strcmp(name, "RaidObject") == 0;
}

void RaidObject::addChild(RaidObject* child) {
    children_.push_back(child);
    child->parent_ = this;
}

void RaidObject::insertChild(RaidObject* child, uint16_t index) {
    // Any index at or past the end appends; with 3 children, index 7 puts the child at position 3.
    if (index >= children_.size())
        children_.push_back(child);
    else
        children_.insert(children_.begin() + index, child);
    child->parent_ = this;
}

RaidObject* RaidObject::getRoot() {
    RaidObject* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

bool RaidObject::isAncestorOf(const RaidObject* other) const {
    if (!other) return false;
    // The climb starts at other's parent, so a node is never its own ancestor.
    for (const RaidObject* p = other->parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void RaidObject::deleteChildren() {
    for (RaidObject* child : children_) {
        // The recursion runs before delete so each node's children are freed first.
        child->deleteChildren();
        delete child;
    }
    // Clearing drops the pointers just deleted, so the list never holds freed nodes.
    children_.clear();
}

RaidObject* RaidObject::getObject(const Addr& a) {
    // Only the logical search starts from the root; the other search covers this node's subtree
    // alone.
    return a.getType() == Addr::LOGICAL ? findLogical(a) : findPreOrder(a);
}

RaidObject* RaidObject::getObject(int32_t adapter, int32_t array, int32_t logicalDrive,
                                  int32_t channel, int32_t device) {
    return getObject(Addr(adapter, array, logicalDrive, channel, device));
}

RaidObject* RaidObject::findPreOrder(const Addr& a) {
    // The first match in depth-first order wins, this node before any child.
    if (matches(a)) return this;
    for (RaidObject* child : children_)
        if (RaidObject* found = child->findPreOrder(a)) return found;
    return nullptr;
}

// A logical drive is found anywhere in the tree by adapter and drive number;
// the array it may belong to plays no part.
RaidObject* RaidObject::findLogical(const Addr& a) {
    // The filter is built from the root, so the answer is the same from whichever node the search
    // starts.
    FilterCollection* all = (new FilterCollection(getRoot()))->apply("LogicalDrive", false);
    RaidObject* result = nullptr;
    // The loop ends at the first drive whose adapter controller ID and drive number both match.
    for (int i = 0; i < all->size() && !result; ++i) {
        auto* drive = dynamic_cast<LogicalDrive*>(all->elementAt(i));
        // Entries that are not LogicalDrive objects are skipped rather than treated as a failure.
        if (!drive) continue;
        const Adapter* adapter = drive->getAdapter();
        if (adapter && adapter->getControllerID() == a.getAdapterID() &&
            drive->getLogicalDriveID() == a.getLogicalDriveID())
            result = drive;
    }
    delete all;
    return result;
}

}  // namespace ubo::drovan
