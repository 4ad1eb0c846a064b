/*
 * Builds and sends the GEN_MORPH request that reconfigures a container in place. CT_MorphContainer
 * first counts the container's existing partitions from the partition cache. It then checks the
 * per-disk limit, the adapter limit and the container state, and only then calls CT_GenMorph.
 * CT_GenMorph validates the chunk size and the drives, packs a 72-byte request with one slice byte
 * per drive, sends it, and calls OnConfigChanged only after the morphed reply.
 * CT_CheckSecondaryMembers queries each member container's info in turn to confirm a shared type
 * and the mirror element total.
 */
#include "ubocli/api/engine/ct_morph.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

constexpr uint32_t kReplyMorphed = 253;
constexpr uint32_t kDiskBus = 1;  // drives that are not on a shared channel
// Not read-only, not an FTdisk set, not a damaged hidden member, not locked.
constexpr uint64_t kMorphStateMask =
    pck::kNotReadOnly | pck::kNotFtDiskSet | pck::kNotDamagedHiddenMember | pck::kNotLocked;
constexpr uint32_t kMemberInfoBytes = 4060;
constexpr uint32_t kMirrorType = 1;  // the container type of a mirror

// Request offsets.
constexpr size_t kNumberAt = 0, kKindAt = 4, kCountAt = 8, kChunkAt = 12, kSizeAt = 16,
                 kModeAt = 20, kSlicesAt = 24;

// The caller's kind and the record kind it is reconfigured to.
struct KindMap {
    uint32_t kind, target;
};
// These are pairs of caller kind and wire kind. Caller kinds 8 and 4 both map to 4, and 10 and 9
// both map to 9.
constexpr KindMap kMorphKinds[] = {
    {1, 2}, {2, 3}, {3, 1}, {4, 4}, {8, 4}, {9, 9}, {10, 9}, {11, 13}, {12, 13}, {13, 10}, {15, 12},
};

bool oneOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (x == v) return true;
    return false;
}

// memcpy stores the word at any byte offset without an alignment requirement.
void put(uint8_t* b, size_t off, uint32_t v) {
    std::memcpy(b + off, &v, 4);
}

bool isSpace(const CT_PARTITION& r) {
    return r.kind == kPartSpace || r.kind == kPartDeadSpace;
}

bool ofContainer(const CT_PARTITION& r, uint32_t number) {
    // The secondary container number counts only when secondaryType is nonzero.
    return r.primaryContainer == number || (r.secondaryType != 0 && r.secondaryContainer == number);
}

// The container's partitions on the adapter that owns it, and the drives
// that already hold a committed one of them: those keep their partition
// count when the container's elements are replaced.
struct OwnPartitions {
    uint32_t count = 0;
    std::set<int32_t> drives;
};

// Records are matched by the container's owner adapter, not by this context's adapter.
OwnPartitions ownPartitions(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id) {
    CT_LoadPartitionCache(c);
    CPartitionCacheLock lock(c);
    const CPartitionCache& cache = lock.cache();
    OwnPartitions own;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (static_cast<uint32_t>(r.ownerAdapterId) != id.ownerAdapterId || isSpace(r) ||
            !ofContainer(r, id.number))
            continue;
        ++own.count;
        // A drive is recorded only for a record with flag bit 0 set and a nonzero starting sector.
        // checkDrives skips such drives.
        if ((r.flags & 1u) != 0 && r.startingSector != 0) own.drives.insert(r.devCookie);
    }
    return own;
}

// A drive that would hold more than a disk's share of container partitions
// once it takes one more is refused with 581.
void checkDrives(ORVAPI_CONTEXT& c, const OwnPartitions& own, const ORV_DEVICE_ID* devices,
                 uint32_t count) {
    const uint32_t most = CT_GetMaxPartitionsPerDisk(c);
    for (uint32_t i = 0; i < count; ++i) {
        if (own.drives.count(DeviceIdToDevCookie(c, devices[i])) != 0) continue;
        const uint8_t address[3] = {devices[i].bus, devices[i].target, devices[i].lun};
        // With most = 21, a drive that already holds 21 partitions fails, because 21 + 1 exceeds
        // 21.
        if (CT_CountDevicePartitions(c, address) + 1 > most)
            throw ORV_STATUS{ORV_STS_DISK_PARTITION_LIMIT};
    }
}

}  // namespace

uint32_t CT_MorphTargetKind(uint32_t kind) {
    for (const KindMap& m : kMorphKinds)
        if (m.kind == kind) return m.target;
    // An unknown kind returns ORV_STS_NO_MORPH_KIND, and that value is then written as the wire
    // kind.
    return ORV_STS_NO_MORPH_KIND;
}

void CT_GenMorph(ORVAPI_CONTEXT& c, uint32_t number, uint32_t kind, uint32_t count,
                 const ORV_DEVICE_ID* devices, uint32_t chunkBytes, uint64_t newBytes, bool add) {
    // The chunk size is validated only for these kinds, and only when both the chunk and the new
    // size are nonzero.
    if (oneOf(kind, {2, 4, 9, 11, 13}) && chunkBytes != 0 && newBytes != 0)
        PCK_ValidateChunkSize(c, chunkBytes, newBytes);
    // The request carries one slice byte per drive: more cannot be sent.
    if (count > kMostMorphElements) throw ORV_STATUS{ORV_STS_TOO_MANY_ELEMENTS};
    if (count != 0) PCK_ValidateDeviceList(&c, kDiskBus, devices, count);
    uint8_t in[kMorphRequestBytes] = {};
    for (uint32_t i = 0; i < count; ++i) {
        int32_t cookie = DeviceIdToDevCookie(c, devices[i]);
        in[kSlicesAt + i] = static_cast<uint8_t>(
            CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), true, nullptr));
    }
    put(in, kNumberAt, number);
    put(in, kKindAt, CT_MorphTargetKind(kind));
    put(in, kCountAt, count);
    // Both values are in 512-byte sectors. A 64 KiB chunk becomes 128, and the size is truncated
    // to whole sectors.
    put(in, kChunkAt, chunkBytes / 512);
    put(in, kSizeAt, static_cast<uint32_t>(newBytes >> 9));
    put(in, kModeAt,
        count == 0 ? kMorphNoElements
        : add      ? kMorphAddElements
                   : kMorphReplaceElements);
    // This is tested only after the request is packed, but still before anything is sent.
    if (add && count == 0) throw ORV_STATUS{ORV_STS_MORPH_FAILED};
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    StaleAfter stale(c);
    CT_SendReceiveFIB(c, CT_GEN_MORPH, &p1, &p2, &p3, in, kMorphRequestBytes, nullptr, 0, true);
    // Any reply other than 253 is turned into a status by CT_MorphReplyStatus and thrown, and
    // OnConfigChanged is then skipped.
    if (p1 != kReplyMorphed) throw CT_MorphReplyStatus(p1);
    OnConfigChanged(c);
}

void CT_MorphContainer(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& id, uint32_t kind, uint32_t count,
                       const ORV_DEVICE_ID* devices, uint32_t chunkBytes, uint64_t newBytes,
                       bool add) {
    if (devices == nullptr && count != 0) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
    const OwnPartitions own = ownPartitions(c, id);
    // When adding, the existing partitions count too. For example, add with 4 own partitions, 2
    // drives and kind 15 announces 7, and the limit is checked with 10.
    uint32_t announced = add ? own.count + count : count;
    if (oneOf(kind, {15, 17, 18, 19, 20})) ++announced;
    // The per-drive limit is checked only when replacing elements.
    if (!add) checkDrives(c, own, devices, count);
    CT_CheckPartitionLimit(c, announced + 3);
    PCK_ValidateContainerState(c, id.number, kMorphStateMask, false);
    if (count > c.generalInformation.maxPartitions) {
        ApiDbgPrint("OrvCreatePrimaryContainer: Too many partition requested\n");
        throw ORV_STATUS{ORV_STS_TOO_MANY_ELEMENTS};
    }
    // The kind is tested only after the limit and state checks, so kinds 17–20 raise the announced
    // count above but are refused here.
    if (!oneOf(kind, {1, 2, 3, 4, 9, 11, 13, 15})) throw ORV_STATUS{ORV_STS_NO_MORPH_KIND};
    CT_GenMorph(c, id.number, kind, count, devices, chunkBytes, newBytes, add);
}

ORV_STATUS CT_CheckSecondaryMembers(ORV_HANDLE handle, const ORV_CONTAINER_ID* members,
                                    uint32_t count) {
    if (members == nullptr && count != 0) return ORV_STS_BAD_PARAMETER;
    // The buffer is made of uint64_t for alignment: 508 words, which is 4064 bytes and covers the
    // 4060 queried.
    auto buffer = std::make_unique<uint64_t[]>(kMemberInfoBytes / 8 + 1);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    uint32_t firstType = 0, elements = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The buffer is cleared on each pass, so no field of the previous member carries over.
        std::memset(buffer.get(), 0, kMemberInfoBytes);
        ORV_STATUS st = OrvGetContainerInfo(handle, 0, &members[i], info, kMemberInfoBytes);
        if (st != ORV_STS_OK) return st;
        if (i == 0) firstType = info->type;
        // Every member is compared with the first one's type. An empty list returns OK.
        if (info->type != firstType) return ORV_STS_CONTAINER_TYPE_MISMATCH;
        elements += info->count;
        // The element total is limited only when the members are mirrors, and it is tested as the
        // total grows.
        if (firstType == kMirrorType && elements > kMostSecondaryMembers)
            return ORV_STS_TOO_MANY_ELEMENTS;
    }
    return ORV_STS_OK;
}

}  // namespace ubo
