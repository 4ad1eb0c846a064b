// The event thread of an open Drovan adapter. A Drovan adapter has no
// adapter-event channel: its events come from the adapter's own event log,
// kept by the object library, and from the back end's event store, a file
// that every process on the host reads and appends to. One thread per open
// adapter reads both, turns them into the API's 328-byte event records and
// hands them to the general callback and the task-progress callbacks.
#include <cstdio>
#include <new>
#include <optional>
#include <system_error>

#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace ubo {

using namespace drovan;

namespace {

// The event store: key 512, one store per adapter number.
constexpr int kStoreKey = 512;
// Store record: payload length, type, payload. Payload: kind, sequence,
// length, then the event record.
constexpr size_t kRecLength = 0, kRecType = 4, kRecPayload = 6;
constexpr size_t kPayKind = 0, kPaySequence = 4, kPayLength = 8, kPayEvent = 12;
constexpr uint32_t kPayloadKind = 1;
constexpr uint32_t kPayloadBytes = 340;
constexpr size_t kBody = 8;  // the event body within the record
constexpr uint32_t kStepMs = 500;

struct StoredEvent {
    uint32_t sequence;
    uint8_t event[kDrovanEventBytes];
};

const uint8_t* payloadOf(const StorShMem::Record& r) {
    return r.data() + kRecPayload;
}

bool isEventPayload(const StorShMem::Record& r) {
    const uint8_t* p = payloadOf(r);
    return get32(p, kPayKind) == kPayloadKind && get32(p, kPayLength) == kPayloadBytes;
}

// Every event payload of the store from `first` on (every one without it),
// read under the store mutex only.
std::vector<StoredEvent> readStore(DROVAN_HANDLE& h, std::optional<uint32_t> first) {
    std::vector<StoredEvent> out;
    CAutoMutex hold(h.eventStoreMutex);
    if (h.eventStore == nullptr) return out;
    const int n = h.eventStore->getCount();
    StorShMem::Record r;
    for (int i = 0; i < n; ++i) {
        h.eventStore->getRecord(i, r.data());
        if (!isEventPayload(r)) continue;
        StoredEvent e;
        e.sequence = get32(payloadOf(r), kPaySequence);
        if (first && !DrovanSeqAtOrAfter(e.sequence, *first)) continue;
        std::memcpy(e.event, payloadOf(r) + kPayEvent, kDrovanEventBytes);
        out.push_back(e);
    }
    return out;
}

// The container number (at `numberAt` of the body) from the UID that
// follows it, in this handle's numbering.
int32_t numberFromUid(DROVAN_HANDLE& h, uint8_t* body, size_t numberAt) {
    const int32_t n = DrovanNumberOfUid(h, get32(body, numberAt + 4));
    return n;
}

// Extended events name a container in the container group and, for their
// generic subtype, in the cluster group: the number and UID at 12/16, or,
// for a spare that replaced a member of the container it is dedicated to,
// at 24/28. The other groups and subtypes name none.
constexpr uint32_t kGroupContainer = 3, kGroupCluster = 4;
constexpr uint32_t kSubGeneric = 1, kSubMediumError = 2, kSubReplacedSpare = 4,
                   kSubMediumErrorBlock = 6;

void translateExtended(DROVAN_HANDLE& h, uint8_t* body) {
    const uint32_t group = get32(body, 4), subtype = get32(body, 8);
    size_t at = 0;
    if ((group == kGroupContainer || group == kGroupCluster) && subtype == kSubGeneric)
        at = 12;
    else if (group == kGroupContainer &&
             (subtype == kSubMediumError || subtype == kSubMediumErrorBlock))
        at = 12;
    else if (group == kGroupContainer && subtype == kSubReplacedSpare && get32(body, 36) != 0)
        at = 24;
    else
        return;
    put32(body, at, static_cast<uint32_t>(numberFromUid(h, body, at)));
}

// An event of another process names containers by that process's numbers:
// they are translated through the UID into this handle's.
void translateStored(DROVAN_HANDLE& h, uint8_t* event) {
    uint8_t* body = event + kBody;
    const uint32_t cls = get32(event, 0);
    if (cls == eventClass(kEvTaskProgress)) {
        const uint32_t f = get32(body, 4);
        constexpr uint32_t kContainerTasks[] = {3, 4, 5, 7, 8, 9, 14, 15, 16, 17, 18, 21};
        for (uint32_t code : kContainerTasks)
            if (code == f) put32(body, 20, static_cast<uint32_t>(numberFromUid(h, body, 20)));
    } else if (cls == eventClass(kEvContainer) || cls == eventClass(kEvContainerDeleted)) {
        const int32_t n = numberFromUid(h, body, 0);
        if (n >= 0) {
            put32(body, 0, static_cast<uint32_t>(n));
            DrovanRefreshContainerMap(h);
        }
    } else if (cls == eventClass(kEvContainerCreated)) {
        int32_t n = numberFromUid(h, body, 0);
        if (n < 0) {
            DrovanRefreshContainerMap(h);
            n = numberFromUid(h, body, 0);
        }
        put32(body, 0, static_cast<uint32_t>(n));
    } else if (cls == eventClass(kEvContainerState) || cls == eventClass(kEvClass26)) {
        put32(body, 0, static_cast<uint32_t>(numberFromUid(h, body, 0)));
    } else if (cls == eventClass(kEvExtended)) {
        translateExtended(h, body);
    } else if (cls == eventClass(kEvSpareChanged)) {
        // The body is the spare's device id; it names no container, so only
        // the map follows the change.
        DrovanRefreshContainerMap(h);
    }
}

// Reads the store under its own mutex, then translates and refreshes under
// the back-end mutex: the refresh rebuilds the tree the entries walk.
void storeStep(DROVAN_HANDLE& h) {
    std::vector<StoredEvent> events =
        readStore(h, h.storeSeqSet ? std::optional<uint32_t>(h.nextStoreSeq) : std::nullopt);
    if (events.empty()) return;
    DrovanLock lock;
    for (StoredEvent& e : events) {
        translateStored(h, e.event);
        h.eventQueue.enqueue(e.event);
        h.nextStoreSeq = e.sequence + 1;
        h.storeSeqSet = true;
    }
}

void deliveryStep(ORVAPI_CONTEXT& c, DROVAN_HANDLE& h) {
    uint8_t event[kDrovanEventBytes];
    while (h.eventQueue.takeDelivery(event)) {
        const uint32_t cls = get32(event, 0);
        OrvGeneralCallbackShell(c, cls, event + kBody);
        if (cls == eventClass(kEvTaskProgress)) {
            c.taskList.DeliverProgress(c, nullptr, nullptr, event + kBody);
            ++h.progressReports;
        }
    }
}

// A status thrown inside a step (an allocation, a mutex that cannot be had)
// ends that step only.
template <class Step>
void guarded(Step step) {
    try {
        step();
    } catch (ORV_STATUS) {
    } catch (const std::bad_alloc&) {
    }
}

void eventThread(ORVAPI_CONTEXT* c) {
    CApiTrace trace("Drovan_EventThreadProcessing");
    if (c->drovanAdapter == nullptr) return;
    DROVAN_HANDLE& h = *c->drovanAdapter;
    h.threadStopped = 0;
    h.threadRunning = 1;
    guarded([&] {
        DrovanLock lock;
        DrovanAdapterLogStep(h, true);
    });
    while (!h.stopRequested) {
        guarded([&] { storeStep(h); });
        if (h.stopRequested) break;
        guarded([&] {
            DrovanLock lock;
            DrovanAdapterLogStep(h, false);
        });
        for (uint32_t left = h.pollIntervalMs; left > 0 && !h.stopRequested;) {
            const uint32_t step = left < kStepMs ? left : kStepMs;
            guarded([&] { deliveryStep(*c, h); });
            faos_Sleep(step);
            left -= step;
        }
    }
    h.threadStopped = 1;
}

void openStore(DROVAN_HANDLE& h) {
    CAutoMutex hold(h.eventStoreMutex);
    delete h.eventStore;
    h.eventStore = nullptr;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%u-orv", h.adapterNumber);
    h.eventStore = new (std::nothrow) StorShMem(kStoreKey, suffix);
}

}  // namespace

void DrovanPostEvent(DROVAN_HANDLE& h, PostTarget target, uint32_t classBit, const void* body,
                     size_t bodyBytes) {
    uint8_t event[kDrovanEventBytes] = {};
    put32(event, 0, eventClass(classBit));
    if (body != nullptr) std::memcpy(event + kBody, body, std::min<size_t>(bodyBytes, 320));
    if (target == PostTarget::Queue) {
        h.eventQueue.enqueue(event);
        return;
    }
    if (target != PostTarget::Store) return;
    CAutoMutex hold(h.eventStoreMutex);
    if (h.eventStore == nullptr) return;
    h.eventStore->appendWith(
        [&](const std::deque<StorShMem::Record>& records, StorShMem::Record& out) {
            uint32_t sequence = 0;
            if (!records.empty()) sequence = get32(payloadOf(records.back()), kPaySequence) + 1;
            out.fill(0);
            put32(out.data(), kRecLength, kPayloadBytes);
            out[kRecType] = out[kRecType + 1] = 0;
            uint8_t* p = out.data() + kRecPayload;
            put32(p, kPayKind, kPayloadKind);
            put32(p, kPaySequence, sequence);
            put32(p, kPayLength, kPayloadBytes);
            std::memcpy(p + kPayEvent, event, kDrovanEventBytes);
        });
}

ORV_STATUS Drovan_StartEventThread(ORVAPI_CONTEXT& c) {
    CApiTrace trace("Drovan_StartEventThread");
    DROVAN_HANDLE* h = c.drovanAdapter;
    if (h == nullptr) return 0;
    h->threadRunning = 0;
    h->startWaitMs = 60000;
    h->eventQueue.clear();
    h->stopRequested = 0;
    h->pollIntervalMs = 5000;
    h->nextAdapterLogSeq = h->nextStoreSeq = 0;
    h->adapterLogSeqSet = h->storeSeqSet = false;
    openStore(*h);
    // Events already in the store are not this session's.
    std::vector<StoredEvent> old = readStore(*h, std::nullopt);
    if (!old.empty()) {
        h->nextStoreSeq = old.back().sequence + 1;
        h->storeSeqSet = true;
    }
    h->rescanEvents = 0;
    h->progressReports = 0;
    try {
        h->thread = std::thread(eventThread, &c);
    } catch (const std::system_error&) {
        return ORV_STS_UX_THREAD_CREATE;
    }
    for (uint32_t i = 0; i < h->startWaitMs / kStepMs + 1 && !h->threadRunning; ++i)
        faos_Sleep(kStepMs);
    return ORV_STS_OK;
}

ORV_STATUS Drovan_StopEventThread(ORVAPI_CONTEXT& c) {
    CApiTrace trace("Drovan_StopEventThread");
    DROVAN_HANDLE* h = c.drovanAdapter;
    if (h == nullptr) return 0;
    h->stopRequested = 1;
    // The queue and the progress table stay in use until the thread has
    // left: it is joined, however long its last step takes.
    if (h->thread.joinable()) h->thread.join();
    h->eventQueue.clear();
    h->progressTable->reset();
    return h->threadStopped ? ORV_STS_OK : 0;
}

ORV_STATUS Drovan_PollForEvent(DROVAN_HANDLE* h, uint32_t size, void* record) {
    if (h == nullptr) return ORV_STS_GENERAL_FAILURE;
    h->eventQueue.enablePoll();
    uint8_t event[kDrovanEventBytes];
    if (!h->eventQueue.takePoll(event)) return kDvnNoEvents;
    if (size < kDrovanEventBytes || record == nullptr) return ORV_STS_BUFFER_TOO_SMALL;
    std::memcpy(record, event, kDrovanEventBytes);
    return ORV_STS_OK;
}

uint32_t Drovan_GetEventCount(DROVAN_HANDLE* h) {
    return h == nullptr ? 0 : h->rescanEvents.load();
}

uint32_t Drovan_GetProgressReportCount(DROVAN_HANDLE* h) {
    return h == nullptr ? 0 : h->progressReports.load();
}

}  // namespace ubo
