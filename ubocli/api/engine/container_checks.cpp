/*
 * Runs the rule checks a container must pass before it is changed: each asked bit of the 64-bit
 * mask is tested in a fixed order, and the status of the first rule that fails is the answer. A
 * Check object first applies the rules that need only the container number and host facts. It then
 * reads the adapter's container record to test its flags and engine type, and finally either
 * follows snapshot relations or scans the container's partitions and, for a multilevel container,
 * those of one member. Snapshot relations recurse through checkState with a narrowed mask and one
 * shared RelationWalk, and statuses thrown below are caught there and returned.
 */
#include "ubocli/api/engine/container_checks.h"

#include <cstring>
#include <utility>
#include <vector>

#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/task_list.h"

namespace ubo {

namespace {

// The statuses of the rules, in the order the check applies them.
enum : ORV_STATUS {
    kStsAboveHighest = 41,
    kStsNotFsNumber = 173,
    kStsFtDiskSet = 315,
    kStsDynamicDisk = 531,
    kStsDynamicNoPartitions = 529,
    kStsDynamicNoFsPartitions = 530,
    kStsSpanningVolume = 532,
    kStsFileSystemType2 = 386,
    kStsTaskRunning = 145,
    kStsClearRunning = 205,
    kStsImportantData = 93,
    kStsNetWare = 420,
    kStsConfigured = 153,
    kStsNoRoom = 175,
    kStsReadOnly = 143,
    kStsNotReadOnly = 144,
    kStsDamagedHidden = 406,
    kStsNotVolume = 151,
    kStsNotSnapshot = 185,
    kStsSnapshot = 186,
    kStsRaid5 = 223,
    kStsPassThrough = 356,
    kStsLocked = 42,
    kStsInUse = 547,
    kStsMultilevel = 107,
    kStsNotMultilevel = 141,
    kStsNoDeadPartition = 405,
    kStsInMultilevel = 142,
    kStsNoLeafPartition = 128,
    kStsBrokenMirrorSlave = 172,
    kStsNotMirror = 103,
    kStsNotRedundant = 180,
    kStsInSnapshot = 212,
    kStsSharedChannel = 508,
    kStsInvalidRecord = 61,
};

// Engine types of the container record.
enum : uint32_t {
    kEngineNone = 0,
    kEngineVolume = 1,
    kEngineMirror = 2,
    kEngineRaid5 = 4,
    kEngineSnapshotSource = 5,
    kEngineSnapshot = 6,
    kEngineReconfig = 7,
    kEnginePassThrough = 8,
};

// Container record offsets.
namespace crec {
constexpr size_t kSlots = 0, kFlags = 12, kIds = 20, kRelationA = 540, kRelationB = 544,
                 kRelationSeenFrom = 548;
constexpr uint32_t kHiddenMember = 0x80, kReadOnlyFlag = 0x10000000, kLockedFlag = 0x80000000;
// The number of 4-byte partition ids that fit in the record after offset 20; slot counts read from
// the adapter are clamped to it so the id reads stay inside the buffer.
constexpr uint32_t kMaxSlots = (kContainerInfoBytes - kIds) / 4;
}  // namespace crec
// Partition record offsets.
namespace prec {
constexpr size_t kStart = 24, kMemberNumber = 40, kKind = 48, kSnapshotA = 54, kSnapshotB = 55,
                 kDead = 64, kUsedInMultilevel = 76, kMirrorState = 100, kSlaveHalf = 104;
constexpr uint32_t kPlainPartition = 8;
}  // namespace prec
// The container-clear task's function code.
constexpr uint32_t kFunctionContainerClear = 3;
// The usage codes that mean the host keeps important data there.
constexpr uint32_t kUsageNtfs = 7, kUsageFat = 8, kUsageHpfs = 9, kUsageNetWare = 11,
                   kUsageOpen = 13;
constexpr uint32_t kOsTypeWithFileSystems = 1;
constexpr uint32_t kFileSystemEntryBytes = 48, kFileSystemTypeWord = 44,
                   kFileSystemListBytes = 8192;
constexpr uint32_t kSharedSectionWord = 22;
// The snapshot relation is checked with these rules only.
constexpr uint64_t kFirstRelationMask = 0x43240, kSecondRelationMask = 0x40040;
constexpr uint32_t kTaskRecordsAsked = 64;

// memcpy reads the field at any byte offset without alignment or aliasing concerns; the value is
// taken in host byte order.
uint32_t u32(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
uint16_t u16(const uint8_t* p, size_t off) {
    uint16_t v;
    std::memcpy(&v, p + off, 2);
    return v;
}

// The container facts of the host system. Dynamic-disk details exist only
// for a dynamic disk; the file-system list is not available on this host.
bool hostFtDiskMember(ORVAPI_CONTEXT& c, uint32_t number) {
    return faos_GetFtDiskState(c.handle, number) != 0;
}
struct DynamicDiskFacts {
    uint32_t first = 0, isDynamic = 0, third = 0, fourth = 0;
};
// Only isDynamic is filled; the other fields keep their zero defaults, so with these facts the
// partition, file-system-partition and spanning-volume rules of beforeRecord pass.
DynamicDiskFacts hostDynamicDiskFacts(ORVAPI_CONTEXT& c, uint32_t number) {
    DynamicDiskFacts f;
    f.isDynamic = CtrIsDynamicDisk(c.handle, number);
    return f;
}
// Always answers not-on-this-OS, so beforeRecord returns that status whenever the type-2
// file-system rule is asked on a host of OS type 1.
ORV_STATUS hostFileSystems(ORVAPI_CONTEXT&, uint32_t, uint8_t*, uint32_t) {
    return ORV_STS_NOT_ON_THIS_OS;
}

// A remote context answers with the OS type of the remote system, not the local one.
uint32_t hostOsType(const ORVAPI_CONTEXT& c) {
    return c.kind == kContextRemote ? c.generalInformation.remoteOsType
                                    : c.generalInformation.osType;
}

// What one check follows of snapshot relations: the containers on the chain
// from the first one checked, and those already answered for with the rules
// asked (a container that two relations reach is checked once).
struct RelationWalk {
    // Container numbers from the first checked down to the one being followed; a relation that
    // reaches one of them is a cycle.
    std::vector<uint32_t> chain;
    // Each container that already passed, with the rules it passed; a later visit asking only a
    // subset of those rules is skipped.
    std::vector<std::pair<uint32_t, uint64_t>> answered;
};

ORV_STATUS checkState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask, uint32_t* exists,
                      RelationWalk* walk);

struct Check {
    Check(ORVAPI_CONTEXT& context, uint32_t n, uint64_t m, uint32_t* e, RelationWalk* w)
        : c(context), number(n), mask(m), exists(e), walk(w) {}
    ORVAPI_CONTEXT& c;
    uint32_t number;
    uint64_t mask;
    uint32_t* exists;
    // The relations followed to reach this container; null for the first.
    RelationWalk* walk;

    bool asked(uint64_t bits) const { return (mask & bits) != 0; }

    // The usage is queried at most once per Check, so the important-data, NetWare and in-use rules
    // share one answer.
    uint32_t usage() {
        if (!usageRead_) {
            usage_ = CT_GetContainerUsage(c, number);
            usageRead_ = true;
        }
        return usage_;
    }

    ORV_STATUS run();

  private:
    ORV_STATUS beforeRecord();
    ORV_STATUS byRecord(const uint8_t* rec, uint32_t type);
    ORV_STATUS snapshotRelation(const uint8_t* rec);
    ORV_STATUS partitions(const uint8_t* rec, uint32_t type);

    uint32_t usage_ = 0;
    bool usageRead_ = false;
};

ORV_STATUS Check::beforeRecord() {
    const ORV_GENERAL_INFO& gi = c.generalInformation;
    // Runs before anything else, so a number out of range fails without asking the adapter.
    if (!IsContainerNumber(gi, number)) return kStsAboveHighest;
    if (asked(pck::kFileSystemNumber) && number >= gi.containerCountWord) {
        *exists = 0;
        return kStsNotFsNumber;
    }
    if (asked(pck::kNotFtDiskSet) && hostFtDiskMember(c, number)) return kStsFtDiskSet;
    // Each dynamic-disk rule asks for the facts on its own.
    constexpr struct {
        uint64_t bit;
        ORV_STATUS status;
    } kDynamic[] = {{pck::kNotDynamicDisk, kStsDynamicDisk},
                    {pck::kDynamicNoPartitions, kStsDynamicNoPartitions},
                    {pck::kDynamicNoFsPartitions, kStsDynamicNoFsPartitions},
                    {pck::kNoSpanningVolume, kStsSpanningVolume}};
    // Facts are fetched again for each asked rule; the first rule that fails stops the loop.
    for (const auto& rule : kDynamic) {
        if (!asked(rule.bit)) continue;
        DynamicDiskFacts f = hostDynamicDiskFacts(c, number);
        bool fails = rule.bit == pck::kNotDynamicDisk          ? f.isDynamic != 0
                     : rule.bit == pck::kDynamicNoPartitions   ? f.fourth != 0
                     : rule.bit == pck::kDynamicNoFsPartitions ? f.third != 0
                                                               : f.first > 1;
        if (fails) return rule.status;
    }
    if (asked(pck::kNoFileSystemType2) && hostOsType(c) == kOsTypeWithFileSystems) {
        std::vector<uint8_t> list(kFileSystemListBytes, 0);
        ORV_STATUS st = hostFileSystems(c, number, list.data(), kFileSystemListBytes);
        if (st != ORV_STS_OK) return st;
        uint32_t n = u32(list.data(), 0);
        // At most (8192 - 4) / 48 = 170 entries fit after the count word, so a larger count from
        // the host is cut there.
        uint32_t fit = (kFileSystemListBytes - 4) / kFileSystemEntryBytes;
        for (uint32_t i = 0; i < n && i < fit; ++i)
            if (u32(list.data(), 4 + i * kFileSystemEntryBytes + kFileSystemTypeWord) == 2)
                return kStsFileSystemType2;
    }
    // With kNoTask asked, any task on the container fails; otherwise only a task with the clear
    // function fails.
    if (asked(pck::kNoTask | pck::kNoClearTask)) {
        std::vector<ORV_TASK_RECORD> tasks(kTaskRecordsAsked);
        uint32_t n = AIF_GetJobsForContainer(c, number, tasks.data(), kTaskRecordsAsked);
        if (n != 0) {
            if (asked(pck::kNoTask)) return kStsTaskRunning;
            // The count may exceed the 64 records asked for, so the scan is bounded by both.
            for (uint32_t i = 0; i < n && i < kTaskRecordsAsked; ++i)
                if (tasks[i].function == kFunctionContainerClear) return kStsClearRunning;
        }
    }
    if (asked(pck::kNoImportantData)) {
        uint32_t u = usage();
        if (u == kUsageNtfs || u == kUsageFat || u == kUsageHpfs || u == kUsageNetWare ||
            u == kUsageOpen)
            return kStsImportantData;
    }
    if (asked(pck::kNotNetWare) && usage() == kUsageNetWare) return kStsNetWare;
    return ORV_STS_OK;
}

ORV_STATUS Check::byRecord(const uint8_t* rec, uint32_t type) {
    const ORV_GENERAL_INFO& gi = c.generalInformation;
    uint32_t flags = u32(rec, crec::kFlags);
    bool readOnly = (flags & crec::kReadOnlyFlag) != 0;
    // Reaching this point means the record was read, so a container that must not be configured
    // always fails here.
    if (asked(pck::kNotConfigured)) return kStsConfigured;
    if (asked(pck::kRoomForPartition) && u32(rec, crec::kSlots) == gi.maxPartitions)
        return kStsNoRoom;
    // A snapshot counts as read-only even without the read-only flag.
    if (asked(pck::kNotReadOnly) && (readOnly || type == kEngineSnapshot)) return kStsReadOnly;
    if (asked(pck::kReadOnly) && !readOnly) return kStsNotReadOnly;
    if (asked(pck::kNotDamagedHiddenMember) && (flags & crec::kHiddenMember) != 0)
        return kStsDamagedHidden;
    if (asked(pck::kVolumeSet) && type != kEngineVolume) return kStsNotVolume;
    bool snapshotKind = type == kEngineSnapshotSource || type == kEngineSnapshot;
    if (asked(pck::kSnapshot) && !snapshotKind) return kStsNotSnapshot;
    if (asked(pck::kNotSnapshot) && snapshotKind) return kStsSnapshot;
    if (asked(pck::kNotRaid5) && type == kEngineRaid5) return kStsRaid5;
    if (asked(pck::kNotPassThrough) && type == kEnginePassThrough) return kStsPassThrough;
    if (asked(pck::kNotLocked) && (flags & crec::kLockedFlag) != 0) return kStsLocked;
    if (asked(pck::kNotInUse) && usage() == kUsageOpen) return kStsInUse;
    // Snapshot kinds go to the relation walk and a reconfiguration container passes here; neither
    // has its partitions scanned.
    if (snapshotKind) return snapshotRelation(rec);
    if (type == kEngineReconfig) return ORV_STS_OK;
    return partitions(rec, type);
}

// A container of a snapshot relation answers for the two containers the
// relation joins, the one it is seen from first. A relation that comes back
// to a container on the chain that led to it (a snapshot that is its own
// source or backing, two that back each other) makes the adapter's records
// invalid; so does a chain longer than the API has container numbers, which
// bounds the walk whatever the adapter answers.
ORV_STATUS Check::snapshotRelation(const uint8_t* rec) {
    // Any snapshot kind counts as multilevel for this rule.
    if (asked(pck::kNotMultilevel)) return kStsMultilevel;
    RelationWalk first;
    // A top-level check has no walk, so a local one is used and seeded with this container's
    // number.
    RelationWalk& w = walk != nullptr ? *walk : first;
    if (w.chain.empty()) w.chain.push_back(number);
    const auto follow = [&](uint32_t n, uint64_t m) -> ORV_STATUS {
        for (uint32_t on : w.chain)
            if (on == n) return kStsInvalidRecord;
        // Bounds the recursion at the API's container count even without a cycle.
        if (w.chain.size() >= kApiContainerLimit) return kStsInvalidRecord;
        for (const auto& [done, rules] : w.answered)
            if (done == n && (m & ~rules) == 0) return ORV_STS_OK;
        w.chain.push_back(n);
        // The same exists pointer is passed on, so a related container that is not found also
        // clears the caller's flag.
        const ORV_STATUS st = checkState(c, n, m, exists, &w);
        w.chain.pop_back();
        if (st == ORV_STS_OK) w.answered.emplace_back(n, m);
        return st;
    };
    // When this container is the one the relation is seen from, A is followed first, else B. The
    // first gets only kNoTask, kNotBrokenMirrorSlave, kMirrorSet, kRedundant and kNoClearTask of
    // the mask, and the second only kNoTask and kNoClearTask. With a mask of 0 a related container
    // must still be a valid, existing number.
    uint32_t a = u32(rec, crec::kRelationA), b = u32(rec, crec::kRelationB);
    bool seenFromThis = number == u32(rec, crec::kRelationSeenFrom);
    uint32_t one = seenFromThis ? a : b, other = seenFromThis ? b : a;
    ORV_STATUS st = follow(one, mask & kFirstRelationMask);
    if (st != ORV_STS_OK) return st;
    return follow(other, mask & kSecondRelationMask);
}

ORV_STATUS Check::partitions(const uint8_t* rec, uint32_t type) {
    uint8_t part[kPartitionEntryBytes] = {};
    uint8_t notedRec[kContainerInfoBytes] = {};
    uint32_t notedType = kEngineNone;
    bool multilevel = false, dead = false;
    uint32_t slots = u32(rec, crec::kSlots);
    if (slots > crec::kMaxSlots) slots = crec::kMaxSlots;
    for (uint32_t i = 0; i < slots; ++i) {
        uint32_t id = u32(rec, crec::kIds + 4 * i);
        if (id == 0) continue;
        CT_ReadPartitionRecord(c, id, part);
        // An entry at sector 0 whose kind is not a plain partition stands for a member container.
        bool member =
            u32(part, prec::kStart) == 0 && u32(part, prec::kKind) != prec::kPlainPartition;
        if (member) {
            multilevel = true;
            uint32_t n = u32(part, prec::kMemberNumber);
            uint8_t memberRec[kContainerInfoBytes];
            uint32_t memberType = kEngineNone;
            // A member number the adapter does not report is skipped.
            if (CT_GetContainerInfo(c, n, memberRec, &memberType) == 0) continue;
            // A zero-sized query asks only for the task count of the member.
            if (asked(pck::kNoTask) && AIF_GetJobsForContainer(c, n, nullptr, 0) != 0)
                return kStsTaskRunning;
            // The noted member is replaced while its type is none, mirror or RAID 5; members
            // mirror, volume, RAID 5 leave volume noted.
            if (notedType == kEngineNone || notedType == kEngineMirror ||
                notedType == kEngineRaid5) {
                std::memcpy(notedRec, memberRec, sizeof notedRec);
                notedType = memberType;
            }
            continue;
        }
        // A plain partition after a member makes the record unusable as a container.
        if (multilevel) return ORV_STS_CONTAINER_NOT_FOUND;
        // Without the dead-partition rule the scan stops at the first plain partition, which stays
        // in part for the rules below.
        if (!asked(pck::kHasDeadPartitions)) break;
        if (u32(part, prec::kDead) != 0) dead = true;
    }
    if (asked(pck::kNotMultilevel) && multilevel) return kStsMultilevel;
    if (asked(pck::kMustBeMultilevel) && !multilevel) return kStsNotMultilevel;
    if (asked(pck::kHasDeadPartitions) && !dead) return kStsNoDeadPartition;
    // For a non-multilevel container this reads the last partition record the loop read; with no
    // slots the buffer is all zeros and the rule passes.
    if (asked(pck::kNotInMultilevel) && !multilevel && u16(part, prec::kUsedInMultilevel) != 0)
        return kStsInMultilevel;
    if (multilevel) {
        // The rules below look at the member's first partition.
        uint32_t first = 0, memberSlots = u32(notedRec, crec::kSlots);
        if (memberSlots > crec::kMaxSlots) memberSlots = crec::kMaxSlots;
        // The first nonzero id of the noted member's record is its first partition.
        for (uint32_t i = 0; i < memberSlots && first == 0; ++i)
            first = u32(notedRec, crec::kIds + 4 * i);
        // A member with no partition leaves no leaf to test, and the container is reported as
        // unusable.
        if (first == 0) {
            *exists = 0;
            return kStsNoLeafPartition;
        }
        CT_ReadPartitionRecord(c, first, part);
    } else {
        // Without members, the type rules below apply to the container's own engine type.
        notedType = type;
    }
    // States 3 and 4 with this container's number in the slave-half field fail the rule.
    if (asked(pck::kNotBrokenMirrorSlave) && notedType == kEngineMirror) {
        uint32_t state = u32(part, prec::kMirrorState);
        if ((state == 3 || state == 4) && number == u16(part, prec::kSlaveHalf))
            return kStsBrokenMirrorSlave;
    }
    if (asked(pck::kMirrorSet) && notedType != kEngineMirror) return kStsNotMirror;
    if (asked(pck::kRedundant) && notedType != kEngineMirror && notedType != kEngineRaid5)
        return kStsNotRedundant;
    if (asked(pck::kNotInSnapshot) && (part[prec::kSnapshotB] != 0 || part[prec::kSnapshotA] != 0))
        return kStsInSnapshot;
    if (asked(pck::kNotSharedChannel)) {
        ORV_DISKSET_INFO section{};
        CT_GetCachedContainerInfo(c, number, &section);
        uint32_t words[38];
        // The cached section is read as 32-bit words; word 22 equal to 1 with either of the first
        // two words nonzero fails the rule.
        std::memcpy(words, &section, sizeof words);
        if (words[kSharedSectionWord] == 1 && (words[0] != 0 || words[1] != 0))
            return kStsSharedChannel;
    }
    return ORV_STS_OK;
}

ORV_STATUS Check::run() {
    *exists = 1;
    ORV_STATUS st = beforeRecord();
    if (st != ORV_STS_OK) return st;
    uint8_t rec[kContainerInfoBytes] = {};
    uint32_t type = kEngineNone;
    // The record read comes only after every rule of beforeRecord has passed.
    if (CT_GetContainerInfo(c, number, rec, &type) == 0) {
        *exists = 0;
        return ORV_STS_CONTAINER_NOT_FOUND;
    }
    return byRecord(rec, type);
}

ORV_STATUS checkState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask, uint32_t* exists,
                      RelationWalk* walk) {
    // A status thrown anywhere below comes back as the answer; exceptions of other types are not
    // caught.
    try {
        Check check(context, container, mask, exists, walk);
        return check.run();
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

}  // namespace

ORV_STATUS PCK_CheckContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask,
                                   uint32_t* exists) {
    uint32_t ignored = 0;
    // A null exists pointer is replaced by a local, and the null walk marks this as the first
    // container of any relation walk.
    return checkState(context, container, mask, exists != nullptr ? exists : &ignored, nullptr);
}

bool PCK_ValidateContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask,
                                bool quiet) {
    uint32_t exists = 1;
    ORV_STATUS st = PCK_CheckContainerState(context, container, mask, &exists);
    // A pass answers false; with quiet set, a missing container answers false and any other
    // failure true, such as a running task.
    if (st == ORV_STS_OK) return false;
    if (!quiet) throw st;
    return exists != 0;
}

void CheckContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint32_t maskLow,
                         uint32_t maskHigh) {
    // The high word supplies bits 32 and up: maskHigh 1 with maskLow 0x40 asks kNotDynamicDisk and
    // kNoTask.
    PCK_ValidateContainerState(context, container, uint64_t{maskHigh} << 32 | maskLow, false);
}

}  // namespace ubo
