// The firmware's execution profiler (start, stop, save the collected profile
// to a file) and the controller's interrupt moderation (how long and how
// many completions it holds back before it interrupts the host).
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_UNKNOWN_OPERATION = 92;
constexpr ORV_STATUS ORV_STS_PROFILE_OP_UNKNOWN = 456;

enum OrvProfileOp : uint32_t { kProfileStart = 1, kProfileStop = 2, kProfileSave = 3 };
enum OrvModerationOp : uint32_t {
    kModerationSetTimer = 1,
    kModerationSetCount = 2,
    kModerationGetTimer = 3,
    kModerationGetCount = 4,
};

// Plain FIB commands of the profiler and the interrupt moderation.
enum ProfileFib : uint16_t {
    kFibStartProfile = 121,
    kFibTermProfile = 122,
    kFibSetInterruptDefTimer = 126,
    kFibSetInterruptDefCount = 127,
    kFibGetInterruptDefStatus = 128,
};

// Start and stop answer the exchange's status. Save writes the 24-byte
// profile record followed by the profile data (record words 1 x 2 bytes of
// adapter memory from the address in word 3) to `path`, replacing the file
// only once the new one is complete; a record with a zero word writes
// nothing and answers 1. Other operations: 456.
ORV_STATUS OrvProfile(ORV_HANDLE handle, uint32_t operation, const char* path);

// Sets (1 timer, 2 count) or reads (3 timer, 4 count) the moderation value;
// the exchange's status, 92 for an unknown operation (nothing sent).
ORV_STATUS OrvModeration(ORV_HANDLE handle, uint32_t operation, uint32_t* value);

}  // namespace ubo
