// The process's list of held adapter locks and the adapter-level operations.
#include <cstdint>
#include <cstring>

#include "ubocli/os/adapter_lock.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/debug_texts.h"

namespace ubo {

// Only writes a level-4 LOCK trace line. Entries are linked in later by addAdapter, never here.
CAdapterLockHandler::CAdapterLockHandler() {
    OrvUxDbgPrint(kDbgLock, 4, "<> CAdapterLockHandler\n");
}

// This runs when the static list from AdapterLockList is destroyed at exit. It walks every entry
// from head and closes each one's lock. An ORV_STATUS thrown by one close is swallowed, so the
// walk still reaches the remaining entries.
CAdapterLockHandler::~CAdapterLockHandler() {
    // The objects stay; their descriptors close, which drops the locks.
    for (CLock* l = head; l != nullptr; l = l->next) {
        try {
            CloseLock(*l);
        } catch (ORV_STATUS) {
        }
    }
}

// The list is a function-local static, built on the first call and shared by every caller after
// that. Its destruction at exit runs the destructor above.
CAdapterLockHandler& AdapterLockList() {
    static CAdapterLockHandler list;
    return list;
}

namespace {

// Addresses as the list's trace lines print them.
unsigned shortAddress(const void* p) {
    // The address is cut to unsigned, so on a 64-bit host the trace shows only its low bits.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}
unsigned long longAddress(const void* p) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}
const char* foundText(const CLock* found) {
    return found ? "TRUE" : "FALSE";
}

}  // namespace

// This is a linear search from head that compares paths with strcmp. The first entry whose path
// equals lock.path is the match, so ids and descriptors never affect matching. When predecessor is
// given, it receives the entry before the match. It receives nullptr both when the match is the
// head and when nothing matches; callers tell the two apart by the return value.
CLock* findAdapterInList(CAdapterLockHandler& list, const CLock& lock, CLock** predecessor) {
    OrvUxDbgPrint(kDbgLock, 4, "-> findAdapterInList (%d:%s), (FD=%d), (T=0x%x), (N=0x%x)\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, shortAddress(&lock),
                  shortAddress(lock.next));
    CLock* prev = nullptr;
    CLock* found = nullptr;
    // prev trails l by one step, so at the break it names the match's predecessor.
    for (CLock* l = list.head; l != nullptr; prev = l, l = l->next) {
        int nMatch = std::strcmp(l->path, lock.path);
        OrvUxDbgPrint(kDbgLock, 4, "-- findAdapterInList, nMatch = %d ('%s', '%s')\n", nMatch,
                      l->path, lock.path);
        if (nMatch == 0) {
            found = l;
            break;
        }
    }
    if (predecessor) *predecessor = found ? prev : nullptr;
    OrvUxDbgPrint(kDbgLock, 4, "<- findAdapterInList, (P=0x%lx), (T=0x%lx),  found = %s\n",
                  longAddress(found ? prev : nullptr), longAddress(found), foundText(found));
    return found;
}

// Follows next links to the tail and returns nullptr for an empty list. addAdapter calls it only
// after checking that head is non-null, so there the result is never null.
CLock* getLastAdapter(CAdapterLockHandler& list) {
    OrvUxDbgPrint(kDbgLock, 4, "-> getLastAdapter, (TOP=0x%lx)\n", longAddress(list.head));
    CLock* l = list.head;
    while (l != nullptr && l->next != nullptr) l = l->next;
    OrvUxDbgPrint(kDbgLock, 4, "<- getLastAdapter (%d:%s), (FD=%d), (T=0x%x), (N=0x%x)\n",
                  l ? static_cast<int>(l->id) : -1, l ? l->path : "", l ? l->fd : -1,
                  shortAddress(l), shortAddress(l ? l->next : nullptr));
    return l;
}

// There are three cases. An empty list makes lock the head. A path already present returns the
// existing entry and leaves lock unlinked, so it stays the caller's to free. Otherwise lock is
// appended at the tail. The result is always the entry that now stands in the list for that path.
CLock* addAdapter(CAdapterLockHandler& list, CLock* lock) {
    OrvUxDbgPrint(kDbgLock, 4, "-> addAdapter (%d:%s), (FD=%d)\n", static_cast<int>(lock->id),
                  lock->path, lock->fd);
    CLock* entry = lock;
    CLock* existing = nullptr;
    if (list.head == nullptr) {
        list.head = lock;
    } else if ((existing = findAdapterInList(list, *lock, nullptr)) != nullptr) {
        entry = existing;
    } else {
        getLastAdapter(list)->next = lock;
    }
    OrvUxDbgPrint(kDbgLock, 4, "<- addAdapter (%d:%s), (FD=%d), (T=0x%lx), (N=0x%x), found = %s\n",
                  static_cast<int>(entry->id), entry->path, entry->fd, longAddress(entry),
                  shortAddress(entry->next), foundText(existing));
    return entry;
}

// Unlinks the first entry matching lock.path and returns it detached for the caller to delete.
// Returns nullptr when nothing matched.
CLock* delAdapter(CAdapterLockHandler& list, const CLock& lock) {
    OrvUxDbgPrint(kDbgLock, 4, "-> delAdapter (%d:%s), (FD=%d)\n", static_cast<int>(lock.id),
                  lock.path, lock.fd);
    CLock* prev = nullptr;
    CLock* found = findAdapterInList(list, lock, &prev);
    if (found) {
        (prev ? prev->next : list.head) = found->next;
        // Clears the link so the detached entry no longer points into the list.
        found->next = nullptr;
    }
    OrvUxDbgPrint(kDbgLock, 4, "<- delAdapter (%d:%s), (FD=%d), (T=0x%lx), (N=0x%x), found = %s\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, longAddress(found),
                  shortAddress(found ? found->next : nullptr), foundText(found));
    return found;
}

// Only read-write access takes the record lock; any other access returns 1 and leaves the list
// untouched. The result is 0 when TakeLock refuses and 1 otherwise. Example: two read-write opens
// of one path leave one entry with holders 2, and the second open never calls TakeLock.
int32_t TakeAdapter(CAdapterLockHandler& list, const char* adapter, int32_t access) {
    OrvUxDbgPrint(kDbgLock, 4, "-> TakeAdapter, (ACC:%s)\n", AccessTypeText(access));
    int32_t answer = 1;
    if (access == ORV_ACC_READ_WRITE) {
        // The heap entry belongs to this function until addAdapter links it; every other path
        // deletes it.
        auto* lock = new CLock(adapter);
        // This process has it open read-write already: the opens share the lock.
        if (CLock* held = findAdapterInList(list, *lock, nullptr)) {
            ++held->holders;
            delete lock;
        } else {
            bool taken = false;
            try {
                // A throw from TakeLock reaches the caller only after the entry is freed.
                taken = TakeLock(*lock, adapter);
            } catch (...) {
                delete lock;
                throw;
            }
            if (taken) {
                // The first holder; later read-write opens of the same path raise the count in the
                // branch above.
                lock->holders = 1;
                addAdapter(list, lock);
            } else {
                delete lock;
                answer = 0;
            }
        }
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- TakeAdapter\n");
    return answer;
}

// Undoes one TakeAdapter. Above one holder, only the count drops. With exactly one holder, the
// lock is closed and the entry is unlinked and freed. A path not in the list does nothing.
void ReleaseAdapter(CAdapterLockHandler& list, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> ReleaseAdapter\n");
    // The stack probe carries only the path used for matching and never enters the list.
    CLock probe(adapter);
    CLock* held = findAdapterInList(list, probe, nullptr);
    // Another read-write channel of this process still needs the lock.
    if (held != nullptr && held->holders > 1) {
        --held->holders;
        // Clearing held skips the close below.
        held = nullptr;
    }
    if (held != nullptr) {
        // Closing the file drops the record lock; then the entry leaves the list.
        try {
            CloseLock(*held);
        } catch (ORV_STATUS) {
            // The descriptor is gone either way.
        }
        // delAdapter finds the same entry by path, because the first match is unchanged, and
        // returns it unlinked, so this deletes held.
        delete delAdapter(list, probe);
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- ReleaseAdapter\n");
}

// A path already in this process's list answers ORV_AVL_READ_WRITE without calling QuerryLock. Any
// other path gets QuerryLock's answer.
int32_t QuerryAdapter(CAdapterLockHandler& list, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> QuerryAdapter\n");
    CLock probe(adapter);
    int32_t avl =
        findAdapterInList(list, probe, nullptr) ? ORV_AVL_READ_WRITE : QuerryLock(probe, adapter);
    OrvUxDbgPrint(kDbgLock, 2, "<- QuerryAdapter, (AVL:%s)\n", AvailabilityText(avl));
    return avl;
}

}  // namespace ubo
