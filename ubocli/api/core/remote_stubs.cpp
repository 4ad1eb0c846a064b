/*
 * Gives the fixed answers this host returns for remote adapters, cluster partners, mail and
 * network services and other hosts' file systems. Most return the not-on-this-OS status. The Throw
 * variants and the [[noreturn]] routines throw that status, or not-implemented, as an ORV_STATUS
 * value. A few container routines return OK so the local path goes on, and the host queries return
 * 0 or -1.
 */
#include "ubocli/api/core/remote_stubs.h"

#include "ubocli/api/core/call_frame.h"

namespace ubo {

// A context's link to a remote management service; this build has none to make.
class CRemoteConnection {};

ORV_STATUS RemoteStub() {
    return ORV_STS_NOT_ON_THIS_OS;
}
// Throws the status as an ORV_STATUS value, so a caller catching ORV_STATUS gets the same code
// that RemoteStub returns.
void RemoteStubThrow() {
    throw ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
}
ORV_STATUS RemoteStubNotImplemented() {
    return ORV_STS_NOT_IMPLEMENTED;
}
ORV_STATUS PartnerStub() {
    return ORV_STS_NOT_ON_THIS_OS;
}
void PartnerStubThrow() {
    throw ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
}

// Opening a remote adapter has no status to return, so it ends by throwing through
// RemoteStubThrow.
void NetworkOpenAdapter() {
    RemoteStubThrow();
}
ORV_STATUS NetworkEnumAdapters() {
    return ORV_STS_NOT_ON_THIS_OS;
}
uint32_t NetworkRegisterOpenWithService(ORV_HANDLE, const wchar_t*, uint32_t) {
    // Prints a warning through the debug channel and returns 0 as the registration result,
    // whatever the handle, adapter name or access.
    ApiDbgPrint(
        "NetworkRegisterOpenWithService: WARNING: Future Routine is being used, might need to "
        "add support for it.\n");
    return 0;
}
void NetworkDeregisterWithService(ORVAPI_CONTEXT*) {
    ApiDbgPrint(
        "NetworkDeregisterWithService: WARNING: Future Routine is being used, might need to add "
        "support for it.\n");
}
ORV_STATUS NetworkListMachines() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS NetworkListUsers() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS NetworkScanMachines() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS NetworkAddMachine() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS NetworkDeleteMachine() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS NetworkLockMachine(const char*, const char*, uint32_t) {
    return ORV_STS_NOT_ON_THIS_OS;
}

ORV_STATUS MailSetServer() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailGetServer() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailReadMessageSettings() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailWriteMessageSettings() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailClearMessageSettings() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailShowMessageSettings() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS MailSendTestMessage() {
    return ORV_STS_NOT_ON_THIS_OS;
}

ORV_STATUS SetFibTimeoutMode(ORV_HANDLE, uint32_t) {
    return ORV_STS_NOT_ON_THIS_OS;
}

// Returns OK rather than a refusal, so a caller that exposes containers before going on continues
// on the local path; EnableContainerByDiskSet and FaclPrepareCtrForOffline below answer the same
// way.
ORV_STATUS OrvExposeContainers(ORV_HANDLE) {
    return ORV_STS_OK;
}
ORV_STATUS OrvListDiskSetContainers(ORV_HANDLE, const ORV_DISKSET_ID*, uint32_t*,
                                    ORV_CONTAINER_ID*) {
    return RemoteStubNotImplemented();
}
ORV_STATUS EnableContainerByDiskSet(ORV_HANDLE, uint32_t, uint32_t) {
    return ORV_STS_OK;
}
ORV_STATUS FaclPrepareCtrForOffline(ORV_HANDLE, uint32_t, uint32_t) {
    return ORV_STS_OK;
}
ORV_STATUS ListHostContainers(ORV_HANDLE, void*, uint32_t, void*) {
    return ORV_STS_NOT_IMPLEMENTED;
}

ORV_STATUS faos_GetDriveLetterUsage() {
    return ORV_STS_NOT_ON_THIS_OS;
}
void faos_DriveLetter() {
    throw ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
}
void faos_QueryDriveFormat(ORV_HANDLE, uint32_t) {
    throw ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
}
ORV_STATUS faos_FormatDrive() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS faos_UpdateSnapshotContainer() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS faos_ExtendFileSystem() {
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS faos_GetBenchmark(ORV_HANDLE, uint32_t* result) {
    // The only stub here that writes through an argument: a non-null result is set to 0 before the
    // not-on-this-OS status is returned.
    if (result) *result = 0;
    return ORV_STS_NOT_ON_THIS_OS;
}
ORV_STATUS faos_SetBenchmark() {
    return ORV_STS_NOT_ON_THIS_OS;
}
void LocalFileSystemStub() {
    throw ORV_STATUS{ORV_STS_NOT_ON_THIS_OS};
}

uint32_t faos_GetFtDiskState(ORV_HANDLE, uint32_t) {
    return 0;
}
uint32_t CtrIsDynamicDisk(ORV_HANDLE, uint32_t) {
    return 0;
}
uint32_t faos_CtrDriveLetter(ORV_HANDLE, uint32_t) {
    return 0;
}
uint32_t faos_DynamicCtrDriveLetter(ORV_HANDLE, uint32_t) {
    return 0;
}
int32_t faos_CtrHostNumber(ORV_HANDLE, uint32_t) {
    // -1 marks a container that no host sees; the other host queries around it answer 0.
    return -1;
}
uint32_t faos_SnapshotHostInfo(ORV_HANDLE, uint32_t) {
    return 0;
}
void faos_CtrChangedNotify() {}
uint32_t DrovanCtrIsSystemBootDevice(ORVAPI_CONTEXT*, int32_t) {
    return 0;
}
uint32_t DrovanCtrIsSystemDevice(ORVAPI_CONTEXT*, int32_t) {
    return 0;
}

uint32_t PartnerAdapterAtSlot(uint32_t, const void*) {
    return 0;
}
uint32_t AdapterIsClustered(const void*) {
    return 0;
}

void LocalSendReceiveSynchFIB() {
    throw ORV_STATUS{ORV_STS_NOT_IMPLEMENTED};
}

void DeleteRemoteConnection(CRemoteConnection* connection) {
    // CRemoteConnection is a complete type in this file, so the delete here is well formed; a null
    // pointer is a no-op.
    delete connection;
}

}  // namespace ubo
