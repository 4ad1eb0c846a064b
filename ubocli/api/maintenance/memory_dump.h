// Copies a range of adapter memory into a file, for the engineers' memory
// dump command.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr uint32_t kMemoryDumpPiece = 512;

// 1 when everything was copied; 414 the file exists (without overwrite), 415
// it cannot be made, 416 a short write, 6 the adapter refused a read. What
// was written before a failure stays in the file.
ORV_STATUS OrvDumpAdapterMemory(ORV_HANDLE handle, int32_t start, int32_t length, bool overwrite,
                                const char* path);

}  // namespace ubo
