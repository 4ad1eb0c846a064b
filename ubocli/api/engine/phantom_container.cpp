// Rebuilding a container the controller does not report from the partitions
// its drives still hold. The partitions of one creation share a serial
// number; the newest creation that names the container decides which
// partitions make it up. Each partition tells the container's kind, its
// place among the members, its mirror state and the containers of a running
// reconfiguration; a member whose drive is gone leaves an empty place, whose
// drive address the adapter's physical-device (PPI) table still knows.
#include "ubocli/api/engine/phantom_container.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace ubo {

namespace {

// Marks a container-id slot as empty, and is the number of a record for which nothing was found.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;
// A record of this primary type counts as placed even when its starting sector is 0.
constexpr uint32_t kPassThroughType = 8;
// Bytes per sector: every sector count and starting sector is multiplied by this for the record's
// sizes and offsets.
constexpr uint64_t kSector = 512;
constexpr uint32_t kEntryBytes = sizeof(ORV_PARTITION_ENTRY);
// The device kind written for a member place that no partition filled.
constexpr uint32_t kMissingKind = 1;
constexpr uint8_t kUnknownAddress = 0xFF;

// Container types of the record.
constexpr uint32_t kMirror = 1, kStripe = 2, kVolume = 3, kRaid5 = 4, kPairFirst = 5,
                   kPairSecond = 6, kReconfiguration = 16, kUnknown = 22;
constexpr uint32_t kUnconfigured = 3;  // file-system usage: nothing known of it
constexpr uint8_t kReconfigurationDriveByte = 63;
// Roles in a reconfiguration.
constexpr uint32_t kRoleReconfigured = 1, kRoleSource = 2, kRoleDestination = 3, kRoleCopy = 4,
                   kRoleRaid5 = 5, kRoleTemporary = 7;
constexpr uint32_t kScratchEntries = 128;
// A reconfiguration whose destination is again a reconfiguration, this
// deep, can only be a cycle in the adapter's answers.
constexpr uint32_t kMaxNesting = 8;

// Primary: k_ holds the partitions; Secondary: k_'s members are containers; Pair: a pair or
// reconfiguration. Primary and Secondary are taken only from None, while Pair is set over either.
enum class State { None, Primary, Secondary, Pair };

// A partition's owner type as a container type.
uint32_t typeOf(uint32_t partitionType) {
    // Any other partition type maps to kUnknown.
    switch (partitionType) {
        case 2:
            return kMirror;
        case 3:
            return kStripe;
        case 1:
            return kVolume;
        case 4:
            return kRaid5;
        default:
            return kUnknown;
    }
}

// The finer type of a container of member containers (`members` their type).
uint32_t levelTypeOf(uint32_t type, uint32_t members) {
    // Indexed by member type less one; e.g. a stripe of mirrors reads kOfStripe[0]. A member type
    // outside kMirror..kRaid5, or an outer type other than stripe or volume, gives kUnknown.
    static constexpr uint32_t kOfStripe[] = {13, 14, 22,
                                             26};  // of mirrors, stripes, volumes, RAID-5s
    static constexpr uint32_t kOfVolume[] = {15, 17, 20, 19};
    if (members < kMirror || members > kRaid5) return kUnknown;
    if (type == kStripe) return kOfStripe[members - 1];
    if (type == kVolume) return kOfVolume[members - 1];
    return kUnknown;
}

uint32_t mirrorStateOf(uint32_t word) {
    // Any other word gives 0; mirrorRelation treats only states 2 and 3 as having a partner.
    switch (word) {
        case 1:
            return 4;  // normal
        case 2:
            return 1;  // being created
        case 3:
            return 3;  // merging
        case 4:
            return 2;  // broken
        default:
            return 0;
    }
}

// Bytes 4 to 7 of the creation information, used by keep to order creations; 0 in kept_ means
// nothing is kept yet.
uint32_t timeWord(const CT_PARTITION& p) {
    uint32_t v;
    std::memcpy(&v, p.creationInfo + 4, 4);
    return v;
}
// The 8 bytes from offset 8 identify one creation: partitions made together share them.
const uint8_t* serialOf(const CT_PARTITION& p) {
    return p.creationInfo + 8;
}
bool isFreeSpace(const CT_PARTITION& p) {
    return p.kind == kPartSpace || p.kind == kPartDeadSpace;
}
bool hasPlace(const CT_PARTITION& p) {
    return p.startingSector != 0 || p.primaryType == kPassThroughType;
}
bool pairNames(const CT_PARTITION& p, uint32_t k) {
    // A pair field must be nonzero, so a record without a pair never matches container number 0.
    return (p.pairFirst != 0 || p.pairSecond != 0) && (p.pairFirst == k || p.pairSecond == k);
}

uint32_t buildOlder(ORVAPI_CONTEXT& c, uint32_t number, ORV_CONTAINER_INFO* info, uint32_t length,
                    uint32_t depth);

class Builder {
  public:
    Builder(ORVAPI_CONTEXT& c, uint32_t k, ORV_CONTAINER_HEAD& r, uint32_t length, bool full,
            uint32_t depth)
        : c_(c), k_(k), r_(r), full_(full), depth_(depth) {
        const uint32_t fixed = full ? kContainerInfo2HeadBytes : kContainerInfoHeadBytes;
        // A record that cannot even hold its fixed part is never written.
        if (length < fixed) throw ORV_STATUS{ORV_STS_BUFFER_TOO_SMALL};
        // The number of member entries that fit after the fixed head; e.g. the head plus three
        // entries plus 5 spare bytes gives 3. needElements and describeReconfiguration throw
        // rather than write past them.
        slots_ = (length - fixed) / kEntryBytes;
        // The entries sit right after the fixed head in the caller's buffer.
        elements_ = reinterpret_cast<ORV_PARTITION_ENTRY*>(reinterpret_cast<uint8_t*>(&r) + fixed);
        length_ = length;
        // Containers are taken as this adapter's: usable compares disk-set owners with this id,
        // and every id built here carries it.
        own_ = c.adapterList[0].adapterId;
    }

    uint32_t run() {
        // Called without the cache mutex held, so the load makes the cache valid and rebuilds it
        // when stale; any status other than OK is thrown.
        ORV_STATUS st = CT_LoadPartitionCache(c_);
        if (st != ORV_STS_OK) throw st;
        {
            // Most numbers a walk asks for name nothing: answer those
            // without asking the adapter for anything more.
            CPartitionCacheLock lock(c_);
            const CPartitionCache& cache = lock.cache();
            // The passes below all read this copy, even after the lock is dropped and taken again.
            list_.assign(cache.records, cache.records + cache.listCount);
            if (!anyNames()) {
                std::memset(&r_, 0, length_);
                r_.id.number = kNoNumber;
                return 0;
            }
        }
        if (full_) readPpi();  // its mutex is never taken under the cache's
        // Held through the passes because usable calls IsShadowedPartition, which expects the
        // cache mutex held.
        CPartitionCacheLock lock(c_);
        setDefaults();
        // The order is defaults, the newest creation, that creation's records, the reconfiguration
        // layout, drive addresses, missing places, the size and the final check; 1 is returned
        // only when that check passes.
        if (!firstPass()) {
            r_.id.number = kNoNumber;
            return 0;
        }
        secondPass();
        if (reconfiguration_) describeReconfiguration();
        if (state_ == State::Primary) findAddresses();
        completeElements();
        correctSize();
        return finalCheck() ? 1 : 0;
    }

  private:
    // The adapter's PPI table, refreshed when the adapter's copy has moved on.
    void readPpi() {
        uint32_t header[kPpiHeaderWords] = {};
        CT_GetPpiInfo(c_, header);
        CPpiTable* t = c_.ppiTable;
        // A valid table whose age word differs from the adapter's header is refreshed before it is
        // copied.
        if (t != nullptr && t->valid && t->header[kPpiAgeWord] != header[kPpiAgeWord])
            CT_RefreshPpiTable(c_);
        if (t == nullptr) return;
        CAutoMutex lock(t->mutex());
        // An invalid table leaves ppi_ empty, so every missing drive gets unknown addresses.
        if (t->valid) ppi_ = t->entries;
    }

    void setDefaults() {
        // The whole caller buffer is zeroed, entries included, so places that no record fills stay
        // zero; completeElements finds them by a zero offset or container number.
        std::memset(&r_, 0, length_);
        FillContainerId(c_, k_, r_.id);
        for (ORV_CONTAINER_ID* id :
             {&r_.reconfigContainer, &r_.sourceContainer, &r_.destinationContainer,
              &r_.copyContainer, &r_.temporaryContainer, &r_.raid5Container, &r_.otherContainer,
              &r_.ownerContainer, &r_.snapshotContainer})
            id->number = kNoNumber;
        r_.usage = kUnconfigured;
        r_.reserved44 = 1;
        r_.osDiskNumber = -1;
        if (full_) static_cast<ORV_CONTAINER_INFO2&>(r_).phantom = 1;
    }

    bool usable(const CT_PARTITION& p) const {
        // Records with no device, free space, and uncommitted records shadowed by a committed one
        // are never used. A record on a disk set is used only when the set's stamp is zero, no
        // adapters are listed, or this adapter owns the set.
        if (p.devCookie == -1 || isFreeSpace(p) || IsShadowedPartition(c_, p)) return false;
        const ORV_DISKSET_INFO& set = p.diskSetInfo;
        return set.stamp == 0 || c_.adapterListCount == 0 ||
               static_cast<uint32_t>(set.owner) == own_;
    }

    // Whether the partition names the container; `reconfiguration` tells
    // that it names it as the container of a running reconfiguration.
    bool names(const CT_PARTITION& p, bool* reconfiguration) const {
        const uint32_t dest = p.reconfigDestination;
        *reconfiguration = p.reconfigured == k_ && dest != k_ &&
                           ((p.primaryType != 0 && dest == p.primaryContainer) ||
                            (p.secondaryType != 0 && dest == p.secondaryContainer));
        // Otherwise a record names k_ through a pair, either mirror partner, its primary
        // container, or its secondary container when that has entries.
        return *reconfiguration || pairNames(p, k_) ||
               (p.mirrorPartner != 0 && p.mirrorPartner == k_) ||
               (p.secondaryMirrorPartner != 0 && p.secondaryMirrorPartner == k_) ||
               p.primaryContainer == k_ || (p.secondaryContainer == k_ && p.secondaryEntries != 0);
    }

    // The usable partitions with a place on a disk, in cache order, until
    // the first without one.
    template <class F>
    bool eachPlaced(F f) {
        for (const CT_PARTITION& p : list_) {
            if (!usable(p)) continue;
            // The scan stops at the first usable record with no place, since build lists virtual
            // records after all placed ones; a callback returning true also stops it.
            if (p.startingSector == 0 && p.primaryType != kPassThroughType) break;
            if (f(p)) return true;
        }
        return false;
    }

    bool anyNames() {
        bool reconfiguration = false;
        return eachPlaced([&](const CT_PARTITION& p) { return names(p, &reconfiguration); });
    }

    // The newest creation that names the container; false when none does.
    bool firstPass() {
        bool named = false;
        // The callback always returns false, so every placed usable record is seen and each naming
        // one is offered to keep.
        eachPlaced([&](const CT_PARTITION& p) {
            bool reconfiguration = false;
            if (!names(p, &reconfiguration)) return false;
            // A reconfiguration takes the Pair state here, so secondPass later takes neither
            // Primary nor Secondary.
            if (reconfiguration) {
                reconfiguration_ = true;
                state_ = State::Pair;
                CT_ParTo32BitsUid(c_, p, &r_.id.uid, kUidReconfigured);
            }
            named = true;
            keep(p);
            return false;
        });
        return named;
    }

    void keep(const CT_PARTITION& p) {
        // The first offer is kept outright.
        if (timeWord(kept_) == 0) {
            kept_ = p;
            return;
        }
        // The same configuration age and serial mean the same creation, so there is nothing to
        // compare.
        if (p.configAge == kept_.configAge && std::memcmp(serialOf(p), serialOf(kept_), 8) == 0)
            return;
        const uint8_t year = p.creationInfo[3], keptYear = kept_.creationInfo[3];
        // Byte 3 of the creation information is compared first, then the time word; only a
        // strictly newer creation replaces the kept one, so on a tie the earlier record in cache
        // order stays.
        if (year > keptYear || (year == keptYear && timeWord(p) > timeWord(kept_))) kept_ = p;
    }

    ORV_CONTAINER_ID idOf(uint32_t number, const CT_PARTITION& from, uint32_t selector) {
        ORV_CONTAINER_ID id{number, 0, own_};
        CT_ParTo32BitsUid(c_, from, &id.uid, selector);
        return id;
    }
    ORV_CONTAINER_ID memberId(uint32_t number, const CT_PARTITION& ref) {
        ORV_CONTAINER_ID id{number, 0, own_};
        // The member's UID is looked up in list_ from the reference record.
        CT_FindMemberUid(c_, list_.data(), static_cast<uint32_t>(list_.size()), number, ref,
                         &id.uid, true);
        return id;
    }

    void secondPass() {
        for (const CT_PARTITION& p : list_) {
            // Only the kept creation's records are used, matched by its serial. This loop skips
            // usable and filters only on device, free space and place.
            if (p.devCookie == -1 || isFreeSpace(p) || !hasPlace(p) ||
                std::memcmp(serialOf(p), serialOf(kept_), 8) != 0)
                continue;
            related(p);
            if (pairNames(p, k_)) pair(p);
            if (p.primaryContainer == k_ && p.numberOfEntries != 0) primary(p);
            if (p.secondaryContainer == k_ && p.secondaryEntries != 0) secondary(p);
        }
    }

    void related(const CT_PARTITION& p) {
        auto role = [&](uint32_t number, uint32_t code) {
            // k_ takes the role of whichever related number it equals; a later branch or a later
            // record overrides an earlier role.
            if (number == k_) r_.reconfigRole = code;
        };
        if (p.reconfigCopy != 0) {
            r_.copyContainer = idOf(p.reconfigCopy, p, kUidPrimary);
            role(p.reconfigCopy, kRoleCopy);
        }
        if (p.reconfigDestination != 0) {
            r_.destinationContainer = idOf(p.reconfigDestination, p, kUidPrimary);
            r_.reconfigContainer = idOf(p.reconfigured, p, kUidPrimary);
            role(p.reconfigDestination, kRoleDestination);
        }
        if (p.reconfigTemporary != 0) {
            r_.temporaryContainer = idOf(p.reconfigTemporary, p, kUidPrimary);
            role(p.reconfigTemporary, kRoleTemporary);
        }
        // A reconfigured container set from the destination above is replaced by its reconfigured
        // UID whenever reconfigured differs from the source.
        if (p.reconfigured != p.reconfigSource) {
            r_.reconfigContainer = idOf(p.reconfigured, p, kUidReconfigured);
            role(p.reconfigured, kRoleReconfigured);
        }
        if (p.reconfigSource != 0) {
            r_.sourceContainer = idOf(p.reconfigSource, p, kUidPrimary);
            role(p.reconfigSource, kRoleSource);
        }
        if (p.reconfigRaid5 != 0) {
            r_.raid5Container = idOf(p.reconfigRaid5, p, kUidPrimary);
            role(p.reconfigRaid5, kRoleRaid5);
        }
    }

    void needElements(uint32_t n) {
        // The first record sets the member count and later ones keep it; a count above slots_
        // throws, e.g. 4 members in a buffer with 3 slots.
        if (r_.count == 0) r_.count = n;
        if (r_.count > slots_) throw ORV_STATUS{ORV_STS_BUFFER_TOO_SMALL};
    }

    // The partition carries the first or the second container of a pair.
    void pair(const CT_PARTITION& p) {
        std::memcpy(r_.containerSection, &p.diskSetInfo, sizeof r_.containerSection);
        state_ = State::Pair;
        r_.count = 1;
        if (slots_ < 1) throw ORV_STATUS{ORV_STS_BUFFER_TOO_SMALL};
        // Each record naming the pair adds its bytes; e.g. 2000 sectors add 1024000.
        r_.size += p.sectorCount * kSector;
        r_.chunkSize = p.pairChunk;
        sectors_ = p.sectorCount;
        CT_CopyCreationInfo(&p, r_);
        // pairType_ lets correctSize apply the RAID-5 or mirror rule to a pair.
        pairType_ = typeOf(p.secondaryType);
        const bool second = p.pairSecond == k_;
        r_.type = second ? kPairSecond : kPairFirst;
        r_.readOnly = second ? 1 : 0;
        // snapshotContainer names the other side of the pair, and element 0 the base container of
        // this side.
        r_.snapshotContainer = idOf(second ? p.pairFirst : p.pairSecond, p, kUidReconfigured);
        elements_[0].container =
            idOf(second ? p.pairSecondBase : p.pairFirstBase, p, kUidReconfigured);
    }

    void parentFromPair(const CT_PARTITION& p) {
        if (p.pairFirst == 0 && p.pairSecond == 0) return;
        // The owner is the side of the pair whose base is k_: pairSecond when k_ is the second
        // base, pairFirst otherwise.
        r_.ownerContainer = memberId(k_ == p.pairSecondBase ? p.pairSecond : p.pairFirst, p);
    }

    void mirrorRelation(const CT_PARTITION& p, uint32_t own, uint32_t partner) {
        r_.mirrorState = mirrorStateOf(p.mirrorState);
        // Only a broken or merging mirror records its other half. secondary is 1 when k_ is the
        // partner, and otherContainer then names the record's own container.
        if (r_.mirrorState != 2 && r_.mirrorState != 3) return;
        r_.secondary = k_ == partner ? 1 : 0;
        r_.otherContainer = memberId(r_.secondary ? own : partner, p);
    }

    // The partition is one of the container's own.
    void primary(const CT_PARTITION& p) {
        if (state_ == State::None) state_ = State::Primary;
        CT_ParTo32BitsUid(c_, p, &r_.id.uid, kUidPrimary);
        std::memcpy(r_.containerSection, &p.diskSetInfo, sizeof r_.containerSection);
        r_.type = typeOf(p.primaryType);
        r_.readOnly = p.readOnly != 0 ? 1 : 0;
        r_.partitionsValid = 1;
        // The size sums every own partition, e.g. three of 1000 sectors give 1536000 bytes, before
        // correctSize adjusts it.
        r_.size += p.sectorCount * kSector;
        sectors_ = p.sectorCount;
        CT_CopyCreationInfo(&p, r_);
        r_.chunkSize = p.primaryChunk * static_cast<uint32_t>(kSector);
        if (r_.type == kMirror) mirrorRelation(p, p.primaryContainer, p.mirrorPartner);
        needElements(p.numberOfEntries);
        // A place the container does not have is not written.
        if (p.parPrimaryOffset < r_.count) {
            ORV_PARTITION_ENTRY& e = elements_[p.parPrimaryOffset];
            // The member's place gets this partition's device and its byte offset and length.
            DevCookieToDeviceId(c_, e.device, static_cast<uint16_t>(p.devCookie));
            e.offset = p.startingSector * kSector;
            e.length = p.sectorCount * kSector;
        }
        // The record's UID and secondary offset locate the member drives in the PPI table for
        // findAddresses.
        uid164_ = p.uid;
        secondaryOffset_ = p.parSecondaryOffset;
        // A container with a parent container takes the parent as owner; otherwise any pair gives
        // the owner.
        if (p.secondaryEntries != 0)
            r_.ownerContainer = memberId(p.secondaryContainer, p);
        else
            parentFromPair(p);
    }

    // The partition belongs to a member container of this one.
    void secondary(const CT_PARTITION& p) {
        // Here k_ is the outer container and p's primary container is one of its members, so the
        // elements are containers, not drives.
        if (state_ == State::None) state_ = State::Secondary;
        CT_ParTo32BitsUid(c_, p, &r_.id.uid, kUidSecondary);
        std::memcpy(r_.containerSection, &p.diskSetInfo, sizeof r_.containerSection);
        r_.type = typeOf(p.secondaryType);
        const uint32_t members = typeOf(p.primaryType);
        r_.extendedType = levelTypeOf(r_.type, members);
        r_.readOnly = p.readOnly != 0 ? 1 : 0;
        r_.partitionsValid = 0;
        sectors_ = p.sectorCount;
        CT_CopyCreationInfo(&p, r_);
        r_.chunkSize = p.secondaryChunk * static_cast<uint32_t>(kSector);
        if (members == kMirror) mirrorRelation(p, p.secondaryContainer, p.secondaryMirrorPartner);
        needElements(p.secondaryEntries);
        // The member's place gets the member's id; a place beyond count is skipped.
        if (p.parSecondaryOffset < r_.count)
            elements_[p.parSecondaryOffset].container = memberId(p.primaryContainer, p);
        parentFromPair(p);
        // Each member container adds its usable size once, in member order.
        if (r_.type == kStripe && memberCounted_ < r_.count &&
            elements_[memberCounted_].container.number == p.primaryContainer) {
            ++memberCounted_;
            if (members == kRaid5 && p.numberOfEntries > 0)
                r_.size += uint64_t{p.sectorCount} * (p.numberOfEntries - 1u) * kSector;
            else if (members == kMirror)
                r_.size += p.sectorCount * kSector;
        }
    }

    void describeReconfiguration() {
        // A reconfiguration overrides the type, usage and owner set by the passes and lists its
        // related containers as its elements.
        r_.type = kReconfiguration;
        r_.extendedType = kReconfiguration;
        r_.mirrorState = 0;
        r_.usage = kUnconfigured;
        r_.reserved44 = 1;
        r_.readOnly = 0;
        r_.driveLetter = kReconfigurationDriveByte;
        r_.partitionsValid = 0;
        r_.ownerContainer.number = kNoNumber;
        r_.reconfigRole = kRoleReconfigured;
        state_ = State::Pair;
        const uint32_t dest = r_.destinationContainer.number;
        // Its size is the destination's, built recursively in the older format into a 128-entry
        // scratch record; depth grows by one per level, and at kMaxNesting the build fails with
        // ORV_STS_CONTAINER_NOT_FOUND. Failures of the inner build propagate.
        if (dest != k_ && dest != kNoNumber) {
            if (depth_ + 1 >= kMaxNesting) throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
            const uint32_t bytes = kContainerInfoHeadBytes + kScratchEntries * kEntryBytes;
            std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[bytes]);
            if (!scratch) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
            auto* s = reinterpret_cast<ORV_CONTAINER_INFO*>(scratch.get());
            if (buildOlder(c_, dest, s, bytes, depth_ + 1) != 0) r_.size = s->size;
        }
        // Each set related id is appended after the existing elements with zero offset and length;
        // going one past the slots throws.
        for (const ORV_CONTAINER_ID* id :
             {&r_.copyContainer, &r_.destinationContainer, &r_.reconfigContainer,
              &r_.sourceContainer, &r_.raid5Container, &r_.temporaryContainer}) {
            if (id->number == kNoNumber) continue;
            if (r_.count >= slots_) throw ORV_STATUS{ORV_STS_BUFFER_TOO_SMALL};
            elements_[r_.count].container = *id;
            elements_[r_.count].offset = elements_[r_.count].length = 0;
            ++r_.count;
        }
    }

    // The drive each member had, from the PPI table: the container's entry
    // (its UID) opens a group of one entry per member drive.
    void findAddresses() {
        // Each place starts with no cookie, and places with no PPI entry keep it.
        cookies_.assign(r_.count, kNoDevCookie);
        for (size_t p = 0; p < ppi_.size(); ++p) {
            // Only the first PPI entry with the container's UID is used.
            if (ppi_[p].uid != uid164_) continue;
            for (uint32_t e = 0; e < r_.count; ++e) {
                // E.g. with 3 members, secondary offset 1 and the UID at index 10, members 0 to 2
                // read indexes 14, 15 and 16; an index past the table is skipped.
                const uint64_t at = p + 1 + uint64_t{secondaryOffset_} * r_.count + e;
                if (at < ppi_.size()) cookies_[e] = ppi_[at].cookie;
            }
            return;
        }
    }

    void completeElements() {
        const bool striped = r_.type == kStripe || r_.type == kRaid5;
        for (uint32_t e = 0; e < r_.count; ++e) {
            ORV_PARTITION_ENTRY& x = elements_[e];
            // A place of the container's own with offset 0 had no partition. It becomes a missing
            // drive, which in the full record takes its address from the PPI cookie, or
            // kUnknownAddress for bus, target and LUN when none is known.
            if (state_ == State::Primary && x.offset == 0) {
                std::memset(&x, 0, sizeof x);
                x.device.kind = kMissingKind;
                if (full_) {
                    x.device.bus = x.device.target = x.device.lun = kUnknownAddress;
                    ApiDbgPrint("CT_GetPhantomContainer2: init BTL to 0xff\n");
                    const uint16_t cookie = e < cookies_.size() ? cookies_[e] : kNoDevCookie;
                    if (cookie != kNoDevCookie) {
                        x.device.bus = static_cast<uint8_t>(BusFromDevCookie(cookie));
                        x.device.target = static_cast<uint8_t>(TargetFromDevCookie(cookie));
                        x.device.lun = static_cast<uint8_t>(LunFromDevCookie(cookie));
                    }
                    ApiDbgPrint("CT_GetPhantomContainer2: Missing Drive %hhd:%hhd:%hhd\n",
                                x.device.bus, x.device.target, x.device.lun);
                }
                // A missing stripe, RAID-5 or mirror member takes the last matched partition's
                // length; a missing stripe or RAID-5 member also adds that length to the size.
                if (striped || r_.type == kMirror) x.length = sectors_ * kSector;
                if (striped) r_.size += sectors_ * kSector;
            } else if (state_ == State::Secondary && x.container.number == 0) {
                x.container.number = kNoNumber;
                if (striped) r_.size += sectors_ * kSector;
            }
        }
    }

    // From the sum of the member sizes to the usable size. Not when the
    // list ends with a partition of a member container of this one.
    void correctSize() {
        if (!list_.empty() && list_.back().secondaryContainer == k_) return;
        const uint64_t member = sectors_ * kSector;
        // RAID-5 keeps all members but one, e.g. four 1000-sector members sum to 2048000 bytes and
        // leave 1536000; a mirror is the size of one member.
        if (r_.type == kRaid5 || pairType_ == kRaid5) {
            if (r_.size >= member) r_.size -= member;
        } else if (r_.type == kMirror || pairType_ == kMirror) {
            r_.size = member;
        }
    }

    // False when the container turns out to be a live member of another.
    bool finalCheck() {
        // In a Secondary record, a member whose partitions now name another outer container is
        // cleared to kNoNumber. A Primary record whose owner container still has placed partitions
        // is zeroed and not reported.
        for (const CT_PARTITION& p : list_) {
            if (!hasPlace(p) || isFreeSpace(p)) continue;
            if (state_ == State::Secondary) {
                for (uint32_t e = 0; e < r_.count; ++e)
                    if (elements_[e].container.number == p.primaryContainer &&
                        p.secondaryContainer != k_)
                        elements_[e].container.number = kNoNumber;
            } else if (state_ == State::Primary && p.primaryContainer == r_.ownerContainer.number) {
                std::memset(&r_, 0, length_);
                return false;
            }
        }
        ApiDbgPrint("FOUND CONTAINER\n");
        return true;
    }

    ORVAPI_CONTEXT& c_;
    uint32_t k_;
    ORV_CONTAINER_HEAD& r_;
    bool full_;
    uint32_t depth_;
    // length_ is the caller's buffer size that setDefaults and finalCheck zero.
    uint32_t slots_ = 0, length_ = 0, own_ = 0;
    ORV_PARTITION_ENTRY* elements_ = nullptr;
    std::vector<CT_PARTITION> list_;  // the cache as it was when the build began
    std::vector<PpiEntry> ppi_;
    std::vector<uint16_t> cookies_;
    CT_PARTITION kept_{};  // the newest creation stamp
    State state_ = State::None;
    bool reconfiguration_ = false;
    uint32_t pairType_ = kUnknown;
    // sectors_ is the last matched partition's size, used for missing members and the size rules;
    // memberCounted_ is the next stripe member whose size is still to be added.
    uint32_t sectors_ = 0, uid164_ = 0, secondaryOffset_ = 0, memberCounted_ = 0;
};

// The older-format build, for CT_GetPhantomContainer and a reconfiguration's destination; an
// allocation failure becomes ORV_STS_OUT_OF_MEMORY, and other failures are thrown as statuses.
uint32_t buildOlder(ORVAPI_CONTEXT& c, uint32_t number, ORV_CONTAINER_INFO* info, uint32_t length,
                    uint32_t depth) {
    try {
        return Builder(c, number, *info, length, false, depth).run();
    } catch (const std::bad_alloc&) {
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
}

}  // namespace

// The full record, with PPI drive addresses and the phantom flag, built at depth 0.
uint32_t CT_GetPhantomContainer2(ORVAPI_CONTEXT& context, uint32_t number,
                                 ORV_CONTAINER_INFO2* info, uint32_t length) {
    try {
        return Builder(context, number, *info, length, true, 0).run();
    } catch (const std::bad_alloc&) {
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
}

uint32_t CT_GetPhantomContainer(ORVAPI_CONTEXT& context, uint32_t number, ORV_CONTAINER_INFO* info,
                                uint32_t length) {
    return buildOlder(context, number, info, length, 0);
}

}  // namespace ubo
