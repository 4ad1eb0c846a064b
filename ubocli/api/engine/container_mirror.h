// Containers built of containers (volume sets and stripe sets over member
// containers), mirroring an existing container onto further drives, the
// older mirror entry (split, unmirror and the two scrubs) and the host's
// use of a container.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_SIZES_DIFFER = 25;
constexpr ORV_STATUS ORV_STS_WRONG_DEVICE_COUNT = 27;
constexpr ORV_STATUS ORV_STS_BAD_MIRROR_OPERATION = 30;
constexpr ORV_STATUS ORV_STS_MIRROR_STATE_BUSY = 95;
constexpr ORV_STATUS ORV_STS_TOO_FEW_DEVICES = 154;
constexpr ORV_STATUS ORV_STS_NETWARE_IN_USE = 420;
constexpr ORV_STATUS ORV_STS_NO_SOURCES = 474;
constexpr ORV_STATUS ORV_STS_SOURCE_LOCKED = 495;
constexpr ORV_STATUS ORV_STS_SOURCE_OPEN = 547;
constexpr uint32_t kMostMirrorDevices = 32;

enum SecondaryKind : uint32_t { kSecondaryStripeSet = 2, kSecondaryVolumeSet = 3 };
enum MirrorOperation : uint32_t {
    kMirrorUnmirror = 0,
    kMirrorSplit = 1,
    kMirrorScrub = 4,
    kMirrorScrubNoFix = 5,
};

// The 32-bit word at `offset` of the adapter's record of the container (0
// when it has none).
uint32_t ContainerRecordWord(ORVAPI_CONTEXT& context, uint32_t number, size_t offset);

// A volume set (kind 3) or stripe set (kind 2) of the source containers.
ORV_STATUS CT_GenerateSecondary(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t kind,
                                const char* label, uint32_t count, const ORV_CONTAINER_ID* sources,
                                uint32_t chunkSize);
// 1, or 421 for the first source that does not exist or cannot be a member.
ORV_STATUS VerifySourceContainers(ORVAPI_CONTEXT& context, uint32_t kind, uint32_t count,
                                  const ORV_CONTAINER_ID* sources);
// The sources moved to numbers the host cannot see, then the set built;
// every failure is returned.
ORV_STATUS FinishCreateSecondaryContainer(ORVAPI_CONTEXT& context, ORV_CONTAINER_ID* created,
                                          uint32_t kind, const char* label, uint32_t count,
                                          const ORV_CONTAINER_ID* sources, uint32_t chunkSize);

ORV_STATUS OrvGetContainerUsage(ORV_HANDLE handle, const ORV_CONTAINER_ID* id, uint32_t* usage);
// One device for a single-level container, one per member for a multilevel one.
ORV_STATUS OrvCreateMirrorFromVolume(ORV_HANDLE handle, ORV_CONTAINER_ID* id, uint32_t count,
                                     const ORV_DEVICE_ID* devices);
// `other`: the number the split's second half takes (split only).
ORV_STATUS OrvMirror(ORV_HANDLE handle, uint32_t operation, ORV_CONTAINER_ID* id,
                     ORV_CONTAINER_ID* other);

}  // namespace ubo
