// OrvOpenAdapter2W and its forms: the name split and checked, a remote
// machine refused, the channel opened, then the start-up that asks the
// adapter who it is and fills the general information.
#include "ubocli/api/core/adapter_open.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/adapter_name.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/os/adapter_channel.h"

namespace ubo {

namespace {

// These process-wide switches are set by OrvSetClusterForAll, OrvDisableEventThreads and
// OrvDisableServiceRegistration, and are read on each later open. ResetOpenSwitchesForTest clears
// all three.
uint32_t g_clusterForAll = 0;
uint32_t g_noEventThreads = 0;
uint32_t g_noServiceRegistration = 0;

// Part limits passed to ParseAdapterName. Each buffer in openAdapter is one character larger to
// hold the terminator.
constexpr size_t kAdapterPartChars = 132, kMachinePartChars = 259, kDomainPartChars = 51;
constexpr size_t kHostCompareChars = 51;
constexpr size_t kMutexNameBytes = 256;

// RequestAdapterInfo reply offsets.
namespace info {
// Byte offsets into the reply. Each field is read through word or version8 from the same reply
// buffer.
constexpr size_t kType = 0, kProcessor = 4, kProcessorVariant = 8, kWord12 = 12, kWord16 = 16,
                 kWord20 = 20, kWord24 = 24, kFirmware = 36, kHardware = 44, kBios = 52,
                 kClusterMode = 60, kClusterFlag2 = 64, kWord76 = 76, kFeatures = 80,
                 kBoardOem = 84;
}  // namespace info
// RequestSupplementAdapterInfo reply offsets.
namespace supp {
constexpr size_t kWord = 28, kRevision = 32, kFlags = 36, kByte = 40;
}  // namespace supp
// When this feature bit is set, start-up sends the supplement query. Without it,
// BuildAdapterRecord gets no supplement and the supplement fields keep their zeroed values.
constexpr uint32_t kFeatureSupplement = 1u << 16;
constexpr uint32_t kFeatureAlarm = 1u << 11;
// Bus 1 gets kind 2 only when both bits are set; one bit alone leaves it at kind 1.
constexpr uint32_t kFeatureBus1Special = (1u << 13) | (1u << 14);

// Container-options words the general information keeps.
constexpr size_t kOptionLimits[] = {1, 10, 28};
// Indexes of the option words whose smallest value is kept. The byte offset of each is four times
// its index.
constexpr size_t kOptionSmallest[] = {8, 17, 26, 35, 44, 53, 62, 71};
constexpr size_t kOptionMinChunk = 11, kOptionChunkStep = 13, kOptionMaxChunk = 12,
                 kOptionChunkWord = 5;
// Chunk words come in 512-byte sectors. A word of 128 gives 128 * 512 = 65536 bytes.
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kOwnTransferLimit = 10485760, kPartnerTransferLimit = 524288;
constexpr uint32_t kPartitionTableEntries = 30;
constexpr uint32_t kAlarmUnknown = 2;
constexpr int16_t kNoPhysicalSlot = -1;

// memcpy reads four bytes at any offset without alignment demands, in host byte order.
uint32_t word(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

ORV_VERSION version8(const uint8_t* p, size_t off) {
    ORV_VERSION v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

// Builds a FIB header and copies the request into the data area. After the send, the reply is read
// back from that same data area, so it replaces the request bytes.
void identityFib(ORVAPI_CONTEXT& context, uint16_t command, uint16_t size, const void* request,
                 size_t requestBytes, uint8_t* reply, size_t replyBytes) {
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = command;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = size;
    if (request != nullptr) std::memcpy(fib.data, request, requestBytes);
    internalSendReceiveFIB(context, fib, true);
    std::memcpy(reply, fib.data, replyBytes);
}

// Kind 2 passes its variant through when the variant is 1 to 4, so (2, 3) gives 3 and (2, 7) gives
// 8. Any kind not listed gives 6.
uint32_t processorKind(uint32_t kind, uint32_t variant) {
    switch (kind) {
        case 1:
            return 0;
        case 2:
            return variant >= 1 && variant <= 4 ? variant : 8;
        case 3:
            return 5;
        case 5:
            return 7;
        case 9:
            return 9;
        case 10:
            return 10;
        default:
            return 6;
    }
}

// Boards 1, 4 and 5 share code 1, and every unlisted board gives 2.
uint32_t oemCodeFromBoard(uint32_t board) {
    switch (board) {
        case 1:
        case 4:
        case 5:
            return 1;
        case 2:
            return 3;
        case 3:
            return 4;
        default:
            return 2;
    }
}

// The adapter's own entry, the first of its adapter list.
void listOwnAdapter(ORVAPI_CONTEXT& c) {
    const ORV_GENERAL_INFO& g = c.generalInformation;
    c.adapterList[0] = {c.handle, g.serialNumber, g.serialSignature};
    c.adapterListCount = 1;
}

// Start-up steps 5 to 22 for an adapter on its own channel.
ORV_STATUS startLocalAdapter(ORVAPI_CONTEXT& c) {
    ORV_GENERAL_INFO& g = c.generalInformation;
    if (internalIsAdapterPaused(c)) return ORV_STS_OPEN_PAUSED;
    c.scsiMethodId = CT_GetScsiMethod(c);
    ORV_STATUS st = faos_CheckAdapterAccess(c, c.accessType);
    if (st != ORV_STS_OK) return st;

    // The adapter replies with three words. A zero first word means it refuses this library, and
    // the word at offset 8 is checked for compatibility with the library.
    const uint32_t revision[3] = {kComponentLibrary, kApiVersionWord, kApiBuildNumber};
    uint8_t rev[12];
    identityFib(c, kFibCheckRevision, 12, revision, sizeof revision, rev, sizeof rev);
    if (word(rev, 0) == 0) return ORV_STS_ADAPTER_SW_TOO_NEW;
    if (!VersionIsCompatible(kComponentLibrary, kComponentAdapterSoftware, word(rev, 8)))
        return ORV_STS_ADAPTER_SW_TOO_OLD;
    g.softwareVersion = version8(rev, 4);

    uint8_t ai[kAdapterInfoReplyBytes];
    identityFib(c, kFibRequestAdapterInfo, 4, nullptr, 0, ai, sizeof ai);
    uint32_t features = word(ai, info::kFeatures);
    // The buffer is zeroed so that it is defined even when the supplement query is skipped.
    uint8_t sp[kSupplementReplyBytes] = {};
    bool supplement = (features & kFeatureSupplement) != 0;
    if (supplement) identityFib(c, kFibRequestSupplementAdapterInfo, 4, nullptr, 0, sp, sizeof sp);

    ORV_ADAPTER_RECORD record{};
    BuildAdapterRecord(record, ai, supplement ? sp : nullptr);
    g.firmwareVersion = version8(ai, info::kFirmware);
    g.hardwareVersion = version8(ai, info::kHardware);
    g.adapterType = record.adapterClass;
    g.cpuKind = processorKind(word(ai, info::kProcessor), word(ai, info::kProcessorVariant));
    g.cpuSpeed = word(ai, info::kWord12);
    g.memorySize = word(ai, info::kWord24);
    g.adapterWord4 = word(ai, info::kWord16);
    g.adapterWord5 = word(ai, info::kWord20);
    std::memcpy(g.modelName, record.modelName, sizeof record.modelName);
    // The model name is cut at 17 characters and always terminated.
    g.modelName[17] = 0;
    g.biosVersion = version8(ai, info::kBios);
    g.partnerMode = word(ai, info::kClusterMode);
    g.partnerPresent = word(ai, info::kClusterFlag2);
    g.adapterWord19 = word(ai, info::kWord76);
    g.featureFlags = features;
    g.physicalSlot = kNoPhysicalSlot;  // only the supplement reports a slot
    if (supplement) {
        g.supplementWord = word(sp, supp::kWord);
        uint32_t rev2 = word(sp, supp::kRevision);
        // The supplement's revision decides which fields it carries: flags from revision 2 on, and
        // the slot byte from revision 3 on. A slot byte of 255 leaves the slot at -1.
        if (rev2 > 1) g.supplementFlags = word(sp, supp::kFlags);
        if (rev2 > 2 && sp[supp::kByte] != 255) g.physicalSlot = sp[supp::kByte];
    }

    // A context that is not on its own channel gets the smaller transfer limit and zeroed driver
    // versions, and skips the driver compatibility check.
    if (c.partnerKind != kPartnerOwnChannel) {
        g.minContainerSize = kPartnerTransferLimit;
        std::memset(&g.fileSysDriverVersion, 0, sizeof g.fileSysDriverVersion);
        std::memset(&g.miniportDriverVersion, 0, sizeof g.miniportDriverVersion);
    } else {
        g.minContainerSize = kOwnTransferLimit;
        st = faos_CheckDriverCompatibility(c);
        if (st != ORV_STS_OK) return st;
    }

    GetAdapterOemId(c, &g.oemId);
    g.alarmState = kAlarmUnknown;
    if (features & kFeatureAlarm) {
        uint8_t alarm[kAlarmStateBytes];
        CT_GetAlarmState(c, CT_GET_ALARM_STATE, alarm);
        // Bit 1 of the first alarm byte gives 1; any other value gives 0.
        g.alarmState = (alarm[0] & 2) ? 1 : 0;
    }
    std::memset(&g.serviceVersion, 0, sizeof g.serviceVersion);
    std::memset(&g.remoteApiVersion, 0, sizeof g.remoteApiVersion);

    uint8_t bus[kScsiBusInfoBytes];
    st = GetScsiBusInfo(&c, bus);
    if (st != ORV_STS_OK) return st;
    g.busCount = word(bus, kBusInfoBusCount);
    g.devicesPerBus = word(bus, kBusInfoHighestTarget);
    // The loop stops at kBusKindCount even when the adapter reports more buses, so busKinds is
    // never written past its end.
    for (uint32_t j = 0; j < g.busCount && j < kBusKindCount; ++j)
        c.busKinds[j] = j == 1 && (features & kFeatureBus1Special) == kFeatureBus1Special ? 2 : 1;

    uint8_t options[kContainerOptionsBytes];
    CT_ContainerOptions(c, options);
    g.maxPartitions = 0;
    // Words 1, 10 and 28 lie at bytes 4, 40 and 112. maxPartitions ends as the largest of the
    // three.
    for (size_t i = 0; i < 3; ++i) {
        g.partitionLimits[i] = word(options, 4 * kOptionLimits[i]);
        g.maxPartitions = std::max(g.maxPartitions, g.partitionLimits[i]);
    }
    // Starting at UINT32_MAX makes the first word read the minimum so far, so the result is the
    // smallest of the eight words.
    g.smallestOptionLimit = UINT32_MAX;
    for (size_t w : kOptionSmallest)
        g.smallestOptionLimit = std::min(g.smallestOptionLimit, word(options, 4 * w));
    g.smallestOptionLimitCopy = g.smallestOptionLimit;
    g.minChunkSize = word(options, 4 * kOptionMinChunk) * kSectorBytes;
    g.chunkSizeStep = word(options, 4 * kOptionChunkStep) * kSectorBytes;
    g.maxChunkSize = word(options, 4 * kOptionMaxChunk) * kSectorBytes;
    g.optionsChunkWord = word(options, 4 * kOptionChunkWord) * kSectorBytes;

    uint8_t misc[kMiscStatusBytes];
    CT_GetMiscStatus(c, misc);
    g.maintenanceMode = word(misc, 0) != 0 ? 1 : 0;
    g.recordValid = 1;
    g.serialNumber = word(misc, 16);
    g.serialSignature = word(misc, 20);
    // A count of 0 leaves the highest number at -1: no container numbers.
    uint32_t hostVisible = 0;
    g.highestContainer = CT_GetContainerCount(c, &hostVisible, nullptr) - 1;
    g.containerCountWord = hostVisible;

    g.hostName[0] = 0;
    g.machineName[0] = 0;
    g.dirtyFileSystems = 0;
    g.partitionTableSize = kPartitionTableEntries;
    g.oemCode = oemCodeFromBoard(word(ai, info::kBoardOem));
    faos_GetPCIBusAndSlotInfo(c, g.pciBus, g.pciSlot);
    g.ocePresent = static_cast<uint32_t>(faos_IsThereOCE(c));

    // The event thread names this adapter in what it delivers from its first
    // event on, which may come before the open is over: the entry is there
    // before the thread starts.
    listOwnAdapter(c);
    // Only these four access types start an event thread. With event threads disabled,
    // noEventThread is set before AIF_StartThread is called.
    if (c.accessType == ORV_ACC_READ_ONLY || c.accessType == ORV_ACC_READ_WRITE ||
        c.accessType == 4 || c.accessType == 8) {
        c.eventThreadStarted = 0;
        if (g_noEventThreads) c.noEventThread = 1;
        AIF_StartThread(c);
    }
    // A failed allocation here returns an error, and abandonContext then stops the thread that has
    // just started.
    c.identifyList = new (std::nothrow) CIdentifyDeviceList();
    if (c.identifyList == nullptr) return ORV_STS_OUT_OF_MEMORY;
    CT_RefreshPpiTable(c);
    CT_GetMissingDiskList(c);
    return ORV_STS_OK;
}

// Start-up of a local context.
ORV_STATUS startUp(ORVAPI_CONTEXT& c, uint32_t build) {
    if (!VersionIsCompatible(kComponentLibrary, kComponentApplication, build))
        return ORV_STS_APP_TOO_OLD;
    c.kind = kContextLocal;
    c.handle = NewAdapterHandle(&c);
    c.applicationBuild = build;
    // The application build is stored even when no handle could be had.
    if (c.handle == 0) return ORV_STS_NO_HANDLE;
    ORV_GENERAL_INFO& g = c.generalInformation;
    std::memset(&g, 0, sizeof g);
    OrvVersionRecord own;
    GetApiVersion(own);
    // Only the first four bytes of the version record are copied; the build number is then set
    // separately.
    std::memcpy(&g.apiVersion, &own.version, 4);
    g.apiVersion.buildNumber = own.build;
    g.osType = kHostOsId;
    g.remoteOsType = 0;
    g.accessMode = c.accessType;
    try {
        // The event thread marks the partition cache stale from its first
        // event on: the cache is made before the thread starts, so that its
        // pointer stays as it is while the thread runs.
        c.partitionCache = new (std::nothrow) CPartitionCache;
        if (c.partitionCache == nullptr) return ORV_STS_OUT_OF_MEMORY;
        return c.drovanAdapter != nullptr ? Drovan_InitContext(c) : startLocalAdapter(c);
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

// The number of a Drovan adapter name, read as a decimal number after
// "DVN"; false for a negative one or one past 32 bits (a number too long
// for the reading stands at its limit), which must not wrap round to
// another adapter's number.
bool drovanNumber(const wchar_t* digits, uint32_t& number) {
    const long value = WideStrToLong(digits);
    if (value < 0 || static_cast<unsigned long long>(value) > UINT32_MAX) return false;
    number = static_cast<uint32_t>(value);
    return true;
}

// Stops a Drovan context's event thread and closes its back-end handle.
void closeDrovan(ORVAPI_CONTEXT& c) {
    if (c.drovanAdapter == nullptr) return;
    Drovan_StopEventThread(c);
    Drovan_CloseAdapter(c.drovanAdapter);
    c.drovanAdapter = nullptr;
}

// Undoes a failed start-up: the context and its handle are gone afterwards.
void abandonContext(ORVAPI_CONTEXT* c) {
    AIF_AbandonThread(*c);
    closeDrovan(*c);
    delete c->identifyList;
    c->identifyList = nullptr;
    if (c->partnerKind == kPartnerOwnChannel) {
        try {
            faos_CloseChannelToAdapter(*c);
        } catch (ORV_STATUS) {
        }
    }
    if (c->handle != 0) RemoveAdapterHandle(c->handle);
    delete c;
}

// The context exists only to hold a handle while NetworkOpenAdapter runs. Its handle is removed
// and the unique_ptr frees the context on every path, so the caller's handle stays 0. The status
// is whatever NetworkOpenAdapter throws, or OK when it throws nothing.
ORV_STATUS remoteOpen(uint32_t access) {
    std::unique_ptr<ORVAPI_CONTEXT> c(new (std::nothrow) ORVAPI_CONTEXT);
    if (!c) return ORV_STS_OUT_OF_MEMORY;
    c->kind = kContextRemote;
    c->accessType = access;
    c->handle = NewAdapterHandle(c.get());
    ORV_STATUS st = ORV_STS_OK;
    try {
        NetworkOpenAdapter();
    } catch (ORV_STATUS thrown) {
        st = thrown;
    }
    if (c->handle != 0) RemoveAdapterHandle(c->handle);
    return st;
}

// What the open hands on to the partner's open.
struct PartnerOpen {
    uint32_t options;
    OrvCredentialsCallbackW callback;
    void* callbackData;
};

// The cluster partner's adapter, opened next to this one: listed as this
// adapter's second entry and marked as a partner owned by it.
void openPartner(ORVAPI_CONTEXT& c, const wchar_t* name, const wchar_t* domain, uint32_t build,
                 uint32_t access, const PartnerOpen& how, ORV_HANDLE* partnerHandle) {
    // A partner that is not there zeroes the partner handle and counts as no error. Any other
    // failure, or an adapter list that is already full, returns without listing the partner.
    ORV_STATUS st =
        faos_OpenClusterPartnerAdapter(name, domain, build, access, how.options, how.callback,
                                       how.callbackData, c.handle, partnerHandle);
    if (st == ORV_STS_PARTNER_NOT_THERE) {
        *partnerHandle = 0;
        return;
    }
    if (st != ORV_STS_OK || c.adapterListCount >= kAdapterListMax) return;
    uint32_t nodeId[2] = {};
    // The node-info words fill the entry's serial number and signature fields, the same fields
    // that the adapter's own entry takes from its general information.
    DS_GetNodeInfo(*partnerHandle, nullptr, nullptr, nodeId, nullptr, nullptr, nullptr);
    c.partnerHandle = *partnerHandle;
    c.adapterList[c.adapterListCount++] = {*partnerHandle, nodeId[0], nodeId[1]};
    if (ORVAPI_CONTEXT* partner = HandleToContext(*partnerHandle)) {
        partner->isPartner = 1;
        partner->ownerContext = &c;
    }
}

// Steps in order: map the access aliases, parse the name, decide between local and remote, open a
// Drovan or family-B channel, create the mutex, run start-up, list and register the adapter, and
// apply the cluster rules. The caller's output handles are zeroed early, so an early failure
// leaves them at 0.
ORV_STATUS openAdapter(const wchar_t* name, const wchar_t* domain, uint32_t build, uint32_t access,
                       const PartnerOpen& how, ORV_HANDLE* handle, ORV_HANDLE* partnerHandle) {
    if (access == kAccessReadOnlyAlias) access = ORV_ACC_READ_ONLY;
    if (access == kAccessReadWriteAlias) access = ORV_ACC_READ_WRITE;
    if (partnerHandle != nullptr) *partnerHandle = 0;
    if (handle == nullptr || name == nullptr) return ORV_STS_INVALID_ADAPTER_NAME;
    *handle = 0;
    wchar_t adapter[kAdapterPartChars + 1] = {}, machine[kMachinePartChars + 1] = {},
                                        nameDomain[kDomainPartChars + 1] = {};
    ORV_STATUS st = ParseAdapterName(name, adapter, kAdapterPartChars, machine, kMachinePartChars,
                                     nameDomain, kDomainPartChars);
    if (st != ORV_STS_OK) return st;
    // A name such as "\\M" parses, but it has no adapter part.
    if (adapter[0] == 0) return ORV_STS_INVALID_ADAPTER_NAME;
    // A domain may come from the argument or from the name's third part, but not from both.
    if (domain != nullptr && domain[0] != 0 && nameDomain[0] != 0)
        return ORV_STS_DOMAIN_GIVEN_TWICE;

    wchar_t hostName[kHostNameChars] = {};
    uint32_t capacity = kHostNameChars;
    faos_GetHostName(hostName, capacity);
    // An empty machine part, or one matching the first 51 characters of the host name, becomes
    // ".". Any other machine part takes the remote path.
    if (machine[0] == 0 || WideStrNCompare(machine, hostName, kHostCompareChars) == 0)
        WideStrCopy(machine, L".");
    if (WideStrCompare(machine, L".") != 0) return remoteOpen(access);

    st = OrvValidHostOs();
    if (st != ORV_STS_OK) return st;
    ORVAPI_CONTEXT* c = new (std::nothrow) ORVAPI_CONTEXT;
    // A failed allocation is reported by a thrown status. OrvOpenAdapterW turns that status into
    // its answer.
    if (c == nullptr) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    c->accessType = access;
    bool opened = false;
    try {
        uint32_t number = 0;
        if (WideStrNCompare(adapter, L"DVN", 3) == 0) {
            ORV_STATUS dvn = ORV_STS_NOT_FOUND;
            bool libraryFailed = false;
            // A bad number leaves the status at NOT_FOUND without throwing, so the open ends as
            // NOT_FOUND. For example, "DVN3" opens Drovan adapter 3.
            if (drovanNumber(adapter + 3, number)) {
                dvn = Drovan_OpenAdapter(number, &c->drovanAdapter, adapter, access);
                libraryFailed = dvn != ORV_STS_OK && DrovanLibraryFailed();
            }
            // A lock that cannot be had is said as such, as for any adapter,
            // and so is a failed read of the library's tree: neither is the
            // adapter's absence.
            if (DrovanLockFailure(dvn) || libraryFailed) throw dvn;
            opened = dvn == ORV_STS_OK;
        } else
            opened = faos_OpenChannelToAdapter(*c, adapter);
    } catch (ORV_STATUS thrown) {
        delete c;  // nothing of the context outlives a refused channel
        return thrown;
    }
    if (!opened) {
        delete c;
        return ORV_STS_NOT_FOUND;
    }
    c->partnerKind = kPartnerOwnChannel;
    c->accessType = access;
    // The whole name is cut to the buffer and always terminated.
    char mutexName[kMutexNameBytes] = "UboWrapperMutex";
    size_t used = std::strlen(mutexName);
    NarrowFromWide(mutexName + used, adapter, sizeof mutexName - used - 1);
    mutexName[sizeof mutexName - 1] = '\0';
    c->adapterMutex = faos_CreateMutex(mutexName);

    // On failure, abandonContext also removes the handle that startUp registered.
    st = startUp(*c, build);
    if (st != ORV_STS_OK) {
        abandonContext(c);
        return st;
    }
    ORV_GENERAL_INFO& g = c->generalInformation;
    // The device name keeps at most 15 characters and is terminated. The machine part is always
    // "." here, because any other value has already gone to remoteOpen.
    WideStrNCopy(g.deviceName, adapter, 15);
    g.deviceName[15] = 0;
    WideStrNCopy(g.machineName, machine, 51);
    *handle = c->handle;
    // A Drovan adapter's event thread reads no adapter list: its entry comes
    // once the start-up is over.
    if (c->adapterListCount == 0) listOwnAdapter(*c);
    // The registration id is kept in the context. Nothing is registered while registration is
    // disabled.
    if (!g_noServiceRegistration)
        c->serviceRegistrationId = NetworkRegisterOpenWithService(c->handle, adapter, access);

    bool clustered = DS_IsClustered(c->handle);
    // A clustered adapter on a host OS without drive letters is closed and refused, unless
    // OrvSetClusterForAll was called.
    if (clustered && !OrvOsHasDriveLetters(faos_GetOsType()) && !g_clusterForAll) {
        OrvCloseAdapter(c->handle);
        *handle = 0;
        return ORV_STS_CLUSTER_NOT_SUPPORTED;
    }
    // The partner is opened only when the caller asked for its handle, the adapter is clustered
    // and the host OS has drive letters. Under OrvSetClusterForAll on any other OS, the open
    // succeeds with no partner.
    if (partnerHandle != nullptr && clustered && OrvOsHasDriveLetters(faos_GetOsType()))
        openPartner(*c, name, domain, build, access, how, partnerHandle);
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS OrvOpenAdapter2W(const wchar_t* name, const wchar_t* domain, uint32_t build,
                            uint32_t access, uint32_t remoteOption,
                            OrvCredentialsCallbackW callback, void* callbackData,
                            ORV_HANDLE* handle, ORV_HANDLE* partnerHandle) {
    CApiTrace trace("OrvOpenAdapter2W");
    return openAdapter(name, domain, build, access, {remoteOption, callback, callbackData}, handle,
                       partnerHandle);
}

// Opens with remote option 1 and no credentials callback, and turns thrown statuses into return
// values.
ORV_STATUS OrvOpenAdapterW(const wchar_t* name, const wchar_t* domain, uint32_t build,
                           uint32_t access, ORV_HANDLE* handle, ORV_HANDLE* partnerHandle) {
    CApiTrace trace("OrvOpenAdapterW");
    try {
        return OrvOpenAdapter2W(name, domain, build, access, 1, nullptr, nullptr, handle,
                                partnerHandle);
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

namespace {

// Carries the narrow callback and its data through the wide callback's single data pointer.
struct NarrowCallback {
    void* data;
    OrvCredentialsCallbackA callback;
};

constexpr size_t kCredentialBytes = 272, kCredentialChars = 256;

// The narrow callback fills zeroed 272-byte buffers. Each is cut at 256 characters and widened
// into the caller's buffers as 257 characters, including the terminator.
uint32_t OrvOpenCallbackShellA(wchar_t* user, wchar_t* password, void* data) {
    auto* shell = static_cast<NarrowCallback*>(data);
    char narrowUser[kCredentialBytes] = {}, narrowPassword[kCredentialBytes] = {};
    uint32_t result = shell->callback(narrowUser, narrowPassword, shell->data);
    narrowUser[kCredentialChars] = narrowPassword[kCredentialChars] = 0;
    WideFromNarrow(user, narrowUser, kCredentialChars + 1);
    WideFromNarrow(password, narrowPassword, kCredentialChars + 1);
    return result;
}

// A null input stays null, so a missing domain reaches the wide open as null. The length counts
// the terminator, and a failed allocation is thrown.
std::unique_ptr<wchar_t[]> widened(const char* text) {
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    std::unique_ptr<wchar_t[]> w(new (std::nothrow) wchar_t[n]);
    if (!w) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    WideFromNarrow(w.get(), text, n);
    return w;
}

}  // namespace

// The shell lives on this stack frame, so it is valid only while OrvOpenAdapter2W runs. Without a
// callback, the caller's data pointer is passed on unchanged.
ORV_STATUS OrvOpenAdapter2A(const char* name, const char* domain, uint32_t build, uint32_t access,
                            uint32_t remoteOption, OrvCredentialsCallbackA callback,
                            void* callbackData, ORV_HANDLE* handle, ORV_HANDLE* partnerHandle) {
    std::unique_ptr<wchar_t[]> wideName = widened(name), wideDomain = widened(domain);
    NarrowCallback shell{callbackData, callback};
    return OrvOpenAdapter2W(wideName.get(), wideDomain.get(), build, access, remoteOption,
                            callback ? OrvOpenCallbackShellA : nullptr,
                            callback ? &shell : callbackData, handle, partnerHandle);
}

ORV_STATUS OrvOpenAdapterA(const char* name, const char* domain, uint32_t build, uint32_t access,
                           ORV_HANDLE* handle, ORV_HANDLE* partnerHandle) {
    return OrvOpenAdapter2A(name, domain, build, access, 1, nullptr, nullptr, handle,
                            partnerHandle);
}

void OrvSetClusterForAll() {
    g_clusterForAll = 1;
}

// Always sets the switch and returns 1.
uint32_t OrvDisableEventThreads() {
    constexpr uint32_t kCanPollEvents = 1;  // this host can always poll
    if (kCanPollEvents) g_noEventThreads = 1;
    return kCanPollEvents;
}

void OrvDisableServiceRegistration() {
    g_noServiceRegistration = 1;
}

uint32_t OrvIsServiceRegistrationDisabled() {
    return g_noServiceRegistration;
}

bool EventThreadsDisabled() {
    return g_noEventThreads != 0;
}

void ResetOpenSwitchesForTest() {
    g_clusterForAll = g_noEventThreads = g_noServiceRegistration = 0;
}

// Always answers 1, whatever CT_GetOemId does.
uint32_t GetAdapterOemId(ORVAPI_CONTEXT& context, uint32_t* oemId) {
    CT_GetOemId(context, oemId);
    return 1;
}

}  // namespace ubo
