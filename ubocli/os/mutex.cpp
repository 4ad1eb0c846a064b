/*
 * Implements CMutexHandle, a lock that is recursive for its holder, built on a plain pthread mutex
 * with the holder's thread id and holding depth kept beside it. createMutex must run before any
 * wait; faos_CreateMutex runs it and deletes the object if it throws. A wait either raises the
 * depth for the holder or polls try-lock through the seam's sleepMs, throwing
 * ORV_STS_UX_MUTEX_GET_LOCK once the attempts run out. A release drops one level and unlocks only
 * at depth 1, and destroyMutex refuses a mutex that is still held.
 */
#include "ubocli/os/mutex.h"

#include <atomic>

#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// The thread library's plain, non-recursive kind; recursion is ours.
constexpr int kPlainMutexKind = 3;
// Ids run from 0 to 9999 and then start again at 0, so two live mutexes can share an id in the
// trace.
constexpr uint32_t kIdWrap = 10000;
// This value marks "no holder". heldByCaller compares owner_ with pthread_self, so it must never
// equal the id of a running thread.
const pthread_t kNoOwner = static_cast<pthread_t>(-1);

// Trace numbers only; not locked on purpose.
uint32_t g_nextMutexId = 0;

// Returns the current number, then advances modulo kIdWrap; after 9999 is handed out, the next
// number is 0.
uint32_t nextId() {
    uint32_t id = g_nextMutexId;
    g_nextMutexId = (id + 1) % kIdWrap;
    return id;
}

// The holding depth changes only under the mutex, but the trace lines show
// it to any thread on its way in: it is read and written as an atomic.
int32_t loadDepth(int32_t& depth) {
    return std::atomic_ref<int32_t>(depth).load(std::memory_order_relaxed);
}
void storeDepth(int32_t& depth, int32_t value) {
    std::atomic_ref<int32_t>(depth).store(value, std::memory_order_relaxed);
}

}  // namespace

void MutexResetIdsForTest() {
    g_nextMutexId = 0;
}

CMutexHandle::CMutexHandle(const char* name)
    : id_(nextId()), name_(name ? name : ""), owner_(kNoOwner) {
    OrvUxDbgPrint(kDbgMutex, 4, "-> CMutexHandle\n");
    OrvUxDbgPrint(kDbgMutex, 4, "<- CMutexHandle:%s\n", name_.c_str());
}

CMutexHandle::~CMutexHandle() {
    OrvUxDbgPrint(kDbgMutex, 4, "-> ~CMutexHandle:%s\n", name_.c_str());
    OrvUxDbgPrint(kDbgMutex, 4, "<- ~CMutexHandle\n");
}

// Expands to the four arguments for "%d,%d,%d:%s" (id, owner, depth, name); the owner is cast to
// int only for printing.
#define MUTEX_QUAD                                                                               \
    static_cast<int>(id_), static_cast<int>(owner_.load()), static_cast<int>(loadDepth(count_)), \
        name_.c_str()

int32_t CMutexHandle::createMutex() {
    OrvUxDbgPrint(kDbgMutex, 4, "-> createMutex\n");
    pthread_mutexattr_t attr;
    // Destroying the attribute object right after pthread_mutex_init does not affect the mutex,
    // which keeps the type it was given.
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, kPlainMutexKind);
    int rc = pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) throw ORV_STATUS{ORV_STS_UX_MUTEX_CREATE};
    OrvUxDbgPrint(kDbgMutex, 4, "<- createMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
    return 1;
}

int32_t CMutexHandle::waitForAndGetMutex() {
    OrvUxDbgPrint(kDbgMutex, 5, "-> waitForAndGetMutex-(%d,%d,%d:%s) OKToLock=%s\n", MUTEX_QUAD,
                  loadDepth(count_) == 0 ? "TRUE" : "FALSE");
    // A plain mutex would deadlock if the holder locked it again, so re-entry only raises the
    // depth, for example from 1 to 2.
    if (heldByCaller()) {
        storeDepth(count_, loadDepth(count_) + 1);
        OrvUxDbgPrint(kDbgMutex, 2, "-- waitForAndGetMutex: current thread already locked mutex\n");
    } else {
        // Sampled before polling, and used only to choose the text of the failure trace.
        bool wasLocked = locked_.load() != 0;
        bool got = false;
        // 2,400 attempts 50 ms apart add up to about 120 s of sleeping. Because the sleep goes
        // through the seam, a fake clock can run the whole wait quickly.
        for (uint32_t attempt = 0; attempt < kMutexAttempts; ++attempt) {
            if (pthread_mutex_trylock(&mutex_) == 0) {
                got = true;
                break;
            }
            sys::os().sleepMs(kMutexPollMs);
        }
        if (!got) {
            OrvUxDbgPrint(kDbgThrow, 2,
                          wasLocked
                              ? "-- waitForAndGetMutex: mutex is already locked, waiting to "
                                "lock: throw ORV_STS_UX_MUTEX_GET_LOCK\n"
                              : "-- waitForAndGetMutex: mutex is not locked, waiting to lock: "
                                "throw ORV_STS_UX_MUTEX_GET_LOCK\n");
            throw ORV_STATUS{ORV_STS_UX_MUTEX_GET_LOCK};
        }
        // The holder's fields are written only after the pthread mutex is held, so only one thread
        // writes them at a time.
        locked_ = 1;
        storeDepth(count_, 1);
        owner_ = pthread_self();
    }
    OrvUxDbgPrint(kDbgMutex, 5, "<- waitForAndGetMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
    return 1;
}

int32_t CMutexHandle::releaseMutex() {
    OrvUxDbgPrint(kDbgMutex, 5, "-> releaseMutex-(%d,%d,%d:%s), OKToUnlock=%s\n", MUTEX_QUAD,
                  loadDepth(count_) == 1 ? "TRUE" : "FALSE");
    // A thread that does not hold the mutex changes nothing and gets 0.
    if (!heldByCaller()) {
        OrvUxDbgPrint(kDbgMutex, 5,
                      locked_.load()
                          ? "- releaseMutex, MutexIsLocked by someone other than current "
                            "thread: returning false\n"
                          : "- releaseMutex, unlock an unlocked mutex, should not happen: "
                            "returning false\n");
        return 0;
    }
    if (loadDepth(count_) == 1) {
        // Cleared before the unlock, so the next holder's values are never overwritten.
        owner_ = kNoOwner;
        storeDepth(count_, 0);
        locked_ = 0;
        // The closing line is written while the mutex is still ours: once it
        // is unlocked, the next holder may destroy it.
        OrvUxDbgPrint(kDbgMutex, 5, "<- releaseMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
        // By this point the holder's fields are already cleared, so if the unlock fails the thrown
        // status leaves them showing "no holder".
        if (pthread_mutex_unlock(&mutex_) != 0) {
            OrvUxDbgPrint(kDbgThrow, 2,
                          "-- releaseMutex: current thread locked mutex but couldn't unlock, throw "
                          "ORV_STS_UX_MUTEX_RELEASE\n");
            throw ORV_STATUS{ORV_STS_UX_MUTEX_RELEASE};
        }
        return 1;
    } else {
        // The mutex stays locked while the depth drops, for example from 3 to 2.
        storeDepth(count_, loadDepth(count_) - 1);
        OrvUxDbgPrint(kDbgMutex, 5, "- releaseMutex, decrementing lock count\n");
    }
    OrvUxDbgPrint(kDbgMutex, 5, "<- releaseMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
    return 1;
}

int32_t CMutexHandle::destroyMutex() {
    OrvUxDbgPrint(kDbgMutex, 4, "-> destroyMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
    // A held mutex is refused: destroying it would leave its holder with nothing.
    if (locked_.load() != 0 || pthread_mutex_destroy(&mutex_) != 0) {
        OrvUxDbgPrint(kDbgThrow, 2, "-- destroyMutex: throw ORV_STS_UX_MUTEX_DESTROY\n");
        throw ORV_STATUS{ORV_STS_UX_MUTEX_DESTROY};
    }
    OrvUxDbgPrint(kDbgMutex, 4, "<- destroyMutex-(%d,%d,%d:%s)\n", MUTEX_QUAD);
    return 1;
}

bool CMutexHandle::locked() const {
    // Reads false for the caller's own hold, so a thread never sees its own lock as taken.
    return locked_.load() != 0 && !heldByCaller();
}

// The caller owns the returned mutex and frees it with faos_DestroyMutex.
CMutexHandle* faos_CreateMutex(const char* name) {
    auto* m = new CMutexHandle(name);
    try {
        m->createMutex();
    } catch (...) {
        delete m;
        throw;
    }
    return m;
}

int32_t faos_WaitForAndGetMutex(CMutexHandle* mutex) {
    return mutex->waitForAndGetMutex();
}

int32_t faos_ReleaseMutex(CMutexHandle* mutex) {
    return mutex->releaseMutex();
}

int32_t faos_DestroyMutex(CMutexHandle* mutex) {
    // A null mutex gives 0. Because destroyMutex throws before the delete, a held mutex is never
    // freed here.
    if (mutex == nullptr) return 0;
    mutex->destroyMutex();
    delete mutex;
    return 1;
}

}  // namespace ubo
