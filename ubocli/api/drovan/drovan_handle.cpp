// The record of one open Drovan adapter, its event queue and its table of
// task-progress reports.
#include <new>

#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace ubo {

DrovanEventQueue::DrovanEventQueue() : mutex_(faos_CreateMutex(nullptr)) {}

DrovanEventQueue::~DrovanEventQueue() {
    clear();
    faos_DestroyMutex(mutex_);
}

void DrovanEventQueue::enqueue(const uint8_t* event) {
    CAutoMutex hold(mutex_);
    Event e;
    std::memcpy(e.data(), event, e.size());
    delivery_.push_back(e);
    if (pollEnabled_) poll_.push_back(e);
}

bool DrovanEventQueue::takeDelivery(uint8_t* event) {
    CAutoMutex hold(mutex_);
    if (delivery_.empty()) return false;
    std::memcpy(event, delivery_.front().data(), kDrovanEventBytes);
    delivery_.pop_front();
    return true;
}

bool DrovanEventQueue::takePoll(uint8_t* event) {
    CAutoMutex hold(mutex_);
    if (poll_.empty()) return false;
    std::memcpy(event, poll_.front().data(), kDrovanEventBytes);
    poll_.pop_front();
    return true;
}

void DrovanEventQueue::enablePoll() {
    CAutoMutex hold(mutex_);
    pollEnabled_ = true;
}

void DrovanEventQueue::clear() {
    CAutoMutex hold(mutex_);
    delivery_.clear();
    poll_.clear();
    pollEnabled_ = false;
}

void DrovanProgressTable::reset() {
    firstPass = true;
    for (DrovanProgressSlot& s : slots) s = DrovanProgressSlot{};
}

CDrovanAdapter::CDrovanAdapter(uint32_t number)
    : adapterNumber(number),
      progressTable(new (std::nothrow) DrovanProgressTable),
      eventStoreMutex(faos_CreateMutex(nullptr)) {
    if (progressTable == nullptr) {
        faos_DestroyMutex(eventStoreMutex);
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
}

CDrovanAdapter::~CDrovanAdapter() {
    // The thread has been joined by the stop; a handle whose thread was
    // never stopped waits for it here rather than free what it uses.
    if (thread.joinable()) {
        stopRequested = 1;
        thread.join();
    }
    std::memset(containerMap, 0, sizeof containerMap);
    delete eventStore;
    faos_DestroyMutex(eventStoreMutex);
    delete progressTable;
    eventQueue.clear();
}

}  // namespace ubo
