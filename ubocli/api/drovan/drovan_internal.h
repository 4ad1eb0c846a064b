// What the modules of the Drovan back end share: the back-end mutex, the
// library instance and its lookups, the translations between the storage
// API's vocabulary and the object library's, the container map, and the
// posting of events. Everything here is called with the back-end mutex held
// unless it says otherwise.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/drovan/model/return_structure.h"

namespace ubo::drovan {
class RaidObject;
class QuonBasicLogicalDrive;
class QuonHardDrive;
class Chunk;
class Progress;
}  // namespace ubo::drovan

namespace ubo {

// Statuses the back end answers.
constexpr ORV_STATUS kDvnBadParameter = 7;
constexpr ORV_STATUS kDvnNoMoreDevices = 10;
constexpr ORV_STATUS kDvnNoContainer = 11;
constexpr ORV_STATUS kDvnNoDevice = 12;
constexpr ORV_STATUS kDvnNoMorePartitions = 13;
constexpr ORV_STATUS kDvnNullMember = 14;
constexpr ORV_STATUS kDvnNoNextContainer = 17;
constexpr ORV_STATUS kDvnIsGlobalSpare = 19;
constexpr ORV_STATUS kDvnNoRaidLevel = 22;
constexpr ORV_STATUS kDvnBadChunkSize = 26;
constexpr ORV_STATUS kDvnNoChannel = 36;
constexpr ORV_STATUS kDvnLibraryFailure = 58;
constexpr ORV_STATUS kDvnBadOperation = 92;
constexpr ORV_STATUS kDvnOsPartition = 93;
constexpr ORV_STATUS kDvnNoTask = 100;
constexpr ORV_STATUS kDvnTaskRunning = 145;
constexpr ORV_STATUS kDvnDriveInUse = 148;
constexpr ORV_STATUS kDvnNoDriveAtTarget = 149;
constexpr ORV_STATUS kDvnDelayTooLong = 226;
constexpr ORV_STATUS kDvnDriveUnusable = 290;
constexpr ORV_STATUS kDvnNoEvents = 336;
constexpr ORV_STATUS kDvnNothingToRebuild = 405;
constexpr ORV_STATUS kDvnNoSpace = 496;
constexpr ORV_STATUS kDvnNoGlobalSpare = 553;

// Logical-drive RAID levels and drive states of the object library.
constexpr int32_t kLevelStripe = 0, kLevelMirror = 1, kLevelRaid5 = 5, kLevelVolume = 15;
constexpr int32_t kDriveFree = 0, kDriveOnline = 1, kDriveFailed = 2, kDriveSpare = 4,
                  kDriveRebuilding = 5;
constexpr int32_t kProgressRunning = 2;

// The event classes the back end produces, by bit number.
constexpr uint32_t eventClass(uint32_t bit) {
    return 1u << bit;
}
constexpr uint32_t kEvConfigChanged = 2, kEvDevice = 3, kEvContainer = 5, kEvContainerState = 8,
                   kEvRescanDone = 11, kEvSpareChanged = 12, kEvTaskProgress = 15,
                   kEvContainerCreated = 17, kEvContainerDeleted = 18, kEvFailurePredicted = 20,
                   kEvClass26 = 26, kEvExtended = 28;
// Where a posted event goes: the event store every process reads, or only
// this handle's queue.
enum class PostTarget { Store = 1, Queue = 2 };

// ---- The frame ----
CMutexHandle* DrovanMutex();
// Holds the back-end mutex for a scope. Until it has the mutex (or its wait
// gives up), the thread counts among the mutex's waiters.
class DrovanLock {
  public:
    DrovanLock() : guard_(DrovanMutex()) { waiting_.end(); }

  private:
    class Waiting {
      public:
        Waiting();
        ~Waiting() { end(); }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
        void end();

      private:
        bool counted_ = true;
    };
    Waiting waiting_;  // before the guard: counted while the guard waits
    CAutoMutex guard_;
};
// The threads now waiting for the back-end mutex: lets a test see a thread
// held up behind another entry. Called without the mutex.
uint32_t DrovanMutexWaitersForTest();
drovan::QuonLib* DrovanLibrary();
drovan::System* DrovanSystem();
// Rebuilds the library's tree; the translated status.
ORV_STATUS DrovanRefreshConfig();
// How many times the tree has been built in this process.
uint32_t DrovanTreeBuilds();
// What an entry answers when the adapter or a node it looks for is not in
// the tree: `whenWhole` when the adapter's subtree is whole, otherwise the
// failure that left it incomplete (the node may well be there).
ORV_STATUS DrovanMissing(uint32_t adapterNumber, ORV_STATUS whenWhole);
ORV_STATUS DrovanMissing(const DROVAN_HANDLE& h, ORV_STATUS whenWhole);
ORV_STATUS DrovanMissing(const DROVAN_HANDLE* h, ORV_STATUS whenWhole);
// Refresh, then the container map rebuilt over the handle's adapter.
ORV_STATUS DrovanRefreshContainerMap(DROVAN_HANDLE& h);
drovan::QuonAdapter* DrovanFindAdapter(const DROVAN_HANDLE& h);
// The same for a listing: when the tree was built again since the map was
// last made (at this lookup, or by another thread), the container map is
// rebuilt over it.
drovan::QuonAdapter* DrovanFindAdapterToList(DROVAN_HANDLE& h);
drovan::QuonAdapter* DrovanAdapterByNumber(uint32_t number);
// The node of the address below the handle's adapter; null when absent.
drovan::RaidObject* DrovanObjectAt(const DROVAN_HANDLE& h, int32_t logicalDrive, int32_t channel,
                                   int32_t device);
// Every node of the class at and below `root`, in collection order.
std::vector<drovan::RaidObject*> DrovanAll(drovan::RaidObject* root, const char* className);
std::vector<drovan::QuonBasicLogicalDrive*> DrovanLogicalDrives(drovan::QuonAdapter* adapter);
std::vector<drovan::QuonHardDrive*> DrovanHardDrives(drovan::QuonAdapter* adapter);
// The chunks of a logical drive, in order.
std::vector<drovan::Chunk*> DrovanChunks(drovan::QuonBasicLogicalDrive* ld);
// The hard drive at channel and device below the handle's adapter.
drovan::QuonHardDrive* DrovanHardDriveAt(const DROVAN_HANDLE& h, int32_t channel, int32_t device);

// ---- Translations ----
ORV_STATUS DrovanTranslateReturn(const drovan::ReturnStructure& r);
ORV_STATUS DrovanTranslateApiCode(int32_t apiReturnCode);
uint32_t DrovanContainerType(int32_t raidLevel);
// -1 when the container type has no RAID level.
int32_t DrovanRaidLevel(uint32_t containerType);
uint32_t DrovanMirrorState(int32_t state);
ORV_STATUS DrovanDriveUseStatus(int32_t state);
// 1 for a chunk size the adapter cannot use.
int32_t DrovanStripeSize(uint32_t chunkSize);
int32_t DrovanPriorityOfDelay(uint32_t delay);
uint32_t DrovanDelayOfPriority(int32_t priority);
uint32_t DrovanTaskAction(uint32_t operation);
uint32_t DrovanListFunctionCode(int32_t progressType);
uint32_t DrovanTaskFunctionCode(int32_t progressType, int32_t raidLevel);
uint32_t DrovanBusKind(drovan::QuonAdapter* adapter);
// The device kind of an ORV_DEVICE_ID the back end writes, from the bus kind.
uint32_t DrovanDeviceKind(uint32_t busKind);
uint32_t DrovanPortCount(drovan::QuonAdapter* adapter);

// ---- The container map ----
uint32_t DrovanDriveKey(drovan::QuonBasicLogicalDrive* ld);
int32_t DrovanContainerNumber(const DROVAN_HANDLE& h, drovan::QuonBasicLogicalDrive* ld);
int32_t DrovanAssignContainerNumber(DROVAN_HANDLE& h, drovan::QuonBasicLogicalDrive* ld);
void DrovanReleaseContainerNumber(DROVAN_HANDLE& h, uint32_t key);
int32_t DrovanNumberOfUid(const DROVAN_HANDLE& h, uint32_t uid);
int32_t DrovanDriveIdOfNumber(const DROVAN_HANDLE& h, drovan::QuonAdapter* adapter,
                              uint32_t number);
uint32_t DrovanTaskIdOfDrive(const DROVAN_HANDLE& h, drovan::QuonBasicLogicalDrive* ld);
void DrovanRebuildContainerMap(DROVAN_HANDLE& h, drovan::QuonAdapter* adapter);
// The logical drive of a container number; null when the number names none.
drovan::QuonBasicLogicalDrive* DrovanFindContainer(const DROVAN_HANDLE& h, uint32_t number);
void DrovanFillContainerId(const DROVAN_HANDLE& h, drovan::QuonBasicLogicalDrive* ld,
                           ORV_CONTAINER_ID& id);

// ---- Events ----
// A 328-byte event of the class (by bit) with `bodyBytes` of body.
void DrovanPostEvent(DROVAN_HANDLE& h, PostTarget target, uint32_t classBit, const void* body,
                     size_t bodyBytes);
// Reads the logical drive's progress. A read that failed answers its
// translated status and leaves nothing to go by: the caller ends with it
// rather than take the drive for idle.
ORV_STATUS DrovanReadProgress(drovan::QuonBasicLogicalDrive* ld, drovan::Progress& p);
// Task control used by the delete path (operation 2 stops).
ORV_STATUS DrovanTaskControl(DROVAN_HANDLE& h, uint32_t taskId, uint32_t operation);
// One step of the event thread over the adapter's own event log.
void DrovanAdapterLogStep(DROVAN_HANDLE& h, bool firstPass);

// Little-endian words of the API records.
inline void put32(void* p, size_t off, uint32_t v) {
    std::memcpy(static_cast<uint8_t*>(p) + off, &v, 4);
}
inline void put64(void* p, size_t off, uint64_t v) {
    std::memcpy(static_cast<uint8_t*>(p) + off, &v, 8);
}
// Whether `sequence` comes at or after `first`. Event numbers go on from
// the last record and wrap (0 follows 0xFFFFFFFF), and a store holds at
// most 99 of them: one counts as later when it lies less than half the
// number space ahead.
inline bool DrovanSeqAtOrAfter(uint32_t sequence, uint32_t first) {
    return static_cast<int32_t>(sequence - first) >= 0;
}

inline uint32_t get32(const void* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + off, 4);
    return v;
}
inline uint64_t get64(const void* p, size_t off) {
    uint64_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + off, 8);
    return v;
}

}  // namespace ubo
