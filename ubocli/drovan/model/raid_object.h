// The node class of the object tree that describes the Drovan adapters.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ubocli/drovan/model/addr.h"

namespace ubo::drovan {

class Writer;

class RaidObject {
  public:
    RaidObject();
    // Releases the child list but deletes no child: deleteChildren does that.
    virtual ~RaidObject();
    RaidObject(const RaidObject&) = delete;
    RaidObject& operator=(const RaidObject&) = delete;

    virtual bool matches(const Addr&) const { return false; }
    // True for this class's name and every ancestor class's name.
    virtual bool isA(const char* name) const;
    virtual void writeAttributes(Writer&) {}
    virtual const char* getClassName() const { return "RaidObject"; }
    virtual const char* getElementName() const { return getClassName(); }

    void addChild(RaidObject* child);
    void insertChild(RaidObject* child, uint16_t index);
    std::vector<RaidObject*> getChildren() const { return children_; }
    RaidObject* getChild(int32_t index) const { return children_.at(static_cast<size_t>(index)); }
    int getChildCount() const { return static_cast<int>(children_.size()); }
    RaidObject* getParent() const { return parent_; }
    void setParent(RaidObject* parent) { parent_ = parent; }
    RaidObject* getRoot();
    bool isAncestorOf(const RaidObject* other) const;
    // Deletes the whole subtree below this node, bottom-up.
    void deleteChildren();

    RaidObject* getObject(const Addr& a);
    RaidObject* getObject(int32_t adapter, int32_t array, int32_t logicalDrive, int32_t channel,
                          int32_t device);

  private:
    RaidObject* findPreOrder(const Addr& a);
    RaidObject* findLogical(const Addr& a);

    std::vector<RaidObject*> children_;
    RaidObject* parent_ = nullptr;
};

}  // namespace ubo::drovan

// The three name operations every node class gives: its class name, its XML
// element name, and isA, which asks the base class for any other name.
#define DROVAN_NODE_NAMES(Class, Element, Base)                  \
    bool isA(const char* name) const override {                  \
        return std::strcmp(name, Class) == 0 || Base::isA(name); \
    }                                                            \
    const char* getClassName() const override {                  \
        return Class;                                            \
    }                                                            \
    const char* getElementName() const override {                \
        return Element;                                          \
    }
