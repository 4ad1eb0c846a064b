// Building a container's information record from the container engine's
// own records: the container record (type, size, flags, member partitions,
// relation words) and each member's partition record (drive, region,
// mirror and reconfiguration numbers, creation stamp).
#include "ubocli/api/container_info.h"

#include <cstring>
#include <vector>

#include "ubocli/api/adapter_commands.h"
#include "ubocli/api/call_frame.h"
#include "ubocli/api/container_checks.h"
#include "ubocli/api/ct_analyses.h"
#include "ubocli/api/ct_operations.h"
#include "ubocli/api/ct_partitions.h"
#include "ubocli/api/ctr_exposure.h"
#include "ubocli/api/device_services.h"
#include "ubocli/api/drovan_backend.h"
#include "ubocli/api/orv_status.h"
#include "ubocli/api/partition_cache.h"
#include "ubocli/api/scsi_bus.h"

namespace ubo {

namespace {

// The engine's container record.
constexpr size_t kSlots = 0, kSectorsLow = 4, kSectorsHigh = 8, kFlags = 12, kMemberIds = 20,
                 kChunkSectors = 532, kRelations = 540, kDeadSnapshot = 561;
// Member ids are 4-byte words starting at offset 20, and the chunk word starts at 532, so (532 -
// 20) / 4 = 128 ids fit. Slot counts read from a record are clamped to this value, so member loops
// stay inside the id array.
constexpr uint32_t kMaxSlots = 128;  // member ids that fit between 20 and 532
// Bits of the flag word at offset 12. The read-only and locked bits are copied straight into the
// result. The no-detail bit makes build skip reading reconfiguration roles from the first member's
// partition record.
constexpr uint32_t kFlagNoDetail = 1u << 7, kFlagReadOnly = 1u << 28, kFlagLocked = 1u << 31;

// The engine's partition record.
constexpr size_t kPCreationWord = 4, kPCreationExtra = 6, kPYear = 7, kPTime = 8, kPSerial = 12,
                 kPStart = 24, kPSectors = 28, kPDrive = 40, kPKind = 48, kPPrimary = 52,
                 kPOwner1 = 54, kPOwner2 = 55, kPMember1 = 58, kPMember2 = 59, kPMemberWord = 62,
                 kPSecondary = 72, kPReconfig = 79, kPFlags = 84, kPSource = 90, kPDestination = 91,
                 kPState = 100, kPPartner = 104, kPTemporary = 106, kPSecondaryPartner = 108,
                 kPCopy = 142, kPRaid5 = 143;
// A partition record with start 0 counts as a container member only when its kind word is not 8. A
// record with kind 8 stays a plain partition even when it starts at sector 0.
constexpr uint32_t kPlainPartition = 8;
// A mirror counts as in sync only when both 0x40 and 0x4000 are set. A RAID5 container checks 0x40
// alone.
constexpr uint32_t kPFlagSynced = 0x40, kPFlagAttention = 0x80, kPFlagSingleMirror = 0x100,
                   kPFlagSyncedToo = 0x4000;

// Engine container types.
enum : uint32_t {
    // build accepts only engine types 1 to 8. extendedType also maps types 9 to 13, which can come
    // back as a snapped container's target type.
    kEngVolume = 1,
    kEngMirror = 2,
    kEngStripe = 3,
    kEngRaid5 = 4,
    kEngSnapped = 5,
    kEngSnapshot = 6,
    kEngReconfig = 7,
    kEngLegacy = 8,
};
// mirrorStateOf turns record states 1 to 4 into these values, and 0 means no known state.
// kMirrorSingle is given only to a one-member volume whose partition carries the single-mirror
// flag.
constexpr uint32_t kMirrorNormal = 4, kMirrorCreating = 1, kMirrorBroken = 2, kMirrorMerging = 3,
                   kMirrorSingle = 5;
// kUsageStart holds the usage field until the engine's own usage is read. A snapshot whose byte at
// offset 561 is set reports kUsageDeadSnapshot. A container that passes the not-in-multilevel
// check reports kUsageInMultilevel.
constexpr uint32_t kUsageDeadSnapshot = 6, kUsageStart = 3, kUsageInMultilevel = 0;
constexpr uint32_t kKindMissing = 1;
// Marks a container id field that names no container. memberTypes also uses it as the "no member
// seen yet" value.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;

// memcpy reads at any offset with no alignment requirement. The value comes out in host byte
// order.
uint32_t rd32(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
uint16_t rd16(const uint8_t* p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}

// Wraps one raw partition record. When isContainer holds, the drive word holds a container number
// rather than a drive, and both extendedType and build read it that way.
struct Partition {
    uint8_t raw[kPartitionEntryBytes];
    uint32_t flags() const { return rd32(raw, kPFlags); }
    uint32_t start() const { return rd32(raw, kPStart); }
    int32_t drive() const { return static_cast<int32_t>(rd32(raw, kPDrive)); }
    bool isContainer() const { return start() == 0 && rd32(raw, kPKind) != kPlainPartition; }
};

Partition readPartition(ORVAPI_CONTEXT& c, uint32_t id) {
    Partition p;
    CT_ReadPartitionRecord(c, id, p.raw);
    return p;
}

void setId(ORVAPI_CONTEXT& c, ORV_CONTAINER_ID& id, uint32_t number) {
    FillContainerId(c, number, id);
}

// The record's numbering differs from the reported one. Record state 3 becomes merging (3) and
// record state 4 becomes broken (2). Any state outside 1 to 4 gives 0, which makes build report a
// mirror as not found.
uint32_t mirrorStateOf(uint32_t recordState) {
    switch (recordState) {
        case 1:
            return kMirrorNormal;
        case 2:
            return kMirrorCreating;
        case 3:
            return kMirrorMerging;
        case 4:
            return kMirrorBroken;
        default:
            return 0;
    }
}

// The time word packs month in bits 0-3, day in bits 4-8, hour in bits 10-15, minute in bits 16-21
// and second in bits 22-27; bit 9 is not read. The year byte counts from 1900. build calls this
// for every present member, so the stamp of the last present member is the one kept.
void copyCreation(const Partition& p, ORV_CONTAINER_INFO& r) {
    const uint32_t t = rd32(p.raw, kPTime);
    r.creationWord = p.raw[kPCreationWord];
    r.creationExtra = p.raw[kPCreationExtra];
    r.creationYear = static_cast<uint16_t>(p.raw[kPYear] + 1900);
    r.creationMonth = static_cast<uint8_t>(t & 0xF);
    r.creationDay = static_cast<uint8_t>((t >> 4) & 0x1F);
    r.creationHour = static_cast<uint8_t>((t >> 10) & 0x3F);
    r.creationMinute = static_cast<uint8_t>((t >> 16) & 0x3F);
    r.creationSecond = static_cast<uint8_t>((t >> 22) & 0x3F);
    std::memcpy(r.creationSerial, p.raw + kPSerial, 8);
}

// The extended type of a container of engine type `engine` from the
// engine types of its members' containers.
uint32_t extendedType(ORVAPI_CONTEXT& c, uint32_t engine, const uint8_t* rec, int depth = 0) {
    // Finds the engine type shared by all member containers. An empty slot or a failed lookup
    // after the first member counts as type 0, and any mismatch turns the result into 0 for good.
    // With zero slots the result stays kNoNumber, which the callers map to 22.
    auto memberTypes = [&](uint32_t& common) -> bool {  // false: first member is a plain partition
        const uint32_t slots = rd32(rec, kSlots) < kMaxSlots ? rd32(rec, kSlots) : kMaxSlots;
        common = kNoNumber;
        for (uint32_t i = 0; i < slots; ++i) {
            const uint32_t pid = rd32(rec, kMemberIds + 4 * i);
            uint32_t t = 0;
            if (pid != 0) {
                Partition p = readPartition(c, pid);
                if (!p.isContainer()) {
                    if (i == 0) return false;
                } else {
                    uint8_t sub[kContainerInfoBytes];
                    // The member's drive word is the number of the container it stands for. A zero
                    // return means that container is not reported.
                    if (CT_GetContainerInfo(c, static_cast<uint32_t>(p.drive()), sub, &t) == 0) {
                        if (i == 0) return false;
                        t = 0;
                    }
                }
            }
            if (common == kNoNumber)
                common = t;
            else if (common != t)
                common = 0;
        }
        return true;
    };
    uint32_t t = 0;
    switch (engine) {
        case kEngVolume:
            // A volume whose first member is a plain partition is type 3. Otherwise the shared
            // member type decides: for example, all members being mirrors (2) gives 15, and mixed
            // members (0) give 22.
            if (!memberTypes(t)) return 3;
            return t == 1 ? 20 : t == 2 ? 15 : t == 3 ? 17 : t == 4 ? 19 : t == 13 ? 18 : 22;
        case kEngMirror:
            return 1;
        case kEngStripe:
            if (!memberTypes(t)) return 2;
            return t == 2 ? 13 : t == 3 ? 14 : t == 4 ? 26 : 22;
        case kEngRaid5:
            return 4;
        case kEngSnapped:
        case kEngSnapshot: {
            // A snapped container looks at relation word 0 and a snapshot container looks at word
            // 1. The result is the extended type of that container, followed one level deep only;
            // a second level, or a failed lookup, gives 6.
            const uint32_t other = rd32(rec, kRelations + (engine == kEngSnapped ? 0 : 4));
            uint8_t sub[kContainerInfoBytes];
            uint32_t subType = 0;
            if (depth > 0 || CT_GetContainerInfo(c, other, sub, &subType) == 0) return 6;
            return extendedType(c, subType, sub, depth + 1);
        }
        // Types above 8 reach this switch only through the snapshot recursion above, because build
        // rejects them.
        case 7:
            return 16;
        case 8:
            return 21;
        case 9:
            return 9;
        case 10:
            return 13;
        case 11:
            return 14;
        case 12:
            return 15;
        case 13:
            return 11;
        default:
            return 22;
    }
}

// Builds container `n` into `r` (room for `slots` entries). 11 when the
// container is not reported.
ORV_STATUS build(ORVAPI_CONTEXT& c, uint32_t n, std::vector<uint8_t>& buffer) {
    uint8_t rec[kContainerInfoBytes];
    uint32_t engine = 0;
    // A zero return means there is no container n. The enumerate loop in OrvGetContainerInfo skips
    // over this status.
    if (CT_GetContainerInfo(c, n, rec, &engine) == 0) return ORV_STS_CONTAINER_NOT_FOUND;
    const uint32_t slots = rd32(rec, kSlots) < kMaxSlots ? rd32(rec, kSlots) : kMaxSlots;
    // The buffer is zero-filled, so unset fields read 0. It has room for five entries beyond the
    // slot count, because a reconfiguration container appends up to five relation entries.
    buffer.assign(kContainerInfoHeadBytes + sizeof(ORV_PARTITION_ENTRY) * (slots + 5), 0);
    auto& r = *reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    setId(c, r.id, n);
    // Relation ids start as kNoNumber so that a relation never set reads as "no container" rather
    // than container 0.
    for (ORV_CONTAINER_ID* id : {&r.reconfigContainer, &r.sourceContainer, &r.destinationContainer,
                                 &r.copyContainer, &r.temporaryContainer, &r.raid5Container,
                                 &r.otherContainer, &r.ownerContainer, &r.snapshotContainer})
        id->number = kNoNumber;
    r.usage = kUsageStart;
    r.osDiskNumber = -1;
    r.maximumExtension = ~uint64_t{0};
    const uint32_t flags = rd32(rec, kFlags);
    const uint32_t* relations = nullptr;
    // The five relation words start at offset 540. Snapped containers use words 0 and 3, snapshots
    // use words 1 and 2, and reconfiguration containers use all five.
    uint32_t rel[5];
    for (int i = 0; i < 5; ++i) rel[i] = rd32(rec, kRelations + 4 * i);
    relations = rel;
    auto member = [&](uint32_t i) { return rd32(rec, kMemberIds + 4 * i); };
    // Types outside 1 to 8 are rejected after the id is filled in. This status is not "not found",
    // so an enumeration stops here and returns it.
    if (engine < kEngVolume || engine > kEngLegacy) {
        r.type = 22;
        return ORV_STS_UNKNOWN_CONTAINER_TYPE;
    }
    r.readOnly = (flags & kFlagReadOnly) != 0;
    r.locked = (flags & kFlagLocked) != 0;
    // The 64-bit sector count is split over two words and turned into bytes. For example, low 0
    // and high 1 give 2^32 sectors, which is 2^41 bytes.
    r.size = (rd32(rec, kSectorsLow) | uint64_t{rd32(rec, kSectorsHigh)} << 32) * 512;
    // Legacy containers never set noPartitionDetail, so their first member's partition record is
    // still read for reconfiguration roles.
    if (engine != kEngLegacy) r.noPartitionDetail = (flags & kFlagNoDetail) != 0;
    r.extendedType = extendedType(c, engine, rec);
    // The chunk is given in sectors and computed in 32 bits. For example, 128 sectors become 65536
    // bytes.
    const uint32_t chunk = rd32(rec, kChunkSectors) * 512;
    auto readName = [&] {
        // When the name cannot be read, the first two bytes are cleared so the name reads as
        // empty.
        if (CT_ReadName(c, n, r.name) != ORV_STS_OK) r.name[0] = r.name[1] = 0;
    };
    switch (engine) {
        case kEngVolume:
            r.type = 3;
            if (slots == 1 && member(0) != 0 &&
                (readPartition(c, member(0)).flags() & kPFlagSingleMirror) != 0)
                r.type = 1, r.mirrorState = kMirrorSingle;
            break;
        case kEngMirror: {
            // The first nonzero id among members 0 and 1 is used. If both are zero, the switch is
            // left with type 0 and the shared member listing below still runs.
            const uint32_t pid = member(0) != 0 ? member(0) : (slots > 1 ? member(1) : 0);
            if (pid == 0) break;
            Partition p = readPartition(c, pid);
            r.type = 1;
            r.mirrorState = mirrorStateOf(rd32(p.raw, kPState));
            r.outOfSync = !((p.flags() & kPFlagSynced) && (p.flags() & kPFlagSyncedToo));
            r.needsAttention = (p.flags() & kPFlagAttention) != 0;
            // For a broken or merging mirror on a real partition, the record's primary and partner
            // words say which side container n is. Matching the primary gives side 0, matching the
            // partner gives side 1, and matching neither clears the state so the container is
            // reported not found.
            if ((r.mirrorState == kMirrorBroken || r.mirrorState == kMirrorMerging) &&
                p.start() != 0) {
                if (rd16(p.raw, kPPrimary) == n) {
                    r.secondary = 0;
                    setId(c, r.otherContainer, rd16(p.raw, kPPartner));
                } else if (rd16(p.raw, kPPartner) == n) {
                    r.secondary = 1;
                    setId(c, r.otherContainer, rd16(p.raw, kPPrimary));
                } else {
                    r.mirrorState = 0;
                }
            }
            if (r.mirrorState == 0) return ORV_STS_CONTAINER_NOT_FOUND;
            break;
        }
        case kEngStripe:
            r.type = 2;
            r.chunkSize = chunk;
            break;
        case kEngRaid5:
            r.type = 4;
            r.chunkSize = chunk;
            if (member(0) != 0) {
                Partition p = readPartition(c, member(0));
                r.outOfSync = (p.flags() & kPFlagSynced) == 0;
                // Here attention comes from the top bit of the first state byte. Mirrors use flag
                // bit 0x80 instead.
                r.needsAttention = (p.raw[kPState] & 0x80) != 0;
            }
            break;
        case kEngSnapped:
        case kEngSnapshot: {
            const bool snapped = engine == kEngSnapped;
            // Type equals the engine type, 5 or 6. The single entry names the related container.
            // This path returns early, so it skips the member listing, the task check and the
            // existence check.
            r.type = engine;
            r.count = 1;
            setId(c, r.entries[0].container, relations[snapped ? 0 : 1]);
            setId(c, r.snapshotContainer, relations[snapped ? 3 : 2]);
            r.chunkSize = chunk;
            r.usage = !snapped && rec[kDeadSnapshot] != 0 ? kUsageDeadSnapshot
                                                          : CT_GetContainerUsage(c, n);
            CT_GetDelay(c, n, &r.ioDelay);
            CT_GetCachedContainerInfo(c, n,
                                      reinterpret_cast<ORV_DISKSET_INFO*>(r.containerSection));
            readName();
            return ORV_STS_OK;
        }
        case kEngReconfig: {
            r.type = 16;
            r.reconfigRole = 1;
            r.usage = CT_GetContainerUsage(c, n);
            CT_GetDelay(c, n, &r.ioDelay);
            CT_GetCachedContainerInfo(c, n,
                                      reinterpret_cast<ORV_DISKSET_INFO*>(r.containerSection));
            r.taskRunning = 1;
            // Walking i from 4 down to 0, relation word 4 fills raid5Container, then 3 temporary,
            // 2 copy, 1 destination and 0 source. Each nonzero word is also appended as an entry,
            // so there are at most five entries.
            r.reconfigContainer = r.id;
            ORV_CONTAINER_ID* roles[] = {&r.raid5Container, &r.temporaryContainer, &r.copyContainer,
                                         &r.destinationContainer, &r.sourceContainer};
            for (int i = 4; i >= 0; --i) {
                if (relations[i] == 0) continue;
                setId(c, *roles[4 - i], relations[i]);
                r.entries[r.count++].container = *roles[4 - i];
            }
            readName();
            return ORV_STS_OK;
        }
        case kEngLegacy:
            r.type = 21;
            break;
    }
    CT_GetDelay(c, n, &r.ioDelay);
    // taskRunning may be raised to 1 below when the first member's partition record names
    // reconfiguration partners.
    r.taskRunning = PCK_ValidateContainerState(c, n, pck::kNoTask, true) ? 1 : 0;

    // Reconfiguration roles, from the first member's partition record.
    if (!r.noPartitionDetail && slots > 0 && member(0) != 0) {
        Partition p = readPartition(c, member(0));
        const uint32_t source = p.raw[kPSource], destination = p.raw[kPDestination],
                       temporary = p.raw[kPTemporary], copy = p.raw[kPCopy], raid5 = p.raw[kPRaid5];
        if (source != 0 || destination != 0 || temporary != 0) {
            r.taskRunning = 1;
            setId(c, r.reconfigContainer, p.raw[kPReconfig]);
            if (temporary) setId(c, r.temporaryContainer, temporary);
            if (copy) setId(c, r.copyContainer, copy);
            if (destination) setId(c, r.destinationContainer, destination);
            if (source) setId(c, r.sourceContainer, source);
            if (raid5) setId(c, r.raid5Container, raid5);
        }
        // The role is set by which number equals the record's primary word, and later checks
        // override earlier ones. For example, source 5, destination 9 and primary 9 give role 3.
        if (source != 0) {
            const uint32_t primary = rd16(p.raw, kPPrimary);
            if (primary == source) r.reconfigRole = 2;
            if (primary == destination) r.reconfigRole = 3;
            if (primary == copy) r.reconfigRole = 4;
            if (primary == raid5) r.reconfigRole = 5;
            if (primary == temporary) r.reconfigRole = 7;
        }
    }
    // This replaces kUsageStart and any usage set earlier. The multilevel check in the member loop
    // can still lower it to 0.
    r.usage = CT_GetContainerUsage(c, n);
    r.count = slots;

    bool firstContainer = true, firstPartition = true;
    for (uint32_t i = 0; i < slots; ++i) {
        ORV_PARTITION_ENTRY& e = r.entries[i];
        const uint32_t pid = member(i);
        Partition p{};
        if (pid != 0) p = readPartition(c, pid);
        // A member with no id or with drive -1 gets a missing-device address. Its length is
        // estimated: for a RAID5 of 4 members and size 300 GiB it is 300 / 3 = 100 GiB, for a
        // mirror it is the whole size, and otherwise it is 0.
        if (pid == 0 || p.drive() == -1) {
            // A member whose drive is gone: its address is unknown.
            e.device.kind = kKindMissing;
            e.device.bus = e.device.target = e.device.lun = 0xFF;
            e.offset = 0;
            e.length = engine == kEngRaid5 && slots > 1                   ? r.size / (slots - 1)
                       : (engine == kEngMirror || engine == kEngReconfig) ? r.size
                                                                          : 0;
            continue;
        }
        copyCreation(p, r);
        // A member that is itself a container is recorded by its container number. memberWord is
        // taken from the first such member unless a plain partition member later overwrites it.
        if (p.isContainer()) {
            setId(c, e.container, static_cast<uint32_t>(p.drive()));
            if (firstContainer) {
                firstContainer = false;
                r.memberWord = rd16(p.raw, kPMemberWord);
            }
            continue;
        }
        // Only the first plain partition member sets these fields. Its memberWord overwrites any
        // value taken from a container member.
        if (firstPartition) {
            firstPartition = false;
            r.partitionsValid = 1;
            if (PCK_ValidateContainerState(c, n, pck::kNotInMultilevel, true)) {
                r.usage = kUsageInMultilevel;
                setId(
                    c, r.ownerContainer,
                    r.secondary == 0 ? rd16(p.raw, kPSecondary) : rd16(p.raw, kPSecondaryPartner));
            }
            r.memberWord = rd16(p.raw, kPMemberWord);
            const uint32_t pf = p.flags();
            // A mirror is protected only when both the synced and attention bits are set, and a
            // RAID5 only when the synced bit and the top bit of the state byte are set. Otherwise
            // any nonzero flag word marks the container as unprotected; for example, pf = 0 gives
            // 0.
            if (engine == kEngMirror)
                r.unprotected = ((pf & kPFlagSynced) && (pf & kPFlagAttention)) ? 0 : pf != 0;
            else if (engine == kEngRaid5)
                r.unprotected = ((pf & kPFlagSynced) && (p.raw[kPState] & 0x80)) ? 0 : pf != 0;
            // An owner byte counts only when the matching member byte names container n. The
            // second owner overrides the first, and both override the multilevel owner set above.
            if (p.raw[kPOwner1] != 0 && p.raw[kPMember1] == n)
                setId(c, r.ownerContainer, p.raw[kPOwner1]);
            if (p.raw[kPOwner2] != 0 && p.raw[kPMember2] == n)
                setId(c, r.ownerContainer, p.raw[kPOwner2]);
        }
        // The device address comes from the slice's device cookie, cut to 16 bits. Offset and
        // length are converted from sectors to bytes.
        const CtSliceInfo slice = CT_GetSliceInfo(c, static_cast<uint32_t>(p.drive()));
        DevCookieToDeviceId(c, e.device, static_cast<uint16_t>(slice.devCookie));
        e.offset = uint64_t{p.start()} * 512;
        e.length = uint64_t{rd32(p.raw, kPSectors)} * 512;
    }
    // A container that CT_ContainerExists reports as absent is returned as not found, even after
    // all the member work has been done.
    if ((r.type == 1 && r.mirrorState == kMirrorNormal && r.secondary == 1) ||
        CT_ContainerExists(c, n) == 0)
        return ORV_STS_CONTAINER_NOT_FOUND;
    readName();
    CT_GetCachedContainerInfo(c, n, reinterpret_cast<ORV_DISKSET_INFO*>(r.containerSection));
    return ORV_STS_OK;
}

// Only the header and count entries are copied. For example, count 3 needs the header plus three
// entry sizes, and a shorter caller buffer gets BUFFER_TOO_SMALL.
ORV_STATUS deliver(const std::vector<uint8_t>& built, ORV_CONTAINER_INFO* out, uint32_t length) {
    const auto& r = *reinterpret_cast<const ORV_CONTAINER_INFO*>(built.data());
    const size_t need = kContainerInfoHeadBytes + size_t{sizeof(ORV_PARTITION_ENTRY)} * r.count;
    if (length < need) return ORV_STS_BUFFER_TOO_SMALL;
    std::memcpy(out, built.data(), need);
    return ORV_STS_OK;
}

}  // namespace

// Drovan adapters are answered by their backend, with the id cut to 16 bits. Locally, enumerate 0
// builds exactly the given id. Otherwise it builds the first container after id, or from 0 when id
// is null, that is not reported as not found.
ORV_STATUS OrvGetContainerInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                               ORV_CONTAINER_INFO* info, uint32_t length) {
    return ApiFrame(
        handle, Gate::ReadOnlyDvnCap, "OrvGetContainerInfo", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            if (c.drovanAdapter != nullptr)
                return Drovan_GetContainerInfo(c.drovanAdapter,
                                               id ? static_cast<uint16_t>(id->number) : 0,
                                               enumerate, id, info, length);
            if (c.kind == kContextRemote) return ORV_STS_NOT_ON_THIS_OS;
            // This checks only the minimum size. deliver checks the exact size once the entry
            // count is known.
            if (info == nullptr || length < kContainerInfoMinBytes) return ORV_STS_BUFFER_TOO_SMALL;
            if (id == nullptr && enumerate == 0) return ORV_STS_NO_ID;
            std::vector<uint8_t> built;
            ORV_STATUS st = ORV_STS_CONTAINER_NOT_FOUND;
            if (enumerate == 0) {
                st = build(c, id->number, built);
            } else {
                const uint32_t limit = CT_GetContainerCount(c, nullptr, nullptr);
                st = ORV_STS_END_OF_CONTAINERS;
                // Stops at the first status other than not found, including an unknown-type error,
                // which is then returned. If no number below the count qualifies, the result is
                // END_OF_CONTAINERS.
                for (uint32_t n = id == nullptr ? 0 : id->number + 1; n < limit; ++n) {
                    st = build(c, n, built);
                    if (st != ORV_STS_CONTAINER_NOT_FOUND) break;
                    st = ORV_STS_END_OF_CONTAINERS;
                }
            }
            if (st != ORV_STS_OK) return st;
            st = deliver(built, info, length);
            if (st == ORV_STS_OK) {
                char name[kDeviceNameText] = {};
                // The lookup goes through the public call, using the number in the delivered
                // record. The name buffer starts zeroed, so a failed lookup leaves an empty name.
                OrvGetContainerDeviceName(handle, nullptr, name, info->id.number);
                std::memcpy(info->deviceName, name, sizeof name);
            }
            return st;
        });
}

}  // namespace ubo
