// The adapters a handle reaches (the adapter itself and its cluster
// partner), and the bookkeeping of adapters opened for a management service.
// None of these routines takes an access gate or the adapter mutex.
#pragma once

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

ORV_STATUS OrvGetAdapterIdList(ORV_HANDLE handle, uint32_t* count, uint32_t* ids,
                               uint32_t sizeInBytes);
ORV_STATUS OrvGetHandleForAdapterId(ORV_HANDLE handle, uint32_t adapterId, ORV_HANDLE* out);
ORV_STATUS OrvGetAdapterIdIndex(ORV_HANDLE handle, uint32_t adapterId, uint32_t* index);
ORV_STATUS OrvGetHandleByIndex(ORV_HANDLE handle, uint32_t index, ORV_HANDLE* out);
ORV_STATUS OrvGetAdapterIdByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* adapterId);
// The SCSI method id; 0 for a handle that is not open.
uint32_t OrvGetScsiMethod(ORV_HANDLE handle);

ORV_STATUS OrvTouchServiceSession(ORV_HANDLE handle);
ORV_STATUS OrvGetServiceRegistration(ORV_HANDLE handle, uint32_t* id);

ORV_HANDLE FindHandleForAdapterId(const ORVAPI_CONTEXT& context, uint32_t adapterId);
uint32_t GetAdapterIdForHandle(const ORVAPI_CONTEXT& context, ORV_HANDLE handle);
// The partner's handle when the device lies on another adapter of the list.
ORV_HANDLE FindPartnerHandleForDevice(const ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device);
// The handle of the cluster partner that owns the container; 0 when the
// container is the adapter's own.
ORV_HANDLE GetPartnerHandleForContainer(const ORVAPI_CONTEXT& context,
                                        const ORV_CONTAINER_ID& container);

// The remote machine entry points: this build reaches no other machine.
ORV_STATUS OrvRemoteCall1W(const wchar_t* machine, const wchar_t* name, uint32_t word);
ORV_STATUS OrvRemoteCall2W(const wchar_t* machine, const wchar_t* name, uint32_t word);
ORV_STATUS OrvRemoteCall3W(const wchar_t* machine, const wchar_t* name, uint32_t word);
ORV_STATUS OrvRemoteCall4W(const wchar_t* machine, const wchar_t* name, uint32_t word);
ORV_STATUS OrvRemoteCall1A(const char* machine, const char* name, uint32_t word);
ORV_STATUS OrvRemoteCall2A(const char* machine, const char* name, uint32_t word);
ORV_STATUS OrvRemoteCall3A(const char* machine, const char* name, uint32_t word);
ORV_STATUS OrvRemoteCall4A(const char* machine, const char* name, uint32_t word);

}  // namespace ubo
