// Snapshots: the sizes a snapshot of a container needs, its creation
// (normal or compact, directly or through the host's safe path), its state
// and its removal; and the controller's unconfigured snapshots.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_SNAPSHOT_DEAD = 218;
constexpr ORV_STATUS ORV_STS_NOT_A_SNAPSHOT = 185;
constexpr ORV_STATUS ORV_STS_BACKING_TOO_SMALL = 189;
constexpr ORV_STATUS ORV_STS_NO_HIDDEN_NUMBER = 388;
constexpr ORV_STATUS ORV_STS_OTHER_DISK_SET = 509;
constexpr ORV_STATUS ORV_STS_BATTERY_NOT_CHARGED = 525;

enum SnapshotOperation : uint32_t {
    kSnapshotCreate = 0,
    kSnapshotCreateCompact = 1,
    kSnapshotRemove = 2,
    kSnapshotSizes = 3,
    kSnapshotState = 4,
    kSnapshotRemoveUnconditionally = 5,
    kSnapshotCreateSafe = 6,
    kSnapshotCreateCompactSafe = 7,
};

// A compact snapshot's backing container: 20,480 sectors.
constexpr uint32_t kCompactBackingSectors = 20480;

// Operation 3: sizes in bytes.
struct ORV_SNAPSHOT_SIZES {
    uint32_t compactLow, compactHigh;
    uint32_t requiredLow, requiredHigh;
    uint32_t minimumChunk;
};
// Operation 4.
struct ORV_SNAPSHOT_STATE {
    uint32_t compact;
    uint32_t usedThousandths;  // of the backing space
    uint32_t totalIos;
    uint32_t copyIos;
    uint32_t compactIos;
    uint32_t words12to16[5];
};

// The smallest chunk (sectors) for a source of `sectors`.
uint32_t SnapshotMinimumChunk(uint32_t sectors);
// The backing sectors a normal snapshot of `sectors` needs with chunks of
// `chunkSectors` (not 0).
uint32_t SnapshotRequiredSectors(uint32_t sectors, uint32_t chunkSectors);
// The state record from the 68-byte snapshot information.
ORV_SNAPSHOT_STATE SnapshotStateFromInfo(const uint8_t* info68);

// `first` the source (creation, sizes) or the snapshot (removal, state);
// `second` the backing container of a creation; `out` two container ids
// (creation), the sizes or the state.
ORV_STATUS OrvSnapshot(ORV_HANDLE handle, uint32_t operation, const ORV_CONTAINER_ID* first,
                       const ORV_CONTAINER_ID* second, void* out, uint32_t chunkBytes);

ORV_STATUS OrvHasUnconfiguredSnapshots(ORV_HANDLE handle, uint32_t* any);
ORV_STATUS OrvAdapterHasUnconfiguredSnapshots(ORV_HANDLE handle, uint32_t* answer);
ORV_STATUS OrvFreeUnconfiguredSnapshots(ORV_HANDLE handle);
ORV_STATUS OrvAdapterFreeUnconfiguredSnapshots(ORV_HANDLE handle);

}  // namespace ubo
