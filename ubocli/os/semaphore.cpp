/*
 * Wraps a POSIX unnamed semaphore in a heap-allocated handle that threads of one process use to
 * signal one another, and starts detached threads. The faos_ functions are the entry points:
 * faos_CreateSemaphore allocates and initialises a handle, faos_WaitForSemaphore polls with
 * sem_trywait instead of blocking, faos_SetSemaphore posts, and faos_DestroySemaphore destroys the
 * semaphore and frees the handle. Each failure is traced and thrown as an ORV_STATUS value, and
 * each success answers 1.
 */
#include "ubocli/os/semaphore.h"

#include <cerrno>

#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// Trace ids run from 0 to 9999; the handle created after id 9999 gets 0 again, so two live handles
// can share an id.
constexpr uint32_t kIdWrap = 10000;
// Trace numbers only; not locked on purpose.
uint32_t g_nextSemaId = 0;

// Traces the message at the throw level, then throws the bare status for callers that catch
// ORV_STATUS.
[[noreturn]] void fail(const char* line, ORV_STATUS status) {
    OrvUxDbgPrint(kDbgThrow, 2, "%s", line);
    throw status;
}

}  // namespace

// Trace arguments: the id, a constant 0 and the current count. It reads the semaphore, so it may
// only be used while the semaphore is initialised.
#define SEMA_TRIPLE static_cast<int>(id_), 0, static_cast<int>(count())

CSemaHandle::CSemaHandle() : id_(g_nextSemaId) {
    g_nextSemaId = (g_nextSemaId + 1) % kIdWrap;
    OrvUxDbgPrint(kDbgSema, 4, "-> CSemaHandle\n");
    OrvUxDbgPrint(kDbgSema, 4, "<- CSemaHandle\n");
}

CSemaHandle::~CSemaHandle() {
    OrvUxDbgPrint(kDbgSema, 4, "<> ~CSemaHandle\n");
}

int32_t CSemaHandle::count() {
    int value = 0;
    sem_getvalue(&semaphore_, &value);
    return value;
}

int32_t CSemaHandle::CreateSemaphore() {
    OrvUxDbgPrint(kDbgSema, 4, "-> CreateSemaphore\n");
    // Process-private (pshared 0) with a starting count of 0, so the first wait can only succeed
    // after a post.
    if (sem_init(&semaphore_, 0, 0) != 0)
        fail("-- CreateSemaphore: throw ORV_STS_UX_SEMA_CREATE\n", ORV_STS_UX_SEMA_CREATE);
    OrvUxDbgPrint(kDbgSema, 4, "-> InitializePthMutex\n");
    reserved_ = 0;
    OrvUxDbgPrint(kDbgSema, 4, "-- InitializePthMutex, Success\n");
    OrvUxDbgPrint(kDbgSema, 4, "<- InitializePthMutex\n");
    OrvUxDbgPrint(kDbgSema, 4, "<- CreateSemaphore:(%d,%d,%d)\n", SEMA_TRIPLE);
    return 1;
}

int32_t CSemaHandle::WaitForSemaphore(uint32_t timeoutMs) {
    OrvUxDbgPrint(kDbgSema, 4, "-> WaitForSemaphore:(%d,%d,%d)\n", SEMA_TRIPLE);
    bool taken = false;
    // The elapsed count wraps and so never reaches the endless timeout.
    for (uint32_t elapsed = 0; elapsed < timeoutMs; elapsed += kSemaPollMs) {
        // A wait of 5000 ms makes at most 100 tries, 50 ms apart. The sleep also follows the last
        // failed try, so such a wait gives up about 5 s after it began.
        if (sem_trywait(&semaphore_) == 0) {
            taken = true;
            break;
        }
        sys::os().sleepMs(kSemaPollMs);
    }
    // Running out of time is thrown, not answered: the caller never sees a return value other than
    // 1.
    if (!taken) fail("-- WaitForSemaphore: throw ORV_STS_UX_SEMA_WAIT\n", ORV_STS_UX_SEMA_WAIT);
    OrvUxDbgPrint(kDbgSema, 4, "<- WaitForSemaphore:(%d,%d,%d)\n", SEMA_TRIPLE);
    return 1;
}

int32_t CSemaHandle::SetSemaphore() {
    OrvUxDbgPrint(kDbgSema, 4, "-> SetSemaphore:(%d,%d,%d)\n", SEMA_TRIPLE);
    // Once posted, the waiter may destroy the semaphore at once (a thread
    // saying it is done): nothing of it is read after the post.
    const int id = static_cast<int>(id_), posted = static_cast<int>(count()) + 1;
    int rc = sem_post(&semaphore_);
    if (rc != 0) {
        OrvUxDbgPrint(kDbgThrow, 2, "-- SetSemaphore: throw ORV_STS_UX_SEMA_POST, ret: %d\n", rc);
        throw ORV_STATUS{ORV_STS_UX_SEMA_POST};
    }
    // Traces the values saved before the post, and never the semaphore itself.
    OrvUxDbgPrint(kDbgSema, 4, "<- SetSemaphore:(%d,%d,%d)\n", id, 0, posted);
    return 1;
}

int32_t CSemaHandle::DestroySemaphore() {
    OrvUxDbgPrint(kDbgSema, 4, "-> DestroySemaphore:(%d,%d,%d)\n", SEMA_TRIPLE);
    if (sem_destroy(&semaphore_) != 0)
        fail("-- DestroySemaphore: throw ORV_STS_UX_SEMA_DESTROY\n", ORV_STS_UX_SEMA_DESTROY);
    // The count is printed as 0 because the destroyed semaphore may no longer be read.
    OrvUxDbgPrint(kDbgSema, 4, "<- DestroySemaphore:(%d,%d,%d)\n", static_cast<int>(id_), 0, 0);
    return 1;
}

CSemaHandle* faos_CreateSemaphore() {
    auto* s = new CSemaHandle();
    try {
        s->CreateSemaphore();
    } catch (...) {
        delete s;
        throw;
    }
    return s;
}

int32_t faos_WaitForSemaphore(CSemaHandle* sema, uint32_t timeoutMs) {
    // A timeout of 0 also becomes kSemaWaitMs; only kSemaWaitForever passes through unchanged.
    return sema->WaitForSemaphore(timeoutMs == kSemaWaitForever ? kSemaWaitForever : kSemaWaitMs);
}

int32_t faos_SetSemaphore(CSemaHandle* sema) {
    return sema->SetSemaphore();
}

int32_t faos_ResetSemaphore(CSemaHandle*) {
    return 1;
}

int32_t faos_DestroySemaphore(CSemaHandle* sema) {
    sema->DestroySemaphore();
    // The handle no longer exists afterwards, and the caller must drop its pointer.
    delete sema;
    return 1;
}

pthread_t faos_CreateThread(ThreadFunction function, void* argument) {
    OrvUxDbgPrint(kDbgThread, 3, "-> faos_CreateThread\n");
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Detached: no join is needed or possible, and the thread's resources are released when it
    // returns.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    int rc = pthread_create(&thread, &attr, function, argument);
    // The attributes are released whether or not the create succeeded, before any throw.
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // pthread_create answers its error and leaves errno alone: the trace
        // shows the answer, errno would show some earlier call's.
        OrvUxDbgPrint(kDbgThread, 3, "-- Failed FAUX_THREAD_CREATE, thread errno=%d\n", rc);
        fail("-- faos_CreateThread: throw ORV_STS_UX_THREAD_CREATE\n", ORV_STS_UX_THREAD_CREATE);
    }
    OrvUxDbgPrint(kDbgThread, 3, "-- Passed FAUX_THREAD_CREATE\n");
    OrvUxDbgPrint(kDbgThread, 2, "<- faos_CreateThread, created thread=%d\n",
                  static_cast<int>(thread));
    return thread;
}

void faos_SwitchThread() {
    OrvUxDbgPrint(kDbgThread, 3, "-> faos_SwitchThread\n");
    // Yields by sleeping one poll interval, the same pause as a failed semaphore try.
    sys::os().sleepMs(kSemaPollMs);
    OrvUxDbgPrint(kDbgThread, 2, "<- faos_SwitchThread\n");
}

}  // namespace ubo
