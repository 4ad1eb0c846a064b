// The adapter-event receive thread of an open adapter: it reads the events
// the adapter sends on its own (AIFs), applies their effects to the context
// and hands them to the client's general callback; the AIF request FIB that
// asks the adapter's event service for jobs and broadcasts API reports.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CLIENT_CANCELLED = 194;
constexpr ORV_STATUS ORV_STS_NO_PENDING_EVENTS = 336;

// AIF kinds (data word 0 of an AIF).
enum AifKind : uint32_t {
    kAifKindEvent = 1,
    kAifKindJobProgress = 2,
    kAifKindApiReport = 3,
    kAifKindDriver = 4,
};
// Offsets in the data area of an AIF.
constexpr size_t kAifEventOffset = 8;  // kind 1: the adapter event
constexpr size_t kAifReportClass = 8;  // kind 3: the class
constexpr size_t kAifReportBody = 12;  // kind 3: the body
constexpr size_t kAifJobReports = 8;   // kind 2: the job reports
constexpr uint32_t kJobReportBytes = 36;
constexpr uint32_t kEventBodyBytes = 320;
// How many job reports a FIB's Size announces, held to what the data area holds.
uint32_t AifJobReportCount(uint16_t size);

// Event classes with a side effect or a special path.
enum EventClass : uint32_t {
    kEventAcknowledge = 0x1,
    kEventClose = 0x2,
    kEventConfigChange = 0x4,
    kEventDiskFailure = 0x8,
    kEventAdapterText = 0x10,
    kEventContainerChange = 0x20,
    kEventDriveLetter = 0x40,
    kEventFileSystem = 0x80,
    kEventContainer = 0x100,
    kEventPaused = 0x400,
    kEventResumed = 0x800,
    kEventEnclosure = 0x2000,
    kEventJobProgress = 0x8000,
    kEventContainerAdded = 0x20000,
    kEventContainerDeleted = 0x40000,
    kEventDevice = 0x100000,
    kEventCluster = 0x400000,
    kEventContainerBound = 0x800000,
    kEventPartnerState = 0x2000000,
};

// AIF request codes (FIB 700).
enum AifRequestCode : uint32_t {
    kAifReqJobList = 100,
    kAifReqContainerJobs = 101,
    kAifReqDeviceJobs = 102,
    kAifReqJobReport = 103,
    kAifReqStopJob = 104,
    kAifReqSuspendJob = 105,
    kAifReqResumeJob = 106,
    kAifReqApiReport = 107,
};
constexpr uint16_t kAifRequestBytes = 68;

// Sends an AIF request (always 68 bytes of it) and copies the whole reply FIB.
ORV_STATUS AIF_SendRequestFib(ORVAPI_CONTEXT& context, const void* request, uint32_t length,
                              void* reply, bool throwIt);
// Broadcasts an API report to every client of the adapter.
void AIF_SendApiReport(ORVAPI_CONTEXT& context, uint32_t eventClass, const void* body);

// 1 once the thread runs (or is not wanted); throws 489, 490 or 493.
uint32_t AIF_StartThread(ORVAPI_CONTEXT& context);
void AIF_StopThread(ORVAPI_CONTEXT& context);
// What a failing open does to a thread it started: stop it, close the
// event channels.
void AIF_AbandonThread(ORVAPI_CONTEXT& context);
// 1 with the next AIF in `fib`; 0 when the thread is to end.
uint32_t AIF_GetNextFib(ORVAPI_CONTEXT& context, uint8_t* fib);
void AIF_FibThread(ORVAPI_CONTEXT& context);
void AIF_FibThreadProcessing(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* fib);
// `adapterEvent`: the adapter's own event (kind 1), which alone changes
// the context's state; false for API reports of other clients.
void AIF_ProcessEvent(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, uint32_t eventClass,
                      uint8_t* body, bool adapterEvent);

// The callback a client registers: (handle, class, body or null, data); 0
// to receive no more events of that class.
using OrvEventCallback = int32_t (*)(ORV_HANDLE handle, uint32_t eventClass, void* body,
                                     void* data);
ORV_STATUS OrvRegisterGeneralCallback(ORV_HANDLE handle, uint32_t mask, OrvEventCallback callback,
                                      void* data);
void OrvGeneralCallbackShell(ORVAPI_CONTEXT& context, uint32_t eventClass, void* body);

// Nonzero with the next AIF in `fib` (512 bytes).
uint32_t internalGetAif(ORVAPI_CONTEXT& context, uint8_t* fib);
ORV_STATUS OrvGetAif(ORV_HANDLE handle, uint32_t* received, uint8_t* fib);

ORV_STATUS OrvCloseEventChannel(ORV_HANDLE handle);
ORV_STATUS OrvRunEventLoop(ORV_HANDLE handle);
ORV_STATUS OrvStopEventLoop(ORV_HANDLE handle);
ORV_STATUS OrvSendApiReport(ORV_HANDLE handle, uint32_t eventClass, const void* body);
ORV_STATUS OrvEventOsNotify(ORV_HANDLE handle, uint8_t value);

// Service requests 108 and 109, sent as raw FIBs: 108 answers reply word 2
// (0 on failure); 109 answers 2 when reply word 2 is set, else 1, and on
// failure 4 (a refused request), 3 (reply status 4) or 5.
uint32_t AIF_Request108(ORV_HANDLE handle, uint32_t a, uint32_t b);
uint32_t AIF_Request109(ORV_HANDLE handle, uint32_t a, uint32_t b);
// Job control request 110 for a job: 1 done, else 4, 3 or 5 as above.
uint32_t AIF_RequestJobControl(ORV_HANDLE handle, uint32_t jobId, uint32_t operation);
// Reports a changed container to every client of the adapter (API report
// class 128 carrying the container id): 1; 31 on Drovan adapters.
ORV_STATUS OrvNotifyContainerChange(ORV_HANDLE handle, uint32_t container);

}  // namespace ubo
