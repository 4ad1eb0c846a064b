/*
 * Keeps, for one adapter, a doubly linked list of drives being identified, and gives each drive a
 * thread that reads random single blocks from it so its light flickers. Identify first checks that
 * the device exists. Under the mutex it then either gives an existing node a new cycle count, or
 * links a new node at the head, counts up running_ and starts a thread. The thread reads
 * kReadsPerCycle blocks per cycle and counts the node down under the mutex after each cycle; on
 * every way out, finish unlinks the node and counts the thread down. The destructor zeroes every
 * count and then polls running_ before it destroys the mutex. owner_ is the first context passed
 * to Identify, and every thread reads through it.
 */
#include "ubocli/api/devices/identify_list.h"

#include <cstdlib>
#include <new>

#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/semaphore.h"

namespace ubo {

namespace {

// Three reads with a 333 ms pause before each make a cycle of about one second.
constexpr uint32_t kReadsPerCycle = 3, kReadPauseMs = 333, kBlockBytes = 512;
// The close looks for the threads every 400 ms; they end within a cycle,
// so it gives up after well over any cycle.
constexpr uint32_t kClosePollMs = 400, kClosePolls = 75;

// Heap pair handed to a new thread; thread() copies and deletes it, so Identify deletes it only
// when the thread cannot be created.
struct ThreadArgument {
    CIdentifyDeviceList* list;
    CIdentifyDeviceList::Node* node;
};

// Devices match on bus, target and LUN alone; any other field of the id is ignored.
bool sameDevice(const ORV_DEVICE_ID& a, const ORV_DEVICE_ID& b) {
    return a.bus == b.bus && a.target == b.target && a.lun == b.lun;
}

// Holds mutex_ for its scope; copying is deleted so each hold is released exactly once.
class ListLock {
  public:
    explicit ListLock(CMutexHandle* m) : m_(m) { faos_WaitForAndGetMutex(m_); }
    ~ListLock() { faos_ReleaseMutex(m_); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    CMutexHandle* m_;
};

}  // namespace

CIdentifyDeviceList::CIdentifyDeviceList() : mutex_(faos_CreateMutex(nullptr)) {}

CIdentifyDeviceList::~CIdentifyDeviceList() {
    {
        ListLock lock(mutex_);
        // A zero count makes each thread break out at the check after its current cycle's reads.
        for (Node* n = head_; n != nullptr; n = n->next) n->cycles = 0;
    }
    // Each poll takes the mutex, so it sees the decrement finish makes under the same mutex.
    for (uint32_t poll = 0; runningThreads() != 0; ++poll) {
        if (poll == kClosePolls) {
            // A thread stuck in the adapter keeps what it uses: the list
            // and its mutex stay allocated rather than be freed under it.
            OrvUxDbgPrint(kDbgMisc, 3, "~CIdentifyDeviceList: %u threads did not end\n",
                          runningThreads());
            return;
        }
        sys::os().sleepMs(kClosePollMs);
    }
    // Reached only once running_ is 0, that is, after every thread has left finish.
    faos_DestroyMutex(mutex_);
}

uint32_t CIdentifyDeviceList::runningThreads() {
    ListLock lock(mutex_);
    return running_;
}

// Unlocked lookup: the caller must hold mutex_. It returns the first match, or nullptr.
CIdentifyDeviceList::Node* CIdentifyDeviceList::find(const ORV_DEVICE_ID& device) {
    for (Node* n = head_; n != nullptr; n = n->next)
        if (sameDevice(n->device, device)) return n;
    return nullptr;
}

CIdentifyDeviceList::Node* CIdentifyDeviceList::Find(const ORV_DEVICE_ID& device) {
    ListLock lock(mutex_);
    return find(device);
}

bool CIdentifyDeviceList::IsIdentifying(const ORV_DEVICE_ID& device) {
    return Find(device) != nullptr;
}

// Links at the head in constant time; the node must not already be in the list.
void CIdentifyDeviceList::Add(Node* node) {
    ListLock lock(mutex_);
    node->previous = nullptr;
    node->next = head_;
    if (head_ != nullptr) head_->previous = node;
    head_ = node;
}

// Unlinks from the head or the middle and frees the node; the caller must not use the pointer
// afterwards.
void CIdentifyDeviceList::Remove(Node* node) {
    ListLock lock(mutex_);
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    delete node;
}

void CIdentifyDeviceList::finish(Node* node) {
    ListLock lock(mutex_);
    Remove(node);  // the mutex is recursive
    --running_;
}

ORV_STATUS CIdentifyDeviceList::Identify(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                         uint32_t cycles) {
    // Only the first call sets the owner; later contexts do not replace it.
    if (owner_ == nullptr) owner_ = &context;
    ORV_STORAGE_DEVICE_INFO record{};
    // A device the adapter cannot describe fails here, and its status is thrown.
    ORV_STATUS st = OrvGetStorageDeviceInfo(context.handle, 0, &device, &record);
    if (st != ORV_STS_OK) throw st;
    ListLock lock(mutex_);
    // A device already being identified keeps its one thread; only the count changes, and 0 ends
    // it after the current cycle.
    if (Node* n = find(device)) {
        n->cycles = cycles;
        return ORV_STS_OK;
    }
    // With no thread running, a count of 0 has nothing to stop.
    if (cycles == 0) return ORV_STS_OK;
    Node* node = new (std::nothrow) Node;
    auto* argument = new (std::nothrow) ThreadArgument{this, node};
    // Either allocation may have failed; deleting a null pointer does nothing, so both are freed.
    if (node == nullptr || argument == nullptr) {
        delete node;
        delete argument;
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
    node->cycles = cycles;
    node->device = device;
    Add(node);
    // The thread is counted before it starts, so the destructor waits for it even if it has not
    // run yet.
    ++running_;
    try {
        faos_CreateThread(thread, argument);
    } catch (ORV_STATUS) {
        --running_;
        Remove(node);
        delete argument;
        throw;
    }
    return ORV_STS_OK;
}

void* CIdentifyDeviceList::thread(void* argument) {
    ThreadArgument a = *static_cast<ThreadArgument*>(argument);
    delete static_cast<ThreadArgument*>(argument);
    a.list->run(a.node);
    return nullptr;
}

void CIdentifyDeviceList::run(Node* node) {
    // Every way out removes the node before the thread counts itself down:
    // a drive whose capacity cannot be read, or whose reads fail in the
    // transport, does not stay "being identified" for ever.
    try {
        ORVAPI_CONTEXT& c = *owner_;
        int32_t cookie = DeviceIdToDevCookie(c, node->device);
        int32_t slice = CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), false, nullptr);
        uint32_t capacity[3] = {};
        // capacity[0] is the block count; a failed read or a zero count skips the reads and goes
        // straight to finish.
        if (SCSI_sendfib(c, static_cast<uint32_t>(cookie), kVmCapacity, capacity, sizeof capacity,
                         false) == ORV_STS_OK &&
            capacity[0] != 0) {
            uint8_t block[kBlockBytes];
            for (;;) {
                for (uint32_t i = 0; i < kReadsPerCycle; ++i) {
                    sys::os().sleepMs(kReadPauseMs);
                    // A block chosen in [0, capacity[0]): with 1000 blocks, 0 to 999.
                    uint32_t at = static_cast<uint32_t>(std::rand()) % capacity[0];
                    // Only the light matters, not what the read brings back.
                    CT_ReadData(c, static_cast<uint32_t>(slice), at, block, kBlockBytes);
                }
                ListLock lock(mutex_);
                // The count is checked only after a cycle's reads. From 1, the first check lowers
                // it to 0 and the second breaks, so a count of N runs N+1 cycles; kIdentifyForever
                // is never lowered.
                if (node->cycles == 0) break;
                if (node->cycles != kIdentifyForever) --node->cycles;
            }
        }
    } catch (...) {
        OrvUxDbgPrint(kDbgMisc, 3, "IdentifyDeviceThread: the drive's reads failed\n");
    }
    // Also runs after any exception, so the node never outlives its thread.
    finish(node);
}

ORV_STATUS IdentifyStorageDevice(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                 uint32_t cycles) {
    // A context without a list is reported as out of memory.
    if (context.identifyList == nullptr) return ORV_STS_OUT_OF_MEMORY;
    return context.identifyList->Identify(context, device, cycles);
}

}  // namespace ubo
