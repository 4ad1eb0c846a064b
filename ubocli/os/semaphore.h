// Counting semaphores with a polled wait, and detached threads: the
// hand-shakes between the library's main thread and its background threads.
// Failures are thrown as ORV_STATUS values.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

namespace ubo {

// A wait without an end.
constexpr uint32_t kSemaWaitForever = 0xFFFFFFFFu;
// Every finite wait asked of faos_WaitForSemaphore lasts this long.
constexpr uint32_t kSemaWaitMs = 5000;
constexpr uint32_t kSemaPollMs = 50;

class CSemaHandle {
  public:
    CSemaHandle();
    ~CSemaHandle();
    CSemaHandle(const CSemaHandle&) = delete;
    CSemaHandle& operator=(const CSemaHandle&) = delete;

    int32_t CreateSemaphore();
    // Takes the semaphore, polling every 50 ms until `timeoutMs` ran out.
    int32_t WaitForSemaphore(uint32_t timeoutMs);
    int32_t SetSemaphore();
    int32_t DestroySemaphore();

    uint32_t id() const { return id_; }
    int32_t count();

  private:
    uint32_t id_;
    sem_t semaphore_{};
    uint32_t reserved_ = 0;
};

CSemaHandle* faos_CreateSemaphore();
int32_t faos_WaitForSemaphore(CSemaHandle* sema, uint32_t timeoutMs);
int32_t faos_SetSemaphore(CSemaHandle* sema);
// Leaves the semaphore as it is.
int32_t faos_ResetSemaphore(CSemaHandle* sema);
int32_t faos_DestroySemaphore(CSemaHandle* sema);

using ThreadFunction = void* (*)(void*);
// Starts function(argument) on a detached thread; its identifier.
pthread_t faos_CreateThread(ThreadFunction function, void* argument);
// Lets other threads run for 50 ms.
void faos_SwitchThread();

}  // namespace ubo
