/*
 * Registers, reads and closes AIF receive slots of an adapter channel through driver calls, and
 * makes and destroys the channel's mutex and each slot's two semaphores. A slot goes through open,
 * any number of reads, then close. Reads poll the driver outside the "aif" mutex. A close marks
 * the slot and, while a reader is busy in it, posts `wake` and waits on `done`, which the reader
 * posts on its way out; only then is the driver registration dropped. Refused registrations and
 * closes are thrown as ORV_STATUS once the catalog text is formatted.
 */
#include "ubocli/os/adapter_channel.h"

#include <cerrno>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

namespace {

// Slot ids run from 0 to 9999 and then start again.
constexpr uint32_t kIdWrap = 10000;
constexpr uint32_t kAifPollMs = 50;
const pthread_t kNoReader = static_cast<pthread_t>(-1);
// Trace numbers only; not locked on purpose.
uint32_t g_nextSlotId = 0;

// Formats the catalog text naming the request with errno and its text, traces the throw, then
// throws ORV_STS_UX_IOCTL_FAILED.
[[noreturn]] void ioctlFailed(const char* request, const char* traceLine, int err) {
    FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, request, err, errnoText(err));
    OrvUxDbgPrint(kDbgThrow, 2, "%s", traceLine);
    throw ORV_STATUS{ORV_STS_UX_IOCTL_FAILED};
}

const char* waitMark(const CAifReceiveSlot* s) {
    return s->wait ? "w" : "";
}

// The mark for a trace line written outside the "aif" mutex: read under it,
// as the reader changes it.
const char* lockedWaitMark(CAdapterChannel* channel, const CAifReceiveSlot* s) {
    CAutoMutex lock(channel->aifMutex);
    return waitMark(s);
}

}  // namespace

CAifReceiveSlot::CAifReceiveSlot() : id(g_nextSlotId), reader(kNoReader) {
    g_nextSlotId = (g_nextSlotId + 1) % kIdWrap;
    wake = faos_CreateSemaphore();
    done = faos_CreateSemaphore();
}

CAifReceiveSlot::~CAifReceiveSlot() {
    faos_DestroySemaphore(done);
    faos_DestroySemaphore(wake);
}

CAdapterChannel::CAdapterChannel() {
    aifMutex = faos_CreateMutex("aif");
}

CAdapterChannel::~CAdapterChannel() {
    faos_DestroyMutex(aifMutex);
}

// Takes the first slot with inUse 0 and registers it with the driver while still holding the
// mutex; the driver writes the new registration's id into channelId.
CAifReceiveSlot* faos_OpenAIFReceiveChannel(CAdapterChannel* channel, uint32_t partnerKind) {
    if (partnerKind == 1) {
        OrvUxDbgPrint(kDbgThrow, 2,
                      "-- faos_OpenAIFReceiveChannel: throw ORV_STS_NOT_IMPLEMENTED\n");
        // Refused before any slot is touched, so nothing needs undoing.
        throw ORV_STATUS{ORV_STS_NOT_IMPLEMENTED};
    }
    CAutoMutex lock(channel->aifMutex);
    CAifReceiveSlot* slot = nullptr;
    for (CAifReceiveSlot& s : channel->slots)
        if (s.inUse == 0) {
            slot = &s;
            break;
        }
    if (slot == nullptr) {
        OrvUxDbgPrint(kDbgAif, 2, "<- faos_OpenAIFReceiveChannel: no free slot\n");
        return nullptr;
    }
    slot->inUse = 1;
    if (sys::os().ioctl(channel->fd, ORVCTL_OPEN_GET_ADAPTER_FIB, &slot->channelId) != 0) {
        // errno is saved at once, since the trace and catalog calls that follow could overwrite
        // it.
        int err = errno;
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faos_OpenAIFReceiveChannel, Failed ORVCTL_OPEN_GET_ADAPTER_FIB, "
                      "errno=%d:%s\n",
                      err, errnoText(err));
        ioctlFailed("OPEN_GET_ADAPTER_FIB",
                    "-- faos_OpenAIFReceiveChannel: throw ORV_STS_UX_IOCTL_FAILED\n", err);
    }
    OrvUxDbgPrint(kDbgIoctl, 3,
                  "-- faos_OpenAIFReceiveChannel, Passed ORVCTL_OPEN_GET_ADAPTER_FIB,  "
                  "[CHANNEL=0x%08lx]\n",
                  static_cast<unsigned long>(slot->channelId));
    slot->reader = pthread_self();
    OrvUxDbgPrint(kDbgAif, 3, "<- faos_OpenAIFReceiveChannel:(AIF=%d%s)\n",
                  static_cast<int>(slot->id), waitMark(slot));
    return slot;
}

// Marks the slot busy under the mutex, so that a close knows a reader must be woken, then polls
// without the mutex, so that a close can take it meanwhile.
int32_t faos_GetAIF(CAdapterChannel* channel, CAifReceiveSlot* slot, bool wait, void* buffer) {
    OrvUxDbgPrint(kDbgAif, 3, "-> faos_GetAIF: (AIF=%d%s), wait=%s\n",
                  slot ? static_cast<int>(slot->id) : -1, slot ? lockedWaitMark(channel, slot) : "",
                  wait ? "TRUE" : "FALSE");
    {
        CAutoMutex lock(channel->aifMutex);
        // An unregistered or closing slot answers before busy is set, so no close ever waits on
        // this call.
        if (slot == nullptr || slot->inUse == 0) return kAifNotOpen;
        if (slot->closeRequested) return kAifClosing;
        slot->busy = 1;
        slot->wait = wait ? 1 : 0;
        slot->reader = pthread_self();
    }
    int32_t result = kAifReceived;
    for (;;) {
        if (sys::os().getNextAdapterFib(channel->fd, slot->channelId, 0, buffer) == 0) {
            OrvUxDbgPrint(kDbgIoctl, 4, "-- faos_GetAIF, Passed ORVCTL_GET_NEXT_ADAPTER_FIB\n");
            break;
        }
        int err = errno;
        // A close came during the read: it saw busy set and posts wake, which is awaited here;
        // result stays kAifReceived, and the exit block below turns it into kAifClosing.
        if (slot->closeRequested) {  // the close interrupted the read
            OrvUxDbgPrint(
                kDbgIoctl, 3,
                "-- faos_GetAIF, Passed ORVCTL_GET_NEXT_ADAPTER_FIB, ioclt with EINTR:%s\n",
                errnoText(EINTR));
            faos_WaitForSemaphore(slot->wake, kSemaWaitForever);
            break;
        }
        // EAGAIN means the queue is empty; any other errno counts as a refusal.
        const bool refused = err != EAGAIN;  // EAGAIN: nothing queued
        if (refused) {
            // A waiting reader polls on through driver errors; one that
            // does not wait is told the driver refused.
            OrvUxDbgPrint(kDbgIoctl, 3,
                          "-- faos_GetAIF, Passed ORVCTL_GET_NEXT_ADAPTER_FIB, ioclt errno=%d:%s\n",
                          err, errnoText(err));
            sys::os().sleepMs(kAifPollMs);
        }
        // Checked again after the pause, so a close that came during it ends the read the same
        // way.
        if (slot->closeRequested) {
            faos_WaitForSemaphore(slot->wake, kSemaWaitForever);
            result = kAifNoneQueued;
        } else if (!wait && refused) {
            slot->driverError = err;
            result = kAifDriverError;
        } else if (!wait) {
            result = kAifNoneQueued;
        }
        sys::os().sleepMs(kAifPollMs);
        // Any other answer ends the loop after a further 50 ms.
        if (result != kAifReceived) {
            sys::os().sleepMs(kAifPollMs);
            break;
        }
    }
    {
        // A close still pending learns through done that the reader has left, and the answer
        // becomes kAifClosing whatever the loop found, even a received AIF.
        CAutoMutex lock(channel->aifMutex);
        if (slot->closeRequested) {
            faos_SetSemaphore(slot->done);
            result = kAifClosing;
        }
        // busy is cleared under the mutex after done is posted, so a close that starts later sees
        // 0 and does not wait.
        slot->wait = 0;
        slot->busy = 0;
    }
    sys::os().sleepMs(kAifPollMs);
    OrvUxDbgPrint(kDbgAif, 2, "<- faos_GetAIF: (AIF=%d%s)\n", static_cast<int>(slot->id),
                  lockedWaitMark(channel, slot));
    return result;
}

// Uses the errno faos_GetAIF stored with its last kAifDriverError answer; before any such answer
// driverError is 0.
ORV_STATUS faos_AIFReadRefused(const CAifReceiveSlot* slot) {
    FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "GET_NEXT_ADAPTER_FIB",
                         slot->driverError, errnoText(slot->driverError));
    return ORV_STS_UX_IOCTL_FAILED;
}

// Marks the slot closing and, while a reader is busy, wakes it and waits until it leaves; then
// drops the driver registration, and frees the slot before any throw.
void faos_CloseAIFReceiveChannel(CAdapterChannel* channel, CAifReceiveSlot* slot) {
    OrvUxDbgPrint(kDbgAif, 2, "-> faos_CloseAIFReceiveChannel: (AIF=%d%s), AifInUse=%s\n",
                  static_cast<int>(slot->id), lockedWaitMark(channel, slot),
                  slot->busy ? "YES" : "NO");
    bool busy;
    {
        CAutoMutex lock(channel->aifMutex);
        // Set together with reading busy under one mutex, so a reader either finds closeRequested
        // in its poll or has already cleared busy.
        slot->closeRequested = 1;
        busy = slot->busy != 0;
    }
    if (busy) {
        faos_SetSemaphore(slot->wake);
        faos_WaitForSemaphore(slot->done, kSemaWaitForever);
    }
    int rc = sys::os().ioctlValue(channel->fd, ORVCTL_CLOSE_GET_ADAPTER_FIB, slot->channelId);
    // Read right after the ioctl, before the trace can change it.
    int err = errno;
    OrvUxDbgPrint(kDbgIoctl, 3,
                  "-- faos_CloseAIFReceiveChannel, Called ORVCTL_CLOSE_GET_ADAPTER_FIB, "
                  "[CHANNEL=0x%08lx], stat: %d\n",
                  static_cast<unsigned long>(slot->channelId), rc);
    {
        CAutoMutex lock(channel->aifMutex);
        // Cleared before the throw below, so a refused close still leaves the slot free for the
        // next open.
        slot->channelId = 0;
        slot->closeRequested = 0;
        slot->inUse = 0;
    }
    if (rc != 0) {
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faos_CloseAIFReceiveChannel, Failed ioctl:ORVCTL_CLOSE_GET_ADAPTER_FIB, "
                      "errno=%d:%s\n",
                      err, errnoText(err));
        ioctlFailed("CLOSE_GET_ADAPTER_FIB",
                    "-- faos_CloseAIFReceiveChannel: throw ORV_STS_UX_IOCTL_FAILED\n", err);
    }
    OrvUxDbgPrint(kDbgAif, 3, "<- faos_CloseAIFReceiveChannel: (AIF=%d%s)\n",
                  static_cast<int>(slot->id), lockedWaitMark(channel, slot));
}

}  // namespace ubo
