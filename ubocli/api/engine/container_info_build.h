// The engine's records as the container information build reads them: the
// container record of CT_GetContainerInfo and the partition record of each
// member, with the offsets the build uses. Shared by the build's steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace ubo::cinfo {

// The engine's container record.
constexpr size_t kSlots = 0, kSectorsLow = 4, kSectorsHigh = 8, kFlags = 12, kMemberIds = 20,
                 kChunkSectors = 532, kRelations = 540, kDeadSnapshot = 561;
constexpr uint32_t kMaxSlots = 128;  // member ids that fit between 20 and 532
constexpr uint32_t kFlagNoDetail = 1u << 7, kFlagReadOnly = 1u << 28, kFlagLocked = 1u << 31;

// The engine's partition record.
constexpr size_t kPCreationWord = 4, kPCreationExtra = 6, kPYear = 7, kPTime = 8, kPSerial = 12,
                 kPStart = 24, kPSectors = 28, kPDrive = 40, kPKind = 48, kPPrimary = 52,
                 kPOwner1 = 54, kPOwner2 = 55, kPMember1 = 58, kPMember2 = 59, kPMemberWord = 62,
                 kPSecondary = 72, kPReconfig = 79, kPFlags = 84, kPSource = 90, kPDestination = 91,
                 kPState = 100, kPPartner = 104, kPTemporary = 106, kPSecondaryPartner = 108,
                 kPCopy = 142, kPRaid5 = 143, kPLocation1 = 56, kPLocation2 = 60, kPLocation3 = 80,
                 kPUid = 164;
constexpr uint32_t kPlainPartition = 8;
constexpr uint32_t kPFlagSynced = 0x40, kPFlagAttention = 0x80, kPFlagSingleMirror = 0x100,
                   kPFlagSyncedToo = 0x4000;

// Engine container types.
enum : uint32_t {
    kEngVolume = 1,
    kEngMirror = 2,
    kEngStripe = 3,
    kEngRaid5 = 4,
    kEngSnapped = 5,
    kEngSnapshot = 6,
    kEngReconfig = 7,
    kEngLegacy = 8,
};
constexpr uint32_t kMirrorNormal = 4, kMirrorCreating = 1, kMirrorBroken = 2, kMirrorMerging = 3,
                   kMirrorSingle = 5;
constexpr uint32_t kUsageDeadSnapshot = 6, kUsageStart = 3, kUsageInMultilevel = 0;
constexpr uint32_t kKindMissing = 1;
constexpr uint32_t kNoNumber = 0xFFFFFFFF;

inline uint32_t rd32(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
inline uint16_t rd16(const uint8_t* p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}

struct Partition {
    uint8_t raw[kPartitionEntryBytes];
    uint32_t flags() const { return rd32(raw, kPFlags); }
    uint32_t start() const { return rd32(raw, kPStart); }
    int32_t drive() const { return static_cast<int32_t>(rd32(raw, kPDrive)); }
    bool isContainer() const { return start() == 0 && rd32(raw, kPKind) != kPlainPartition; }
};

inline Partition readPartition(ORVAPI_CONTEXT& c, uint32_t id) {
    Partition p;
    CT_ReadPartitionRecord(c, id, p.raw);
    return p;
}

// Maps the partition's mirror-state word to the record's mirror state.
uint32_t mirrorStateOf(uint32_t recordState);

// Builds container `n` into `r` (`length` bytes): 1; 11 when the container
// does not exist (`*exists` false) or is not reported; 5 when the entries
// do not fit; 61 for an unknown engine type or a snapshot whose relations
// come back round.
ORV_STATUS Build(ORVAPI_CONTEXT& c, uint32_t n, ORV_CONTAINER_INFO2& r, uint32_t length,
                 bool* exists);

// The drive a missing member had, from the adapter's PPI table: `ref` is a
// partition record of the container (its UID and its place words), with
// `position` the member's place when the record is another member's.
void AddressFromPpi(ORVAPI_CONTEXT& c, const Partition& ref, uint32_t position,
                    ORV_DEVICE_ID& device);
// A stripe of mirrors or of RAID-5 sets: whether a member needs attention
// and (of mirrors) whether the stripe lost its redundancy somewhere.
void CheckStripeMembers(ORVAPI_CONTEXT& c, const uint8_t* rec, uint32_t slots, bool ofMirrors,
                        ORV_CONTAINER_HEAD& r);

}  // namespace ubo::cinfo
