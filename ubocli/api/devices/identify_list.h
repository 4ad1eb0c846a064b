// Identify-device blinking: to let an operator find a drive, a thread of
// its own reads random blocks from it, three reads per cycle of about a
// second, so that its activity light flickers, for a number of cycles or
// until told to stop. Each open adapter keeps one list of the drives being
// identified.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/mutex.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr uint32_t kIdentifyForever = 0xFFFFFFFF;

class CIdentifyDeviceList {
  public:
    struct Node {
        Node* next = nullptr;
        Node* previous = nullptr;
        uint32_t cycles = 0;  // left; kIdentifyForever: no end
        ORV_DEVICE_ID device{};
    };

    CIdentifyDeviceList();
    // Stops every thread at the end of its cycle and waits for them (with a
    // bound).
    ~CIdentifyDeviceList();
    CIdentifyDeviceList(const CIdentifyDeviceList&) = delete;
    CIdentifyDeviceList& operator=(const CIdentifyDeviceList&) = delete;

    // Starts, re-arms (a new cycle count; 0 stops after the current cycle)
    // or leaves alone the device's thread: 1; failures are thrown.
    ORV_STATUS Identify(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device, uint32_t cycles);
    bool IsIdentifying(const ORV_DEVICE_ID& device);
    uint32_t runningThreads();

    // Under the list's mutex.
    Node* Find(const ORV_DEVICE_ID& device);
    void Add(Node* node);
    void Remove(Node* node);

  private:
    static void* thread(void* argument);
    void run(Node* node);
    // Unlinks and frees the node and counts the thread down, in one hold of
    // the mutex: the thread's last act on the list.
    void finish(Node* node);
    Node* find(const ORV_DEVICE_ID& device);

    uint32_t running_ = 0;
    Node* head_ = nullptr;
    CMutexHandle* mutex_ = nullptr;
    ORVAPI_CONTEXT* owner_ = nullptr;
};

// Storage-device operation 7: identify the device for `cycles` cycles.
ORV_STATUS IdentifyStorageDevice(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                 uint32_t cycles);

}  // namespace ubo
