// The per-adapter cache of the controller's partition list. A reader
// rebuilds it when it is stale; every configuration change marks it stale.
#pragma once

#include <atomic>

namespace ubo {

class CPartitionCache {
  public:
    bool valid() const { return valid_.load(); }
    // A plain store: safe from the event thread without the cache's lock.
    void invalidate() { valid_ = false; }

  protected:
    std::atomic<bool> valid_{false};
};

}  // namespace ubo
