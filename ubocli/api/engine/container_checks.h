// The checks a container must pass before the library changes it: one call
// names the container and a 64-bit mask of rules, and the answer is the
// status of the first rule that fails, so the caller can tell the user the
// exact reason.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// The rules of the check mask (bit: the status when the rule fails).
namespace pck {
constexpr uint64_t kMustBeMultilevel = 0x2;               // 141
constexpr uint64_t kNotMultilevel = 0x4;                  // 107
constexpr uint64_t kNotInMultilevel = 0x8;                // 142
constexpr uint64_t kNotReadOnly = 0x10;                   // 143
constexpr uint64_t kReadOnly = 0x20;                      // 144
constexpr uint64_t kNoTask = 0x40;                        // 145
constexpr uint64_t kVolumeSet = 0x80;                     // 151
constexpr uint64_t kNotConfigured = 0x100;                // 153
constexpr uint64_t kNotBrokenMirrorSlave = 0x200;         // 172
constexpr uint64_t kFileSystemNumber = 0x400;             // 173
constexpr uint64_t kRoomForPartition = 0x800;             // 175
constexpr uint64_t kMirrorSet = 0x1000;                   // 103
constexpr uint64_t kRedundant = 0x2000;                   // 180
constexpr uint64_t kNotSnapshot = 0x4000;                 // 186
constexpr uint64_t kSnapshot = 0x8000;                    // 185
constexpr uint64_t kNoImportantData = 0x20000;            // 93
constexpr uint64_t kNoClearTask = 0x40000;                // 205
constexpr uint64_t kNotInSnapshot = 0x80000;              // 212
constexpr uint64_t kNotRaid5 = 0x100000;                  // 223
constexpr uint64_t kNotFtDiskSet = 0x800000;              // 315
constexpr uint64_t kNotPassThrough = 0x1000000;           // 356
constexpr uint64_t kNoFileSystemType2 = 0x2000000;        // 386
constexpr uint64_t kHasDeadPartitions = 0x8000000;        // 405
constexpr uint64_t kNotDamagedHiddenMember = 0x10000000;  // 406
constexpr uint64_t kNotNetWare = 0x20000000;              // 420
constexpr uint64_t kNotLocked = 0x40000000;               // 42
constexpr uint64_t kNotSharedChannel = 0x80000000;        // 508
constexpr uint64_t kNotDynamicDisk = 1ull << 32;          // 531
constexpr uint64_t kDynamicNoPartitions = 1ull << 33;     // 529
constexpr uint64_t kDynamicNoFsPartitions = 1ull << 34;   // 530
constexpr uint64_t kNoSpanningVolume = 1ull << 35;        // 532
constexpr uint64_t kNotInUse = 1ull << 36;                // 547
}  // namespace pck

// 1 when every rule of `mask` passes, else the status of the first that
// fails. `*exists` is set to 1 and cleared only when the container cannot be
// used at all. Never throws.
ORV_STATUS PCK_CheckContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask,
                                   uint32_t* exists);
// False when the check passes. A failure throws its status, unless `quiet`:
// then the answer is true while the container still exists, else false.
bool PCK_ValidateContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint64_t mask,
                                bool quiet);
// The check with the mask in two words; a failure is thrown.
void CheckContainerState(ORVAPI_CONTEXT& context, uint32_t container, uint32_t maskLow,
                         uint32_t maskHigh);

}  // namespace ubo
