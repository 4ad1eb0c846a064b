// Corvane unit descriptor lists and the walk that finds the entry a handle
// names.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// One 20-byte entry of a unit's descriptor list (controller format).
namespace desc {
constexpr uint32_t kEntrySize = 20;
constexpr uint32_t kSlots = 99;                        // entry slots of a descriptor buffer
constexpr uint32_t kMaxEntries = kSlots - 1;           // one slot for the end marker
constexpr uint32_t kBufferSize = kEntrySize * kSlots;  // 1980
constexpr uint32_t kLunSlots = 65;
constexpr uint32_t kLunBufferSize = kEntrySize * kLunSlots;  // 1300
constexpr uint8_t kMaxDepth = 4;  // levels a unit handle can hold (bytes 4..7)

// Field offsets.
constexpr int kChildCount = 0;
constexpr int kType = 1;
constexpr int kStripe = 2;
constexpr int kPort = 3;  // leaf: port; other entries: the member its status concerns
constexpr int kStatus = 5;
constexpr int kProgress = 6;  // u16: bits 0-14 progress in 1024ths, bit 15 running
constexpr int kCapacity = 12;
constexpr int kGroupCount = 18;
constexpr int kFlags = 19;

// LUN descriptor fields.
constexpr int kLunType = 1;
constexpr int kLunNumber = 2;
constexpr int kLunStartLow = 4;
constexpr int kLunCapacityLow = 12;
constexpr int kLunCapacityHigh = 16;
constexpr uint8_t kLunDefined = 0x80;

// Type codes.
constexpr uint8_t kRaid0 = 0;
constexpr uint8_t kRaid1 = 1;
constexpr uint8_t kRaid1b = 2;
constexpr uint8_t kRaid5 = 5;
constexpr uint8_t kRaid10 = 6;
constexpr uint8_t kRaid6 = 7;
constexpr uint8_t kRaid50 = 8;
constexpr uint8_t kSingle = 11;
constexpr uint8_t kDisk = 12;
constexpr uint8_t kSpare = 13;
constexpr uint8_t kDisk2 = 14;
constexpr uint8_t kJbod = 15;
constexpr uint8_t kMigrating = 32;
constexpr uint8_t kUnusable = 64;
constexpr uint8_t kStatusGroup = 0x30;
constexpr uint8_t kEndMarker = 0xFF;
}  // namespace desc

// Unit status codes.
enum : uint8_t {
    kUnitOk = 0xFF,
    kUnitVerifying = 0xFB,
    kUnitInitializing = 0xF7,
    kUnitDegraded = 0xEF,
    kUnitRebuilding = 0xDF,
    kUnitRecovery = 0xBF,
    kUnitMigrating = 0xAF,
    kUnitInoperable = 0x00,
    kUnitUnknown = 0x11,
};

// State of one search through a descriptor list.
struct DescriptorWalk {
    const uint8_t* stack[8];
    ApiHandle handle;        // unit handle of the entry on top of the stack
    const uint8_t* current;  // entry most recently stepped to; only moves forward
    uint32_t top;            // 0xFF when the stack is empty
    const uint8_t* end;      // first byte past the descriptor buffer
};

// A new walk for a target on the given controller.
void corvane_walk_init(DescriptorWalk* w, uint8_t controller);
// Pushes root (the walk's buffer starts there) as the unit's own entry.
void corvane_walk_start(DescriptorWalk* w, const uint8_t* root, uint8_t unit);
// Recursive search from the entry on top of the stack for a unit (kind 2) or
// drive (kind 3) handle. 0 and *found = 1 with *entry set on a match.
int32_t corvane_walk_search(ApiHandle target, DescriptorWalk* w, const uint8_t** entry,
                            int32_t* found);

// Whether the unit is there (its byte in the unit status array not 0): 1 yes,
// 0 no (also for numbers of 32 and up), -1 when the array could not be read.
int32_t corvane_unit_exists(ApiHandle controller, uint8_t unit);
int32_t corvane_read_unit_descriptors(ApiHandle unit, uint8_t buffer[desc::kBufferSize]);
int32_t corvane_read_lun_descriptors(ApiHandle unit, uint8_t buffer[desc::kLunBufferSize]);
int32_t corvane_get_lun_count(ApiHandle unit, uint8_t* count);
int32_t corvane_find_descriptor(ApiHandle target, const uint8_t buffer[desc::kBufferSize],
                                const uint8_t** entry);
int32_t corvane_descriptor_at_index(ApiHandle group, const uint8_t buffer[desc::kBufferSize],
                                    const uint8_t** entry);
int32_t corvane_lun_descriptor_at_index(ApiHandle lun, uint8_t count,
                                        const uint8_t buffer[desc::kLunBufferSize],
                                        const uint8_t** entry);
// 1 when the unit has a sub-unit of that index, 0 when not, -1 when its
// descriptors could not be read.
int32_t corvane_subunit_exists(ApiHandle unit, uint8_t index);

// Unit handle helpers: depth (byte 3) and the handle one level deeper or
// higher. extend fails (false) at depth 4 or on a handle without a depth.
inline uint8_t unit_depth(ApiHandle h) {
    return h.depth();
}
bool unit_handle_child(ApiHandle h, uint8_t index, ApiHandle* out);
bool unit_handle_parent(ApiHandle h, ApiHandle* out);

}  // namespace vk
