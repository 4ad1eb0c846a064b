// The UID of a container a phantom names, and the creation facts every
// container record copies from a partition entry.
#include <cstring>

#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/phantom_container.h"

namespace ubo {

namespace {

// The container a pair slot of `p` builds on is one of `p`'s own containers.
bool ownBase(const CT_PARTITION& p, uint32_t base) {
    // The secondary container counts as the record's own only when `secondaryType` is nonzero, so
    // a secondary number left in an unused slot never matches.
    return base == p.primaryContainer || (p.secondaryType != 0 && base == p.secondaryContainer);
}

}  // namespace

void CT_FindMemberUid(ORVAPI_CONTEXT& c, const CT_PARTITION* list, uint32_t count, uint32_t n,
                      const CT_PARTITION& ref, uint32_t* uid, bool strict) {
    // With `strict` the records are searched twice: first matched by configuration age, then by
    // the four pair bytes. Without it, the first pass is already the pair-byte pass and the `!s`
    // return ends the search there.
    for (bool s : {strict, false}) {
        auto same = [&](const CT_PARTITION& x) {
            if (x.ownerAdapterId != ref.ownerAdapterId) return false;
            if (s) return x.configAge == ref.configAge;
            return x.pairFirst == ref.pairFirst && x.pairSecond == ref.pairSecond &&
                   x.pairFirstBase == ref.pairFirstBase && x.pairSecondBase == ref.pairSecondBase;
        };
        // Returns the first record, in list order, that passes both the slot test and the creation
        // test.
        auto find = [&](auto test) -> const CT_PARTITION* {
            for (uint32_t i = 0; i < count; ++i)
                if (test(list[i]) && same(list[i])) return &list[i];
            return nullptr;
        };
        // The selector names the slot where the container was found (primary, secondary or
        // reconfigured), which is how `CT_ParTo32BitsUid` picks the UID to read.
        uint32_t selector = kUidPrimary;
        const CT_PARTITION* hit = find(
            [&](const CT_PARTITION& x) { return x.primaryType != 0 && x.primaryContainer == n; });
        if (hit == nullptr) {
            selector = kUidSecondary;
            hit = find([&](const CT_PARTITION& x) {
                return x.secondaryType != 0 && x.secondaryContainer == n;
            });
        }
        if (hit == nullptr) {
            selector = kUidReconfigured;
            hit = find([&](const CT_PARTITION& x) {
                // A pair slot counts only when its two numbers differ and the container it builds
                // on belongs to the record itself.
                return x.primaryType != 0 && x.pairFirst != x.pairSecond &&
                       ((x.pairFirst == n && ownBase(x, x.pairFirstBase)) ||
                        (x.pairSecond == n && ownBase(x, x.pairSecondBase)));
            });
        }
        // The fourth test keeps `kUidReconfigured` as the selector set for the third.
        if (hit == nullptr)
            hit = find([&](const CT_PARTITION& x) {
                return x.primaryType != 0 && x.reconfigDestination != x.reconfigRaid5 &&
                       x.reconfigured == n;
            });
        if (hit != nullptr) {
            // Only a hit writes `*uid`. When no pass finds a record, the caller's value stays.
            CT_ParTo32BitsUid(c, *hit, uid, selector);
            return;
        }
        if (!s) return;
    }
}

void CT_GetMemberUid(ORVAPI_CONTEXT& context, uint32_t number, const CT_PARTITION& reference,
                     uint32_t* uid, bool strict) {
    // A failed cache load is thrown as its status, before the lock is taken.
    ORV_STATUS st = CT_LoadPartitionCache(context);
    if (st != ORV_STS_OK) throw st;
    // The search runs over the cached records while the lock is held.
    CPartitionCacheLock lock(context);
    const CPartitionCache& cache = lock.cache();
    CT_FindMemberUid(context, cache.records, cache.listCount, number, reference, uid, strict);
}

void CT_CopyCreationInfo(const void* partition196, ORV_CONTAINER_HEAD& r) {
    const auto* p = static_cast<const uint8_t*>(partition196);
    uint32_t t;
    // The time word is copied out rather than read through a cast, so it may sit at any alignment.
    // It is taken in host byte order.
    std::memcpy(&t, p + 8, 4);
    r.creationWord = p[4];
    r.creationExtra = p[6];
    // Byte 7 counts years from 1900, so 105 gives 2005.
    r.creationYear = static_cast<uint16_t>(p[7] + 1900);
    // Packed fields: month in bits 0-3, day in bits 4-8, hour in bits 10-15, minute in bits 16-21
    // and second in bits 22-27. For example, day 15 in month 3 has low bits 15<<4 | 3 = 0xF3.
    r.creationMonth = static_cast<uint8_t>(t & 0xF);
    r.creationDay = static_cast<uint8_t>((t >> 4) & 0x1F);
    r.creationHour = static_cast<uint8_t>((t >> 10) & 0x3F);
    r.creationMinute = static_cast<uint8_t>((t >> 16) & 0x3F);
    r.creationSecond = static_cast<uint8_t>((t >> 22) & 0x3F);
    std::memcpy(r.creationSerial, p + 12, 8);
}

}  // namespace ubo
