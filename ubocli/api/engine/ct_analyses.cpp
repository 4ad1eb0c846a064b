// Analyses over the partition cache: marking a drive's partitions dead,
// removing its dead partitions, and listing the containers that have
// partitions on a set of drives.
#include "ubocli/api/engine/ct_analyses.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace ubo {

namespace {

// Pause after marking a drive's partitions dead, in milliseconds (5 s).
constexpr uint32_t kSettleMs = 5000;
// Primary-type codes tested in `add`; CT_GetContainersOnDevices compares against the same values 2
// and 4.
constexpr uint32_t kMirror = 2, kRaid5 = 4;

// A record with kFlagLocked set is never acted on: `scan` and CT_RemoveDeadPartitions skip it and
// note that they saw it.
bool locked(const CT_PARTITION& r) {
    return (r.flags & kFlagLocked) != 0;
}

// Reads 4 bytes at byte offset `off` of the record through memcpy, so the offset needs no
// alignment and no declared field is involved.
uint32_t rawWord(const CT_PARTITION& r, size_t off) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + off, 4);
    return v;
}

// A related container: `present` is set only when `add` met the relation in a record, and it alone
// decides whether the renumbering pass uses this group.
struct Group {
    uint32_t number = 0, uid = 0, owner = 0;
    bool present = false;
};

// One container met on the listed drives.
struct Occurrence {
    // These hold the primary container's number, uid and owner until the renumbering pass in
    // CT_GetContainersOnDevices overwrites number and uid with a related container's.
    uint32_t number = 0, uid = 0, owner = 0, type = 0;
    // Taken from the last record added for this container; later cleared by type and by
    // uncommitted duplicates.
    bool committed = false;
    // One per record added, plus the other element bits counted when the occurrence is first
    // created.
    uint32_t members = 0;
    // `taken` marks an occurrence already written to an output, or folded into an earlier one with
    // the same number and owner.
    bool taken = false, incomplete = false;
    Group secondary, second55, first54, reconfigured79;
    // True when the record's pairSecondBase equals this container's own number (its secondary when
    // present); it selects second55 over first54.
    bool pointsBack = false;
};

// Starts at 0, so a call that leaves `uid` unwritten yields 0.
uint32_t parUid(ORVAPI_CONTEXT& c, const CT_PARTITION& r, uint32_t selector) {
    uint32_t uid = 0;
    CT_ParTo32BitsUid(c, r, &uid, selector);
    return uid;
}

uint32_t containerUid(ORVAPI_CONTEXT& c, uint32_t number) {
    uint32_t uid = 0;
    CT_GetContainerUid(c, number, &uid);
    return uid;
}

// Looks up the occurrence by primary container and owner adapter, or appends one, then refreshes
// it from `r`. Once `work` holds `capacity` entries, records of new containers are dropped without
// notice; this keeps the vector within the space the caller reserved.
void add(ORVAPI_CONTEXT& c, const CT_PARTITION& r, std::vector<Occurrence>& work, size_t capacity) {
    auto owner = static_cast<uint32_t>(r.ownerAdapterId);
    Occurrence* o = nullptr;
    for (Occurrence& x : work)
        if (x.number == r.primaryContainer && x.owner == owner) o = &x;
    if (o == nullptr) {
        if (work.size() >= capacity) return;  // the work area is full
        work.emplace_back();
        o = &work.back();
        for (uint32_t n = 0; n < 32; ++n)
            if ((r.elementMask >> n & 1) != 0 && n != r.parPrimaryOffset) {
                ++o->members;
                o->incomplete = true;
            }
        // When no other bit was counted, one member is still added if bit 6 of the word at byte 84
        // is set and the type is 4, or the type is 2 with element bit 0 set.
        if ((rawWord(r, 84) & (1u << 6)) != 0 && o->members == 0 &&
            (r.primaryType == kRaid5 || (r.primaryType == kMirror && (r.elementMask & 1) != 0))) {
            ++o->members;
            o->incomplete = true;
        }
    }
    // Each record overwrites committed, number, uid, owner and type, so the last record of the
    // container decides them.
    o->committed = (r.flags & kFlagCommitted) != 0;
    o->number = r.primaryContainer;
    o->uid = parUid(c, r, kUidPrimary);
    o->owner = owner;
    ++o->members;
    o->type = r.primaryType;
    // A group set by an earlier record is never cleared by a later one.
    if (r.secondaryType != 0)
        o->secondary = {r.secondaryContainer, parUid(c, r, kUidSecondary), owner, true};
    if (r.reconfigured != r.reconfigDestination)
        o->reconfigured79 = {r.reconfigured, parUid(c, r, kUidReconfigured), owner, true};
    if (r.pairFirst != r.pairSecond) {
        o->second55 = {r.pairSecond, containerUid(c, r.pairSecond), owner, true};
        o->first54 = {r.pairFirst, containerUid(c, r.pairFirst), owner, true};
        uint32_t self = o->secondary.present ? o->secondary.number : o->number;
        o->pointsBack = self == r.pairSecondBase;
    }
}

// Writes `id` when the output has room; false when it has not.
bool put(ORV_CONTAINER_ID* out, uint32_t size, uint32_t* count, const Occurrence& o) {
    // Size test in bytes for count+1 entries. With entries of s bytes, a buffer of 2s takes two
    // entries, and the third call returns false with the count left at 2.
    if (size_t{*count + 1} * sizeof(ORV_CONTAINER_ID) > size) return false;
    out[(*count)++] = {o.number, o.uid, o.owner};
    return true;
}

// Acts on the matching records; a locked one is noted in `sawLocked` and
// skipped, or thrown as 350 with `stopAtLocked`. Returns the matches.
template <class Match, class Act>
uint32_t scan(ORVAPI_CONTEXT& c, Match match, Act act, bool& sawLocked, bool stopAtLocked) {
    // The cache is loaded before the lock is taken. The lock object keeps the mutex until scan
    // returns or throws, so `act` always runs with it held.
    CT_LoadPartitionCache(c);
    CPartitionCacheLock lock(c);
    CPartitionCache& cache = lock.cache();
    uint32_t matches = 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (!match(r)) continue;
        if (locked(r)) {
            sawLocked = true;
            // Records matched earlier in the cache have already been acted on when this throw
            // leaves.
            if (stopAtLocked) throw ORV_STATUS{ORV_STS_PARTITION_LOCKED};
            continue;
        }
        act(r);
        ++matches;
    }
    // Only records that were acted on are counted; locked ones are not.
    return matches;
}

// The records of one partition: its drive, start and size.
auto atPlace(uint32_t cookie, uint32_t start, uint32_t count) {
    // Captures by value, so the predicate outlives the call. A match needs the exact drive,
    // starting sector and sector count.
    return [=](const CT_PARTITION& r) {
        return static_cast<uint32_t>(r.devCookie) == cookie && r.startingSector == start &&
               r.sectorCount == count;
    };
}

}  // namespace

void CT_SetDevicePartitionsDead(ORVAPI_CONTEXT& context, uint32_t cookie) {
    bool skipped = false;
    scan(
        context,
        [&](const CT_PARTITION& r) {
            return static_cast<uint32_t>(r.devCookie) == cookie && r.kind == kPartBoth;
        },
        [&](const CT_PARTITION& r) { CT_SetDead(context, r.primaryContainer, r.diskEntry); },
        skipped, false);
    // The sleep also happens when nothing matched, and it comes before the locked status, so the
    // unlocked partitions are marked and settled first.
    faos_Sleep(kSettleMs);
    if (skipped) throw ORV_STATUS{ORV_STS_PARTITION_LOCKED};
}

void CT_SetPartitionDead(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t start, uint32_t count) {
    bool skipped = false;
    uint32_t n = scan(
        context, atPlace(cookie, start, count),
        [&](const CT_PARTITION& r) { CT_SetDead(context, r.primaryContainer, r.diskEntry); },
        skipped, true);
    // 14 only when no record matched at all; a locked match has already thrown 350 inside `scan`.
    if (n == 0) throw ORV_STATUS{ORV_STS_PARTITION_NOT_FOUND};
    faos_Sleep(kSettleMs);
}

void CT_ZeroDevicePartitionAt(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t start,
                              uint32_t count) {
    bool skipped = false;
    uint32_t n = scan(
        context, atPlace(cookie, start, count),
        [&](const CT_PARTITION& r) { CT_ZeroParEntry(context, r.partitionId); }, skipped, true);
    if (n == 0) throw ORV_STATUS{ORV_STS_PARTITION_NOT_FOUND};
    // Runs after `scan` has returned and released the cache lock.
    CT_Reconfig(context, 0);
}

void CT_RemoveDeadPartitions(ORVAPI_CONTEXT& context, uint32_t cookie,
                             const ORV_FREE_SPACE* range) {
    bool lockedSeen = false;
    {
        CT_LoadPartitionCache(context);
        CPartitionCacheLock lock(context);
        CPartitionCache& cache = lock.cache();
        for (uint32_t i = 0; i < cache.listCount; ++i) {
            const CT_PARTITION& r = cache.records[i];
            if (static_cast<uint32_t>(r.devCookie) != cookie) continue;
            // The record's own slot bit is set in elementMask; the `< 32` test keeps the shift
            // defined.
            bool unusable =
                r.parPrimaryOffset < 32 && (r.elementMask >> r.parPrimaryOffset & 1) != 0;
            bool uncommitted = r.kind == kPartBoth && (r.flags & kFlagCommitted) == 0;
            if (!unusable && !uncommitted) continue;
            if (locked(r)) {
                lockedSeen = true;
                continue;
            }
            // Throwing here leaves entries cleared earlier in the loop as they are, and skips the
            // reconfiguration at the end.
            if (r.kind == kPartDead) throw ORV_STATUS{ORV_STS_DEVICE_INVALID};
            // `range` is in bytes. For example, starting sector 2048 must equal range->start
            // 1048576.
            if (range != nullptr && (uint64_t{r.startingSector} * 512 != range->start ||
                                     uint64_t{r.sectorCount} * 512 != range->size))
                continue;
            CT_ZeroParEntry(context, r.partitionId);
        }
    }
    // Reconfigures even when nothing was cleared; the locked status is raised only afterwards.
    CT_Reconfig(context, 0);
    if (lockedSeen) throw ORV_STATUS{ORV_STS_DEAD_PARTITION_LOCKED};
}

ORV_STATUS CT_GetContainersOnDevices(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID* devices,
                                     uint32_t deviceCount, ORV_CONTAINER_ID* first,
                                     uint32_t firstSize, uint32_t* firstCount,
                                     ORV_CONTAINER_ID* second, uint32_t secondSize,
                                     uint32_t* secondCount) {
    CT_LoadPartitionCache(context);
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    *firstCount = 0;
    *secondCount = 0;
    // Output sizes are byte counts, so the whole of each buffer is zeroed.
    if (first != nullptr) std::memset(first, 0, firstSize);
    if (second != nullptr) std::memset(second, 0, secondSize);
    std::vector<Occurrence> work;
    // Room for 48 occurrences per listed drive; for example, 2 drives give 96. Reserving this
    // space keeps `add` from reallocating.
    size_t capacity = size_t{deviceCount} * kOccurrencesPerDrive;
    work.reserve(capacity);
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        const ORV_DEVICE_ID* drive = nullptr;
        for (uint32_t d = 0; d < deviceCount && drive == nullptr; ++d)
            if (DeviceIdToDevCookie(context, devices[d]) == r.devCookie) drive = &devices[d];
        // A record counts only when it is on a listed drive owned by that drive's host adapter, is
        // not shadowed, and is not a space or dead-space kind.
        if (drive == nullptr || drive->hostAdapterId != static_cast<uint32_t>(r.ownerAdapterId) ||
            IsShadowedPartition(context, r) || r.kind == kPartSpace || r.kind == kPartDeadSpace)
            continue;
        add(context, r, work, capacity);
    }
    // Types 1, 3 and 8, and types 2 and 4 with more than one member, are marked uncommitted, which
    // sends them to `first` below.
    for (Occurrence& o : work)
        if (o.type == 1 || o.type == 3 || o.type == 8 ||
            ((o.type == 2 || o.type == 4) && o.members > 1))
            o.committed = false;
    for (Occurrence& o : work) {
        // Applied in order secondary, reconfigured, pair, so a later present group overrides an
        // earlier one.
        if (o.secondary.present) o.number = o.secondary.number, o.uid = o.secondary.uid;
        if (o.reconfigured79.present)
            o.number = o.reconfigured79.number, o.uid = o.reconfigured79.uid;
        if (o.second55.present) {
            const Group& g = o.pointsBack ? o.second55 : o.first54;
            o.number = g.number;
            o.uid = g.uid;
        }
    }
    // Compares the renumbered ids. Each later duplicate is taken, and the earlier occurrence
    // becomes uncommitted when any of its duplicates is.
    for (size_t i = 0; i < work.size(); ++i)
        for (size_t j = i + 1; j < work.size(); ++j)
            if (work[i].number == work[j].number && work[i].owner == work[j].owner) {
                if (!work[j].committed) work[i].committed = false;
                work[j].taken = true;
            }
    ORV_STATUS status = ORV_STS_OK;
    // An uncommitted occurrence is marked taken even when it did not fit, so it never falls into
    // `second`. Once one entry does not fit, every later one fails too, because all entries are
    // the same size.
    for (Occurrence& o : work)
        if (!o.taken && !o.committed) {
            if (first == nullptr || !put(first, firstSize, firstCount, o))
                status = ORV_STS_BUFFER_TOO_SMALL;
            o.taken = true;
        }
    for (const Occurrence& o : work)
        if (!o.taken && (second == nullptr || !put(second, secondSize, secondCount, o)))
            status = ORV_STS_BUFFER_TOO_SMALL;
    return status;
}

uint32_t CT_GetContainerUsage(ORVAPI_CONTEXT& context, uint32_t container) {
    // Local contexts ask the adapter for the usage. A remote one returns 0 when RemoteStub reports
    // OK, and otherwise throws that status.
    if (context.kind != kContextRemote) return faos_CtrGetUsage(context, container);
    ORV_STATUS st = RemoteStub();
    if (st != ORV_STS_OK) throw st;
    return 0;
}

}  // namespace ubo
