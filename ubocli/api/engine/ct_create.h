// Creating containers on the adapter: the creation record the controller
// builds a container from (kind, number, size, chunk, skip-initialisation,
// creation stamp and the slice and starting sector of every element), its
// older form for adapters that do not know the newer command, containers
// made of member containers, and the choice of a free container number.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

enum CtCreateCommand : uint32_t {
    CT_CREATE_CONTAINER_OLD = 124,
    CT_CREATE_VOLUME_SET = 171,
    CT_CREATE_STRIPE_SET = 172,
    CT_CREATE_CONTAINER = 179,
};

constexpr ORV_STATUS ORV_STS_CONTAINER_TYPE_MISMATCH = 421;
constexpr ORV_STATUS ORV_STS_NO_FREE_CONTAINER = 17;
constexpr ORV_STATUS ORV_STS_TOO_MANY_ELEMENTS = 24;
constexpr ORV_STATUS ORV_STS_MIRROR_NOT_BROKEN = 75;
constexpr ORV_STATUS ORV_STS_CONTAINER_IS_MULTILEVEL = 107;
constexpr ORV_STATUS ORV_STS_NO_PARTITION = 128;
constexpr ORV_STATUS ORV_STS_SECONDARY_CREATE_FAILED = 210;
constexpr ORV_STATUS ORV_STS_MIRROR_NEEDS_TWO = 521;
constexpr ORV_STATUS ORV_STS_CREATE_FAILED = 522;
constexpr ORV_STATUS ORV_STS_RAID10_NEEDS_PAIRS = 523;
constexpr ORV_STATUS ORV_STS_MIRROR_VOLUME_NEEDS_PAIRS = 524;
constexpr ORV_STATUS ORV_STS_RAID50_GROUPS = 543;

// The creation record as command 179 carries it; the kinds' layouts end at 424.
constexpr uint32_t kCreationRecordBytes = 432;
constexpr uint32_t kOldCreationBufferBytes = 800;
constexpr uint32_t kCreationStampBytes = 16;
constexpr uint32_t kSecondaryRequestBytes = 200;
constexpr uint32_t kMostSecondaryMembers = 48;
constexpr uint32_t kNoInit = 3;

// The caller's container kinds (the creation types' kinds).
enum CtCreationKind : uint32_t {
    kCreateMirror = 1,
    kCreateStripe = 2,
    kCreateVolume = 3,
    kCreateRaid5 = 4,
    kCreateRaid10 = 13,
    kCreateVolumeOfMirrors = 15,
    kCreateRaid50 = 26,
};

// Bytes to 512-byte sectors, kept to 32 bits; all ones stays all ones.
uint32_t ByteCountToSectors(uint64_t bytes);
// Date, time and the controller's serial number.
void CT_BuildCreationInfo(ORVAPI_CONTEXT& context, uint8_t* stamp16);
// Sends the record; an adapter that does not know command 179 gets the
// older form. Throws 522 unless the adapter builds the container.
void CT_SendCreateContainer(ORVAPI_CONTEXT& context, const uint8_t* record432);
// A volume set (kind 3) or stripe set (kind 2) over member containers.
// `*word` goes out as parameter 1 and receives the reply code.
void CT_CreateSecondaryContainer(ORVAPI_CONTEXT& context, uint32_t* word, uint32_t kind,
                                 const uint32_t* members, uint32_t count, uint32_t chunkBytes);

// Builds the creation record of `kind` for the elements and sends it.
void CT_CreateNewContainer(ORVAPI_CONTEXT& context, uint32_t number, uint32_t kind,
                           const ORV_FREE_SPACE* elements, uint32_t count, uint32_t chunkBytes,
                           bool noInit);
struct CtRaid50Request {
    ORVAPI_CONTEXT* context;
    uint32_t number;
    uint32_t groupSize;
    const ORV_FREE_SPACE* elements;
    uint32_t count;
    uint32_t chunkBytes;
    bool noInit;
};
void CT_CreateNewRaid50Container(const CtRaid50Request& request);

uint32_t CT_IsContainerNumberInUse(ORVAPI_CONTEXT& context, uint32_t number, bool presentOnly);
// A free number, searched downwards from the highest or upwards from 0;
// throws 17 when none is free.
uint32_t CT_AllocateContainerNumber(ORVAPI_CONTEXT& context, bool fromTop, bool presentOnly);
// The container's first partition on a disk into `record196` (one level of
// member containers is descended unless `leafOnly`). 1, or with `noThrow`
// the status 11, 128 or 107.
ORV_STATUS CT_GetFirstLeafPartition(ORVAPI_CONTEXT& context, uint32_t number, bool leafOnly,
                                    void* record196, bool noThrow);
// The two halves of a broken mirror; throws 75 when it is not broken.
void CT_GetBrokenMirrorPair(ORVAPI_CONTEXT& context, uint32_t number, uint32_t* first,
                            uint32_t* second);
// 1 when the elements all lie in one disk set or all in none, else 461.
ORV_STATUS CT_CheckDevicesInOneDiskSet(ORVAPI_CONTEXT& context, uint32_t count,
                                       const ORV_FREE_SPACE* elements);
ORV_STATUS CT_ReturnOrThrow(bool noThrow, ORV_STATUS status);

// The host system of the context (the remote one's when it is remote) is id 10.
bool IsHostOsId10(const ORVAPI_CONTEXT& context);

}  // namespace ubo
