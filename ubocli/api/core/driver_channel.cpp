/*
 * Opens and closes a context's channel to an adapter and answers the identity questions put to the
 * driver. The scan (faos_GetAdapterInfo) builds slot names, makes each node, opens it read-only
 * and fills a record through faux_FillAdapterInfoStruct, whose FIBs go straight to the bare
 * descriptor. Opening a channel checks the name, takes the adapter's lock under the name
 * faux_AdapterLockName derives, opens the node read-write and confirms it with the same identity
 * exchange before handing the channel to the context; any failure after the lock gives it back.
 * Closing releases the lock under the same rule and frees the channel. The revision check, the PCI
 * query and the host name work on the open channel, and a few routines answer fixed values.
 */
#include "ubocli/api/core/driver_channel.h"

#include <regex.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/device_nodes.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/adapter_lock.h"
#include "ubocli/os/debug_dump.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

namespace {

// Bit of the feature word at byte 80 of the adapter-info reply that marks an adapter taking the
// supplement request; the supplement FIB is sent only when it is set.
constexpr uint32_t kFeatureSupplement = 1u << 16;
constexpr size_t kFeatureFlagsOffset = 80;
constexpr size_t kHostNameBytes = 256;
constexpr size_t kUnsignedDigits = 10;  // of a 32-bit unsigned number

// Records the failed ioctl as a catalog message, logs the throw line and throws
// ORV_STS_UX_IOCTL_FAILED; because it is [[noreturn]], callers need no return after it.
[[noreturn]] void ioctlFailed(const char* request, int err, const char* throwLine) {
    FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, request, err, errnoText(err));
    OrvUxDbgPrint(kDbgThrow, 2, "%s", throwLine);
    throw ORV_STATUS{ORV_STS_UX_IOCTL_FAILED};
}

// One identity FIB sent straight to the driver on a bare descriptor; the
// reply's data area lands in `reply` (`bytes` of it).
bool identityFib(int fd, uint16_t command, const char* label, uint8_t* reply, size_t bytes) {
    // The FIB starts zeroed, so every header field not set here and the whole data area reach the
    // driver as 0.
    ORV_FIB fib{};
    fib.Header.XferState = 1;
    fib.Header.Command = command;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = 4;
    fib.Header.SenderSize = kFibSenderSize;
    DbgDumpFibHeader(kDbgFib, 5, label, fib);
    // On failure it returns at once, so the caller's errno read still sees the ioctl's errno. On
    // success `bytes` are copied from the start of the data area, and the caller keeps `bytes`
    // within it.
    if (sys::os().ioctl(fd, ORVCTL_SENDFIB, &fib) != 0) return false;
    std::memcpy(reply, fib.data, bytes);
    return true;
}

// The driver declines a request the adapter does not take (no supplement
// there); any other errno is the driver's failure.
bool driverDeclines(int err) {
    // Each of these errno values counts as the adapter having no supplement: the record is built
    // without one and no failure is reported.
    return err == EINVAL || err == ENOTTY || err == EOPNOTSUPP || err == ENOSYS;
}

// Whether a wide adapter name has more characters than the name kept of it.
bool longerThanKept(const wchar_t* wide) {
    // At most kAdapterNameMax + 1 characters are counted. A 16-character name stops on its
    // terminator with n = 16 (false), a 17-character one stops at n = 17 (true), and a null name
    // gives 0 (false).
    size_t n = 0;
    while (wide != nullptr && n <= kAdapterNameMax && wide[n] != 0) ++n;
    return n > kAdapterNameMax;
}

// Only a read-write channel takes a share of the adapter's lock (TakeAdapter);
// a context's access stays as it was opened, so its close gives that back.
bool holdsAdapterLock(const ORVAPI_CONTEXT& context) {
    return context.accessType == ORV_ACC_READ_WRITE;
}

}  // namespace

int32_t faux_FillAdapterInfoStruct(int fd, const char* adapterName, ORV_ADAPTER_RECORD& record,
                                   ORV_STATUS* supplementFailure) {
    OrvUxDbgPrint(kDbgDriver, 4, "-> faux_FillAdapterInfoStruct\n");
    // The record is zeroed and given the name before any FIB, so a throwing exchange still leaves
    // it cleared and named.
    std::memset(&record, 0, sizeof record);
    WideFromNarrow(record.deviceName, adapterName, 16);
    uint8_t info[kAdapterInfoReplyBytes] = {};
    if (!identityFib(fd, kFibRequestAdapterInfo, "faux_FillAdapterInfoStruct", info, sizeof info)) {
        // errno is read at once, before the logging below can change it.
        int err = errno;
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faux_FillAdapterInfoStruct, Failed ioctl:ORVCTL_SENDFIB, errno=%d:%s\n",
                      err, errnoText(err));
        // The record is built from no reply data before the throw, so a caller that catches still
        // holds a consistent record.
        BuildAdapterRecord(record, nullptr, nullptr);
        ioctlFailed("SENDFIB", err,
                    "-- faux_FillAdapterInfoStruct: throw ORV_STS_UX_IOCTL_FAILED\n");
    }
    OrvUxDbgPrint(kDbgIoctl, 4, "-- faux_FillAdapterInfoStruct, Passed ioctl:ORVCTL_SENDFIB\n");
    uint8_t supplement[kSupplementReplyBytes] = {};
    bool haveSupplement = false;
    uint32_t features;
    // The feature word is copied bytewise from offset 80, which needs no alignment in the reply
    // buffer, and it is read in host byte order.
    std::memcpy(&features, info + kFeatureFlagsOffset, 4);
    if (features & kFeatureSupplement) {
        haveSupplement =
            identityFib(fd, kFibRequestSupplementAdapterInfo,
                        "faux_FillAdapterInfoStruct Supplement", supplement, sizeof supplement);
        // errno is taken even after a success, but it is only used when haveSupplement is false;
        // on that path identityFib has just returned from the failed ioctl.
        const int err = errno;
        if (!haveSupplement && !driverDeclines(err)) {
            OrvUxDbgPrint(kDbgIoctl, 2,
                          "-- faux_FillAdapterInfoStruct Supplement, Failed ioctl:ORVCTL_SENDFIB, "
                          "errno=%d:%s\n",
                          err, errnoText(err));
            // Without a `supplementFailure` pointer the failure is only logged. With one, the
            // catalog message is formatted and 479 is stored, and the function still returns 1.
            if (supplementFailure != nullptr) {
                FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "SENDFIB", err,
                                     errnoText(err));
                *supplementFailure = ORV_STS_UX_IOCTL_FAILED;
            }
        }
    }
    // The supplement reply is passed only when its request succeeded; otherwise the record is
    // built from the main reply alone.
    BuildAdapterRecord(record, info, haveSupplement ? supplement : nullptr);
    char lockName[kAdapterNameMax + 1];
    // Availability is looked up in the process's adapter lock list under the derived lock name, so
    // every spelling of one adapter reports the same state. A name with no slot gets
    // ORV_AVL_UNKNOWN.
    record.availability = faux_AdapterLockName(adapterName, lockName, sizeof lockName)
                              ? static_cast<uint32_t>(QuerryAdapter(AdapterLockList(), lockName))
                              : static_cast<uint32_t>(ORV_AVL_UNKNOWN);
    // capacity starts at kHostNameChars, and faos_GetHostName writes back the length it stored,
    // which is not used here.
    uint32_t capacity = kHostNameChars;
    faos_GetHostName(record.hostName, capacity);
    OrvUxDbgPrint(kDbgDriver, 4, "<- faux_FillAdapterInfoStruct\n");
    return 1;
}

int32_t faos_GetAdapterInfo(int32_t firstSlot, ORV_ADAPTER_RECORD& record,
                            AdapterReadFailure* failure) {
    OrvUxDbgPrint(kDbgDriver, 3, "-> faos_GetAdapterInfo: devIndex=%d\n", firstSlot);
    // OrvUxGetDeviceNamePrefix writes into these 8 bytes, and the name buffer below is sized from
    // them.
    char prefix[8];
    OrvUxGetDeviceNamePrefix(prefix);
    int32_t found = -1;
    // A negative firstSlot starts the scan at 0, and a firstSlot of 16 or more runs no iteration
    // and returns -1.
    for (int32_t i = firstSlot < 0 ? 0 : firstSlot; i < static_cast<int32_t>(kMaxAdapterSlots);
         ++i) {
        // Room for any prefix the buffer above holds and any unsigned number.
        char name[sizeof prefix + kUnsignedDigits];
        // The name buffer is 18 bytes: up to 7 prefix characters, 10 digits and a terminator, so
        // snprintf cannot cut the name. Slot 3 with prefix ubo gives ubo3.
        std::snprintf(name, sizeof name, "%s%u", prefix, static_cast<unsigned>(i));
        char path[64];
        faux_GetDevicePath(name, path, sizeof path);
        // The node is made or corrected before each open, so an adapter whose node was missing is
        // still found.
        faux_MakeDeviceNode(path);
        // The record is cleared for every slot, so a scan that opens no node leaves it zeroed.
        std::memset(&record, 0, sizeof record);
        // With O_NOFOLLOW, a symbolic link at the node's path makes the open fail instead of being
        // followed. O_CLOEXEC keeps the descriptor out of any program started through exec.
        int fd = sys::os().open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            // ENOENT is an empty slot and is skipped silently; any other open error is logged, and
            // the scan moves on in both cases.
            if (err != ENOENT)
                OrvUxDbgPrint(kDbgDriver, 3, "-- failed to open adapter %s, open [ERR:%d:%s]\n",
                              name, err, err ? errnoText(err) : "unknown");
            continue;
        }
        OrvUxDbgPrint(kDbgDriver, 3, "-- opened adapter %s, [FD=%d]\n", name, fd);
        DbgDumpFdStat(kDbgDriver, 4, "faos_GetAdapterInfo", fd);
        // The first node that opens ends the scan, whatever the exchange gives. Success returns
        // its slot; a thrown status returns -1 and puts the slot and status in `failure`. Later
        // slots are not tried.
        try {
            ORV_STATUS supplement = ORV_STS_OK;
            faux_FillAdapterInfoStruct(fd, name, record, &supplement);
            found = i;
            // A supplement failure still counts the slot as found, but it is reported through
            // `failure`.
            if (supplement != ORV_STS_OK && failure != nullptr)
                *failure = AdapterReadFailure{i, supplement};
        } catch (ORV_STATUS thrown) {
            found = -1;
            if (failure != nullptr) *failure = AdapterReadFailure{i, thrown};
        }
        // The descriptor is closed on both outcomes, and the filled record stays with the caller.
        sys::os().close(fd);
        break;
    }
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_GetAdapterInfo\n");
    return found;
}

bool faos_OpenChannelToAdapter(ORVAPI_CONTEXT& context, const wchar_t* wideName) {
    OrvUxDbgPrint(kDbgDriver, 3, "-> faos_OpenChannelToAdapter\n");
    // The channel is allocated first and held by unique_ptr, so every throw or false return below
    // frees it; only the success path releases it into the context.
    std::unique_ptr<CAdapterChannel> channel(new (std::nothrow) CAdapterChannel);
    if (!channel) {
        OrvUxDbgPrint(kDbgThrow, 2, "-- faos_OpenChannelToAdapter: throw ORV_STS_OUT_OF_MEMORY\n");
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
    char name[kAdapterNameMax + 1];
    // The kept copy holds at most 16 lower-cased characters, and all the checks below run on it.
    faux_mbAdapterNameFromWide(wideName, name, sizeof name);
    // Nothing is touched for a name of another edition, or one that could
    // lead the node's path or the lock file's out of their folders.
    if (!faux_IsAdapterNameValid(name)) {
        OrvUxDbgPrint(kDbgDriver, 2,
                      "-- faos_OpenChannelToAdapter, Adapter name: %s doesn't match OEM\n", name);
        OrvUxDbgPrint(kDbgThrow, 2,
                      "-- faos_OpenChannelToAdapter: throw ORV_STS_UX_INVALID_ADAPTER_TYPE\n");
        throw ORV_STATUS{ORV_STS_UX_INVALID_ADAPTER_TYPE};
    }
    // A name longer than the part kept would be cut into another adapter's
    // name (ubo00000000000001 into ubo0000000000000): it reaches none.
    if (longerThanKept(wideName)) {
        OrvUxDbgPrint(kDbgDriver, 2,
                      "-- faos_OpenChannelToAdapter, adapter name %s... longer than %d\n", name,
                      static_cast<int>(kAdapterNameMax));
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter %s with [FD=%d] %spassed\n",
                      name, -1, "not ");
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter\n");
        return false;
    }
    // Every name of one adapter (ubo3, ubo03, ubo3x) takes that adapter's
    // lock; a name that reaches no adapter opens nothing.
    char lockName[kAdapterNameMax + 1];
    if (!faux_AdapterLockName(name, lockName, sizeof lockName)) {
        OrvUxDbgPrint(kDbgDriver, 2, "-- faos_OpenChannelToAdapter, no adapter slot in %s\n", name);
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter %s with [FD=%d] %spassed\n",
                      name, -1, "not ");
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter\n");
        return false;
    }
    char path[64];
    faux_GetDevicePath(name, path, sizeof path);
    // The channel stores the kept name; the close derives the same lock name from it again.
    std::snprintf(channel->name, sizeof channel->name, "%s", name);
    const auto access = static_cast<int32_t>(context.accessType);
    // A result of 0 means the lock could not be taken for this access type, so the open throws
    // before the node is made or opened.
    if (TakeAdapter(AdapterLockList(), lockName, access) == 0) {
        OrvUxDbgPrint(kDbgDriver, 2, "-- faos_OpenChannelToAdapter, failed to lock adapter %s\n",
                      name);
        OrvUxDbgPrint(kDbgThrow, 2,
                      "-- faos_OpenChannelToAdapter: throw ORV_STS_OPENED_READ_WRITE\n");
        throw ORV_STATUS{ORV_STS_OPENED_READ_WRITE};
    }
    // An open that fails from here on gives back what it took: the lock
    // stays only while another read-write channel of this process holds it.
    auto giveBack = [&] {
        if (holdsAdapterLock(context)) ReleaseAdapter(AdapterLockList(), lockName);
    };
    // The node is made only once the lock is held.
    faux_MakeDeviceNode(path);
    int fd = sys::os().open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // EACCES is thrown as ORV_STS_UX_AUTH_REQUIRED, and any other open error returns false;
        // the lock is given back before either.
        if (err == EACCES) {
            OrvUxDbgPrint(kDbgDriver, 2,
                          "-- faos_OpenChannelToAdapter, do not have rights to %s, [FD=%d], "
                          "[ERR:%d:%s]\n",
                          path, fd, err, errnoText(err));
            giveBack();
            OrvUxDbgPrint(kDbgThrow, 2,
                          "-- faos_OpenChannelToAdapter: throw ORV_STS_UX_AUTH_REQUIRED\n");
            throw ORV_STATUS{ORV_STS_UX_AUTH_REQUIRED};
        }
        OrvUxDbgPrint(kDbgDriver, 2,
                      "-- faos_OpenChannelToAdapter, failed to open file %s, [ERR:%d:%s]\n", path,
                      err, errnoText(err));
        giveBack();
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter %s with [FD=%d] %spassed\n",
                      name, fd, "not ");
        OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter\n");
        return false;
    }
    OrvUxDbgPrint(kDbgDriver, 3, "-- faos_OpenChannelToAdapter, opened file %s, fd = %d\n", path,
                  fd);
    DbgDumpFdStat(kDbgDriver, 4, "faos_OpenChannelToAdapter", fd);
    // The node is confirmed as an adapter by the same identity exchange the scan uses; `confirm`
    // is then discarded, and no supplement failure is asked for.
    ORV_ADAPTER_RECORD confirm;
    try {
        faux_FillAdapterInfoStruct(fd, name, confirm);
    } catch (ORV_STATUS) {
        // The descriptor is closed and the lock given back before the same status is rethrown.
        sys::os().close(fd);
        giveBack();
        throw;
    }
    OrvUxDbgPrint(kDbgDriver, 3, "-- faos_OpenChannelToAdapter, %s is really an adapter, [FD=%d]\n",
                  name, fd);
    // Only here do the descriptor and the channel pass to the context, which owns both until
    // faos_CloseChannelToAdapter.
    channel->fd = fd;
    context.channel = channel.release();
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter %s with [FD=%d] %spassed\n", name,
                  fd, "");
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_OpenChannelToAdapter\n");
    return true;
}

void faos_CloseChannelToAdapter(ORVAPI_CONTEXT& context) {
    CAdapterChannel* channel = context.channel;
    // With no channel there is nothing to close, so a second close after the first does nothing.
    if (channel == nullptr) return;
    OrvUxDbgPrint(kDbgDriver, 3, "-> faos_CloseChannelToAdapter with [FD=%d]\n", channel->fd);
    char lockName[kAdapterNameMax + 1];
    // The lock is released under the same condition under which the open took it, using the name
    // derived again from the channel's stored name; if no lock name can be derived, nothing is
    // released.
    if (holdsAdapterLock(context) && faux_AdapterLockName(channel->name, lockName, sizeof lockName))
        ReleaseAdapter(AdapterLockList(), lockName);
    sys::os().close(channel->fd);
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_CloseChannelToAdapter with [FD=%d]\n", channel->fd);
    delete channel;
    // Clearing the pointer is what makes a later close a no-op.
    context.channel = nullptr;
}

ORV_STATUS faos_CheckDriverCompatibility(ORVAPI_CONTEXT& context) {
    OrvUxDbgPrint(kDbgDriver, 3, "-> faos_CheckDriverCompatibility\n");
    // The request carries the library's component, API version word and build, and the driver
    // answers into the same struct.
    ORV_REVISION_CHECK check{kComponentLibrary, kApiVersionWord, kApiBuildNumber};
    // Without a channel the descriptor passed to the ioctl is -1.
    int fd = context.channel ? context.channel->fd : -1;
    if (sys::os().ioctl(fd, ORVCTL_MINIPORT_REV_CHECK, &check) != 0) {
        int err = errno;
        OrvUxDbgPrint(kDbgIoctl, 2,
                      "-- faos_CheckDriverCompatibility, Failed ioctl:ORVCTL_MINIPORT_REV_CHECK, "
                      "errno=%d:%s\n",
                      err, errnoText(err));
        ioctlFailed("ORVCTL_MINIPORT_REV_CHECK", err,
                    "-- faos_CheckDriverCompatibility: throw ORV_STS_UX_IOCTL_FAILED\n");
    }
    OrvUxDbgPrint(kDbgIoctl, 4,
                  "-- faos_CheckDriverCompatibility, Passed ioctl:ORVCTL_MINIPORT_REV_CHECK\n");
    // An answered component of 0 means the driver refuses this library (87). Otherwise the
    // returned build is checked for compatibility, and 84 is returned when it fails.
    if (check.component == 0) {
        OrvUxDbgPrint(kDbgDriver, 2,
                      "-- faos_CheckDriverCompatibility: ORV_STS_MINIPORT_DRV_TOO_NEW\n");
        return ORV_STS_MINIPORT_TOO_NEW;
    }
    if (!VersionIsCompatible(kComponentLibrary, kComponentMiniport, check.build)) {
        OrvUxDbgPrint(kDbgDriver, 2,
                      "-- faos_CheckDriverCompatibility: ORV_STS_MINIPORT_DRV_TOO_OLD\n");
        return ORV_STS_MINIPORT_TOO_OLD;
    }
    ORV_VERSION v{};
    // The answered version is copied bytewise and stored as both the miniport and the file-system
    // driver version.
    std::memcpy(&v, &check.version, sizeof v);
    context.generalInformation.miniportDriverVersion = v;
    context.generalInformation.fileSysDriverVersion = v;
    DbgDumpRevision(kDbgDriver, 3, "faos_CheckDriverCompatibility: miniportDriverVersion", v);
    DbgDumpRevision(kDbgDriver, 3, "faos_CheckDriverCompatibility: fileSysDriverVersion", v);
    OrvUxDbgPrint(kDbgDriver, 3, "<- faos_CheckDriverCompatibility\n");
    return ORV_STS_OK;
}

void faos_GetPCIBusAndSlotInfo(ORVAPI_CONTEXT& context, int16_t& bus, int16_t& slot) {
    OrvUxDbgPrint(kDbgDriver, 3, "->faos_GetPCIBusAndSlotInfo\n");
    // A partner context returns at once, leaving bus and slot as the caller had them. Otherwise
    // both are set to -1 first and stay -1 when the query fails.
    if (context.isPartner) return;
    bus = -1;
    slot = -1;
    ORV_PCI_INFO pci{};
    int fd = context.channel ? context.channel->fd : -1;
    if (sys::os().ioctl(fd, ORVCTL_GET_PCI_INFO, &pci) == 0) {
        // The driver's numbers are narrowed to int16_t.
        bus = static_cast<int16_t>(pci.busNumber);
        slot = static_cast<int16_t>(pci.slotNumber);
        OrvUxDbgPrint(kDbgDriver, 3, "--faos_GetPCIBusAndSlotInfo, busNumber: %d, slotNumber: %d\n",
                      bus, slot);
    }
}

int32_t faos_GetHostName(wchar_t* buffer, uint32_t& capacity) {
    // The buffer is one byte longer than the size given to gethostname and that last byte is
    // forced to 0, so the text ends even when the name fills all 256 bytes.
    char host[kHostNameBytes + 1] = {};
    // A failure gives an empty name, not an error; the function still returns 1.
    if (sys::os().gethostname(host, kHostNameBytes) != 0) host[0] = '\0';
    host[kHostNameBytes] = '\0';
    uint32_t n = 0;
    // One slot is kept for the terminator. Capacity 4 with host server gives ser, buffer[3] = 0
    // and capacity 3; capacity 0 writes nothing and stays 0.
    while (capacity > 0 && n + 1 < capacity && host[n] != '\0') {
        buffer[n] = static_cast<wchar_t>(static_cast<signed char>(host[n]));
        ++n;
    }
    if (capacity > 0) buffer[n] = 0;
    capacity = n;
    return 1;
}

// Accepts any access without asking the driver; only the missed-routine trace records the call.
int32_t faos_CheckAdapterAccess(ORVAPI_CONTEXT&, uint32_t) {
    OrvUxDbgPrint(kDbgMissed, 2, "%s %s", "faux_opensup", "faos_CheckAdapterAccess");
    return 1;
}

// Answers 1 without asking the driver.
int32_t faos_IsThereOCE(ORVAPI_CONTEXT&) {
    OrvUxDbgPrint(kDbgLater, 2, "%s %s", "faux_misc", "faos_IsThereOCE");
    return 1;
}

// Returns 0 without touching `record`.
int32_t faos_GetPartnerAdapterInfo(int32_t, ORV_ADAPTER_RECORD*) {
    OrvUxDbgPrint(kDbgMissed, 2, "%s %s", "faux_opensup", "faos_GetPartnerAdapterInfo");
    return 0;
}

// No argument is read; the call is only traced.
int32_t faos_OpenClusterPartnerAdapter(const wchar_t*, const wchar_t*, uint32_t, uint32_t, uint32_t,
                                       OrvCredentialsCallbackW, void*, ORV_HANDLE, ORV_HANDLE*) {
    OrvUxDbgPrint(kDbgMissed, 2, "%s %s", "faux_opensup", "faos_OpenClusterPartnerAdapter");
    return 1;
}

int32_t faux_RegexMatchEnd(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return 0;
    regex_t re;
    // Extended syntax is used; a pattern that does not compile gives 0 and leaves nothing to free.
    if (regcomp(&re, pattern, REG_EXTENDED) != 0) return 0;
    regmatch_t match{};
    // Only the whole match is asked for (one slot). regfree frees only the compiled pattern, so
    // match.rm_eo is still readable after it.
    const bool found = regexec(&re, text, 1, &match, 0) == 0;
    regfree(&re);
    // A match that ends at offset 0 (an empty match at the start) returns 0, the same as no match.
    return found ? static_cast<int32_t>(match.rm_eo) : 0;
}

}  // namespace ubo
