// The channel of an open adapter: the descriptor of its device node, its
// name, and three registrations for the events the adapter sends on its own
// (AIFs). The driver keeps a queue per registration and is never asked to
// block: a reader polls it every 50 ms. Closing a registration while a
// reader polls it is a hand-shake through two semaphores, so that the driver
// drops the registration only after the reader has left it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/mutex.h"
#include "ubocli/os/semaphore.h"

namespace ubo {

constexpr uint32_t kAifSlotCount = 3;
constexpr size_t kAdapterNameField = 20;

struct CAifReceiveSlot {
    CAifReceiveSlot();
    ~CAifReceiveSlot();
    CAifReceiveSlot(const CAifReceiveSlot&) = delete;
    CAifReceiveSlot& operator=(const CAifReceiveSlot&) = delete;

    uint32_t id;
    pthread_t reader;
    uint32_t inUse = 0;
    uint32_t channelId = 0;
    // Set under the "aif" mutex; the reader also looks at them between its polls.
    std::atomic<uint32_t> busy{0};
    uint32_t wait = 0;
    std::atomic<uint32_t> closeRequested{0};
    CSemaHandle* wake = nullptr;
    CSemaHandle* done = nullptr;
    // The errno of the last read that answered kAifDriverError; only its
    // reader sets and reads it.
    int driverError = 0;
};

class CAdapterChannel {
  public:
    CAdapterChannel();
    ~CAdapterChannel();
    CAdapterChannel(const CAdapterChannel&) = delete;
    CAdapterChannel& operator=(const CAdapterChannel&) = delete;

    int32_t fd = 0;
    char name[kAdapterNameField] = {};
    CMutexHandle* aifMutex = nullptr;
    CAifReceiveSlot slots[kAifSlotCount];
};

// faos_GetAIF's answers.
enum AifResult : int32_t {
    kAifReceived = 0,
    kAifNoneQueued = 1,
    kAifClosing = 2,
    kAifNotOpen = 3,
    kAifDriverError = 4,  // a read without waiting that the driver refused
};

// A free slot registered with the driver, or null when all three are taken.
// `partnerKind` 1 (a cluster partner's view) has no channel of its own: 66.
// A refused registration throws 479 and leaves the slot taken.
CAifReceiveSlot* faos_OpenAIFReceiveChannel(CAdapterChannel* channel, uint32_t partnerKind);
// The next AIF into `buffer` (512 bytes); `wait` keeps polling until one
// comes or the slot is closed, through driver errors too (each is traced).
// Without `wait`, an empty queue answers kAifNoneQueued and any other driver
// error kAifDriverError, with its errno in the slot's `driverError`.
int32_t faos_GetAIF(CAdapterChannel* channel, CAifReceiveSlot* slot, bool wait, void* buffer);
// Status 479 for the slot's last read that answered kAifDriverError, its
// text naming the request and the driver's errno.
ORV_STATUS faos_AIFReadRefused(const CAifReceiveSlot* slot);
// Frees the slot; throws 479 when the driver refuses (the slot is free all the same).
void faos_CloseAIFReceiveChannel(CAdapterChannel* channel, CAifReceiveSlot* slot);

}  // namespace ubo
