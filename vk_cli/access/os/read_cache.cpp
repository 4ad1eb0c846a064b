/*
 * Keeps parameter-read replies in one process-wide map under a mutex, keyed by controller, table,
 * id and size. Lookups and stores do nothing while no CommandReadScope lives, and a scope's start
 * and end both empty the map. read_cache_note_request empties it unless the calling thread is
 * inside a ReadOnlyScope.
 */
#include "vk_cli/access/os/read_cache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace vk {

namespace {

using Key = std::tuple<uint8_t, uint16_t, uint16_t, uint32_t>;  // controller, table, id, size

struct Cache {
    std::mutex lock;
    // A count, so nested scopes keep caching until the last one ends, though each start and end
    // still clears.
    int commands = 0;  // live CommandReadScopes
    std::map<Key, std::vector<uint8_t>> replies;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Per thread: a request from another thread outside its own ReadOnlyScope still clears the cache.
thread_local int readsInFlight = 0;

}  // namespace

bool read_cache_find(uint8_t controller, uint16_t table, uint16_t id, uint32_t size, void* out) {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.commands == 0) return false;
    // Size is part of the key, so the same id read with another size misses.
    auto it = c.replies.find(Key{controller, table, id, size});
    if (it == c.replies.end()) return false;
    // An empty reply has no bytes (and its data() may be null): nothing to copy.
    if (size != 0) std::memcpy(out, it->second.data(), size);
    return true;
}

void read_cache_store(uint8_t controller, uint16_t table, uint16_t id, uint32_t size,
                      const void* reply) {
    const uint8_t* p = static_cast<const uint8_t*>(reply);
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.commands == 0) return;
    c.replies[Key{controller, table, id, size}].assign(p, p + size);
}

void read_cache_clear() {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    c.replies.clear();
}

CommandReadScope::CommandReadScope() {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    ++c.commands;
    c.replies.clear();
}

CommandReadScope::~CommandReadScope() {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    --c.commands;
    c.replies.clear();
}

ReadOnlyScope::ReadOnlyScope() {
    ++readsInFlight;
}

ReadOnlyScope::~ReadOnlyScope() {
    --readsInFlight;
}

void read_cache_note_request() {
    if (readsInFlight == 0) read_cache_clear();
}

}  // namespace vk
