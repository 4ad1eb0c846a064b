// The sorted partition list: every piece of every disk, the partitions that
// make up containers and the free space between them, built from the
// controller's table, the disks' own tables and the slice information, and
// sorted by disk and starting sector.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

// Where a record comes from.
enum CtPartitionKind : uint32_t {
    kPartMemory = 1,     // "MEM": the controller's table only
    kPartDisk = 2,       // "DSK": the disk's own table only
    kPartBoth = 3,       // "BTH"
    kPartVirtual = 4,    // "VIR": no place on a disk
    kPartSpace = 5,      // "SPC": free space on an initialized disk
    kPartConsumed = 6,   // "SUS": used up during the build
    kPartDead = 7,       // "DED": on a disk without an initialized table
    kPartDeadSpace = 8,  // "DSP": free space there
};
constexpr uint32_t kFirstDataSector = 128;
constexpr uint32_t kFlagCommitted = 1u, kFlagSpecial = 1u << 7, kFlagLocked = 1u << 31;
// Counts the adapter reports are believed up to these (a larger one cannot
// be a real configuration and would size a buffer wrongly).
constexpr uint32_t kMaxTableEntries = 4096;
constexpr uint32_t kMaxSlices = 4 * 16 * 8;
constexpr uint32_t kMaxRebuildDepth = 4;

// The list (malloc'ed, the caller frees it; null when empty) and its count
// in `*count`. Failures are thrown.
CT_PARTITION* CT_GetSortedPartitionList(ORVAPI_CONTEXT& context, uint32_t* count, uint32_t depth);

}  // namespace ubo
