// Building a container's information record from the container engine's
// own records: the container record (type, size, flags, member partitions,
// relation words) and each member's partition record (drive, region,
// mirror and reconfiguration numbers, creation stamp).
#include "ubocli/api/engine/container_info.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info_build.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/phantom_container.h"

namespace ubo {

using namespace cinfo;

namespace {

// Fills a container ID from its engine number; every ID in the record is set through this.
void setId(ORVAPI_CONTEXT& c, ORV_CONTAINER_ID& id, uint32_t number) {
    FillContainerId(c, number, id);
}

// The extended type of a container of engine type `engine` from the
// engine types of its members' containers.
uint32_t extendedType(ORVAPI_CONTEXT& c, uint32_t engine, const uint8_t* rec, int depth = 0) {
    // Finds the engine type shared by all member slots' containers. `common` ends as that type, or
    // 0 when slots differ or a slot is empty, unreadable or a plain partition after slot 0. It
    // stays kNoNumber only while no slot has been seen, so with no slots it stays kNoNumber.
    auto memberTypes = [&](uint32_t& common) -> bool {  // false: first member is a plain partition
        const uint32_t slots = rd32(rec, kSlots) < kMaxSlots ? rd32(rec, kSlots) : kMaxSlots;
        common = kNoNumber;
        for (uint32_t i = 0; i < slots; ++i) {
            const uint32_t pid = rd32(rec, kMemberIds + 4 * i);
            uint32_t t = 0;
            if (pid != 0) {
                Partition p = readPartition(c, pid);
                if (!p.isContainer()) {
                    // A plain partition or an unreadable container in slot 0 makes the caller fall
                    // back to the engine's plain type.
                    if (i == 0) return false;
                } else {
                    uint8_t sub[kContainerInfoBytes];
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
            // The common member type picks the extended type; mixed, missing or unlisted types
            // give 22.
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
            // A snapped container follows its first relation word and a snapshot its second; the
            // extended type is that of the related container.
            const uint32_t other = rd32(rec, kRelations + (engine == kEngSnapped ? 0 : 4));
            uint8_t sub[kContainerInfoBytes];
            uint32_t subType = 0;
            // depth stops the walk after one step, so relations that point back at each other give
            // 6 instead of recursing.
            if (depth > 0 || CT_GetContainerInfo(c, other, sub, &subType) == 0) return 6;
            return extendedType(c, subType, sub, depth + 1);
        }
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

// A mirror's state, side and other half from one of its partition records:
// `own` and `partner` are the record's words for the level the mirror is
// on. False when the record names neither side: the mirror is not reported.
bool mirrorSides(ORVAPI_CONTEXT& c, uint32_t n, const Partition& p, uint32_t own, uint32_t partner,
                 ORV_CONTAINER_HEAD& r) {
    // Only broken or merging mirrors with a non-zero start have their sides worked out; other
    // states return just whether a state was found.
    r.mirrorState = mirrorStateOf(rd32(p.raw, kPState));
    if ((r.mirrorState != kMirrorBroken && r.mirrorState != kMirrorMerging) || p.start() == 0)
        return r.mirrorState != 0;
    // If the record's own word equals n, this container is the primary side and the partner word
    // names its other half. If the partner word equals n, it is the secondary side.
    if (own == n) {
        r.secondary = 0;
        setId(c, r.otherContainer, partner);
    } else if (partner == n) {
        r.secondary = 1;
        setId(c, r.otherContainer, own);
    } else {
        // Clearing the state makes the caller drop the mirror.
        r.mirrorState = 0;
    }
    return r.mirrorState != 0;
}

// The first member partition of a mirror (the second when the first is empty).
uint32_t firstMirrorMember(const uint8_t* rec, uint32_t slots) {
    // Returns 0 when there are no slots or both of the first two slots are empty.
    const uint32_t first = slots > 0 ? rd32(rec, kMemberIds) : 0;
    return first != 0 ? first : (slots > 1 ? rd32(rec, kMemberIds + 4) : 0);
}

// What the first member container tells: its partition's member word, the
// owner named by its first leaf partition's pair slots, and, below a mirror
// state that is still empty or normal, the state of a member mirror. False
// when that mirror names neither side.
bool firstMemberContainer(ORVAPI_CONTEXT& c, uint32_t n, const Partition& p,
                          ORV_CONTAINER_HEAD& r) {
    r.memberWord = rd16(p.raw, kPMemberWord);
    // For a member partition that is a container, drive() holds that container's number.
    const auto member = static_cast<uint32_t>(p.drive());
    uint8_t leaf[kPartitionEntryBytes] = {};
    // The pair slots are read only when an owner is named; where both member slots equal n, the
    // second owner wins.
    if (CT_GetFirstLeafPartition(c, member, false, leaf, true) == ORV_STS_OK &&
        (leaf[kPOwner1] != 0 || leaf[kPOwner2] != 0)) {
        if (leaf[kPMember1] == n) setId(c, r.ownerContainer, leaf[kPOwner1]);
        if (leaf[kPMember2] == n) setId(c, r.ownerContainer, leaf[kPOwner2]);
    }
    // A creating, merging, broken or single state already found is kept.
    if (r.mirrorState != 0 && r.mirrorState != kMirrorNormal) return true;
    uint8_t rec[kContainerInfoBytes];
    uint32_t engine = 0;
    if (CT_GetContainerInfo(c, member, rec, &engine) == 0 || engine != kEngMirror) return true;
    const uint32_t slots = std::min(rd32(rec, kSlots), kMaxSlots);
    const uint32_t pid = firstMirrorMember(rec, slots);
    if (pid == 0) return true;
    const Partition m = readPartition(c, pid);
    // Here the member mirror's secondary-level words are compared with n.
    return mirrorSides(c, n, m, rd16(m.raw, kPSecondary), rd16(m.raw, kPSecondaryPartner), r);
}

}  // namespace

namespace cinfo {

// Record states 1 to 4 map to normal, creating, merging and broken; any other state gives 0,
// meaning no mirror state.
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

ORV_STATUS Build(ORVAPI_CONTEXT& c, uint32_t n, ORV_CONTAINER_INFO2& r, uint32_t length,
                 bool* exists) {
    uint8_t rec[kContainerInfoBytes];
    uint32_t engine = 0;
    *exists = CT_GetContainerInfo(c, n, rec, &engine) != 0;
    if (!*exists) return ORV_STS_CONTAINER_NOT_FOUND;
    // Slot counts are capped at kMaxSlots so the member words read stay inside the record.
    const uint32_t slots = std::min(rd32(rec, kSlots), kMaxSlots);
    // Only the head is cleared; entries are written one by one below, so the caller's length
    // limits how many are touched.
    std::memset(&r, 0, kContainerInfo2HeadBytes);
    setId(c, r.id, n);
    // kNoNumber marks each related container as not named until a record below sets it.
    for (ORV_CONTAINER_ID* id : {&r.reconfigContainer, &r.sourceContainer, &r.destinationContainer,
                                 &r.copyContainer, &r.temporaryContainer, &r.raid5Container,
                                 &r.otherContainer, &r.ownerContainer, &r.snapshotContainer})
        id->number = kNoNumber;
    r.usage = kUsageStart;
    r.osDiskNumber = -1;
    r.maximumExtension = ~uint64_t{0};
    const uint32_t flags = rd32(rec, kFlags);
    uint32_t relations[5];
    for (int i = 0; i < 5; ++i) relations[i] = rd32(rec, kRelations + 4 * i);
    auto member = [&](uint32_t i) { return rd32(rec, kMemberIds + 4 * i); };
    auto fits = [&](uint32_t count) {
        // Computed in 64 bits so a large count cannot wrap the required length.
        return length >= kContainerInfo2HeadBytes + uint64_t{sizeof(ORV_PARTITION_ENTRY)} * count;
    };
    // Engine types outside the known range give type 22 and stop before any member is read.
    if (engine < kEngVolume || engine > kEngLegacy) {
        r.type = 22;
        ApiDbgPrint("OrvGetContainerInfo: Container Type is UNKNOWN!!\n");
        return ORV_STS_UNKNOWN_CONTAINER_TYPE;
    }
    r.readOnly = (flags & kFlagReadOnly) != 0;
    r.locked = (flags & kFlagLocked) != 0;
    // Example: 1048576 sectors in the low word and 0 in the high word give 536870912 bytes.
    r.size = (rd32(rec, kSectorsLow) | uint64_t{rd32(rec, kSectorsHigh)} << 32) * 512;
    // The legacy engine's flag word does not set noPartitionDetail.
    if (engine != kEngLegacy) r.noPartitionDetail = (flags & kFlagNoDetail) != 0;
    r.extendedType = extendedType(c, engine, rec);
    const uint32_t chunk = rd32(rec, kChunkSectors) * 512;
    auto readName = [&] {
        if (CT_ReadName(c, n, r.name) != ORV_STS_OK) r.name[0] = r.name[1] = 0;
    };
    auto readSection = [&] {
        CT_GetCachedContainerInfo(c, n, reinterpret_cast<ORV_DISKSET_INFO*>(r.containerSection));
    };
    switch (engine) {
        case kEngVolume:
            r.type = 3;
            // A one-member volume whose partition carries the single-mirror flag is reported as a
            // mirror with one half; the absent other half is appended after the entries.
            if (slots == 1 && member(0) != 0 &&
                (readPartition(c, member(0)).flags() & kPFlagSingleMirror) != 0)
                r.type = 1, r.mirrorState = kMirrorSingle;
            break;
        case kEngMirror: {
            r.type = 1;
            const uint32_t pid = firstMirrorMember(rec, slots);
            if (pid == 0) break;
            Partition p = readPartition(c, pid);
            // The mirror counts as in sync only when both synced flags are set on its first
            // member.
            r.outOfSync = !((p.flags() & kPFlagSynced) && (p.flags() & kPFlagSyncedToo));
            r.needsAttention = (p.flags() & kPFlagAttention) != 0;
            // A record naming neither side hides the container.
            if (!mirrorSides(c, n, p, rd16(p.raw, kPPrimary), rd16(p.raw, kPPartner), r))
                return ORV_STS_CONTAINER_NOT_FOUND;
            break;
        }
        case kEngStripe:
            r.type = 2;
            r.chunkSize = chunk;
            // Only the two extended types with member containers get their members checked, with
            // the flag telling which of the two it is.
            if (r.extendedType == 13 || r.extendedType == 26)
                CheckStripeMembers(c, rec, slots, r.extendedType == 13, r);
            break;
        case kEngRaid5:
            r.type = 4;
            r.chunkSize = chunk;
            if (member(0) != 0) {
                Partition p = readPartition(c, member(0));
                r.outOfSync = (p.flags() & kPFlagSynced) == 0;
                // The high bit of the state byte marks attention.
                r.needsAttention = (p.raw[kPState] & 0x80) != 0;
            }
            break;
        case kEngSnapped:
        case kEngSnapshot: {
            const bool snapped = engine == kEngSnapped;
            // The engine number itself is the reported type, and the one entry names the related
            // container.
            r.type = engine;
            r.count = 1;
            setId(c, r.entries[0].container, relations[snapped ? 0 : 1]);
            setId(c, r.snapshotContainer, relations[snapped ? 3 : 2]);
            r.chunkSize = chunk;
            r.usage = !snapped && rec[kDeadSnapshot] != 0 ? kUsageDeadSnapshot
                                                          : CT_GetContainerUsage(c, n);
            CT_GetDelay(c, n, &r.ioDelay);
            // The task check follows the relation's containers: one whose
            // relations come back round is a record the walk cannot use.
            uint32_t present = 1;
            // A task counts only when the check fails and present is still non-zero; the
            // unknown-type status goes straight back to the caller.
            const ORV_STATUS tasks = PCK_CheckContainerState(c, n, pck::kNoTask, &present);
            if (tasks == ORV_STS_UNKNOWN_CONTAINER_TYPE) return tasks;
            r.taskRunning = tasks != ORV_STS_OK && present != 0 ? 1 : 0;
            readSection();
            readName();
            return ORV_STS_OK;
        }
        case kEngReconfig: {
            r.type = 16;
            r.reconfigRole = 1;
            r.usage = CT_GetContainerUsage(c, n);
            CT_GetDelay(c, n, &r.ioDelay);
            readSection();
            // A reconfiguration container always reports a task and names itself as the
            // reconfiguration.
            r.taskRunning = 1;
            r.reconfigContainer = r.id;
            ORV_CONTAINER_ID* roles[] = {&r.raid5Container, &r.temporaryContainer, &r.copyContainer,
                                         &r.destinationContainer, &r.sourceContainer};
            // The caller's buffer may hold the head and a single entry.
            const auto named = static_cast<uint32_t>(std::count_if(
                std::begin(relations), std::end(relations), [](uint32_t v) { return v != 0; }));
            if (!fits(named)) return ORV_STS_BUFFER_TOO_SMALL;
            // Relations are walked from last to first, so words 4 to 0 fill raid5, temporary,
            // copy, destination and source. Each non-zero word is also added as the next entry, so
            // a full set gives five entries in that order.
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
    r.taskRunning = PCK_ValidateContainerState(c, n, pck::kNoTask, true) ? 1 : 0;

    // Reconfiguration roles, from the first member's partition record.
    if (!r.noPartitionDetail && slots > 0 && member(0) != 0) {
        Partition p = readPartition(c, member(0));
        const uint32_t source = p.raw[kPSource], destination = p.raw[kPDestination],
                       temporary = p.raw[kPTemporary], copy = p.raw[kPCopy], raid5 = p.raw[kPRaid5];
        // Naming any of source, destination or temporary means a reconfiguration runs over this
        // container; copy and raid5 are named only in that case.
        if (source != 0 || destination != 0 || temporary != 0) {
            r.taskRunning = 1;
            setId(c, r.reconfigContainer, p.raw[kPReconfig]);
            if (temporary) setId(c, r.temporaryContainer, temporary);
            if (copy) setId(c, r.copyContainer, copy);
            if (destination) setId(c, r.destinationContainer, destination);
            if (source) setId(c, r.sourceContainer, source);
            if (raid5) setId(c, r.raid5Container, raid5);
        }
        if (source != 0) {
            // The partition's primary word matching a role gives that role, and when several
            // match, the last test (temporary) wins. Example: primary equal to destination gives
            // 3.
            const uint32_t primary = rd16(p.raw, kPPrimary);
            if (primary == source) r.reconfigRole = 2;
            if (primary == destination) r.reconfigRole = 3;
            if (primary == copy) r.reconfigRole = 4;
            if (primary == raid5) r.reconfigRole = 5;
            if (primary == temporary) r.reconfigRole = 7;
        }
    }
    // Usage is read again here, overriding the start value; only multilevel membership and the
    // clearing test below change it afterwards.
    r.usage = CT_GetContainerUsage(c, n);
    r.count = slots;
    // The caller's buffer must hold one entry per slot, empty slots included.
    if (!fits(slots)) return ORV_STS_BUFFER_TOO_SMALL;

    // A missing member's place words: its own record's, or another
    // member's with the missing member's position.
    Partition reference{};
    bool haveReference = false;
    // The loop stops at the first non-empty member that is a plain partition; container members
    // are read but passed over.
    for (uint32_t i = 0; i < slots && !haveReference; ++i)
        if (member(i) != 0) {
            reference = readPartition(c, member(i));
            haveReference = !reference.isContainer();
        }
    bool firstContainer = true, firstPartition = true;
    for (uint32_t i = 0; i < slots; ++i) {
        ORV_PARTITION_ENTRY& e = r.entries[i];
        const uint32_t pid = member(i);
        Partition p{};
        if (pid != 0) p = readPartition(c, pid);
        ApiDbgPrint("Entry %d of %d, Partition.puid: 0x%08x\n", i, slots, rd32(p.raw, kPUid));
        // An empty slot, or a partition with no drive, is shown as a missing member at bus, target
        // and LUN 0xFF.
        if (pid == 0 || p.drive() == -1) {
            std::memset(&e, 0, sizeof e);
            e.device.kind = kKindMissing;
            e.device.bus = e.device.target = e.device.lun = 0xFF;
            ApiDbgPrint("An init BTL to 0xff\n");
            // A missing member with its own record takes its address from that record's second
            // location word; an empty slot borrows the reference partition's words with its own
            // position.
            if (pid != 0)
                AddressFromPpi(c, p, rd16(p.raw, kPLocation2), e.device);
            else if (haveReference)
                AddressFromPpi(c, reference, i, e.device);
            // Example: a four-slot RAID-5 of 3 GiB shows each missing member as 1 GiB; mirrors
            // show the full size, and other engines show 0.
            e.length = engine == kEngRaid5 && slots > 1                   ? r.size / (slots - 1)
                       : (engine == kEngMirror || engine == kEngReconfig) ? r.size
                                                                          : 0;
            continue;
        }
        // Runs for every present member, container or partition.
        CT_CopyCreationInfo(p.raw, r);
        if (p.isContainer()) {
            setId(c, e.container, static_cast<uint32_t>(p.drive()));
            // Only the first container member is asked for owner and mirror details.
            if (firstContainer) {
                firstContainer = false;
                if (!firstMemberContainer(c, n, p, r)) return ORV_STS_CONTAINER_NOT_FOUND;
            }
            continue;
        }
        if (firstPartition) {
            firstPartition = false;
            r.partitionsValid = 1;
            // The first plain partition decides membership in a multilevel container. The owner is
            // read from the secondary or secondary-partner word, depending on the side found
            // earlier.
            if (PCK_ValidateContainerState(c, n, pck::kNotInMultilevel, true)) {
                r.usage = kUsageInMultilevel;
                setId(
                    c, r.ownerContainer,
                    r.secondary == 0 ? rd16(p.raw, kPSecondary) : rd16(p.raw, kPSecondaryPartner));
            }
            r.memberWord = rd16(p.raw, kPMemberWord);
            const uint32_t pf = p.flags();
            // unprotected is 0 for a mirror with both synced and attention flags, and for a RAID-5
            // with synced and the state's high bit. Otherwise it is 1 whenever any flag is set.
            if (engine == kEngMirror)
                r.unprotected = ((pf & kPFlagSynced) && (pf & kPFlagAttention)) ? 0 : pf != 0;
            else if (engine == kEngRaid5)
                r.unprotected = ((pf & kPFlagSynced) && (p.raw[kPState] & 0x80)) ? 0 : pf != 0;
            if (p.raw[kPOwner1] != 0 || p.raw[kPOwner2] != 0) {
                if (p.raw[kPMember1] == n) setId(c, r.ownerContainer, p.raw[kPOwner1]);
                if (p.raw[kPMember2] == n) setId(c, r.ownerContainer, p.raw[kPOwner2]);
            }
        }
        const CtSliceInfo slice = CT_GetSliceInfo(c, static_cast<uint32_t>(p.drive()));
        // The drive's device ID comes from its slice's cookie; offset and length convert 512-byte
        // sectors to bytes.
        DevCookieToDeviceId(c, e.device, static_cast<uint16_t>(slice.devCookie));
        e.offset = uint64_t{p.start()} * 512;
        e.length = uint64_t{rd32(p.raw, kPSectors)} * 512;
    }
    // A volume kept as one half of a mirror shows the other half absent.
    if (r.mirrorState == kMirrorSingle) {
        // The appended entry needs room for two: the one member and the absent half.
        if (!fits(2)) return ORV_STS_BUFFER_TOO_SMALL;
        ORV_PARTITION_ENTRY& e = r.entries[r.count++];
        std::memset(&e, 0, sizeof e);
        e.device.kind = kKindMissing;
        e.device.bus = e.device.target = e.device.lun = 0xFF;
        e.length = r.size;
    }
    // A normal mirror seen from its secondary side, or a container no longer present, is reported
    // as not found.
    if ((r.type == 1 && r.mirrorState == kMirrorNormal && r.secondary == 1) ||
        CT_ContainerExists(c, n) == 0)
        return ORV_STS_CONTAINER_NOT_FOUND;
    readName();
    readSection();
    // A merging secondary, or a container being cleared, has no file system to show.
    if ((r.type == 1 && r.mirrorState == kMirrorMerging && r.secondary == 1) ||
        PCK_ValidateContainerState(c, n, pck::kNoClearTask, true)) {
        r.usage = 0;
        r.driveLetter = 0;
        r.maximumExtension = 0;
        r.osDiskNumber = -1;
    }
    return ORV_STS_OK;
}

}  // namespace cinfo

}  // namespace ubo
