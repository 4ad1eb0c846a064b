// The answers for what this host cannot do: adapters of other machines
// (remote), the view of an adapter through its cluster partner, mail and
// network services, and the file-system work of other host systems. Each
// routine that would branch on those cases calls one of these; each ignores
// its arguments and gives its fixed answer. A stub whose caller has a status
// to return answers it; one called where there is none throws it.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// The remote and partner branches of the library's routines.
ORV_STATUS RemoteStub();                // 514
[[noreturn]] void RemoteStubThrow();    // throws 514
ORV_STATUS RemoteStubNotImplemented();  // 66
ORV_STATUS PartnerStub();               // 514
[[noreturn]] void PartnerStubThrow();   // throws 514

// Remote adapters and the remote management service.
[[noreturn]] void NetworkOpenAdapter();
ORV_STATUS NetworkEnumAdapters();
uint32_t NetworkRegisterOpenWithService(ORV_HANDLE handle, const wchar_t* adapter, uint32_t access);
void NetworkDeregisterWithService(ORVAPI_CONTEXT* context);
ORV_STATUS NetworkListMachines();
ORV_STATUS NetworkListUsers();
ORV_STATUS NetworkScanMachines();
ORV_STATUS NetworkAddMachine();
ORV_STATUS NetworkDeleteMachine();
// The first name may be the NetWare marker below.
ORV_STATUS NetworkLockMachine(const char* first, const char* second, uint32_t lock);
constexpr const char* kNetwareMarker = "%!*-NETWARE-*!%";

// Mail of events.
ORV_STATUS MailSetServer();
ORV_STATUS MailGetServer();
ORV_STATUS MailReadMessageSettings();
ORV_STATUS MailWriteMessageSettings();
ORV_STATUS MailClearMessageSettings();
ORV_STATUS MailShowMessageSettings();
ORV_STATUS MailSendTestMessage();

ORV_STATUS SetFibTimeoutMode(ORV_HANDLE handle, uint32_t on);

// Disk sets and the host's view of containers.
ORV_STATUS OrvExposeContainers(ORV_HANDLE handle);  // 1: nothing to do here
// The containers of a disk set as this host sees them: not implemented (66).
struct ORV_DISKSET_ID;
ORV_STATUS OrvListDiskSetContainers(ORV_HANDLE handle, const ORV_DISKSET_ID* id, uint32_t* count,
                                    ORV_CONTAINER_ID* list);
ORV_STATUS EnableContainerByDiskSet(ORV_HANDLE handle, uint32_t diskSet, uint32_t flag);
ORV_STATUS FaclPrepareCtrForOffline(ORV_HANDLE handle, uint32_t flag, uint32_t container);
ORV_STATUS ListHostContainers(ORV_HANDLE handle, void* buffer, uint32_t size, void* list);

// File systems, drive letters and benchmarks of other hosts.
ORV_STATUS faos_GetDriveLetterUsage();
[[noreturn]] void faos_DriveLetter();
[[noreturn]] void faos_QueryDriveFormat(ORV_HANDLE handle, uint32_t driveLetter);
ORV_STATUS faos_FormatDrive();
ORV_STATUS faos_UpdateSnapshotContainer();
ORV_STATUS faos_ExtendFileSystem();
ORV_STATUS faos_GetBenchmark(ORV_HANDLE handle, uint32_t* result);  // sets the result to 0
ORV_STATUS faos_SetBenchmark();
// The container file-system routines when no partner owns the container.
[[noreturn]] void LocalFileSystemStub();

// What the host knows of a container: nothing.
uint32_t faos_GetFtDiskState(ORV_HANDLE handle, uint32_t container);
uint32_t CtrIsDynamicDisk(ORV_HANDLE handle, uint32_t container);
uint32_t faos_CtrDriveLetter(ORV_HANDLE handle, uint32_t container);
uint32_t faos_DynamicCtrDriveLetter(ORV_HANDLE handle, uint32_t container);
int32_t faos_CtrHostNumber(ORV_HANDLE handle, uint32_t container);  // -1: not seen
uint32_t faos_SnapshotHostInfo(ORV_HANDLE handle, uint32_t container);
void faos_CtrChangedNotify();
uint32_t DrovanCtrIsSystemBootDevice(ORVAPI_CONTEXT* context, int32_t hostNumber);
uint32_t DrovanCtrIsSystemDevice(ORVAPI_CONTEXT* context, int32_t hostNumber);

// Cluster partners during enumeration.
uint32_t PartnerAdapterAtSlot(uint32_t slot, const void* adapterRecord);
uint32_t AdapterIsClustered(const void* adapterRecord);

// The synchronous FIB send has no local form.
[[noreturn]] void LocalSendReceiveSynchFIB();

// Frees a context's remote connection (there never is one here).
void DeleteRemoteConnection(CRemoteConnection* connection);

}  // namespace ubo
