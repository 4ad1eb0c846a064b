/*
 * Enforces the partition limits over the cached partition list. One function gives a per-disk
 * ceiling of a third of the table, and another counts this adapter's partitions on one disk. A
 * third counts the adapter's partitions plus space records against the 256 adapter limit. A last
 * one maps an owner partition type to the numbering used by the partition-information query.
 */
#include "ubocli/api/engine/ct_limits.h"

#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace ubo {

namespace {

// A third of a disk's table may hold container partitions.
constexpr uint32_t kTableShareForContainers = 3;

}  // namespace

uint32_t CT_GetMaxPartitionsPerDisk(const ORVAPI_CONTEXT& context) {
    // Integer division truncates. For example, a table of 64 entries allows 21 container
    // partitions per disk.
    return context.generalInformation.partitionTableSize / kTableShareForContainers;
}

uint32_t CT_CountDevicePartitions(ORVAPI_CONTEXT& context, const uint8_t* busTargetLun) {
    if (busTargetLun == nullptr) return 0;
    const int32_t cookie =
        DevCookieFromBusTargetLun(busTargetLun[0], busTargetLun[1], busTargetLun[2]);
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    const CPartitionCache& cache = lock.cache();
    // "This adapter" means the first entry of adapterList.
    const uint32_t own = context.adapterList[0].adapterId;
    uint32_t n = 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        // Records with starting sector 0 do not count, so only partitions that occupy sectors on
        // the drive are tallied.
        if (static_cast<uint32_t>(r.ownerAdapterId) == own && r.devCookie == cookie &&
            r.startingSector != 0)
            ++n;
    }
    return n;
}

void CT_CheckPartitionLimit(ORVAPI_CONTEXT& context, uint32_t adding) {
    CT_LoadPartitionCache(context);
    uint32_t n = 0;
    {
        CPartitionCacheLock lock(context);
        const CPartitionCache& cache = lock.cache();
        const uint32_t own = context.adapterList[0].adapterId;
        for (uint32_t i = 0; i < cache.listCount; ++i) {
            const CT_PARTITION& r = cache.records[i];
            // Space records are counted whatever adapter owns them, while other records count only
            // when this adapter owns them.
            if (static_cast<uint32_t>(r.ownerAdapterId) == own || r.kind == kPartSpace) ++n;
        }
    }
    // The sum is widened to 64 bits so that a huge `adding` cannot wrap. For example, n = 250 and
    // adding = 7 gives 257, which throws.
    if (uint64_t{n} + adding > kAdapterPartitionLimit) throw ORV_STATUS{ORV_STS_PARTITION_LIMIT};
}

uint32_t MapPartitionType(uint32_t partitionType) {
    // Owner type -> the partition-information type: free 0, volume 3,
    // mirror 1, stripe 2, RAID-5 4, pass-through 21, anything else 22.
    static constexpr uint32_t kMap[] = {0, 3, 1, 2, 4};
    constexpr uint32_t kPassThrough = 8, kPassThroughInfo = 21, kOther = 22;
    // Types 0–4 are looked up in the table; type 3, for example, gives 2. Type 8 gives 21, and
    // type 5 gives 22.
    if (partitionType < sizeof kMap / sizeof kMap[0]) return kMap[partitionType];
    return partitionType == kPassThrough ? kPassThroughInfo : kOther;
}

}  // namespace ubo
