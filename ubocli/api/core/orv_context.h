// The context behind an adapter handle: everything one open adapter keeps
// from its open to its close, and the small member classes with their own
// locks (the event queue, the container-UID map, the per-call scratch
// buffer, the task list).
// The context is the core's, but its members serve the rooms above it: the
// event queue and the task list the events/ room, the container-UID map and
// the cached tables the engine/.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <list>
#include <mutex>
#include <vector>

#include "ubocli/api/core/general_info.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/mutex.h"
#include "ubocli/os/semaphore.h"

namespace ubo {

// An adapter handle: a number issued by the handle table, never a pointer.
using ORV_HANDLE = uint32_t;

enum OrvContextKind : uint32_t { kContextLocal = 0, kContextRemote = 1 };
// Whose driver channel a context speaks through.
enum OrvPartnerKind : uint32_t { kPartnerOwnChannel = 0, kPartnerView = 1 };

constexpr uint32_t kAdapterListMax = 16;
constexpr uint32_t kBusKindCount = 10;
constexpr size_t kAifSize = 512;

// An adapter the handle reaches: the adapter itself (entry 0) or its
// cluster partner. The adapter id is the low word of the 64-bit host id.
struct OrvAdapterListEntry {
    ORV_HANDLE handle = 0;
    uint32_t adapterId = 0;
    uint32_t adapterIdHigh = 0;
};

struct ORVAPI_CONTEXT;

// A client's progress callback: (code 1 progress or 99 the task's last
// report, the 56-byte task details, its data).
using OrvTaskCallback = void (*)(int32_t code, const void* details, void* data);

// The tasks' progress callbacks of an adapter, fed by the event thread, and
// the semaphore a task wait sleeps on.
class CTaskList {
  public:
    struct Entry {
        uint32_t taskId = 0;  // 0: every task
        OrvTaskCallback callback = nullptr;
        uint32_t resolution = 0;  // tenths of a per cent
        uint32_t lastProgress = 0;
        void* data = nullptr;
    };

    CTaskList();
    ~CTaskList();
    CTaskList(const CTaskList&) = delete;
    CTaskList& operator=(const CTaskList&) = delete;

    CMutexHandle* mutex() { return mutex_; }
    CSemaHandle* semaphore() { return semaphore_; }
    uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }
    void Lock() { faos_WaitForAndGetMutex(mutex_); }
    void Unlock() { faos_ReleaseMutex(mutex_); }
    void removeAll();
    // Throws 91 when the list cannot grow.
    void AddEntry(const Entry& entry);
    // Removes the entries of `taskId` (0: all of them).
    void RemoveEntries(uint32_t taskId);
    // Hands a job report (36 bytes) or ready details (56 bytes) to the
    // callbacks; true when one was called.
    bool DeliverProgress(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* report,
                         const void* details = nullptr);
    bool DeliverProgress(ORVAPI_CONTEXT& context, const uint8_t* report) {
        return DeliverProgress(context, nullptr, report);
    }
    // Waits, with the adapter mutex given up, until the task has ended.
    void WaitForTask(ORVAPI_CONTEXT& context, uint32_t taskId);
    uint32_t awaited() const { return awaited_; }

  private:
    CMutexHandle* mutex_ = nullptr;
    CSemaHandle* semaphore_ = nullptr;
    std::vector<Entry> entries_;
    std::atomic<uint32_t> awaited_{0};
};

// Container number, UID and owner adapter id, as the partition cache learnt them.
struct ContainerUidItem {
    uint32_t number = 0;
    uint32_t uid = 0;
    uint32_t ownerAdapterId = 0;
};

class CPartitionUidMap {
  public:
    CPartitionUidMap();
    ~CPartitionUidMap();
    CPartitionUidMap(const CPartitionUidMap&) = delete;
    CPartitionUidMap& operator=(const CPartitionUidMap&) = delete;

    CMutexHandle* mutex() { return mutex_; }
    std::vector<ContainerUidItem>& items() { return items_; }

  private:
    CMutexHandle* mutex_ = nullptr;
    std::vector<ContainerUidItem> items_;
};

// A buffer a public routine may hand its caller for the length of the call.
class CApiScratchSlot {
  public:
    CApiScratchSlot();
    ~CApiScratchSlot();
    CApiScratchSlot(const CApiScratchSlot&) = delete;
    CApiScratchSlot& operator=(const CApiScratchSlot&) = delete;

    // Keeps `buffer` (from malloc) until the next emptying.
    void hold(void* buffer);
    void empty();
    bool holding() const { return buffer_ != nullptr; }

  private:
    void* buffer_ = nullptr;
    CMutexHandle* mutex_ = nullptr;
};

// Adapter events received and not yet handed out, oldest first.
class CAifQueue {
  public:
    using Aif = std::array<uint8_t, kAifSize>;

    CAifQueue();
    ~CAifQueue();
    CAifQueue(const CAifQueue&) = delete;
    CAifQueue& operator=(const CAifQueue&) = delete;

    // Queues a copy of `aif`, unless it only repeats a queued one: a job's
    // progress updates the queued entry of the same job, and a repeated
    // event of the kinds that say "this changed" is dropped. The caller
    // holds the queue mutex.
    void Insert(const uint8_t* aif);
    // Queues an AIF under the mutex; a job-progress AIF becomes one entry
    // per job report, in report order.
    void Push(const uint8_t* aif);
    // The oldest entry into `aif`; false when empty. Takes the mutex.
    bool Pop(uint8_t* aif);
    size_t size() const { return entries_.size(); }
    CMutexHandle* mutex() { return mutex_; }

  private:
    std::list<Aif> entries_;
    CMutexHandle* mutex_ = nullptr;
};

class CAdapterChannel;
struct CAifReceiveSlot;
class CPartitionCache;
class CIdentifyDeviceList;
class CPpiTable;
class CMissingDriveList;
class CRemoteConnection;
class CDrovanAdapter;

// (handle, event class, event body or null, the client's data); 0 to stop
// receiving that class.
using OrvGeneralCallback = int32_t (*)(ORV_HANDLE handle, uint32_t eventClass, void* body,
                                       void* data);
using OrvServiceChangeCallback = void (*)(uint32_t data);

// One open adapter. Created by the open, freed by the close; the pointer
// members marked owned are released by the close, in its own order.
struct ORVAPI_CONTEXT {
    ORVAPI_CONTEXT();
    virtual ~ORVAPI_CONTEXT();
    ORVAPI_CONTEXT(const ORVAPI_CONTEXT&) = delete;
    ORVAPI_CONTEXT& operator=(const ORVAPI_CONTEXT&) = delete;

    uint32_t kind = kContextLocal;
    ORV_HANDLE handle = 0;
    uint32_t accessType = ORV_ACC_READ_ONLY;
    uint32_t serviceRegistrationId = 0;
    CPartitionCache* partitionCache = nullptr;  // owned
    OrvGeneralCallback generalCallback = nullptr;
    uint32_t generalCallbackMask = 0;
    void* generalCallbackData = nullptr;
    uint32_t scsiMethodId = 0;
    uint32_t applicationBuild = 0;
    uint32_t serviceOpened = 0;
    uint32_t serviceCallbackData = 0;
    int32_t lastUse = 0;  // seconds
    OrvAdapterListEntry adapterList[kAdapterListMax];
    uint32_t adapterListCount = 0;
    uint32_t isPartner = 0;
    ORVAPI_CONTEXT* ownerContext = nullptr;
    OrvServiceChangeCallback serviceChangeCallback = nullptr;
    uint32_t eventThreadStarted = 0;
    // The event thread's registration and the poll's; the thread and the
    // close meet on these two and the stopping flag.
    std::atomic<CAifReceiveSlot*> eventChannel{nullptr};
    CAifReceiveSlot* secondEventChannel = nullptr;
    std::atomic<uint32_t> eventWaiting{0};
    pthread_t eventThread{};
    std::atomic<uint32_t> eventStopping{0};
    CSemaHandle* eventStop = nullptr;
    CSemaHandle* eventStopped = nullptr;
    CSemaHandle* eventStarted = nullptr;
    CTaskList taskList;
    uint32_t paused = 0;
    // The adapter announces each pause and each release with an event, in
    // the order it did them. Our own pauses and releases whose events the
    // event thread has not yet seen, oldest first (true: a pause); while
    // any is still to come, our last command has settled `paused` and an
    // earlier event changes nothing. Both fields change under pauseMutex,
    // and the event thread writes them: read `paused` through pausedNow().
    std::deque<bool> ownPauseEvents;
    mutable std::mutex pauseMutex;
    bool pausedNow() const {
        std::lock_guard<std::mutex> lock(pauseMutex);
        return paused != 0;
    }
    ORV_GENERAL_INFO generalInformation{};
    uint32_t busKinds[kBusKindCount] = {};        // 1 ordinary, 2 special
    CIdentifyDeviceList* identifyList = nullptr;  // owned
    uint32_t readWriteOpened = 0;
    CMutexHandle* adapterMutex = nullptr;  // owned
    uint32_t callInProgress = 0;
    ORV_HANDLE partnerHandle = 0;
    CAdapterChannel* channel = nullptr;             // owned
    CRemoteConnection* remoteConnection = nullptr;  // owned
    uint32_t noEventThread = 0;
    uint32_t partnerArrived = 0;
    uint32_t settings[3] = {};
    CPartitionUidMap uidMap;
    CAifQueue aifQueue;
    CApiScratchSlot scratch;
    CPpiTable* ppiTable = nullptr;               // owned
    CMissingDriveList* missingDrives = nullptr;  // owned
    CDrovanAdapter* drovanAdapter = nullptr;
    uint32_t partnerKind = kPartnerOwnChannel;
};

// The id under which partition records keep an owner's 64-bit adapter id.
inline uint32_t AdapterId64To32(uint32_t low, uint32_t /*high*/) {
    return low;
}

}  // namespace ubo
