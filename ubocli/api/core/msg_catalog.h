// The message catalog: every fixed text of the storage API and of the
// command-line program under its message id, held in one text pool for the
// life of the process. Built from the constant table on first use; template
// slots are overwritten at run time with the concrete text of a failure.
#pragma once

#include <cstdint>

namespace ubo {

// Results of the catalog routines.
constexpr int32_t kMsgOk = 0;
constexpr int32_t kMsgBufferTooSmall = 1;
constexpr int32_t kMsgNotFound = 4;

constexpr uint32_t kMsgMaxId = 8031;       // bounds the ids a lookup accepts
constexpr uint32_t kMsgPoolSize = 103245;  // slots and their separators

// One index entry of the catalog.
struct MSG_CATALOG_ENTRY {
    uint32_t id;
    uint32_t slotLength;  // bytes, without a terminator
    uint32_t offset;      // where the slot begins in the text pool
};

// Copies the text of message `id` into `text`. On entry `size` is the
// buffer's capacity, terminator included. 0: copied, size = slot length + 1
// (the text, then NUL bytes); 1: buffer too small, size = slot length + 1,
// buffer untouched; 4: no such message, nothing touched.
int32_t MsgGetText(char* text, uint32_t& size, uint32_t id);

// Overwrites the slot of message `id` with the terminated `text`, cut to the
// slot length; the rest of the slot becomes NUL bytes. 0: written, size =
// min(size, slot length); 4: no such message.
int32_t MsgSetText(const char* text, uint32_t& size, uint32_t id);

// Releases the pool and the index (for the end of the process); lookups
// after it answer 4. Always 0.
int32_t MsgFreeCatalog();

// The two steps of the build; called by the first lookup or overwrite.
void MsgInitCatalog();
void MsgLoadTexts();

// Test view of the catalog state: the stored index entries and the pool.
struct MsgCatalogView {
    const MSG_CATALOG_ENTRY* entries = nullptr;
    uint32_t count = 0;      // stored entries (the fill cursor)
    uint32_t indexRoom = 0;  // entries the index has room for
    const char* pool = nullptr;
    uint32_t poolBytes = 0;  // allocated bytes of the pool
    uint32_t builds = 0;     // how often the catalog was built
};
MsgCatalogView msgCatalogView();

}  // namespace ubo
