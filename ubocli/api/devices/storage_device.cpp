/*
 * Builds ORV_STORAGE_DEVICE_INFO records, either for one named device or by walking device cookies
 * in order, and lists the disks the engine reports as missing. storageDeviceInfo sends
 * partner-side IDs to the partner handle, then runs the walk: NextDeviceCookie gives the next
 * cookie and DeviceQuery::one fills the record from device info, capacity, slice, disk set and
 * jobs. one() can ask the walk to skip a device it does not report. The public entry points run
 * inside a call frame, send Drovan adapters to their own backend and, in channel mode, pass the
 * result to ContinueToChannelKind.
 */
#include "ubocli/api/devices/storage_device.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/channel_kind.h"
#include "ubocli/api/devices/identify_list.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/missing_disks.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// These are the walk modes of the next-device request: start from the first device, or take the
// one after the given cookie.
constexpr uint32_t kFirstDevice = 1, kDeviceAfter = 2;
constexpr uint32_t kPeripheralDisk = 0, kPeripheralProcessor = 3, kPeripheralEnclosure = 14;
// These are the processorKind values. A record with 0 is not a processor.
constexpr uint32_t kProcessor = 1, kSafTe = 2, kEnclosureManager = 3;
constexpr size_t kInquiryTag = 8;  // where the inquiry bytes name an enclosure processor
// After an enclosure manager, the walk resumes from this lun of the same target, which skips the
// manager's other luns.
constexpr uint32_t kLastLun = 7;
constexpr uint32_t kXferUltra = 0x1, kXferFast = 0x4, kXferSync = 0x20;
// The slice states checked below for foreign and detached disks.
constexpr uint32_t kSliceForeign = 3, kSliceDetached = 7;
constexpr uint32_t kHighestTransferCode = 11;

// Reads a 32-bit field in host byte order from any offset. memcpy avoids misaligned access.
uint32_t u32(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

uint32_t mapDeviceInfoCode(uint32_t code) {
    // Code 1 gives 0, code 2 gives 2, and any other code gives 1.
    return code == 1 ? 0 : code == 2 ? 2 : 1;
}

// The fields that describe a device which is no usable disk of its own.
void clearUsage(ORV_STORAGE_DEVICE_INFO& r) {
    // Used for an offline disk, so no stale size, partition, task, identify or cache value is
    // reported.
    r.capacity = r.blockSize = r.partitions = r.taskRunning = r.identifying = 0;
    r.diskCacheState = 0;
}

// Holds a reference to the caller's record, which one() overwrites on each call. The device-info
// buffer is reused for every step of a walk.
struct DeviceQuery {
    ORVAPI_CONTEXT& c;
    bool enumerate;
    ORV_STORAGE_DEVICE_INFO& r;
    uint8_t info[kScsiDeviceInfoBytes] = {};

    // 1 with `r` filled, 10 at the end of a walk, or a failure; `again`
    // when the walk goes on after `cookie`.
    ORV_STATUS one(uint16_t cookie, bool& again);
};

ORV_STATUS DeviceQuery::one(uint16_t cookie, bool& again) {
    again = false;
    ORV_STATUS st = GetScsiDeviceInfo(&c, cookie, info);
    if (st != ORV_STS_OK) return st;
    // The old form's version word reads 0.
    uint32_t version = u32(info, devinfo::kVersion);
    // The adapter ID is saved before the record is zeroed and then put back. It is the only field
    // that survives the memset.
    uint32_t adapterId = r.device.hostAdapterId;
    std::memset(&r, 0, sizeof r);
    // Before version 2 the kind is always 0.
    r.device.kind = version >= 2 ? mapDeviceInfoCode(u32(info, devinfo::kInfoCode)) : 0;
    r.device.bus = static_cast<uint8_t>(u32(info, devinfo::kBus));
    r.device.target = static_cast<uint8_t>(u32(info, devinfo::kTarget));
    r.device.lun = static_cast<uint8_t>(u32(info, devinfo::kLun));
    r.device.hostAdapterId = adapterId;
    // The low 5 bits of the type byte give the peripheral type, and bit 0x80 of the removable byte
    // marks a removable device.
    uint32_t type = info[devinfo::kType] & 0x1F;
    r.peripheralType = type;
    r.removable = (info[devinfo::kRemovable] & 0x80) != 0 ? 1 : 0;
    uint32_t flags = u32(info, devinfo::kFlags);
    r.ready = (flags & devinfo::kReady) != 0 ? 1 : 0;
    std::memcpy(r.vendor, info + devinfo::kVendor, sizeof r.vendor);
    std::memcpy(r.product, info + devinfo::kProduct, sizeof r.product);
    std::memcpy(r.revision, info + devinfo::kRevision, sizeof r.revision);
    std::memcpy(r.inquiry, info + devinfo::kInquiry, sizeof r.inquiry);

    // Transfer rate and type.
    uint32_t xfer = info[devinfo::kXferFlags];
    bool wide = (info[devinfo::kWide] & 1) != 0;
    // A kind-0 device with no sync flag or a zero sync offset gets rate 1 and loses its ultra and
    // fast bits. In the old form it therefore falls to type 1 or 2.
    if (r.device.kind == 0 && ((xfer & kXferSync) == 0 || info[devinfo::kSyncOffset] == 0)) {
        r.transferRate = 1;
        xfer &= ~(kXferUltra | kXferFast);
    } else if (version >= 2) {
        r.transferRate = u32(info, devinfo::kRate);
    } else {
        // In the old form the sync rate is doubled on a wide bus, so 40 becomes 80.
        r.transferRate = info[devinfo::kSyncRate] * (wide ? 2u : 1u);
    }
    // A version 2 code outside 1 to 11 becomes 0. The old form derives the type from the rate: 200
    // gives 9 and 80 gives 7. Rates of 60 or below fall to the ultra, fast or plain types, each
    // split by bus width.
    if (version >= 2) {
        uint32_t code = u32(info, devinfo::kXferCode);
        r.transferType = code >= 1 && code <= kHighestTransferCode ? code : 0;
    } else if (r.transferRate > 300) {
        r.transferType = 10;
    } else if (r.transferRate > 150) {
        r.transferType = 9;
    } else if (r.transferRate > 60) {
        r.transferType = 7;
    } else if ((xfer & kXferUltra) != 0) {
        r.transferType = wide ? 6 : 5;
    } else if ((xfer & kXferFast) != 0) {
        r.transferType = wide ? 4 : 3;
    } else {
        r.transferType = wide ? 2 : 1;
    }

    bool disk = type == kPeripheralDisk;
    // The fingerprint is asked only of a ready device, and the request's status is not checked.
    if (r.ready != 0) {
        uint32_t print = 0;
        SCSI_sendfib(c, cookie, kVmFingerprint, &print, sizeof print, true);
        r.fingerprint = print;
    }
    // The spare flag is read only for disks on a non-Drovan adapter whose supplement flags include
    // kSupplementSwSector.
    if ((c.generalInformation.supplementFlags & kSupplementSwSector) != 0 &&
        c.drovanAdapter == nullptr && disk)
        r.spare = CT_GetSwSectorSpareFlag(c, cookie);

    // A non-disk or a disk that is not ready is reported as not usable, with no capacity query.
    // Processor and enclosure types start out as plain processors.
    if (!disk || r.ready == 0) {
        r.availability = kNotUsable;
        r.diskCacheState = kDcsNotApplicable;
        r.diskSet.shared = 0;
        if (type == kPeripheralProcessor || type == kPeripheralEnclosure)
            r.processorKind = kProcessor;
        // Six bytes of the inquiry data starting at offset 8 are compared with the PPCMGR and
        // SAF-TE tags. An enclosure type counts as a manager whatever its tag.
        const uint8_t* tag = r.inquiry + kInquiryTag;
        if (type == kPeripheralEnclosure || std::memcmp(tag, "PPCMGR", 6) == 0) {
            r.processorKind = kEnclosureManager;
            // An enclosure manager answers on every lun of its target: the
            // walk reports lun 0 and goes on after the target's last lun.
            if (enumerate && r.device.lun != 0) {
                again = true;
                return ORV_STS_OK;
            }
        } else if (std::memcmp(tag, "SAF-TE", 6) == 0) {
            r.processorKind = kSafTe;
        }
        // Any recognized processor, enclosures included, is reported with the processor peripheral
        // type.
        if (r.processorKind != 0) r.peripheralType = kPeripheralProcessor;
        return ORV_STS_OK;
    }

    // A disk that refuses its capacity is shown offline; a request that did
    // not reach the adapter says nothing about the disk and fails the query.
    uint32_t capacity[3] = {};
    if (ORV_STATUS cst = SCSI_sendfib(c, cookie, kVmCapacity, capacity, sizeof capacity, false);
        cst != ORV_STS_OK && cst != ORV_STS_SCSI_PACKET_BAD_STATUS) {
        return cst;
    } else if (cst != ORV_STS_OK) {
        r.diskState = kDiskOffline;
        r.availability = kNotUsable;
        clearUsage(r);
        r.transferRate = 0;
        r.diskSet.stamp = r.diskSet.creator = 0;
        r.diskSet.shared = 0;
        return ORV_STS_OK;
    }
    // capacity[0] fills the capacity field and capacity[1] the block size.
    r.capacity = capacity[0];
    r.blockSize = capacity[1];

    int32_t slice = CT_GetSliceFromDevt(c, cookie, false, nullptr);
    // Without a slice, sliceKind stays all ones, so it matches neither kSliceForeign nor
    // kSliceDetached.
    uint32_t sliceKind = 0xFFFFFFFF;
    if (slice >= 0) {
        CtSliceInfo s = CT_GetSliceInfo(c, static_cast<uint32_t>(slice));
        r.sliceWord1 = s.usable;  // the slice record's word at 24
        r.sliceWord2 = s.word28;
        sliceKind = s.state;
    }
    r.identifying = c.identifyList != nullptr && c.identifyList->IsIdentifying(r.device) ? 1 : 0;
    // Without kSupplementCachePolicy the cache state is reported as unsupported. Otherwise it
    // follows the device's cache policy.
    if ((c.generalInformation.supplementFlags & kSupplementCachePolicy) == 0)
        r.diskCacheState = kDcsNotSupported;
    else
        r.diskCacheState = CT_GetDeviceCachePolicy(c, cookie) != 0 ? kDcsEnabled : kDcsDisabled;

    uint32_t indicator = 0;
    // Disk-set ownership is decided before slice state. A foreign slice with no creator, a disk
    // owned by neither host, or a disk owned by the partner ends the query here.
    if (DS_GetDiskSetInfo(c, cookie, &r.diskSet, &indicator) == ORV_STS_OK) {
        r.inDiskSet = 1;
        uint64_t own = DS_GetLocalHostId(c.handle);
        // The partner's host ID is fetched only when more than one adapter is listed. A value of 0
        // means there is no partner, so only the local owner counts.
        uint64_t partner = c.adapterListCount > 1 ? DS_GetPartnerHostId(c.handle, 1) : 0;
        if (sliceKind == kSliceForeign && r.diskSet.creator == 0) {
            r.diskState = kDiskForeign;
            r.availability = kOtherHost;
            return ORV_STS_OK;
        }
        if (r.diskSet.owner != own && (partner == 0 || r.diskSet.owner != partner)) {
            r.diskState = kDiskUnowned;
            r.availability = kOtherHost;
            return ORV_STS_OK;
        }
        // A partner-owned disk takes its state, availability, partitions, task flag, adapter ID
        // and attach state from the partner's own query of the shared ID.
        if (partner != 0 && r.diskSet.owner == partner) {
            ORV_DEVICE_ID shared{};
            // If the disk has no shared ID, the partner cannot be asked, so the disk is shown
            // offline on the other host.
            if (DS_DeviceIdToShared(c.handle, r.device, &shared) != ORV_STS_OK) {
                r.diskState = kDiskOffline;
                r.availability = kOtherHost;
                return ORV_STS_OK;
            }
            ORV_STORAGE_DEVICE_INFO theirs{};
            if (OrvApiInternalGetStorageDeviceInfo(c.adapterList[1].handle, 0, &shared, &theirs) ==
                ORV_STS_OK) {
                r.availability = theirs.availability;
                r.diskState = theirs.diskState;
                r.partitions = theirs.partitions;
                r.taskRunning = theirs.taskRunning;
                r.device.hostAdapterId = theirs.device.hostAdapterId;
                r.diskSet.attached = theirs.diskSet.attached;
            } else {
                r.diskState = kDiskNotInitialized;
                r.availability = kOtherHost;
            }
            return ORV_STS_OK;
        }
    }
    // A detached slice is checked only after disk-set ownership, and a detached disk counts as
    // belonging to the other host.
    if (sliceKind == kSliceDetached) {
        r.diskState = kDiskDetached;
        r.availability = kOtherHost;
        return ORV_STS_OK;
    }
    // A disk without a slice fails a single query with not-found, but a walk skips past it.
    if (slice < 0) {
        if (!enumerate) return ORV_STS_DEVICE_NOT_FOUND;
        again = true;
        return ORV_STS_OK;
    }
    r.availability = kAvailable;
    uint32_t init = CT_IsDiskInitialized(c, static_cast<uint32_t>(slice));
    // init 1 means initialized and 2 means offline. Any other value gives foreign for a foreign
    // slice and not initialized otherwise.
    r.diskState = init == 1                    ? kDiskInitialized
                  : init == 2                  ? kDiskOffline
                  : sliceKind == kSliceForeign ? kDiskForeign
                                               : kDiskNotInitialized;
    // An offline disk is shown with the same cleared fields as a disk that refuses its capacity.
    if (r.diskState == kDiskOffline) {
        r.availability = kNotUsable;
        clearUsage(r);
        r.transferRate = 0;
        r.diskSet.stamp = r.diskSet.creator = 0;
        r.diskSet.shared = 0;
        return ORV_STS_OK;
    }
    r.partitions = CT_CountPartitionSignatures(c, static_cast<uint32_t>(slice));
    // The job call gets no buffer, and a nonzero result sets the flag.
    r.taskRunning = AIF_GetJobsForDevice(c, cookie, nullptr, 0) != 0 ? 1 : 0;
    return ORV_STS_OK;
}

ORV_STATUS storageDeviceInfo(ORVAPI_CONTEXT& c, bool enumerate, const ORV_DEVICE_ID* id,
                             ORV_STORAGE_DEVICE_INFO* record) {
    if (record == nullptr) return ORV_STS_BAD_PARAMETER;
    // Only a single query is routed to the partner. A walk always stays on this adapter.
    if (id != nullptr && !enumerate) {
        ORV_DEVICE_ID translated{};
        ORV_HANDLE partner = GetPartnerDeviceHandle(c, *id, &translated);
        if (partner != 0) {
            ORV_STATUS st = OrvApiInternalGetStorageDeviceInfo(partner, 0, &translated, record);
            // The partner's bus is translated to local numbering only on success.
            if (st == ORV_STS_OK) record->device.bus = DS_GetLocalBus(c.handle, record->device.bus);
            return st;
        }
    }
    if (c.kind == kContextRemote) return RemoteStub();
    // Set before the checks below, so even a failed call leaves this adapter's ID in the record.
    record->device.hostAdapterId = c.adapterList[0].adapterId;
    if (id == nullptr && !enumerate) return ORV_STS_BAD_PARAMETER;
    // With no ID, the walk starts at the first device from cookie -1.
    int32_t cookie = id != nullptr ? DeviceIdToDevCookie(c, *id) : -1;
    DeviceQuery q{c, enumerate, *record};
    bool fromStart = id == nullptr;
    for (;;) {
        uint16_t found = 0;
        if (enumerate) {
            if (ORV_STATUS st = NextDeviceCookie(c, cookie, fromStart, found); st != ORV_STS_OK)
                return st;
        } else {
            if (cookie < 0) return ORV_STS_DEVICE_NOT_FOUND;
            found = static_cast<uint16_t>(cookie);
        }
        // Restored on each pass, because a partner-owned device earlier in the walk may have left
        // the partner's adapter ID in the record.
        record->device.hostAdapterId = c.adapterList[0].adapterId;
        bool again = false;
        ORV_STATUS st = q.one(found, again);
        if (st != ORV_STS_OK || !again) return st;
        // Past the rest of an enclosure manager's luns, or past a disk
        // without a slice.
        cookie =
            record->processorKind == kEnclosureManager
                ? DevCookieFromBusTargetLun(record->device.bus, record->device.target, kLastLun)
                : found;
        // From the second pass on, the walk always asks for the device after cookie. An enclosure
        // manager on bus 0, target 5 resumes after lun 7 of that target.
        fromStart = false;
    }
}

}  // namespace

// The next device's cookie after `cookie` (from the first without one): 1,
// 10 at the end of the walk (the adapter refuses the request), or the
// status of a request that did not reach the adapter, which ends the walk
// as a failure rather than as its end.
ORV_STATUS NextDeviceCookie(ORVAPI_CONTEXT& c, int32_t cookie, bool fromStart, uint16_t& found) {
    // The cookie goes into both of the first two words, and the adapter writes the cookie it found
    // back into q[0].
    uint32_t q[3] = {static_cast<uint32_t>(cookie), static_cast<uint32_t>(cookie),
                     fromStart ? kFirstDevice : kDeviceAfter};
    ORV_STATUS st = SCSI_sendfib(c, 0, kVmNextDevice, q, sizeof q, false);
    // A bad status from the adapter means the walk has ended.
    if (st == ORV_STS_SCSI_PACKET_BAD_STATUS) return ORV_STS_NO_MORE_DEVICES;
    if (st != ORV_STS_OK) return st;
    found = static_cast<uint16_t>(q[0]);
    return ORV_STS_OK;
}

ORV_STATUS OrvApiInternalGetStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                              const ORV_DEVICE_ID* id,
                                              ORV_STORAGE_DEVICE_INFO* record) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Drovan adapters answer from their own backend, and the enumerate word is passed through
        // unchanged.
        if (c.drovanAdapter != nullptr)
            return Drovan_GetStorageDeviceInfo(c.drovanAdapter, enumerate, id, record);
        return storageDeviceInfo(c, enumerate != 0, id, record);
    });
}

ORV_STATUS OrvApiInternalGetStorageDeviceInfoForChanMode(ORV_HANDLE handle, uint32_t enumerate,
                                                         const ORV_DEVICE_ID* id,
                                                         ORV_STORAGE_DEVICE_INFO* record,
                                                         uint32_t kind) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // A Drovan adapter has no SCSI-channel devices, so the SCSI query ends at once as the end
        // of a walk.
        if (c.drovanAdapter != nullptr && kind == kChannelScsi) return ORV_STS_NO_MORE_DEVICES;
        if (record == nullptr) return ORV_STS_BAD_PARAMETER;
        // Only a named single query is checked against the channel kind. A walk is not checked
        // here.
        if (id != nullptr && enumerate == 0) PCK_ValidateDeviceList(&c, kind, id, 1);
        ORV_STATUS st = OrvApiInternalGetStorageDeviceInfo(handle, enumerate, id, record);
        // ContinueToChannelKind receives the first status and the device that was reached, and may
        // query again from the device it passes in.
        return ContinueToChannelKind(
            c, st, enumerate != 0, kind, record->device, [&](const ORV_DEVICE_ID& after) {
                return OrvApiInternalGetStorageDeviceInfo(handle, enumerate, &after, record);
            });
    });
}

ORV_STATUS OrvGetStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_DEVICE_ID* id,
                                   ORV_STORAGE_DEVICE_INFO* record) {
    // The trace object lives for the whole call.
    CApiTrace trace("OrvGetStorageDeviceInfo");
    return OrvApiInternalGetStorageDeviceInfoForChanMode(handle, enumerate, id, record,
                                                         kChannelOwn);
}

ORV_STATUS OrvGetScsiStorageDeviceInfo(ORV_HANDLE handle, uint32_t enumerate,
                                       const ORV_DEVICE_ID* id, ORV_STORAGE_DEVICE_INFO* record) {
    CApiTrace trace("OrvGetScsiStorageDeviceInfo");
    return OrvApiInternalGetStorageDeviceInfoForChanMode(handle, enumerate, id, record,
                                                         kChannelScsi);
}

}  // namespace ubo

namespace ubo {

namespace {

// Marks a record as a missing drive rather than a device that was found.
constexpr uint32_t kMissingKind = 1;

void missingRecord(ORVAPI_CONTEXT& c, uint16_t cookie, ORV_STORAGE_DEVICE_INFO& r) {
    // Only the location, adapter ID, filler strings and availability are set. Every other field
    // reads as zero.
    std::memset(&r, 0, sizeof r);
    r.device.kind = kMissingKind;
    r.device.bus = static_cast<uint8_t>(BusFromDevCookie(cookie));
    r.device.target = static_cast<uint8_t>(TargetFromDevCookie(cookie));
    r.device.lun = static_cast<uint8_t>(LunFromDevCookie(cookie));
    r.device.hostAdapterId = c.adapterList[0].adapterId;
    // Only the text bytes are copied. The rest of each field stays zero from the memset.
    std::memcpy(r.vendor, "UNKNOWN", 7);
    std::memcpy(r.product, "XXXXXXXXXXXXXXX", 15);
    std::memcpy(r.revision, "XXX", 3);
    r.availability = kNotUsable;
}

}  // namespace

ORV_STATUS OrvGetMissingStorageDevices(ORV_HANDLE handle, ORV_STORAGE_DEVICE_INFO* records,
                                       uint32_t capacity, uint32_t* count) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (count == nullptr) return ORV_STS_BAD_PARAMETER;
        // Refreshes c.missingDrives, which is read below.
        ORV_STATUS st = CT_GetMissingDiskList(c);
        if (st != ORV_STS_OK) return st;
        const std::vector<PpiEntry>& gone = c.missingDrives->entries;
        // A null or too-small buffer fails before anything is written, and *count is left
        // untouched.
        if (records == nullptr || capacity < gone.size()) return ORV_STS_GENERAL_FAILURE;
        for (size_t i = 0; i < gone.size(); ++i) missingRecord(c, gone[i].cookie, records[i]);
        *count = static_cast<uint32_t>(gone.size());
        return ORV_STS_OK;
    });
}

uint32_t OrvGetMissingDeviceCount(ORV_HANDLE handle) {
    // Returns 0 when the frame or the list refresh fails, the same as when no drive is missing.
    uint32_t n = 0;
    ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        ORV_STATUS st = CT_GetMissingDiskList(c);
        if (st == ORV_STS_OK) n = static_cast<uint32_t>(c.missingDrives->entries.size());
        return st;
    });
    return n;
}

// The missing-disk scan's question: does the drive answer now?
ORV_STATUS StorageDeviceAnswers(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device) {
    ORV_STORAGE_DEVICE_INFO record{};
    // A status thrown by the query comes back as a return value, so the scan never has to catch
    // it.
    try {
        return storageDeviceInfo(context, false, &device, &record);
    } catch (ORV_STATUS st) {
        return st;
    }
}

}  // namespace ubo
