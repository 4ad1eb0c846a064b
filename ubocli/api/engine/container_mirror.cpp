// Mirroring an existing container onto further drives, the older mirror
// entry (split, unmirror, scrubs) and the host's use of a container.
#include "ubocli/api/engine/container_mirror.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ctr_split.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

using namespace pck;

constexpr uint32_t kOrdinaryBus = 1;
constexpr uint8_t kNoSharedBus = 255;
constexpr uint32_t kMirrorSettleMs = 1000;
constexpr uint32_t kMirrorStateBroken = 2, kMirrorStateMerging = 3;
constexpr size_t kInfoElementCount = 0;  // word 0 of the adapter's container record
constexpr uint64_t kFileSystemRules = kNotDynamicDisk | kDynamicNoFsPartitions | kNoSpanningVolume;

void check(ORVAPI_CONTEXT& c, uint32_t number, uint64_t mask) {
    PCK_ValidateContainerState(c, number, mask, false);
}

bool sameDevice(const ORV_DEVICE_ID& a, const ORV_DEVICE_ID& b) {
    return a.bus == b.bus && a.hostAdapterId == b.hostAdapterId && a.target == b.target &&
           a.lun == b.lun;
}

ORV_STATUS mirrorFromVolume(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, uint32_t count,
                            const ORV_DEVICE_ID* devices) {
    // The steps run in this order: the container's lock state, its existence, the device list, the
    // device-count limit, the per-disk partition limit, the slice lookups, and then the mirror
    // build. Any failure returns before a mirror is built.
    const uint32_t number = GetContainerNumber(id);
    check(c, number, kNotLocked);
    if (CT_ContainerExists(c, number) == 0) return ORV_STS_CONTAINER_NOT_FOUND;
    PCK_ValidateDeviceList(&c, kOrdinaryBus, devices, count);
    if (count > kMostMirrorDevices) return ORV_STS_WRONG_DEVICE_COUNT;
    const uint32_t perDisk = CT_GetMaxPartitionsPerDisk(c);
    std::vector<uint32_t> slices(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t named = 0;
        // `named` counts every entry equal to devices[i], itself included, so a drive listed twice
        // needs two new partitions. With perDisk 8 and a drive already holding 7, naming it once
        // gives 8 and passes; naming it twice gives 9 and fails.
        for (uint32_t j = 0; j < count; ++j) named += sameDevice(devices[i], devices[j]) ? 1 : 0;
        // Only bus, target and lun go to the partition count; the host adapter id is not part of
        // this key.
        const uint8_t btl[3] = {devices[i].bus, devices[i].target, devices[i].lun};
        if (named + CT_CountDevicePartitions(c, btl) > perDisk)
            return ORV_STS_TOO_MANY_DISK_PARTITIONS;
    }
    // The cookie-to-slice lookups start only after every drive has passed the per-disk limit.
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t cookie = DeviceIdToDevCookie(c, devices[i]);
        slices[i] = static_cast<uint32_t>(
            CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), true, nullptr));
    }
    // The container's element count, read from a record buffer that starts zeroed.
    const uint32_t elements = ContainerRecordWord(c, number, kInfoElementCount);
    // A single-level container takes exactly one drive and may have at most one element. A
    // multilevel one needs exactly one drive per element: too many drives gives the device-count
    // status, too few gives its own status.
    if (!ContainerStateHolds(c, number, kMustBeMultilevel)) {
        if (elements > 1) return ORV_STS_TOO_MANY_ELEMENTS;
        if (count != 1) return ORV_STS_WRONG_DEVICE_COUNT;
        CT_GenMirror(c, number, slices[0]);
    } else {
        if (count > elements) return ORV_STS_WRONG_DEVICE_COUNT;
        if (count < elements) return ORV_STS_TOO_FEW_DEVICES;
        // The request starts with two 16-bit words, the container number (cut to 16 bits) and the
        // drive count, followed by one 32-bit slice per drive. For 2 drives, bytes 0–3 hold the
        // head and bytes 4–11 hold the slices.
        uint8_t request[kMirrorRequestBytes] = {};
        const uint16_t head[2] = {static_cast<uint16_t>(number), static_cast<uint16_t>(count)};
        std::memcpy(request, head, sizeof head);
        std::memcpy(request + sizeof head, slices.data(), count * sizeof(uint32_t));
        CT_GenMirror2(c, request);
    }
    // Success is returned only after this fixed one-second pause.
    faos_Sleep(kMirrorSettleMs);
    return ORV_STS_OK;
}

void split(ORVAPI_CONTEXT& c, uint32_t number, bool multilevel, bool shared,
           ORV_CONTAINER_ID* other) {
    // The shorter check runs before the second number is taken. The fuller check below runs after
    // `other` is already filled.
    check(c, number, kNotFtDiskSet | kFileSystemRules);
    if (other == nullptr) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
    // The third argument is set only when the container is not on a shared channel.
    const uint32_t second = CT_AllocateContainerNumber(c, false, !shared);
    FillContainerId(c, second, *other);
    other->number = second;
    check(c, number,
          kNotInMultilevel | kMirrorSet | kNotSnapshot | kNotInSnapshot | kNotFtDiskSet |
              kNotLocked | kFileSystemRules | kNotInUse);
    // In a partner context the controller split is called directly. Otherwise the split goes
    // through faux_snapshot, and the multilevel flag picks the secondary or primary kind.
    if (IsPartnerContext(c)) {
        multilevel ? CT_Split2(c, number, second) : CT_Split(c, number, second);
    } else {
        // The host's buffers go to the mirror first, so both halves hold
        // what it wrote.
        faux_snapshot(c, multilevel ? FA_SPLIT_SECONDARY : FA_SPLIT_PRIMARY, nullptr, number,
                      second);
    }
    // The new half is exposed to the OS. A failure here is thrown as its status after the split
    // has already happened.
    const ORV_STATUS st = internalExposeCtrToOs(c, second, 1);
    if (st != ORV_STS_OK) throw st;
}

void unmirror(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, bool multilevel) {
    const uint32_t number = GetContainerNumber(id);
    check(c, number,
          kMirrorSet | kNotSnapshot | kNotInSnapshot | kNotFtDiskSet | kNotLocked |
              kNotDynamicDisk | kDynamicNoFsPartitions | kNoSpanningVolume);
    // A single-level mirror is undone with one call. A multilevel one is undone member by member,
    // using the members listed in its container information.
    if (!multilevel) {
        CT_Unmirror(c, number);
        return;
    }
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    auto* r = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    const ORV_STATUS st =
        OrvGetContainerInfo(c.handle, 0, &id, r, static_cast<uint32_t>(buffer.size()));
    if (st != ORV_STS_OK) throw st;
    // A multilevel mirror that is broken or merging is refused before any member is unmirrored.
    if (r->mirrorState == kMirrorStateBroken || r->mirrorState == kMirrorStateMerging)
        throw ORV_STATUS{ORV_STS_MIRROR_STATE_BUSY};
    // `room` is the number of entries the buffer can hold past its header. The loop stops at the
    // smaller of the reported count and this room, so entries are never read past the buffer.
    const uint32_t room =
        (kContainerInfoListBytes - kContainerInfoHeadBytes) / sizeof(ORV_PARTITION_ENTRY);
    for (uint32_t i = 0; i < r->count && i < room; ++i)
        CT_Unmirror(c, r->entries[i].container.number);
}

}  // namespace

// The status of CT_GetContainerInfo is ignored. The zeroed buffer makes a container with no record
// read as 0.
uint32_t ContainerRecordWord(ORVAPI_CONTEXT& c, uint32_t number, size_t offset) {
    uint8_t info[kContainerInfoBytes] = {};
    uint32_t kind = 0;
    CT_GetContainerInfo(c, number, info, &kind);
    uint32_t w = 0;
    // An offset whose four bytes would run past the record also gives 0.
    if (offset + sizeof w <= sizeof info) std::memcpy(&w, info + offset, sizeof w);
    return w;
}

ORV_STATUS OrvGetContainerUsage(ORV_HANDLE handle, const ORV_CONTAINER_ID* id, uint32_t* usage) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // The number is taken from the id as given; there is no forwarding to a cluster partner
        // here.
        if (id == nullptr || usage == nullptr) return ORV_STS_BAD_PARAMETER;
        *usage = CT_GetContainerUsage(c, GetContainerNumber(*id));
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvCreateMirrorFromVolume(ORV_HANDLE handle, ORV_CONTAINER_ID* id, uint32_t count,
                                     const ORV_DEVICE_ID* devices) {
    return ApiFrame(handle, Gate::ReadWriteDvnCap, "OrvCreateMirrorFromVolume",
                    [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
                        if (id == nullptr) return ORV_STS_BAD_PARAMETER;
                        const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *id);
                        // For a partner's container the drives are copied and each bus is
                        // translated to the partner's number for that shared channel. The call is
                        // then made again with the partner's handle, which also fills the id.
                        if (partner != 0) {
                            // Null devices with count 0 are accepted and give an empty copy.
                            if (devices == nullptr && count != 0) return ORV_STS_BAD_PARAMETER;
                            std::vector<ORV_DEVICE_ID> copy(devices, devices + count);
                            for (ORV_DEVICE_ID& d : copy) {
                                d.bus = DS_GetSharedChannelId(handle, d.bus);
                                // A drive on a bus the partner does not share makes the whole call
                                // fail before anything is forwarded.
                                if (d.bus == kNoSharedBus) return ORV_STS_DISK_SETS_SPANNED;
                            }
                            return OrvCreateMirrorFromVolume(partner, id, count, copy.data());
                        }
                        if (c.drovanAdapter != nullptr) return Drovan_CreateMirrorFromVolume();
                        const ORV_STATUS st = mirrorFromVolume(c, *id, count, devices);
                        // The caller's id is refreshed only when the mirror was built.
                        if (st == ORV_STS_OK) FillContainerId(c, GetContainerNumber(*id), *id);
                        return st;
                    });
}

ORV_STATUS OrvMirror(ORV_HANDLE handle, uint32_t operation, ORV_CONTAINER_ID* id,
                     ORV_CONTAINER_ID* other) {
    return ApiFrame(handle, Gate::ReadOnly, "OrvMirror", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // The frame is opened read-only, so write access is checked here: only read-write,
        // low-level read-write and utility handles pass.
        if (c.accessType != ORV_ACC_READ_WRITE && c.accessType != ORV_ACC_LL_READ_WRITE &&
            c.accessType != ORV_ACC_UTILITY)
            return ORV_STS_NOT_OPEN_READ_WRITE;
        if (id == nullptr) return ORV_STS_BAD_PARAMETER;
        const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *id);
        // Forwarding to a partner comes before the remote-context test.
        if (partner != 0) return OrvMirror(partner, operation, id, other);
        if (c.kind == kContextRemote) return RemoteStub();
        const uint32_t number = GetContainerNumber(*id);
        // The multilevel and shared flags are read before any state check on the container.
        const bool multilevel = ContainerStateHolds(c, number, kMustBeMultilevel);
        const bool shared = IsContainerOnSharedChannel(c, *id);
        ORV_STATUS result = ORV_STS_OK;
        switch (operation) {
            case kMirrorSplit:
                split(c, number, multilevel, shared, other);
                break;
            case kMirrorUnmirror:
                unmirror(c, *id, multilevel);
                break;
            case kMirrorScrub:
            case kMirrorScrubNoFix:
                // Both scrubs require a redundant, unlocked container; the multilevel flag picks
                // the second controller call.
                check(c, number, kRedundant | kNotLocked);
                if (operation == kMirrorScrub)
                    multilevel ? CT_Scrub2(c, number) : CT_Scrub(c, number);
                else
                    multilevel ? CT_Scrub2NoFix(c, number) : CT_ScrubNoFix(c, number);
                break;
            default:
                result = ORV_STS_BAD_MIRROR_OPERATION;
        }
        // The id is refreshed even when the operation is unknown. It is not refreshed when a step
        // throws.
        FillContainerId(c, number, *id);
        return result;
    });
}

}  // namespace ubo
