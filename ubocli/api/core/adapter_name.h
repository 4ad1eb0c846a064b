// Adapter names in the backslash notation of network paths: "ubo0",
// "\\machine\ubo0", "\\\domain\\machine\ubo0". The parts come back
// upper-cased.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_status.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_INVALID_ADAPTER_NAME = 8;
constexpr ORV_STATUS ORV_STS_ADAPTER_NAME_TOO_LONG = 233;
constexpr size_t kAdapterNameMaxChars = 829;

// Limits count characters besides the terminator. 1 with the three parts
// (those the name lacks come back empty); 233 for a name of more than 829
// characters; 8 for one that does not fit the grammar or a part past its
// limit. Nothing is written on failure.
ORV_STATUS ParseAdapterName(const wchar_t* name, wchar_t* adapter, size_t adapterLimit,
                            wchar_t* machine, size_t machineLimit, wchar_t* third,
                            size_t thirdLimit);

}  // namespace ubo
