// The adapter's general information and the small queries beside it
// (paused state, OEM id), and the interpreter's thin OS routines that never
// throw.
#pragma once

#include <cstdint>

#include "ubocli/api/core/general_info.h"
#include "ubocli/api/core/orv_context.h"

namespace ubo {

// The record of the adapter; for a null or unknown handle the local record
// (the API revision, "No Information", this build's OEM code and host OS).
void OrvGetGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record);
// The record of an open adapter; ORV_STS_INVALID_HANDLE, the record left as
// it was, for a handle that no open adapter has (never the local record).
ORV_STATUS OrvGetOpenGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record);
ORV_STATUS OrvGetPartnerGeneralInformation(ORV_HANDLE handle, uint32_t index,
                                           ORV_GENERAL_INFO* record);
void OrvGetPartnerContextGeneralInformation(ORV_HANDLE handle, ORV_GENERAL_INFO* record);
void FillLocalGeneralInformation(ORV_GENERAL_INFO& record);

// Whether the adapter reports itself paused (FIB 704).
bool internalIsAdapterPaused(ORVAPI_CONTEXT& context);
ORV_STATUS OrvIsAdapterPaused(ORV_HANDLE handle, uint32_t* paused);
ORV_STATUS OrvIsClusterPaused(ORV_HANDLE handle, uint32_t* paused);
// The adapter's OEM id byte (container command 193).
ORV_STATUS CT_GetOemId(ORVAPI_CONTEXT& context, uint32_t* oemId);
ORV_STATUS OrvGetAdapterOemId(ORV_HANDLE handle, uint32_t* oemId);

// The interpreter's OS routines: a thrown status becomes the result.
ORV_STATUS OrvPHSleep(uint32_t milliseconds);
ORV_STATUS OrvPHCreateSemaphore(CSemaHandle** sema);
ORV_STATUS OrvPHSetSemaphore(CSemaHandle* sema);
ORV_STATUS OrvPHWaitForSemaphore(CSemaHandle* sema);
ORV_STATUS OrvPHDestroySemaphore(CSemaHandle* sema);
ORV_STATUS OrvPHCreateMutex(CMutexHandle** mutex);
ORV_STATUS OrvPHGetMutex(CMutexHandle* mutex);
ORV_STATUS OrvPHReleaseMutex(CMutexHandle* mutex);
ORV_STATUS OrvPHDestroyMutex(CMutexHandle* mutex);

}  // namespace ubo
