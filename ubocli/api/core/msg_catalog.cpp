#include "ubocli/api/core/msg_catalog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "ubocli/api/core/catalog_texts.h"

namespace ubo {

namespace {

// Process-wide catalog state. The mutex guards the build and every copy into
// or out of the pool, so that a thread reading a template slot never sees a
// half-written failure text from another.
struct Catalog {
    std::mutex mu;
    bool built = false;
    uint32_t maxId = 0;
    uint32_t poolSize = 0;
    std::unique_ptr<MSG_CATALOG_ENTRY[]> index;
    std::unique_ptr<char[]> pool;
    MSG_CATALOG_ENTRY* fill = nullptr;  // the entry the build writes next
    uint32_t builds = 0;
};

Catalog& catalog() {
    static Catalog* c = new Catalog();  // never destroyed: usable until exit
    return *c;
}

void loadTexts(Catalog& c) {
    uint32_t offset = 0;
    forEachCatalogText([&](const CatalogText& t) {
        char* slot = c.pool.get() + offset;
        size_t n = std::min<size_t>(std::strlen(t.text), t.slot);
        std::memcpy(slot, t.text, n);
        std::memset(slot + n, 0, t.slot - n + 1);  // NUL tail and the separator
        *c.fill++ = {t.id, t.slot, offset};
        offset += t.slot + 1;
    });
}

void initCatalog(Catalog& c) {
    c.maxId = kMsgMaxId;
    c.poolSize = kMsgPoolSize;
    try {
        c.index.reset(new MSG_CATALOG_ENTRY[c.maxId + 1]);
        c.pool.reset(new char[c.poolSize + 1]);
    } catch (const std::bad_alloc&) {
        // Without memory the catalog stays empty: every lookup answers 4 and
        // callers fall back to their own handling.
        c.index.reset();
        c.pool.reset();
        c.fill = nullptr;
        c.built = true;
        return;
    }
    c.fill = c.index.get();
    loadTexts(c);
    c.built = true;
    ++c.builds;
}

// The stored entry of `id`, or null. Caller holds the mutex.
const MSG_CATALOG_ENTRY* find(Catalog& c, uint32_t id) {
    if (!c.built) initCatalog(c);
    if (id > c.maxId || !c.index) return nullptr;
    for (const MSG_CATALOG_ENTRY* e = c.index.get(); e != c.fill; ++e)
        if (e->id == id) return e;
    return nullptr;
}

}  // namespace

void MsgInitCatalog() {
    Catalog& c = catalog();
    std::lock_guard<std::mutex> g(c.mu);
    if (!c.built) initCatalog(c);
}

void MsgLoadTexts() {
    MsgInitCatalog();
}

int32_t MsgGetText(char* text, uint32_t& size, uint32_t id) {
    Catalog& c = catalog();
    std::lock_guard<std::mutex> g(c.mu);
    const MSG_CATALOG_ENTRY* e = find(c, id);
    if (!e) return kMsgNotFound;
    uint32_t need = e->slotLength + 1;
    if (size < need) {
        size = need;
        return kMsgBufferTooSmall;
    }
    size = need;
    const char* slot = c.pool.get() + e->offset;
    size_t n = strnlen(slot, e->slotLength);
    std::memcpy(text, slot, n);
    std::memset(text + n, 0, need - n);
    return kMsgOk;
}

int32_t MsgSetText(const char* text, uint32_t& size, uint32_t id) {
    Catalog& c = catalog();
    std::lock_guard<std::mutex> g(c.mu);
    const MSG_CATALOG_ENTRY* e = find(c, id);
    if (!e) return kMsgNotFound;
    uint32_t room = e->slotLength;
    if (room < size) size = room;
    char* slot = c.pool.get() + e->offset;
    size_t n = text ? strnlen(text, room) : 0;
    if (n) std::memcpy(slot, text, n);
    std::memset(slot + n, 0, room - n);
    return kMsgOk;
}

int32_t MsgFreeCatalog() {
    Catalog& c = catalog();
    std::lock_guard<std::mutex> g(c.mu);
    if (c.built) {
        c.pool.reset();
        c.index.reset();
        c.fill = nullptr;
    }
    return kMsgOk;
}

MsgCatalogView msgCatalogView() {
    Catalog& c = catalog();
    std::lock_guard<std::mutex> g(c.mu);
    MsgCatalogView v;
    v.entries = c.index.get();
    v.count = c.index ? static_cast<uint32_t>(c.fill - c.index.get()) : 0;
    v.indexRoom = c.index ? c.maxId + 1 : 0;
    v.pool = c.pool.get();
    v.poolBytes = c.pool ? c.poolSize + 1 : 0;
    v.builds = c.builds;
    return v;
}

}  // namespace ubo
