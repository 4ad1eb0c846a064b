#include "ubocli/api/events/aif_thread.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/events/aif_translate.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/semaphore.h"

namespace ubo {

namespace {

constexpr uint32_t kStartWaitMs = 180000;  // the OS layer makes it 5 s
constexpr size_t kFibHeader = 32;
constexpr uint32_t kReportBytesCarried = kAifRequestBytes - 8;  // 60 of the 320

uint32_t dataWord(const uint8_t* fib, size_t off) {
    uint32_t v;
    std::memcpy(&v, fib + kFibHeader + off, 4);
    return v;
}

uint16_t fibSize(const uint8_t* fib) {
    uint16_t v;
    std::memcpy(&v, fib + 8, 2);
    return v;
}

void* threadBody(void* argument) {
    AIF_FibThread(*static_cast<ORVAPI_CONTEXT*>(argument));
    return nullptr;
}

bool containerBound(uint32_t eventClass) {
    switch (eventClass) {
        case kEventContainerChange:
        case kEventDriveLetter:
        case kEventFileSystem:
        case kEventContainer:
        case kEventContainerAdded:
        case kEventContainerDeleted:
        case kEventContainerBound:
            return true;
        default:
            return false;
    }
}

bool droppedForPartner(uint32_t eventClass) {
    switch (eventClass) {
        case kEventAcknowledge:
        case kEventClose:
        case kEventAdapterText:
        case kEventEnclosure:
        case kEventDevice:
        case kEventPartnerState:
            return true;
        default:
            return false;
    }
}

uint32_t bodyWord(const uint8_t* body, size_t off) {
    uint32_t v;
    std::memcpy(&v, body + off, 4);
    return v;
}

// Container event codes after which the configuration is read again.
bool containerEventChangesConfig(uint32_t code) {
    for (uint32_t c : {0u, 4u, 9u, 10u, 11u, 12u, 19u})
        if (c == code) return true;
    return false;
}

// Contexts whose client runs the event loop itself and has entered it: that
// loop posts the stopped semaphore when it ends, so a stop waits for it. The
// mutex also orders a loop's entry against a stop that begins meanwhile.
std::mutex g_clientLoopsMutex;
std::vector<const ORVAPI_CONTEXT*> g_clientLoops;

// Notes the client's loop on `c`; false when there is nothing to run (no
// start, or a stop under way).
bool enterClientLoop(const ORVAPI_CONTEXT& c) {
    std::lock_guard<std::mutex> lock(g_clientLoopsMutex);
    if (!c.eventThreadStarted || c.eventStopping || c.eventStopped == nullptr) return false;
    g_clientLoops.push_back(&c);
    return true;
}

void beginStop(ORVAPI_CONTEXT& c) {
    std::lock_guard<std::mutex> lock(g_clientLoopsMutex);
    c.eventStopping = 1;
}

// Whether a loop entered on `c` will post its stopped semaphore; forgets it.
bool takeClientLoop(const ORVAPI_CONTEXT& c) {
    std::lock_guard<std::mutex> lock(g_clientLoopsMutex);
    auto it = std::find(g_clientLoops.begin(), g_clientLoops.end(), &c);
    if (it == g_clientLoops.end()) return false;
    g_clientLoops.erase(it);
    return true;
}

// Holds the context's adapter mutex, when it has one, for a scope: the lock
// on the general callback's registration.
class RegistrationLock {
  public:
    explicit RegistrationLock(const ORVAPI_CONTEXT& c) : mutex_(c.adapterMutex) {
        if (mutex_ != nullptr) faos_WaitForAndGetMutex(mutex_);
    }
    ~RegistrationLock() {
        if (mutex_ != nullptr) faos_ReleaseMutex(mutex_);
    }
    RegistrationLock(const RegistrationLock&) = delete;
    RegistrationLock& operator=(const RegistrationLock&) = delete;

  private:
    CMutexHandle* mutex_;
};

}  // namespace

uint32_t AifJobReportCount(uint16_t size) {
    // The Size counts the header, 8 data bytes before the reports and the
    // reports; more than the data area can hold is never believed.
    constexpr uint32_t kOverhead = kFibHeader + kAifJobReports;
    constexpr uint32_t kMaxReports = (kAifSize - kOverhead) / kJobReportBytes;
    if (size < kOverhead) return 0;
    uint32_t n = (size - kOverhead) / kJobReportBytes;
    return n > kMaxReports ? kMaxReports : n;
}

void CAifQueue::Push(const uint8_t* aif) {
    CAutoMutex lock(mutex_);
    if (dataWord(aif, 0) != kAifKindJobProgress) {
        Insert(aif);
        return;
    }
    uint32_t n = AifJobReportCount(fibSize(aif));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t one[kAifSize];
        std::memcpy(one, aif, kAifSize);
        uint16_t size = static_cast<uint16_t>(kFibHeader + kAifJobReports + kJobReportBytes);
        std::memcpy(one + 8, &size, 2);
        std::memcpy(one + kFibHeader + kAifJobReports,
                    aif + kFibHeader + kAifJobReports + i * kJobReportBytes, kJobReportBytes);
        Insert(one);
    }
}

ORV_STATUS AIF_SendRequestFib(ORVAPI_CONTEXT& context, const void* request, uint32_t length,
                              void* reply, bool throwIt) {
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibAifRequest;
    fib.Header.StructType = kFibStructTFib;
    // Every request is sent at its full length, whatever the caller built.
    fib.Header.Size = kAifRequestBytes;
    std::memcpy(fib.data, request, length < kAifRequestBytes ? length : kAifRequestBytes);
    ORV_STATUS st = internalSendReceiveFIB(context, fib, false);
    if (st == ORV_STS_OK && reply != nullptr) std::memcpy(reply, &fib, sizeof fib);
    if (throwIt && st != ORV_STS_OK) throw st;
    return st;
}

void AIF_SendApiReport(ORVAPI_CONTEXT& context, uint32_t eventClass, const void* body) {
    uint8_t request[kAifRequestBytes] = {};
    uint32_t words[2] = {kAifReqApiReport, eventClass};
    std::memcpy(request, words, sizeof words);
    if (body != nullptr) std::memcpy(request + 8, body, kReportBytesCarried);
    uint8_t reply[kAifSize];
    AIF_SendRequestFib(context, request, sizeof request, reply, true);
}

uint32_t AIF_StartThread(ORVAPI_CONTEXT& c) {
    if (c.eventThreadStarted) return 1;
    if (c.partnerKind == kPartnerOwnChannel) c.eventChannel = nullptr;
    c.eventThreadStarted = 1;
    c.eventStop = faos_CreateSemaphore();
    c.eventStopped = faos_CreateSemaphore();
    if (c.noEventThread) return 1;
    c.eventStarted = faos_CreateSemaphore();
    c.eventThread = faos_CreateThread(threadBody, &c);
    try {
        faos_WaitForSemaphore(c.eventStarted, kStartWaitMs);
    } catch (ORV_STATUS) {
        // A thread that did not report in time is stopped and has left
        // before the open gives up and frees what it uses.
        AIF_StopThread(c);
        throw;
    }
    return 1;
}

void AIF_StopThread(ORVAPI_CONTEXT& c) {
    if (c.kind == kContextRemote && !c.eventThreadStarted && !c.eventStopping) return;
    if (!c.eventThreadStarted) return;  // never started: nothing to stop
    beginStop(c);
    ORV_STATUS st = ORV_STS_OK;
    if (c.kind == kContextRemote) {
        st = RemoteStub();
    } else if (c.partnerKind != kPartnerOwnChannel) {
        faos_SetSemaphore(c.eventStop);
    } else {
        CAifReceiveSlot* slot = c.eventChannel.exchange(nullptr);
        if (slot != nullptr) {
            try {
                faos_CloseAIFReceiveChannel(c.channel, slot);
            } catch (ORV_STATUS) {
                // The slot is free all the same and its reader has left.
            }
        }
    }
    // The library's own thread, or a loop the client entered, posts the
    // stopped semaphore on its way out; a client that never entered its loop
    // has nothing that would.
    const bool clientLoop = takeClientLoop(c);
    if (c.eventStopped != nullptr && st == ORV_STS_OK && (!c.noEventThread || clientLoop))
        faos_WaitForSemaphore(c.eventStopped, kSemaWaitForever);
    if (!c.noEventThread) faos_DestroySemaphore(c.eventStarted);
    faos_DestroySemaphore(c.eventStop);
    faos_DestroySemaphore(c.eventStopped);
    c.eventStarted = c.eventStop = c.eventStopped = nullptr;
    c.eventThreadStarted = 0;
    c.eventStopping = 0;
}

void AIF_AbandonThread(ORVAPI_CONTEXT& c) {
    AIF_StopThread(c);
    if (c.channel == nullptr) return;
    for (CAifReceiveSlot* slot : {c.secondEventChannel, c.eventChannel.exchange(nullptr)}) {
        if (slot == nullptr) continue;
        try {
            faos_CloseAIFReceiveChannel(c.channel, slot);
        } catch (ORV_STATUS) {
        }
    }
    c.secondEventChannel = nullptr;
}

uint32_t AIF_GetNextFib(ORVAPI_CONTEXT& c, uint8_t* fib) {
    if (c.eventStopping || !c.eventThreadStarted) return 0;
    c.eventWaiting = 1;
    if (c.eventChannel == nullptr) {
        c.eventChannel = faos_OpenAIFReceiveChannel(c.channel, c.partnerKind);
        // A close that came meanwhile found no slot to close: leave now.
        if (c.eventStopping) return 0;
    }
    if (c.serviceChangeCallback == nullptr && !c.noEventThread) faos_SetSemaphore(c.eventStarted);
    CAifReceiveSlot* slot = c.eventChannel;
    if (!OrvOsNeedsCtrExposure(faos_GetOsType())) {
        for (;;) {
            uint8_t buffer[kAifSize] = {};
            int32_t r = faos_GetAIF(c.channel, slot, false, buffer);
            c.eventWaiting = 0;
            if (r != kAifReceived) break;
            c.aifQueue.Push(buffer);
        }
    }
    if (c.aifQueue.Pop(fib)) return 1;
    int32_t r = faos_GetAIF(c.channel, slot, true, fib);
    c.eventWaiting = 0;
    return r == kAifReceived ? 1 : 0;
}

void AIF_FibThread(ORVAPI_CONTEXT& c) {
    uint8_t fib[kAifSize];
    try {
        while (internalGetAif(c, fib)) {
            ORVAPI_CONTEXT* partner = c.partnerHandle ? HandleToContext(c.partnerHandle) : nullptr;
            if (partner != nullptr) AIF_FibThreadProcessing(*partner, &c, fib);
            AIF_FibThreadProcessing(c, nullptr, fib);
        }
    } catch (ORV_STATUS) {
        // A failed read ends the loop like a closed channel.
    }
    faos_SetSemaphore(c.eventStopped);
}

void AIF_FibThreadProcessing(ORVAPI_CONTEXT& c, ORVAPI_CONTEXT* owner, const uint8_t* fib) {
    switch (dataWord(fib, 0)) {
        case kAifKindEvent: {
            uint32_t eventClass = 0;
            uint8_t body[kEventBodyBytes];
            if (AIF_TranslateEvent(c, owner, fib + kFibHeader + kAifEventOffset, eventClass, body))
                AIF_ProcessEvent(c, owner, eventClass, body, true);
            break;
        }
        case kAifKindJobProgress: {
            uint32_t n = AifJobReportCount(fibSize(fib));
            for (uint32_t i = 0; i < n; ++i)
                c.taskList.DeliverProgress(c,
                                           fib + kFibHeader + kAifJobReports + i * kJobReportBytes);
            break;
        }
        case kAifKindApiReport: {
            uint8_t body[kEventBodyBytes];
            std::memcpy(body, fib + kFibHeader + kAifReportBody, kEventBodyBytes);
            AIF_ProcessEvent(c, owner, dataWord(fib, kAifReportClass), body, false);
            break;
        }
        default:
            break;  // driver events and unknown kinds change nothing
    }
}

namespace {

void applyEventEffects(ORVAPI_CONTEXT& c, ORVAPI_CONTEXT* owner, uint32_t eventClass,
                       const uint8_t* body) {
    switch (eventClass) {
        case kEventResumed:
        case kEventPaused:
            if (owner == nullptr) PauseApplyEvent(c, eventClass == kEventPaused);
            break;
        case kEventConfigChange:
        case kEventContainerChange:
        case kEventContainerAdded:
        case kEventContainerDeleted:
            OnConfigChanged(c);
            break;
        case kEventContainer:
            if (containerEventChangesConfig(bodyWord(body, 12))) OnConfigChanged(c);
            break;
        case kEventCluster: {
            uint32_t code = bodyWord(body, 32);
            if (code == 3 || code == 4 || code == 15) OnConfigChanged(c);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void AIF_ProcessEvent(ORVAPI_CONTEXT& c, ORVAPI_CONTEXT* owner, uint32_t eventClass, uint8_t* body,
                      bool adapterEvent) {
    // Only the adapter's own events change the receiver's state; a report
    // that another client broadcast is delivered and nothing more.
    if (adapterEvent) applyEventEffects(c, owner, eventClass, body);
    if (eventClass == kEventPartnerState) {
        if (bodyWord(body, 0) != 2 || c.partnerHandle != 0 || c.isPartner) return;
        if (adapterEvent) c.partnerArrived = 1;
    }
    if (owner != nullptr) {
        if (containerBound(eventClass)) {
            if (!PartitionCacheHasContainer(*owner, bodyWord(body, 0))) return;
            uint32_t id = owner->adapterList[0].adapterId;
            std::memcpy(body + 8, &id, 4);
        } else if (eventClass == kEventDiskFailure) {
            ORV_DEVICE_ID in, out;
            std::memcpy(&in, body, sizeof in);
            if (DS_DeviceIdToLocal(c.handle, in, &out) != ORV_STS_OK) return;
            std::memcpy(body, &out, sizeof out);
        } else if (droppedForPartner(eventClass)) {
            return;
        }
    }
    OrvGeneralCallbackShell(c, eventClass, body);
}

void OrvGeneralCallbackShell(ORVAPI_CONTEXT& c, uint32_t eventClass, void* body) {
    // The registration is read, and a refused class taken out of it, under the
    // adapter mutex the registration is written under; the callback itself
    // runs without it, free to call the library.
    OrvEventCallback callback = nullptr;
    void* data = nullptr;
    try {
        RegistrationLock lock(c);
        if ((eventClass & c.generalCallbackMask) == 0) return;
        callback = c.generalCallback;
        data = c.generalCallbackData;
    } catch (ORV_STATUS) {
        return;  // the mutex could not be had: nothing is delivered
    }
    if (callback == nullptr) return;
    int32_t answer;
    {
        CApiTrace trace("callback-from-OrvRegisterGeneralCallback");
        answer = callback(c.handle, eventClass, body, data);
    }
    if (answer != 0) return;
    try {
        RegistrationLock lock(c);
        // A registration made meanwhile starts with its own mask.
        if (c.generalCallback == callback && c.generalCallbackData == data)
            c.generalCallbackMask &= ~eventClass;
    } catch (ORV_STATUS) {
    }
}

ORV_STATUS OrvRegisterGeneralCallback(ORV_HANDLE handle, uint32_t mask, OrvEventCallback callback,
                                      void* data) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvRegisterGeneralCallback",
                    [&](ORVAPI_CONTEXT& c) {
                        {
                            // Also where the frame takes no lock (the access
                            // types without one): the shell reads these under it.
                            RegistrationLock lock(c);
                            c.generalCallbackMask = mask;
                            c.generalCallback = callback;
                            c.generalCallbackData = data;
                        }
                        OrvGeneralCallbackShell(c, kEventAcknowledge, nullptr);
                        if (c.drovanAdapter == nullptr) CT_OpenReadWrite(c);
                        return ORV_STS_OK;
                    });
}

uint32_t internalGetAif(ORVAPI_CONTEXT& c, uint8_t* fib) {
    if (c.kind == kContextRemote) {
        if (c.eventStopping) return 0;
        RemoteStubThrow();
    }
    if (c.kind != kContextLocal) return 0;
    if (c.partnerKind == kPartnerView) PartnerStubThrow();
    if (c.partnerKind != kPartnerOwnChannel) return 0;
    return AIF_GetNextFib(c, fib);
}

ORV_STATUS OrvGetAif(ORV_HANDLE handle, uint32_t* received, uint8_t* fib) {
    *received = 0;
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    if (c->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    try {
        if (!c->eventStopping && internalGetAif(*c, fib)) {
            *received = 1;
            return ORV_STS_OK;
        }
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
    return ORV_STS_CLIENT_CANCELLED;
}

ORV_STATUS OrvCloseEventChannel(ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::RawFib, nullptr, [&](ORVAPI_CONTEXT& c) {
        CAifReceiveSlot* slot = c.eventChannel.exchange(nullptr);
        if (slot != nullptr) {
            c.eventStopping = 1;
            faos_CloseAIFReceiveChannel(c.channel, slot);
        }
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvRunEventLoop(ORV_HANDLE handle) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    if (c->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    if (enterClientLoop(*c)) AIF_FibThread(*c);
    return ORV_STS_OK;
}

ORV_STATUS OrvStopEventLoop(ORV_HANDLE handle) {
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    if (c->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    AIF_StopThread(*c);
    return ORV_STS_OK;
}

ORV_STATUS OrvSendApiReport(ORV_HANDLE handle, uint32_t eventClass, const void* body) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        AIF_SendApiReport(c, eventClass, body);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvEventOsNotify(ORV_HANDLE handle, uint8_t /*value*/) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) { return ORV_STS_OK; });
}

}  // namespace ubo
