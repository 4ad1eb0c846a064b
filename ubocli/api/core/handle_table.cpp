/*
 * Keeps the process-wide table that maps handles to contexts: a growable array of handle and
 * context pairs, guarded by one mutex that is created on the first lock. Every public routine
 * holds the lock through TableScope for its whole body, so lookups, inserts and removals never
 * interleave. Handles come from a counter that only FreeHandleTable resets. Removal moves the last
 * entry into the freed place, so once anything is removed the table order is no longer the order
 * of insertion.
 */
#include "ubocli/api/core/handle_table.h"

#include <cstdlib>

#include "ubocli/api/engine/partition_cache.h"

namespace ubo {

namespace {

struct HandleEntry {
    ORV_HANDLE handle;
    ORVAPI_CONTEXT* context;
};

// count and capacity are in entries, not bytes; next is the handle the following NewAdapterHandle
// gives out.
struct HandleTable {
    HandleEntry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    ORV_HANDLE next = kFirstAdapterHandle;
    CMutexHandle* mutex = nullptr;
};

HandleTable g_table;
// Creating the table mutex on first use must itself be serialised.
pthread_mutex_t g_createLock = PTHREAD_MUTEX_INITIALIZER;

class TableScope {
  public:
    TableScope() { HandleTableLock(); }
    ~TableScope() { HandleTableUnlock(); }
};

HandleEntry* find(ORV_HANDLE handle) {
    for (uint32_t i = 0; i < g_table.count; ++i)
        if (g_table.entries[i].handle == handle) return &g_table.entries[i];
    return nullptr;
}

}  // namespace

// g_createLock covers only creating and reading the mutex pointer. The wait comes after it is
// released, so a thread blocked on the table does not hold g_createLock.
void HandleTableLock() {
    pthread_mutex_lock(&g_createLock);
    if (g_table.mutex == nullptr) g_table.mutex = faos_CreateMutex(nullptr);
    CMutexHandle* m = g_table.mutex;
    pthread_mutex_unlock(&g_createLock);
    faos_WaitForAndGetMutex(m);
}

void HandleTableUnlock() {
    faos_ReleaseMutex(g_table.mutex);
}

ORV_HANDLE NewAdapterHandle(ORVAPI_CONTEXT* context) {
    TableScope lock;
    // The table grows by 10 entries at a time: the first insert allocates 10 and the eleventh
    // grows it to 20. If realloc fails, the old array stays valid and the caller gets 0, which is
    // below the first handle, 0x1000.
    if (g_table.count == g_table.capacity) {
        uint32_t grown = g_table.capacity + kHandleTableGrowth;
        void* array = std::realloc(g_table.entries, grown * sizeof(HandleEntry));
        if (array == nullptr) return 0;
        g_table.entries = static_cast<HandleEntry*>(array);
        g_table.capacity = grown;
    }
    // Handles are not reused after removal: after 0x1000 and 0x1001 are issued, removing 0x1000
    // still makes the next handle 0x1002.
    ORV_HANDLE handle = g_table.next++;
    g_table.entries[g_table.count++] = {handle, context};
    return handle;
}

ORVAPI_CONTEXT* HandleToContext(ORV_HANDLE handle) {
    TableScope lock;
    HandleEntry* e = find(handle);
    return e ? e->context : nullptr;
}

ORVAPI_CONTEXT* RemoveAdapterHandleGetContext(ORV_HANDLE handle) {
    TableScope lock;
    HandleEntry* e = find(handle);
    if (e == nullptr) return nullptr;
    // The context is read before the last entry is copied over this slot. When e is itself the
    // last entry, the copy is a self-assignment and only the count drops.
    ORVAPI_CONTEXT* context = e->context;
    *e = g_table.entries[--g_table.count];
    return context;
}

bool RemoveAdapterHandle(ORV_HANDLE handle) {
    TableScope lock;
    HandleEntry* e = find(handle);
    if (e == nullptr) return false;
    *e = g_table.entries[--g_table.count];
    return true;
}

// Invalidation runs with the table lock held, so the context cannot be removed from the table in
// the meantime.
void HandleInvalidatePartitionCache(ORV_HANDLE handle) {
    TableScope lock;
    HandleEntry* e = find(handle);
    if (e != nullptr && e->context->partitionCache != nullptr)
        e->context->partitionCache->invalidate();
}

std::vector<ORVAPI_CONTEXT*> HandleTableContexts() {
    TableScope lock;
    std::vector<ORVAPI_CONTEXT*> all;
    for (uint32_t i = 0; i < g_table.count; ++i) all.push_back(g_table.entries[i].context);
    return all;
}

void FreeHandleTable() {
    CMutexHandle* m;
    {
        TableScope lock;
        std::free(g_table.entries);
        g_table.entries = nullptr;
        g_table.count = 0;
        g_table.capacity = 0;
        g_table.next = kFirstAdapterHandle;
        // The pointer is cleared under g_createLock so that the next HandleTableLock creates a
        // fresh mutex. It is destroyed only after the scope above has unlocked it.
        m = g_table.mutex;
    }
    pthread_mutex_lock(&g_createLock);
    g_table.mutex = nullptr;
    pthread_mutex_unlock(&g_createLock);
    faos_DestroyMutex(m);
}

}  // namespace ubo
