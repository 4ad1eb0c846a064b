// Containers as the host sees them: each one a SCSI disk of the adapter's
// SCSI host. The driver says how a container is mapped and whether the host
// uses it; the SCSI mid-layer is told through /proc/scsi/scsi to add or
// remove the disk.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr uint32_t ORVCTL_QUERY_DISK = 0x173;
constexpr uint32_t kExposableContainers = 24;  // container numbers 0 to 23
constexpr int32_t kUnknownInstance = 99;
constexpr size_t kDiskNameBytes = 10;   // the driver's disk name, terminated
constexpr size_t kDeviceNameText = 16;  // "/dev/" and the disk name
constexpr ORV_STATUS ORV_STS_NULL_REMOVAL_TOKEN = 399;

// Container usage codes this host answers.
enum ContainerUsage : uint32_t {
    ORV_CU_NONE = 0,
    ORV_CU_UX_VALID = 12,
    ORV_CU_UX_OPEN = 13,
    ORV_CU_UX_DELETED = 14,
    ORV_CU_UX_UNMAPPED = 16,
    ORV_CU_UX_UNKNOWN = 17,
};

// What a container removal carries from its preparation to its end.
struct CtrRemovalToken {
    uint32_t container = 0;
    uint32_t force = 0;
};

uint32_t faos_CtrGetUsage(ORVAPI_CONTEXT& context, uint32_t container);
int32_t faux_CtrGetInstanceBusTargetLunAndDiskDeviceName(ORVAPI_CONTEXT& context,
                                                         uint32_t container, int32_t* instance,
                                                         int32_t* bus, int32_t* target,
                                                         int32_t* lun, char* name /* 10 */);
int32_t faux_getAdapterInstance(const char* adapter, int32_t instance);
void faux_ExposeCtrToOs(ORV_HANDLE handle, uint32_t container);
void faux_UnExposeCtrToOs(ORV_HANDLE handle, uint32_t container);
void faos_ExposeCtrToOs(ORVAPI_CONTEXT& context, uint32_t container, uint32_t data);
void faos_UnExposeCtrToOs(ORVAPI_CONTEXT& context, uint32_t container);
// "/dev/<disk>" of the container, or an empty text (kDeviceNameText of room).
void OrvGetContainerDeviceName(ORV_HANDLE handle, void* scratch, char* text, uint32_t container);
// A token the caller owns, or null for a partner's view; throws 480 for a
// container the host has open unless `force`.
CtrRemovalToken* faos_PrepareCtrForRemoval(ORVAPI_CONTEXT& context, uint32_t container,
                                           uint32_t permanent, uint32_t force);
void faos_CtrRemovalComplete(ORVAPI_CONTEXT& context, uint32_t container, uint32_t failed,
                             CtrRemovalToken* token);
uint32_t faos_PrepareCtrForChange(ORVAPI_CONTEXT& context, uint32_t container);
void faos_CtrChangeComplete(ORVAPI_CONTEXT& context, uint32_t container, uint32_t failed);
uint32_t faos_CtrValid(ORVAPI_CONTEXT& context, uint32_t container);

// The device API's wrappers: the remote and partner branches, then the OS layer.
ORV_STATUS internalPrepareCtrForRemoval(ORVAPI_CONTEXT& context, uint32_t container,
                                        uint32_t permanent, uint32_t unconditional,
                                        CtrRemovalToken** token);
ORV_STATUS internalCtrRemovalComplete(ORVAPI_CONTEXT& context, uint32_t container, uint32_t failed,
                                      CtrRemovalToken* token);
ORV_STATUS internalExposeCtrToOs(ORVAPI_CONTEXT& context, uint32_t container, uint32_t data);
ORV_STATUS internalPrepareCtrForChange(ORVAPI_CONTEXT& context, uint32_t container,
                                       uint32_t* token);
ORV_STATUS internalCtrChangeComplete(ORVAPI_CONTEXT& context, uint32_t container, uint32_t failed,
                                     uint32_t token);
ORV_STATUS internalCtrIsSystemBootDevice(ORVAPI_CONTEXT& context, uint32_t container,
                                         uint32_t* answer);

// The same hooks by adapter handle: 9 when the handle is unknown. The
// removal's end answers 1 at once for a partner's context; the unexposure
// always answers 1.
ORV_STATUS OrvPrepareCtrForRemoval(ORV_HANDLE handle, uint32_t container, uint32_t permanent,
                                   uint32_t unconditional, CtrRemovalToken** token);
ORV_STATUS OrvCtrRemovalComplete(ORV_HANDLE handle, uint32_t container, uint32_t failed,
                                 CtrRemovalToken* token);
ORV_STATUS OrvExposeCtrToOs(ORV_HANDLE handle, uint32_t container, uint32_t data);
ORV_STATUS OrvUnExposeCtrToOs(ORV_HANDLE handle, uint32_t container);
ORV_STATUS OrvPrepareCtrForChange(ORV_HANDLE handle, uint32_t container, uint32_t* token);
ORV_STATUS OrvCtrChangeComplete(ORV_HANDLE handle, uint32_t container, uint32_t failed,
                                uint32_t token);
ORV_STATUS OrvCtrIsSystemBootDevice(ORV_HANDLE handle, uint32_t container, uint32_t* answer);

// The put-off hooks of this host.
uint32_t faos_DoesFileSystemNotTakeUpFullContainer();
uint64_t faos_GetMaxExtensionForFileSys(uint32_t* out);
void faos_ExposeExtendedContainer();
uint32_t faos_CtrIsSystemBootDevice();
uint32_t faos_CtrIsSystemDevice();
uint32_t faos_DrvLtrIsSystemDevice();
void faos_PauseContainerIO();
void faos_ResumeContainerIO();
void faos_FlushDataOnContainer();
void faos_FreeHandleArray();
void faos_FillHandleArray();

}  // namespace ubo
