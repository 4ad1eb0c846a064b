// The library's one mutex type: recursive for the thread that holds it, built
// over a plain thread-library mutex. A waiter polls with a try-lock every
// 50 ms through the OS seam and gives up after 120 seconds, so a lock that
// is never released becomes an ordinary API failure instead of a hang.
// Failures are thrown as ORV_STATUS values.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "ubocli/api/core/orv_status.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_UX_MUTEX_CREATE = 485;

class CMutexHandle {
  public:
    explicit CMutexHandle(const char* name);
    ~CMutexHandle();
    CMutexHandle(const CMutexHandle&) = delete;
    CMutexHandle& operator=(const CMutexHandle&) = delete;

    int32_t createMutex();
    int32_t waitForAndGetMutex();
    // 0 when the calling thread is not the holder (nothing changes).
    int32_t releaseMutex();
    int32_t destroyMutex();
    // Whether a thread other than the caller holds the mutex; changes nothing.
    bool locked() const;

    uint32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    int32_t depth() const { return count_; }
    bool heldByCaller() const { return pthread_equal(owner_.load(), pthread_self()) != 0; }

  private:
    uint32_t id_;
    std::string name_;
    pthread_mutex_t mutex_{};
    std::atomic<uint32_t> locked_{0};
    int32_t count_ = 0;
    // Written only by the holder; another thread compares it with its own id.
    std::atomic<pthread_t> owner_;
};

// The mutex's poll: one try-lock every 50 ms, 2,400 attempts (120 s).
constexpr uint32_t kMutexPollMs = 50;
constexpr uint32_t kMutexAttempts = 2400;

CMutexHandle* faos_CreateMutex(const char* name);
int32_t faos_WaitForAndGetMutex(CMutexHandle* mutex);
int32_t faos_ReleaseMutex(CMutexHandle* mutex);
int32_t faos_DestroyMutex(CMutexHandle* mutex);

// Holds a mutex for a scope; a lock that throws leaves nothing to release.
class CAutoMutex {
  public:
    explicit CAutoMutex(CMutexHandle* mutex) : mutex_(mutex) { faos_WaitForAndGetMutex(mutex_); }
    ~CAutoMutex() { faos_ReleaseMutex(mutex_); }
    CAutoMutex(const CAutoMutex&) = delete;
    CAutoMutex& operator=(const CAutoMutex&) = delete;

  private:
    CMutexHandle* mutex_;
};

// Back to a fresh process's trace numbering.
void MutexResetIdsForTest();

}  // namespace ubo
