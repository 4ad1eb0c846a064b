/*
 * Builds the context's small locked helpers and implements the event queue. Each helper creates
 * its own mutex in its constructor and destroys it last in its destructor. Insert merges a new
 * adapter event into a queued one when it only repeats it, and otherwise appends a copy; Pop hands
 * out the oldest event under the queue mutex. The context's destructor releases the owned
 * partition cache, PPI table, missing-drive list, adapter mutex and remote connection.
 */
#include "ubocli/api/core/orv_context.h"

#include <cstdlib>
#include <cstring>

#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/missing_disks.h"
#include "ubocli/api/engine/partition_cache.h"

namespace ubo {

CPartitionUidMap::CPartitionUidMap() {
    mutex_ = faos_CreateMutex(nullptr);
}

CPartitionUidMap::~CPartitionUidMap() {
    items_.clear();
    faos_DestroyMutex(mutex_);
}

CApiScratchSlot::CApiScratchSlot() {
    mutex_ = faos_CreateMutex(nullptr);
}

CApiScratchSlot::~CApiScratchSlot() {
    empty();
    faos_DestroyMutex(mutex_);
}

// The buffer held so far is freed before the new one is kept, so the slot holds at most one buffer
// at a time.
void CApiScratchSlot::hold(void* buffer) {
    CAutoMutex lock(mutex_);
    std::free(buffer_);
    buffer_ = buffer;
}

void CApiScratchSlot::empty() {
    CAutoMutex lock(mutex_);
    std::free(buffer_);
    buffer_ = nullptr;
}

namespace {

// Words of an event, counted from the start of its data area.
constexpr size_t kAifData = 32;
// These offsets are relative to byte 32 of the 512-byte event, so the kind word is event byte 32.
constexpr size_t kAifKind = 0;
enum AifKind : uint32_t { kAifEvent = 1, kAifJobProgress = 2 };
// A job's identity and its progress.
constexpr size_t kJobWordA = 8;
constexpr size_t kJobWordB = 24;
constexpr size_t kJobProgress = 32;
// An event's code and the bytes that make two events the same.
constexpr size_t kEventCode = 8;
// The event code at data offset 8 is event byte 40. Two events count as equal when bytes 40
// through 175 match.
constexpr size_t kEventCompared = 136;
// Events that only say "this changed": one queued copy is enough.
constexpr uint32_t kCollapsedEvents[] = {1, 3, 4, 5, 7, 13};

// memcpy reads the word without assuming alignment, in host byte order.
uint32_t dataWord(const uint8_t* aif, size_t offset) {
    uint32_t v;
    std::memcpy(&v, aif + kAifData + offset, sizeof v);
    return v;
}

bool collapsed(uint32_t code) {
    for (uint32_t c : kCollapsedEvents)
        if (c == code) return true;
    return false;
}

}  // namespace

CAifQueue::CAifQueue() {
    mutex_ = faos_CreateMutex(nullptr);
}

CAifQueue::~CAifQueue() {
    {
        CAutoMutex lock(mutex_);
        entries_.clear();
    }
    faos_DestroyMutex(mutex_);
}

void CAifQueue::Insert(const uint8_t* aif) {
    uint32_t kind = dataWord(aif, kAifKind);
    for (Aif& queued : entries_) {
        if (dataWord(queued.data(), kAifKind) != kind) continue;
        // Two reports whose job words at data offsets 8 and 24 match belong to one job. Only the
        // 4-byte progress at offset 32 is copied in, so the queued entry keeps its place in the
        // order.
        if (kind == kAifJobProgress &&
            dataWord(queued.data(), kJobWordA) == dataWord(aif, kJobWordA) &&
            dataWord(queued.data(), kJobWordB) == dataWord(aif, kJobWordB)) {
            std::memcpy(queued.data() + kAifData + kJobProgress, aif + kAifData + kJobProgress, 4);
            return;
        }
        if (kind == kAifEvent) {
            uint32_t code = dataWord(aif, kEventCode);
            // Only the collapsed codes merge; events with any other code are queued every time,
            // even when they are byte-identical.
            if (dataWord(queued.data(), kEventCode) == code && collapsed(code) &&
                std::memcmp(queued.data() + kAifData + kEventCode, aif + kAifData + kEventCode,
                            kEventCompared) == 0)
                return;
        }
    }
    // Reached when no queued entry matched. A failed allocation leaves the queue as it was.
    try {
        Aif copy;
        std::memcpy(copy.data(), aif, kAifSize);
        entries_.push_back(copy);
    } catch (const std::bad_alloc&) {
        // An event that cannot be kept is dropped.
    }
}

bool CAifQueue::Pop(uint8_t* aif) {
    CAutoMutex lock(mutex_);
    if (entries_.empty()) return false;
    std::memcpy(aif, entries_.front().data(), kAifSize);
    entries_.pop_front();
    return true;
}

ORVAPI_CONTEXT::ORVAPI_CONTEXT() = default;

ORVAPI_CONTEXT::~ORVAPI_CONTEXT() {
    // Only the owned pointers are deleted here. The member objects (task list, UID map, event
    // queue, scratch slot) are destroyed after this body in reverse declaration order, and each
    // destroys its own mutex.
    delete partitionCache;
    delete ppiTable;
    delete missingDrives;
    faos_DestroyMutex(adapterMutex);
    adapterMutex = nullptr;
    DeleteRemoteConnection(remoteConnection);
    remoteConnection = nullptr;
}

}  // namespace ubo
