// All nodes at and below a start node, breadth first, narrowed by class name
// or by a filter object.
#pragma once

#include <vector>

#include "ubocli/drovan/model/raid_object.h"

namespace ubo::drovan {

class RaidFilter {
  public:
    virtual bool keep(RaidObject* node) = 0;

  protected:
    ~RaidFilter() = default;
};

class FilterCollection {
  public:
    using Less = bool (*)(RaidObject*, RaidObject*);

    explicit FilterCollection(RaidObject* root);
    virtual ~FilterCollection();
    FilterCollection(const FilterCollection&) = delete;
    FilterCollection& operator=(const FilterCollection&) = delete;

    // Keeps the nodes the filter accepts and takes the filter over: its
    // memory is freed, its destructor does not run.
    virtual FilterCollection* apply(RaidFilter* filter);
    // Keeps the nodes that are of the class; sorts by the class's keys when
    // asked and the name is one of the sortable classes.
    virtual FilterCollection* apply(const char* className, bool sort);
    virtual void sort(Less less);
    virtual void resetFilters();

    void repackResultSet();
    int size() const;
    RaidObject* elementAt(int32_t index) const;

  private:
    RaidObject* root_;
    std::vector<RaidObject*> result_;
    std::vector<RaidObject*> scratch_;
};

}  // namespace ubo::drovan
