// The engineering set's handlers and the cache report of config showcache.
#pragma once

#include <cstdint>

namespace ubo {

class CTreskCmdCLI;

// CACHE_STAT's buffer: 20 global words (80 bytes), then 23 words (92 bytes)
// per container; showcache makes room for one more container than counted.
constexpr uint32_t kCacheAreaBytes = 92;
constexpr uint32_t kCacheBufferExtra = 172;

// The global report, then the lines of each of `containers` containers that
// has cache buffers or caching enabled.
void PrintCacheReport(CTreskCmdCLI& cli, const int32_t* words, uint32_t containers);

}  // namespace ubo
