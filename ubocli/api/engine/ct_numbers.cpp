// Container numbers (in use, free), the first disk partition of a
// container, the halves of a broken mirror and the disk-set test of the
// elements of a new container.
#include <cstddef>
#include <cstring>

#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace ubo {

namespace {

constexpr uint32_t kPassThrough = 8;
constexpr uint32_t kMirrorBroken = 4;
constexpr size_t kInfoElements = 20, kInfoElementCount = 128;

// memcpy reads from any offset in the raw records without an alignment requirement.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
uint16_t rd16(const uint8_t* p, size_t off) {
    uint16_t v;
    std::memcpy(&v, p + off, 2);
    return v;
}

bool refersTo(const CT_PARTITION& r, uint32_t number) {
    // A slot counts only when it has entries. For example, a primaryContainer of 5 with zero
    // entries does not refer to 5.
    if (r.primaryContainer == number && r.numberOfEntries != 0) return true;
    if (r.secondaryContainer == number && r.secondaryEntries != 0) return true;
    // The pair fields are tested only when one of them is nonzero, so number 0 does not match an
    // empty pair.
    return (r.pairFirst != 0 || r.pairSecond != 0) &&
           (r.pairFirst == number || r.pairSecond == number);
}

}  // namespace

ORV_STATUS CT_ReturnOrThrow(bool noThrow, ORV_STATUS status) {
    if (noThrow) return status;
    throw status;
}

uint32_t CT_IsContainerNumberInUse(ORVAPI_CONTEXT& context, uint32_t number, bool presentOnly) {
    // The live container check runs first. The cache is loaded only for numbers it does not
    // report.
    if (CT_ContainerExists(context, number) != 0) return 1;
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    const CPartitionCache& cache = lock.cache();
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (r.kind == kPartSpace || r.kind == kPartDeadSpace) continue;
        // Records with starting sector 0 are skipped unless they are pass-through.
        if (r.startingSector == 0 && r.primaryType != kPassThrough) continue;
        if (presentOnly && !IsPartitionDevicePresent(r)) continue;
        if (refersTo(r, number)) return 1;
    }
    return 0;
}

uint32_t CT_AllocateContainerNumber(ORVAPI_CONTEXT& context, bool fromTop, bool presentOnly) {
    const uint32_t numbers = ContainerNumbers(context.generalInformation);
    for (uint32_t i = 0; i < numbers; ++i) {
        // With 64 numbers, fromTop tries 63 down to 0 and otherwise 0 up to 63.
        uint32_t n = fromTop ? numbers - 1 - i : i;
        // The number must be unused and also accepted by faos_CtrValid.
        if (CT_IsContainerNumberInUse(context, n, presentOnly) == 0 &&
            faos_CtrValid(context, n) != 0)
            return n;
    }
    throw ORV_STATUS{ORV_STS_NO_FREE_CONTAINER};
}

ORV_STATUS CT_GetFirstLeafPartition(ORVAPI_CONTEXT& context, uint32_t number, bool leafOnly,
                                    void* record196, bool noThrow) {
    auto* out = static_cast<uint8_t*>(record196);
    for (;;) {
        uint8_t info[kContainerInfoBytes];
        uint32_t kind = 0;
        if (CT_GetContainerInfo(context, number, info, &kind) != 1)
            return CT_ReturnOrThrow(noThrow, ORV_STS_CONTAINER_NOT_FOUND);
        uint32_t id = 0;
        // This takes the first nonzero element id among 128 words starting at byte 20.
        for (size_t i = 0; i < kInfoElementCount && id == 0; ++i)
            id = rd(info, kInfoElements + 4 * i);
        if (id == 0) return CT_ReturnOrThrow(noThrow, ORV_STS_NO_PARTITION);
        CT_ReadPartitionRecord(context, id, out);
        // A record counts as a leaf when it has a nonzero starting sector or a pass-through
        // primary type.
        if (rd(out, offsetof(CT_PARTITION, startingSector)) != 0 ||
            rd(out, offsetof(CT_PARTITION, primaryType)) == kPassThrough)
            return ORV_STS_OK;
        // The element is itself a container: its number stands in the entry.
        if (leafOnly) return CT_ReturnOrThrow(noThrow, ORV_STS_CONTAINER_IS_MULTILEVEL);
        number = rd(out, offsetof(CT_PARTITION, devCookie));
        // After one descent leafOnly is set, so a second non-leaf record ends with a multilevel
        // status. At most two levels are followed.
        leafOnly = true;
    }
}

void CT_GetBrokenMirrorPair(ORVAPI_CONTEXT& context, uint32_t number, uint32_t* first,
                            uint32_t* second) {
    uint8_t r[kPartitionEntryBytes];
    CT_GetFirstLeafPartition(context, number, false, r, false);
    // Only mirror state 4 counts as broken.
    if (rd(r, offsetof(CT_PARTITION, mirrorState)) != kMirrorBroken)
        throw ORV_STATUS{ORV_STS_MIRROR_NOT_BROKEN};
    uint32_t primary = rd16(r, offsetof(CT_PARTITION, primaryContainer));
    uint32_t partner = rd16(r, offsetof(CT_PARTITION, mirrorPartner));
    // If `number` is the primary or its partner, that pair is returned. Any other number gets the
    // secondary pair from the same record.
    if (number == primary || number == partner) {
        *first = primary;
        *second = partner;
    } else {
        *first = rd16(r, offsetof(CT_PARTITION, secondaryContainer));
        *second = rd16(r, offsetof(CT_PARTITION, secondaryMirrorPartner));
    }
}

ORV_STATUS CT_CheckDevicesInOneDiskSet(ORVAPI_CONTEXT& context, uint32_t count,
                                       const ORV_FREE_SPACE* elements) {
    ORV_STATUS firstStatus = ORV_STS_OK;
    ORV_DISKSET_INFO first{};
    for (uint32_t i = 0; i < count; ++i) {
        ORV_DISKSET_INFO set{};
        uint32_t indicator = 0;
        int32_t cookie = DeviceIdToDevCookie(context, elements[i].device);
        ORV_STATUS st =
            OrvGetDiskSetInfo(context.handle, static_cast<uint32_t>(cookie), &set, &indicator);
        // The first element sets the reference status and set. With zero or one element the result
        // is OK.
        if (i == 0) {
            firstStatus = st;
            first = set;
            continue;
        }
        // A differing status, such as one drive owned and another not owned, counts as spanning
        // sets.
        if (st != firstStatus) return ORV_STS_DISK_SETS_SPANNED;
        // The set's id is its stamp, the record's first two words.
        if (st != ORV_STS_DISK_NOT_OWNED && set.stamp != first.stamp)
            return ORV_STS_DISK_SETS_SPANNED;
    }
    return ORV_STS_OK;
}

}  // namespace ubo
