// The storage API's back end for Drovan adapters (names "DVN<n>"): the one
// object-library instance of the process, the per-open-adapter record, and
// one entry per API routine that serves a Drovan adapter. Every entry that
// takes a handle answers 3 for a null one and runs under the process-wide
// back-end mutex; the API routine that calls it already holds the adapter
// mutex, so the order is always adapter mutex, then back-end mutex.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <thread>

#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/general_info.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/drovan/transport/device_path.h"
#include "ubocli/os/mutex.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo::drovan {
class QuonLib;
class QuonAdapter;
class System;
class StorShMem;
}  // namespace ubo::drovan

namespace ubo {

constexpr uint32_t kDrovanEventBytes = 328;  // ORV_EVENT_RECORD: class, word, 320-byte body
constexpr uint32_t kDrovanMapSlots = 24;     // container numbers 0-23
constexpr uint32_t kDrovanProgressSlots = 10;

// Events waiting for the thread's delivery and, once the caller has polled
// once, for the poll.
class DrovanEventQueue {
  public:
    DrovanEventQueue();
    ~DrovanEventQueue();
    DrovanEventQueue(const DrovanEventQueue&) = delete;
    DrovanEventQueue& operator=(const DrovanEventQueue&) = delete;

    void enqueue(const uint8_t* event);
    // The oldest event of the list into `event`; false when there is none.
    bool takeDelivery(uint8_t* event);
    bool takePoll(uint8_t* event);
    void enablePoll();
    void clear();

  private:
    using Event = std::array<uint8_t, kDrovanEventBytes>;
    std::list<Event> delivery_;
    std::list<Event> poll_;
    bool pollEnabled_ = false;
    CMutexHandle* mutex_;
};

// The progress reports of the tasks the adapter's event log announced.
struct DrovanProgressSlot {
    drovan::DevicePath path;
    uint8_t event[kDrovanEventBytes] = {};
    bool inUse = false;
    bool containerTask = false;
};
struct DrovanProgressTable {
    bool firstPass = true;
    DrovanProgressSlot slots[kDrovanProgressSlots];
    void reset();
};

// The back end's record of one open Drovan adapter (DROVAN_HANDLE); owned by
// the context of the open adapter.
class CDrovanAdapter {
  public:
    explicit CDrovanAdapter(uint32_t number);
    ~CDrovanAdapter();
    CDrovanAdapter(const CDrovanAdapter&) = delete;
    CDrovanAdapter& operator=(const CDrovanAdapter&) = delete;

    uint32_t adapterNumber;
    // Written by one thread and read by the other.
    std::atomic<uint32_t> threadRunning{0};
    uint32_t startWaitMs = 60000;
    std::atomic<uint32_t> stopRequested{0};
    std::atomic<uint32_t> threadStopped{1};
    DrovanEventQueue eventQueue;
    uint32_t pollIntervalMs = 5000;
    DrovanProgressTable* progressTable;
    uint32_t nextAdapterLogSeq = 0;
    uint32_t nextStoreSeq = 0;
    // Whether a record has given the number above; while none has, every
    // record counts as new, whatever its number.
    bool adapterLogSeqSet = false;
    bool storeSeqSet = false;
    drovan::StorShMem* eventStore = nullptr;
    CMutexHandle* eventStoreMutex;
    uint32_t containerMap[kDrovanMapSlots] = {};
    // The library's tree build the map was last made over (its count of
    // builds): a listing over a newer tree, whichever thread built it,
    // gives the tree's new logical drives their numbers first.
    uint32_t mapTree = 0;
    std::atomic<uint32_t> rescanEvents{0};
    std::atomic<uint32_t> progressReports{0};
    // The event thread, joined by the stop.
    std::thread thread;
};
using DROVAN_HANDLE = CDrovanAdapter;

// ---- Library instance and adapters ----
// A library whose lock cannot be taken answers one of the lock statuses
// (below); one that finds no Drovan adapter, ORV_STS_GENERAL_FAILURE.
ORV_STATUS Drovan_InitLibrary();
// Whether a status of the back end says that the library's lock, which keeps
// the processes that change one adapter apart, could not be had: the
// adapter cannot be used, and that is not the same as its absence.
bool DrovanLockFailure(ORV_STATUS status);
// Whether the last Drovan_EnumAdapters or Drovan_OpenAdapter of this thread
// answered a failure of the library itself (its lock, or a read of its
// adapters' tree) rather than an adapter that is not there: that failure is
// the caller's answer too.
bool DrovanLibraryFailed();
ORV_STATUS Drovan_EnumAdapters(uint32_t index, ORV_ADAPTER_RECORD* record);
ORV_STATUS Drovan_OpenAdapter(uint32_t number, DROVAN_HANDLE** handle, const wchar_t* name,
                              uint32_t access);
void Drovan_CloseAdapter(DROVAN_HANDLE* handle);
ORV_STATUS Drovan_GetAdapterInfo(DROVAN_HANDLE* handle, ORV_GENERAL_INFO* info);
// Adapter initialisation of an open Drovan context: the per-bus words, no
// adapter-event thread, the general information and the event thread.
ORV_STATUS Drovan_InitContext(ORVAPI_CONTEXT& context);
// The number of open Drovan handles and whether the library instance exists.
uint32_t DrovanOpenCountForTest();
bool DrovanLibraryReadyForTest();
// Back to a fresh process: no library (every handle must be closed).
void DrovanResetForTest();

// ---- Containers ----
constexpr uint32_t kDrovanContainerInfoBytes = 504;
constexpr uint32_t kDrovanContainerInfo2Bytes = 524;
ORV_STATUS Drovan_GetContainerInfo(DROVAN_HANDLE* h, uint16_t number, uint32_t next,
                                   const ORV_CONTAINER_ID* id, void* buffer, uint32_t size);
ORV_STATUS Drovan_GetContainerInfo2(DROVAN_HANDLE* h, uint16_t number, uint32_t next,
                                    const ORV_CONTAINER_ID* id, void* buffer, uint32_t size);
ORV_STATUS Drovan_GetContainerList(DROVAN_HANDLE* h, uint32_t* word, uint32_t size, uint32_t* count,
                                   ORV_CONTAINER_ID* ids);
ORV_STATUS Drovan_CreatePrimaryContainer(DROVAN_HANDLE* h, ORV_CONTAINER_ID* created, uint32_t type,
                                         const char* label, uint32_t count,
                                         const ORV_FREE_SPACE* elements, uint32_t chunkSize);
ORV_STATUS Drovan_Container(DROVAN_HANDLE* h, const ORV_CONTAINER_ID* id, uint32_t operation,
                            const void* parameter);
ORV_STATUS Drovan_FailoverSpace(DROVAN_HANDLE* h, const ORV_CONTAINER_ID* id, uint32_t function,
                                uint32_t* count, ORV_DEVICE_ID* devices);
ORV_STATUS Drovan_CreateMirrorFromVolume();

// ---- Devices and partitions ----
constexpr uint32_t kDrovanChannelRecordBytes = 84;
constexpr uint32_t kDrovanSmartBytes = 76;
constexpr uint32_t kDrovanStorageDeviceBytes = 384;
constexpr uint32_t kDrovanPartitionBytes = 72;
ORV_STATUS Drovan_EnumChannels(DROVAN_HANDLE* h, uint32_t index, uint32_t* count, void* record);
ORV_STATUS Drovan_GetStorageDeviceInfo(DROVAN_HANDLE* h, uint32_t next, const ORV_DEVICE_ID* device,
                                       void* record);
ORV_STATUS Drovan_GetSmartDeviceInfo(DROVAN_HANDLE* h, uint32_t next, const ORV_DEVICE_ID* device,
                                     void* record);
ORV_STATUS Drovan_GetPartitionInfo(DROVAN_HANDLE* h, uint32_t next, const void* cursor,
                                   void* record);
ORV_STATUS Drovan_GetPCIIds(DROVAN_HANDLE* h, uint16_t* ids);
ORV_STATUS Drovan_FindNumberOfCtrPartitionsOnDisk(DROVAN_HANDLE* h, const uint8_t* busTarget,
                                                  uint32_t* result);
ORV_STATUS Drovan_InitStorageDevice(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device);
ORV_STATUS Drovan_StorageDevice(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device, uint32_t operation,
                                const uint32_t* parameters);
ORV_STATUS Drovan_SendScsiCommand(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device, uint32_t cdbLength,
                                  const uint8_t* cdb, uint32_t* dataLength, uint8_t* data,
                                  uint32_t dataSize, uint32_t direction, uint32_t senseWanted,
                                  uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                                  uint32_t* scsiStatus);
ORV_STATUS Drovan_PauseResumeIo(DROVAN_HANDLE* h);

// ---- Tasks and events ----
ORV_STATUS Drovan_GetTaskList(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device,
                              const ORV_CONTAINER_ID* container, ORV_TASK_RECORD* records,
                              uint32_t* count, uint32_t size);
ORV_STATUS Drovan_GetTaskDetails(DROVAN_HANDLE* h, uint32_t taskId, ORV_TASK_DETAILS* details);
ORV_STATUS Drovan_Task(DROVAN_HANDLE* h, uint32_t taskId, uint32_t operation);
ORV_STATUS Drovan_PollForEvent(DROVAN_HANDLE* h, uint32_t size, void* record);
uint32_t Drovan_GetEventCount(DROVAN_HANDLE* h);
uint32_t Drovan_GetProgressReportCount(DROVAN_HANDLE* h);
ORV_STATUS Drovan_StartEventThread(ORVAPI_CONTEXT& context);
ORV_STATUS Drovan_StopEventThread(ORVAPI_CONTEXT& context);

// The API's own Drovan waits: the rescan behind a resume of I/O, and the
// first progress report of a task-progress registration.
ORV_STATUS DrovanPauseResumeIo(ORVAPI_CONTEXT& context, uint32_t seconds);
void DrovanAwaitProgress(ORVAPI_CONTEXT& context);

}  // namespace ubo
