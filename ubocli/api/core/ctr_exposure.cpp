/*
 * Answers the container engine's OS hooks on a Linux host. The driver is asked through the
 * ORVCTL_QUERY_DISK ioctl on the adapter channel how each container maps to a SCSI bus, target,
 * lun and disk name, and whether the host holds it. The SCSI mid-layer is told through
 * /proc/scsi/scsi to add or remove that disk. Query answers are cached in the read snapshot, and
 * every step that changes the host's disks calls snapshot::Forget so later queries reach the
 * driver again. Removal takes two calls: the preparation refuses an open container unless forced
 * and hands out a heap token, and the completion deletes the disk in the driver with that token
 * before unexposing it. The internal* wrappers send a remote context whose host type is not 1 to
 * RemoteStub.
 */
#include "ubocli/api/core/ctr_exposure.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/read_snapshot.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/debug_dump.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// ORVCTL_QUERY_DISK record (48 bytes), as the driver reads and answers it.
struct QueryDisk {
    // queryDisk sets only this field to a real value before the ioctl; bus, target, lun and
    // instance start at -1 and everything else at zero.
    int32_t container;
    int32_t bus, target, lun;
    int32_t valid, locked, deleted;
    int32_t instance;
    // Not necessarily terminated by the driver; faux_CtrGetInstanceBusTargetLunAndDiskDeviceName
    // forces the last byte to 0 when copying it out.
    char name[10];
    uint8_t align[2];
    // Read only when valid is set and locked and deleted are clear.
    int32_t unmapped;
};
// The layout must match the driver's 48-byte record byte for byte, so these checks stop any field
// change that would shift instance, name or unmapped.
static_assert(sizeof(QueryDisk) == 48, "query-disk record");
static_assert(offsetof(QueryDisk, instance) == 28 && offsetof(QueryDisk, name) == 32 &&
                  offsetof(QueryDisk, unmapped) == 44,
              "query-disk offsets");

constexpr const char* kProcScsi = "/proc/scsi/scsi";

const char* usageName(uint32_t usage) {
    switch (usage) {
        case ORV_CU_NONE:
            return "ORV_CU_NONE";
        case ORV_CU_UX_VALID:
            return "ORV_CU_UX_VALID";
        case ORV_CU_UX_OPEN:
            return "ORV_CU_UX_OPEN";
        case ORV_CU_UX_DELETED:
            return "ORV_CU_UX_DELETED";
        case ORV_CU_UX_UNMAPPED:
            return "ORV_CU_UX_UNMAPPED";
        default:
            return "ORV_CU_UX_UNKNOWN";
    }
}

// A context without a channel yields -1, so the ioctl fails and becomes the ioctl-failed status
// instead of dereferencing null.
int channelFd(const ORVAPI_CONTEXT& c) {
    return c.channel != nullptr ? c.channel->fd : -1;
}

// Answers from the snapshot when it holds this container, otherwise through the ioctl. Only a
// successful answer is kept, so after a failure the next call asks the driver again. A failure is
// logged, formatted as a catalog message and thrown as ORV_STS_UX_IOCTL_FAILED.
void queryDisk(ORVAPI_CONTEXT& c, uint32_t container, QueryDisk& q, const char* routine) {
    std::memset(&q, 0, sizeof q);
    q.container = static_cast<int32_t>(container);
    q.bus = q.target = q.lun = q.instance = -1;
    // Within a read snapshot the driver is asked once per container.
    const auto path = snapshot::Path::QueryDisk;
    // The snapshot key is the four raw bytes of the container number.
    const uint8_t* asked = reinterpret_cast<const uint8_t*>(&container);
    std::span<uint8_t> answer(reinterpret_cast<uint8_t*>(&q), sizeof q);
    if (snapshot::Recall(&c, path, {asked, sizeof container}, answer)) return;
    if (sys::os().ioctl(channelFd(c), ORVCTL_QUERY_DISK, &q) == 0) {
        snapshot::Keep(&c, path, {asked, sizeof container}, answer);
        return;
    }
    // errno is saved first because the logging and formatting calls that follow may change it.
    int err = errno;
    OrvUxDbgPrint(kDbgIoctl, 4, "-- %s, Failed ioctl:ORVCTL_QUERY_DISK, errno=%d:%s\n", routine,
                  err, errnoText(err));
    FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "QUERY_DISK", err, errnoText(err));
    OrvUxDbgPrint(kDbgThrow, 2, "-- %s: throw ORV_STS_UX_IOCTL_FAILED\n", routine);
    throw ORV_STATUS{ORV_STS_UX_IOCTL_FAILED};
}

// Tells the SCSI mid-layer to add or remove the container's disk. A host
// without the mid-layer's file (or a caller who may not write it) is only
// noted in the log.
void midLayer(ORV_HANDLE handle, uint32_t container, const char* verb, const char* routine,
              int32_t entryLevel) {
    OrvUxDbgPrint(kDbgDriver, entryLevel, "-> %s: (CTR:%d), Linux\n", routine, container);
    // Forgotten before the range and context checks, so even a call that does nothing else drops
    // the cached answers.
    snapshot::Forget();  // the host's disks change
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    // Containers 24 and above, and handles with no context, only get the entry and exit log lines.
    if (container < kExposableContainers && c != nullptr) {
        int32_t instance = 0, bus = 0, target = 0, lun = 0;
        char name[kDiskNameBytes] = {};
        // A failed query throws out of here before the mid-layer file is touched.
        faux_CtrGetInstanceBusTargetLunAndDiskDeviceName(*c, container, &instance, &bus, &target,
                                                         &lun, name);
        char command[96];
        // The mid-layer line is host, channel, id, lun: the adapter instance as host and a fixed
        // channel 0. For example, instance 2, target 5, lun 0 and verb add give "scsi
        // add-single-device 2 0 5 0".
        std::snprintf(command, sizeof command, "scsi %s-single-device %d %d %d %d\n", verb,
                      instance, 0, target, lun);
        // The length minus one keeps the trailing newline out of the log line.
        OrvUxDbgPrint(kDbgDriver, 1, "-- %s: (cCommandBuf:%.*s)\n", routine,
                      static_cast<int>(std::strlen(command) - 1), command);
        // A missing file, a refused open or a short write only logs FAILED; nothing is thrown and
        // the caller cannot tell.
        int fd = sys::os().open(kProcScsi, O_WRONLY | O_CLOEXEC);
        bool passed = fd >= 0;
        if (passed) {
            passed = sys::os().write(fd, command, std::strlen(command)) ==
                     static_cast<ssize_t>(std::strlen(command));
            sys::os().close(fd);
        }
        OrvUxDbgPrint(kDbgDriver, 1, "-- %s: fopen(/proc/scsi/scsi, w): %s\n", routine,
                      passed ? "PASSED" : "FAILED");
    }
    OrvUxDbgPrint(kDbgDriver, 4, "<- %s: (CTR:%d), Linux\n", routine, container);
}

// A remote adapter's host other than id 1 answers for itself.
bool remoteHandsOff(const ORVAPI_CONTEXT& c) {
    // Such a host handles the hooks itself, so each internal wrapper returns RemoteStub() for it
    // instead of acting locally.
    return c.kind == kContextRemote && c.generalInformation.remoteOsType != 1;
}

void putOff(const char* module, const char* routine) {
    OrvUxDbgPrint(kDbgLater, 2, "-- %s: %s() is put off\n", module, routine);
}

void missing(const char* module, const char* routine) {
    OrvUxDbgPrint(kDbgMissed, 2, "-- %s: %s() is missing\n", module, routine);
}

}  // namespace

// A container number that FillContainerId puts beyond the adapter's highest number answers
// ORV_CU_NONE without asking the driver.
uint32_t faos_CtrGetUsage(ORVAPI_CONTEXT& c, uint32_t container) {
    ORV_CONTAINER_ID id{};
    FillContainerId(c, container, id);
    // With no containers highestContainer is UINT32_MAX; adding 1 wraps to 0, so every number
    // answers ORV_CU_NONE.
    if (id.number >= c.generalInformation.highestContainer + 1) return ORV_CU_NONE;
    QueryDisk q;
    queryDisk(c, id.number, q, "faos_CtrGetUsage");
    DbgDumpCtrRecord(
        kDbgDriver, 3, "faos_CtrGetUsage",
        {q.container, q.bus, q.target, q.lun, static_cast<uint32_t>(q.valid),
         static_cast<uint32_t>(q.locked), static_cast<uint32_t>(q.deleted), q.instance});
    // Precedence is locked, then deleted, then valid. For example locked=1 with deleted=1 gives
    // ORV_CU_UX_OPEN, and valid=1 with unmapped=1 gives ORV_CU_UX_UNMAPPED. A record with none of
    // the three set is ORV_CU_UX_UNKNOWN.
    uint32_t usage = q.locked    ? ORV_CU_UX_OPEN
                     : q.deleted ? ORV_CU_UX_DELETED
                     : q.valid   ? (q.unmapped ? ORV_CU_UX_UNMAPPED : ORV_CU_UX_VALID)
                                 : ORV_CU_UX_UNKNOWN;
    OrvUxDbgPrint(kDbgDriver, 2, "<- faos_CtrGetUsage: (CTR=%d), (U=%s)\n", container,
                  usageName(usage));
    return usage;
}

int32_t faux_getAdapterInstance(const char* adapter, int32_t instance) {
    OrvUxDbgPrint(kDbgMisc, 3, "-> faux_getAdapterInstance, (AD=%s), (Instance=%d)\n", adapter,
                  instance);
    // The driver's -1 becomes kUnknownInstance (99); the adapter name is used only in the log.
    int32_t answer = instance == -1 ? kUnknownInstance : instance;
    OrvUxDbgPrint(kDbgMisc, 3, "<- faux_getAdapterInstance, (AD=%s), (INST=%d)\n", adapter, answer);
    return answer;
}

int32_t faux_CtrGetInstanceBusTargetLunAndDiskDeviceName(ORVAPI_CONTEXT& c, uint32_t container,
                                                         int32_t* instance, int32_t* bus,
                                                         int32_t* target, int32_t* lun,
                                                         char* name) {
    QueryDisk q;
    queryDisk(c, container, q, "faux_CtrGetInstanceBusTargetLunAndDiskDeviceName");
    *bus = q.bus;
    *target = q.target;
    *lun = q.lun;
    // The caller's buffer must hold kDiskNameBytes (10); at most 9 characters survive the forced
    // terminator.
    std::memcpy(name, q.name, sizeof q.name);
    name[sizeof q.name - 1] = 0;
    *instance = faux_getAdapterInstance(c.channel ? c.channel->name : "", q.instance);
    OrvUxDbgPrint(kDbgDriver, 2,
                  "<- faux_CtrGetInstanceBusTargetLunAndDiskDeviceName: (CTR=%d) (INSTANCE=%d) "
                  "(BUS=%d)  (TARGET=%d) (LUN=%d) (DISKDEVICENAME=%s)\n",
                  container, *instance, *bus, *target, *lun, name);
    // Always 1; a failed query throws out of queryDisk instead.
    return 1;
}

// Expose logs its entry at level 2 and unexpose at level 1; otherwise the two differ only in the
// verb written to the mid-layer.
void faux_ExposeCtrToOs(ORV_HANDLE handle, uint32_t container) {
    midLayer(handle, container, "add", "faux_ExposeCtrToOs", 2);
}

void faux_UnExposeCtrToOs(ORV_HANDLE handle, uint32_t container) {
    midLayer(handle, container, "remove", "faux_UnExposeCtrToOs", 1);
}

// `data` is only logged.
void faos_ExposeCtrToOs(ORVAPI_CONTEXT& c, uint32_t container, uint32_t data) {
    OrvUxDbgPrint(kDbgDriver, 2, "-> faos_ExposeCtrToOs: (CTR=%d), (DATA=%s)\n", container,
                  data ? "TRUE" : "FALSE");
    faux_ExposeCtrToOs(c.handle, container);
}

void faos_UnExposeCtrToOs(ORVAPI_CONTEXT& c, uint32_t container) {
    OrvUxDbgPrint(kDbgDriver, 2, "-> faos_UnExposeCtrToOs: (CTR=%d)\n", container);
    faux_UnExposeCtrToOs(c.handle, container);
}

// Every early return leaves the empty text. A driver name of "sdb" gives "/dev/sdb", and snprintf
// cuts anything longer than 15 characters. A failed query throws after the text has been emptied.
void OrvGetContainerDeviceName(ORV_HANDLE handle, void* /*scratch*/, char* text,
                               uint32_t container) {
    text[0] = 0;
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (container >= kExposableContainers || c == nullptr) return;
    int32_t instance, bus, target, lun;
    char name[kDiskNameBytes] = {};
    faux_CtrGetInstanceBusTargetLunAndDiskDeviceName(*c, container, &instance, &bus, &target, &lun,
                                                     name);
    if (name[0] != 0) std::snprintf(text, kDeviceNameText, "%s/%s", "/dev", name);
}

// `permanent` is only logged. A partner's view gets a null token without any check.
CtrRemovalToken* faos_PrepareCtrForRemoval(ORVAPI_CONTEXT& c, uint32_t container,
                                           uint32_t permanent, uint32_t force) {
    OrvUxDbgPrint(kDbgDriver, 2, "-> faos_PrepareCtrForRemoval: (CTR=%d), (PERM=%s), (DEL=%s)\n",
                  container, permanent ? "TRUE" : "FALSE", force ? "No Matter What" : "Maybe");
    if (c.partnerKind == kPartnerView) return nullptr;
    // The usage query can itself throw ORV_STS_UX_IOCTL_FAILED before the open test is made.
    if (!force && faos_CtrGetUsage(c, container) == ORV_CU_UX_OPEN) {
        OrvUxDbgPrint(kDbgThrow, 2, "-- faos_PrepareCtrForRemoval: throw ORV_STS_UX_DISK_OPEN\n");
        throw ORV_STATUS{ORV_STS_UX_DISK_OPEN};
    }
    // The caller owns the token and hands it to faos_CtrRemovalComplete.
    CtrRemovalToken* token = new (std::nothrow) CtrRemovalToken{container, force};
    if (token == nullptr) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_PrepareCtrForRemoval: (CTR=%d), (PERM=%s), (DEL=%s)\n",
                  container, permanent ? "TRUE" : "FALSE", force ? "No Matter What" : "Maybe");
    return token;
}

// `failed` is only logged; the driver delete is issued whether or not the change failed.
void faos_CtrRemovalComplete(ORVAPI_CONTEXT& c, uint32_t container, uint32_t failed,
                             CtrRemovalToken* token) {
    OrvUxDbgPrint(kDbgDriver, 2, "-> faos_CtrRemovalComplete: (CTR=%d), (FAIL=%s)\n", container,
                  failed ? "YES" : "NO");
    // A partner's view returns before the snapshot is forgotten and before the driver is asked.
    if (c.partnerKind == kPartnerView) return;
    snapshot::Forget();  // the host's disk goes
    // When the delete fails, the status is thrown and the mid-layer is not told to remove the
    // disk.
    if (sys::os().deleteDisk(channelFd(c), container, token) != 0) {
        int err = errno;
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faos_CtrRemovalComplete, Failed ioctl:ORVCTL_DELETE_DISK, errno=%d:%s\n",
                      err, errnoText(err));
        FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "DELETE_DISK", err,
                             errnoText(err));
        OrvUxDbgPrint(kDbgThrow, 2, "-- faos_CtrRemovalComplete: throw ORV_STS_UX_IOCTL_FAILED\n");
        throw ORV_STATUS{ORV_STS_UX_IOCTL_FAILED};
    }
    OrvUxDbgPrint(kDbgIoctl, 3, "-- faos_CtrRemovalComplete, Passed ORVCTL_DELETE_DISK\n");
    // The host's disk is removed only after the driver has accepted the delete.
    faux_UnExposeCtrToOs(c.handle, container);
    OrvUxDbgPrint(kDbgDriver, 2, "<- faos_CtrRemovalComplete: (CTR=%d)\n", container);
}

// No preparation is needed on this host; the token is always 0.
uint32_t faos_PrepareCtrForChange(ORVAPI_CONTEXT& /*c*/, uint32_t container) {
    OrvUxDbgPrint(kDbgDriver, 2, "<> faos_PrepareCtrForChange: (CTR=%d))\n", container);
    return 0;
}

void faos_CtrChangeComplete(ORVAPI_CONTEXT& c, uint32_t container, uint32_t failed) {
    OrvUxDbgPrint(kDbgDriver, 2, "-> faos_CtrChangeComplete: (CTR=%d), (FAIL=%s)\n", container,
                  failed ? "YES" : "NO");
    // The container is exposed again with data 0 whether or not the change failed.
    faos_ExposeCtrToOs(c, container, 0);
    OrvUxDbgPrint(kDbgDriver, 2, "<- faos_CtrChangeComplete: (CTR=%d), (FAIL=%s)\n", container,
                  failed ? "YES" : "NO");
}

// Every container number counts as valid here, with no query made.
uint32_t faos_CtrValid(ORVAPI_CONTEXT& /*c*/, uint32_t container) {
    OrvUxDbgPrint(kDbgDriver, 4, "-> faos_CtrValid: (CTR=%d)\n", container);
    OrvUxDbgPrint(kDbgDriver, 2, "<- faos_CtrValid: (CTR=%d), (V=%s)\n", container, "TRUE");
    return 1;
}

// The token is nulled first, so every early return leaves the caller a null token. A partner, or a
// partner's view, returns OK without checking usage.
ORV_STATUS internalPrepareCtrForRemoval(ORVAPI_CONTEXT& c, uint32_t container, uint32_t permanent,
                                        uint32_t unconditional, CtrRemovalToken** token) {
    *token = nullptr;
    if (remoteHandsOff(c)) return RemoteStub();
    if (c.isPartner) return ORV_STS_OK;
    if (c.partnerKind == kPartnerView) return ORV_STS_OK;
    *token = faos_PrepareCtrForRemoval(c, container, permanent, unconditional);
    // A null from the OS layer becomes ORV_STS_NULL_REMOVAL_TOKEN (399).
    return *token != nullptr ? ORV_STS_OK : ORV_STS_NULL_REMOVAL_TOKEN;
}

ORV_STATUS internalCtrRemovalComplete(ORVAPI_CONTEXT& c, uint32_t container, uint32_t failed,
                                      CtrRemovalToken* token) {
    if (remoteHandsOff(c)) return RemoteStub();
    faos_CtrRemovalComplete(c, container, failed, token);
    return ORV_STS_OK;
}

ORV_STATUS internalExposeCtrToOs(ORVAPI_CONTEXT& c, uint32_t container, uint32_t data) {
    if (remoteHandsOff(c)) return RemoteStub();
    faos_ExposeCtrToOs(c, container, data);
    return ORV_STS_OK;
}

ORV_STATUS internalPrepareCtrForChange(ORVAPI_CONTEXT& c, uint32_t container, uint32_t* token) {
    *token = 0;
    if (remoteHandsOff(c)) return RemoteStub();
    *token = faos_PrepareCtrForChange(c, container);
    return ORV_STS_OK;
}

ORV_STATUS internalCtrChangeComplete(ORVAPI_CONTEXT& c, uint32_t container, uint32_t failed,
                                     uint32_t /*token*/) {
    if (remoteHandsOff(c)) return RemoteStub();
    faos_CtrChangeComplete(c, container, failed);
    return ORV_STS_OK;
}

// The container is ignored; the put-off hook always answers 0.
ORV_STATUS internalCtrIsSystemBootDevice(ORVAPI_CONTEXT& c, uint32_t /*container*/,
                                         uint32_t* answer) {
    if (remoteHandsOff(c)) return RemoteStub();
    *answer = faos_CtrIsSystemBootDevice();
    return ORV_STS_OK;
}

// The hooks this host puts off: each notes itself in the debug log.
uint32_t faos_DoesFileSystemNotTakeUpFullContainer() {
    // Logged at the kDbgLater channel under the module name given, then answers 0.
    putOff("faux_ctrexpand", "faos_DoesFileSystemNotTakeUpFullContainer");
    return 0;
}
// Writes 0 through `out` only when it is non-null.
uint64_t faos_GetMaxExtensionForFileSys(uint32_t* out) {
    putOff("faux_ctrexpand", "faos_GetMaxExtensionForFileSys");
    if (out != nullptr) *out = 0;
    return UINT64_MAX;
}
void faos_ExposeExtendedContainer() {
    putOff("faux_ctrexpand", "faos_ExposeExtendedContainer");
}
uint32_t faos_CtrIsSystemBootDevice() {
    putOff("faux_ctrprep", "faos_CtrIsSystemBootDevice");
    return 0;
}
uint32_t faos_CtrIsSystemDevice() {
    putOff("faux_ctrprep", "faos_CtrIsSystemDevice");
    return 0;
}
uint32_t faos_DrvLtrIsSystemDevice() {
    putOff("faux_ctrprep", "faos_DrvLtrIsSystemDevice");
    return 0;
}
// These hooks log at the kDbgMissed channel and do nothing else.
void faos_PauseContainerIO() {
    missing("faux_ctrprep", "faos_PauseContainerIO");
}
void faos_ResumeContainerIO() {
    missing("faux_ctrprep", "faos_ResumeContainerIO");
}
void faos_FlushDataOnContainer() {
    missing("faux_ctrprep", "faos_FlushDataOnContainer");
}
void faos_FreeHandleArray() {
    missing("faux_ctrprep", "faos_FreeHandleArray");
}
void faos_FillHandleArray() {
    missing("faux_ctrprep", "faos_FillHandleArray");
}

}  // namespace ubo
