// The frame under every Drovan entry: the process's one object-library
// instance, made on first need and deleted when the last Drovan handle
// closes; the back-end mutex; the offering of Drovan adapters to the
// adapter enumeration; open, close and the adapter information.
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"

namespace ubo {

using namespace drovan;

namespace {

QuonLib* g_library = nullptr;
uint32_t g_libraryReady = 0;
uint32_t g_openCount = 0;
// The answer of the last configuration refresh, and the number of refreshes.
ORV_STATUS g_lastRefresh = ORV_STS_OK;
uint32_t g_refreshes = 0;
// Whether this thread's last enumeration or open answered a failure of the
// library (its lock, or a read of its tree) rather than a missing adapter.
thread_local bool t_libraryFailed = false;

// Made on first use (safely from any thread), destroyed after main.
struct BackendMutex {
    CMutexHandle* mutex = faos_CreateMutex(nullptr);
    ~BackendMutex() { faos_DestroyMutex(mutex); }
};
// The threads in a DrovanLock that do not hold the mutex yet.
std::atomic<uint32_t> g_mutexWaiters{0};

BackendMutex& backendMutex() {
    static BackendMutex m;
    return m;
}

// Adapter limits by selector.
constexpr int32_t kLimitArrays = 2, kLimitDevicesPerArray = 6, kLimitGlobalSpares = 10,
                  kLimitSparesPerArray = 11;

// Adapter record and general information values of a Drovan adapter.
constexpr uint32_t kDrovanAdapterType = 22;
constexpr uint32_t kAvailabilityReadWrite = 3;
constexpr uint32_t kSerialMarker = 0xFAFAF001;  // the first serial word is a real number
constexpr uint32_t kAdapterInfoWord = 2;
constexpr uint32_t kCpuKindNone = 11;  // no processor, speed or memory lines
constexpr uint32_t kOemCode = 3;
constexpr uint32_t kFeatureDrovan = 0x200;
constexpr int16_t kNoPhysicalSlot = -1;

void deleteLibrary() {
    delete g_library;
    g_library = nullptr;
    g_libraryReady = 0;
}

// `made` tells whether this call made the library, so that its first build
// is the one the caller's adapter is judged by.
ORV_STATUS ensureLibrary(bool* made) {
    *made = false;
    if (g_libraryReady) return ORV_STS_OK;
    ORV_STATUS st = Drovan_InitLibrary();
    if (st != ORV_STS_OK) return st;
    g_libraryReady = 1;
    *made = true;
    return ORV_STS_OK;
}

// The adapter's node. A subtree that a failed read or a failed change left
// incomplete is built again first (unless `rebuild` is false); one that
// still is not whole is not used at all: it may lack arrays or drives, and
// its numbers would not be those of the adapter.
QuonAdapter* lookupAdapter(uint32_t number, bool rebuild) {
    if (g_library == nullptr) return nullptr;
    const int32_t id = static_cast<int32_t>(number);
    if (!g_library->adapterWhole(id)) {
        if (!rebuild) return nullptr;
        DrovanRefreshConfig();
        if (!g_library->adapterWhole(id)) return nullptr;
    }
    RaidObject* n = g_library->getSystem()->getObject(Addr(id));
    return n != nullptr && n->isA("QuonAdapter") ? static_cast<QuonAdapter*>(n) : nullptr;
}

// At most `chars` characters of the text into a field of `capacity` wide
// characters, terminated when there is room.
void narrowToWide(wchar_t* out, size_t capacity, const std::string& text, size_t chars) {
    size_t i = 0;
    for (; i < chars && i < capacity && i < text.size(); ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    if (i < capacity) out[i] = 0;
}

}  // namespace

CMutexHandle* DrovanMutex() {
    return backendMutex().mutex;
}

DrovanLock::Waiting::Waiting() {
    ++g_mutexWaiters;
}

void DrovanLock::Waiting::end() {
    if (counted_) --g_mutexWaiters;
    counted_ = false;
}

uint32_t DrovanMutexWaitersForTest() {
    return g_mutexWaiters.load();
}

QuonLib* DrovanLibrary() {
    return g_library;
}

System* DrovanSystem() {
    return g_library == nullptr ? nullptr : g_library->getSystem();
}

uint32_t DrovanOpenCountForTest() {
    return g_openCount;
}

bool DrovanLibraryReadyForTest() {
    return g_libraryReady != 0;
}

void DrovanResetForTest() {
    DrovanLock lock;
    deleteLibrary();
    g_openCount = 0;
}

ORV_STATUS DrovanRefreshConfig() {
    if (g_library == nullptr) return ORV_STS_NOT_FOUND;
    // The library grows the text; it is not read here.
    char* xml = new char[1]();
    const ReturnStructure r = g_library->getSystemConfig(&xml);
    delete[] xml;
    ++g_refreshes;
    g_lastRefresh = DrovanTranslateReturn(r);
    return g_lastRefresh;
}

ORV_STATUS DrovanMissing(uint32_t number, ORV_STATUS whenWhole) {
    const int32_t id = static_cast<int32_t>(number);
    if (g_library == nullptr || g_library->adapterWhole(id)) return whenWhole;
    t_libraryFailed = true;
    // A build again that could not have the library's lock left the tree as
    // it was: that refusal is the answer.
    if (DrovanLockFailure(g_lastRefresh)) return g_lastRefresh;
    return DrovanTranslateReturn(g_library->adapterFailure(id));
}

ORV_STATUS DrovanMissing(const DROVAN_HANDLE& h, ORV_STATUS whenWhole) {
    return DrovanMissing(h.adapterNumber, whenWhole);
}

ORV_STATUS DrovanMissing(const DROVAN_HANDLE* h, ORV_STATUS whenWhole) {
    return DrovanMissing(h->adapterNumber, whenWhole);
}

bool DrovanLibraryFailed() {
    return t_libraryFailed;
}

ORV_STATUS DrovanRefreshContainerMap(DROVAN_HANDLE& h) {
    const ORV_STATUS st = DrovanRefreshConfig();
    if (DrovanLockFailure(st)) return st;
    // What another adapter's reads answered does not hold this map back.
    QuonAdapter* adapter = lookupAdapter(h.adapterNumber, false);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_OK);
    DrovanRebuildContainerMap(h, adapter);
    return ORV_STS_OK;
}

QuonAdapter* DrovanAdapterByNumber(uint32_t number) {
    return lookupAdapter(number, true);
}

QuonAdapter* DrovanFindAdapter(const DROVAN_HANDLE& h) {
    return DrovanAdapterByNumber(h.adapterNumber);
}

uint32_t DrovanTreeBuilds() {
    return g_refreshes;
}

QuonAdapter* DrovanFindAdapterToList(DROVAN_HANDLE& h) {
    QuonAdapter* adapter = DrovanFindAdapter(h);
    // A tree built again since the map was made (at this lookup, or by the
    // event thread when a change whose later step failed had left it
    // incomplete) may hold a logical drive that the map has no number for:
    // it takes one now, as at a map refresh.
    if (adapter != nullptr && h.mapTree != g_refreshes) DrovanRebuildContainerMap(h, adapter);
    return adapter;
}

RaidObject* DrovanObjectAt(const DROVAN_HANDLE& h, int32_t logicalDrive, int32_t channel,
                           int32_t device) {
    if (DrovanFindAdapter(h) == nullptr) return nullptr;
    return DrovanSystem()->getObject(
        Addr(static_cast<int32_t>(h.adapterNumber), kUnset, logicalDrive, channel, device));
}

std::vector<RaidObject*> DrovanAll(RaidObject* root, const char* className) {
    std::vector<RaidObject*> out;
    if (root == nullptr) return out;
    FilterCollection* f = (new FilterCollection(root))->apply(className, false);
    for (int i = 0; i < f->size(); ++i) out.push_back(f->elementAt(i));
    delete f;
    return out;
}

std::vector<QuonBasicLogicalDrive*> DrovanLogicalDrives(QuonAdapter* adapter) {
    std::vector<QuonBasicLogicalDrive*> out;
    for (RaidObject* n : DrovanAll(adapter, "QuonBasicLogicalDrive"))
        out.push_back(static_cast<QuonBasicLogicalDrive*>(n));
    return out;
}

std::vector<QuonHardDrive*> DrovanHardDrives(QuonAdapter* adapter) {
    std::vector<QuonHardDrive*> out;
    for (RaidObject* n : DrovanAll(adapter, "QuonHardDrive"))
        out.push_back(static_cast<QuonHardDrive*>(n));
    return out;
}

std::vector<Chunk*> DrovanChunks(QuonBasicLogicalDrive* ld) {
    std::vector<Chunk*> out;
    if (ld == nullptr) return out;
    for (RaidObject* n : ld->getChildren())
        if (n != nullptr && n->isA("Chunk")) out.push_back(static_cast<Chunk*>(n));
    return out;
}

QuonHardDrive* DrovanHardDriveAt(const DROVAN_HANDLE& h, int32_t channel, int32_t device) {
    RaidObject* n = DrovanObjectAt(h, kUnset, channel, device);
    return n != nullptr && n->isA("QuonHardDrive") ? static_cast<QuonHardDrive*>(n) : nullptr;
}

ORV_STATUS Drovan_InitLibrary() {
    // A library left behind by an attempt that found no adapter is deleted
    // before the next is made: it holds a tree and a lock file.
    deleteLibrary();
    g_library = new (std::nothrow) QuonLib;
    if (g_library == nullptr) return ORV_STS_OUT_OF_MEMORY;
    // A refresh without the lock fails the creation: no adapter can be
    // used. One that left some adapter's subtree incomplete does not: that
    // adapter answers its own failure, the others are used.
    const ORV_STATUS st = DrovanRefreshConfig();
    if (DrovanLockFailure(st)) {
        t_libraryFailed = true;
        return st;
    }
    if (g_library->getSystem()->getControllerCount() <= 0) return ORV_STS_GENERAL_FAILURE;
    return ORV_STS_OK;
}

ORV_STATUS Drovan_EnumAdapters(uint32_t index, ORV_ADAPTER_RECORD* record) {
    DrovanLock lock;
    t_libraryFailed = false;
    bool made = false;
    ORV_STATUS st = ensureLibrary(&made);
    if (st != ORV_STS_OK) return st;
    System* root = DrovanSystem();
    if (root == nullptr) return ORV_STS_NOT_FOUND;
    const int32_t count = root->getControllerCount();
    if (count < 0 || index >= static_cast<uint32_t>(count)) return ORV_STS_NOT_FOUND;
    std::memset(record, 0, sizeof *record);
    // An adapter the library's first build left incomplete answers that
    // build's failure; later it is built again at its lookup.
    QuonAdapter* adapter = lookupAdapter(index, !made);
    if (adapter == nullptr) return DrovanMissing(index, ORV_STS_NOT_FOUND);
    char name[16];
    std::snprintf(name, sizeof name, "DVN%u", index);
    narrowToWide(record->deviceName, std::size(record->deviceName), name, 15);
    narrowToWide(record->modelName, std::size(record->modelName), adapter->getDeviceName(), 17);
    record->modelNameEnd = 0;
    record->adapterClass = kDrovanAdapterType;
    record->availability = kAvailabilityReadWrite;
    record->clustered = 0;
    record->adapterWords[0] = 0;
    record->adapterWords[1] = kSerialMarker;
    record->boardOemId = kAdapterInfoWord;
    record->supplementWord = DrovanPortCount(adapter);
    return ORV_STS_OK;
}

ORV_STATUS Drovan_OpenAdapter(uint32_t number, DROVAN_HANDLE** handle, const wchar_t* /*name*/,
                              uint32_t /*access*/) {
    *handle = nullptr;
    DrovanLock lock;
    t_libraryFailed = false;
    bool made = false;
    ORV_STATUS st = ensureLibrary(&made);
    if (st != ORV_STS_OK) return st;
    std::unique_ptr<CDrovanAdapter> h(new (std::nothrow) CDrovanAdapter(number));
    if (!h) return ORV_STS_OUT_OF_MEMORY;
    QuonAdapter* adapter = lookupAdapter(number, !made);
    if (adapter == nullptr) return DrovanMissing(number, ORV_STS_NOT_FOUND);
    std::memset(h->containerMap, 0, sizeof h->containerMap);
    DrovanRebuildContainerMap(*h, adapter);
    *handle = h.release();
    ++g_openCount;
    return ORV_STS_OK;
}

void Drovan_CloseAdapter(DROVAN_HANDLE* handle) {
    DrovanLock lock;
    if (handle == nullptr) return;
    delete handle;
    if (g_openCount > 0) --g_openCount;
    if (g_openCount == 0) deleteLibrary();
}

ORV_STATUS Drovan_GetAdapterInfo(DROVAN_HANDLE* h, ORV_GENERAL_INFO* g) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    g->adapterType = kDrovanAdapterType;
    g->cpuKind = kCpuKindNone;
    g->busCount = 1;
    g->devicesPerBus = 15;
    const uint32_t perArray = static_cast<uint32_t>(adapter->getLimit(kLimitDevicesPerArray));
    g->maxPartitions = g->partitionLimits[0] = g->partitionLimits[1] = perArray;
    g->smallestOptionLimit = static_cast<uint32_t>(adapter->getLimit(kLimitSparesPerArray));
    g->smallestOptionLimitCopy = static_cast<uint32_t>(adapter->getLimit(kLimitGlobalSpares));
    g->minChunkSize = 0x4000;
    g->chunkSizeStep = 0x2000;
    g->maxChunkSize = 65536;
    g->highestContainer = g->containerCountWord =
        static_cast<uint32_t>(adapter->getLimit(kLimitArrays));
    g->partitionTableSize = 1;
    g->serialNumber = 0;
    g->serialSignature = kSerialMarker;
    g->pciBus = static_cast<int16_t>(adapter->getPciBus());
    g->pciSlot = static_cast<int16_t>(adapter->getPhysicalSlot());
    g->ocePresent = 0;
    g->oemCode = kOemCode;
    narrowToWide(g->modelName, std::size(g->modelName), adapter->getDeviceName(), 17);
    g->modelName[17] = 0;
    g->partnerMode = 0;
    g->adapterWord19 = 5;
    g->featureFlags |= kFeatureDrovan;
    g->alarmState = 2;
    g->oemId = 0x40;
    g->supplementWord = DrovanPortCount(adapter);
    g->physicalSlot = kNoPhysicalSlot;
    return ORV_STS_OK;
}

ORV_STATUS Drovan_InitContext(ORVAPI_CONTEXT& c) {
    for (uint32_t& kind : c.busKinds) kind = 1;
    c.noEventThread = 1;  // no adapter-event thread for close to stop
    ORV_STATUS st = Drovan_GetAdapterInfo(c.drovanAdapter, &c.generalInformation);
    // On every open, read-only included: the adapter's events are answered
    // and its spares taken up only while some program watches it.
    if (st == ORV_STS_OK) Drovan_StartEventThread(c);
    return st;
}

}  // namespace ubo
