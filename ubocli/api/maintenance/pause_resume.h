// Stopping and resuming all host I/O of an adapter (for work such as
// changing a drive's SCSI id), resetting one of its SCSI buses, and the
// drive-letter routines, which this host system does not offer.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/engine/ct_operations.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CHANNEL_NOT_FOUND = 36;
constexpr ORV_STATUS ORV_STS_NOT_PAUSED = 299;
constexpr ORV_STATUS ORV_STS_DRIVE_LETTERS_OS = 533;

constexpr uint32_t kVmResetBus = 22;  // VM_Ioctl sub-command

constexpr uint32_t kPauseNoLimit = 0x7FFFFFFF;
constexpr int32_t kResumePrePauseSeconds = 150;
constexpr uint32_t kResumePollMs = 2500;
constexpr uint32_t kResumeWaitMs = 120000;

// Notes a pause (`paused` true) or release of ours about to be sent, whose
// event the adapter will send; PauseForgetOwnEvent takes the note back when
// the adapter refused the request.
void PauseExpectOwnEvent(ORVAPI_CONTEXT& c, bool paused);
void PauseForgetOwnEvent(ORVAPI_CONTEXT& c);
// A paused or resumed event of the adapter, as the event thread applies it:
// it sets the paused flag only when no command of ours came after it.
void PauseApplyEvent(ORVAPI_CONTEXT& c, bool paused);
// Pauses the adapter (CT_PauseIo) and counts it paused once it said so.
void PauseAdapterIo(ORVAPI_CONTEXT& c, uint32_t seconds, uint32_t word, uint32_t noRescan);
// Releases the adapter (CT_ReleaseIo); the caller decides when it counts
// as resumed.
void ReleaseAdapterIo(ORVAPI_CONTEXT& c);

// Seconds: 0 resumes, a negative number pauses without limit, a positive
// one pauses for that long. Runs on every adapter of the handle's list and
// stops at the first refusal.
ORV_STATUS OrvPauseResumeIo(ORV_HANDLE handle, int32_t seconds);
ORV_STATUS internalPauseResumeIo(ORV_HANDLE handle, int32_t seconds, uint32_t noRescan);
// 1; `state` 129 while the library holds the adapter paused, else 299.
ORV_STATUS OrvPauseResumeIoStatus(ORV_HANDLE handle, uint32_t* state);
ORV_STATUS OrvPauseResumeIoStatusByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* state);

ORV_STATUS OrvResetScsiBus(ORV_HANDLE handle, uint32_t bus);
ORV_STATUS OrvResetScsiBusByIndex(ORV_HANDLE handle, uint32_t index, uint32_t bus);

// Drive letters belong to other host systems: each routine checks the
// access its operation needs and answers 514.
ORV_STATUS OrvDriveLetter(ORV_HANDLE handle, int32_t operation, uint32_t first, uint32_t second);
ORV_STATUS OrvDriveLetterForAdapterId(ORV_HANDLE handle, uint32_t adapterId, int32_t operation,
                                      uint32_t first, uint32_t second);
ORV_STATUS OrvDriveLetterByIndex(ORV_HANDLE handle, uint32_t index, int32_t operation,
                                 uint32_t first, uint32_t second);
ORV_STATUS OrvGetDriveLetterUsage(ORV_HANDLE handle, void* usage);
ORV_STATUS OrvGetDriveLetterUsageByIndex(ORV_HANDLE handle, uint32_t index, void* usage);

}  // namespace ubo
