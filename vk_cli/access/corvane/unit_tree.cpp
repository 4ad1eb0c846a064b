/*
 * Reads a unit's descriptor and LUN lists from the controller and finds entries in them by handle.
 * The descriptor list is a flat run of 20-byte entries, each followed by its children and carrying
 * their count. DescriptorWalk keeps a stack of entry pointers and a handle whose depth bytes name
 * the path to the entry being visited. corvane_walk_search recurses through children, pushing a
 * level at the first child and popping it when a subtree ends without a match. corvane_walk_init
 * must run before corvane_walk_start. The three list reads first check the unit against the unit
 * status array.
 */
#include "vk_cli/access/corvane/unit_tree.h"

#include <cstring>

#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"

namespace vk {

namespace {

// Value of the walk's top when no level has been pushed.
constexpr uint32_t kEmpty = 0xFF;

uint16_t unitTable(ApiHandle h) {
    return table::unit(h.unitNumber());
}

// Passes over the whole subtree below e without descending (used where the
// handle has no level left). Status groups are not counted as children.
// Returns false when the end marker or the end of the buffer was reached.
bool skipSubtree(DescriptorWalk* w, const uint8_t* e) {
    // remaining counts the entries still owed. Each child read pays one and adds its own children;
    // for example, an entry with 2 children, the first of which has 3, reads 5 entries. A step
    // needs two entry lengths left from current, so no entry read ends past end.
    uint32_t remaining = e[desc::kChildCount];
    while (remaining > 0) {
        if (w->current + 2 * desc::kEntrySize > w->end) return false;
        w->current += desc::kEntrySize;
        const uint8_t* c = w->current;
        if (c[desc::kType] == desc::kEndMarker) return false;
        if (c[desc::kType] == desc::kStatusGroup) continue;
        remaining = remaining - 1 + c[desc::kChildCount];
    }
    return true;
}

// A unit handle matches on controller, depth and every level byte of the walk's current path. A
// drive handle matches a childless entry whose port byte equals its port. Any other kind of handle
// clears valid, so the search records an API error.
bool matches(ApiHandle target, const DescriptorWalk* w, const uint8_t* e, bool* valid) {
    *valid = true;
    if (target.kind() == kHandleUnit) {
        if (w->handle.controller() != target.controller() || w->handle.depth() != target.depth())
            return false;
        uint8_t depth = w->handle.depth();
        for (uint8_t k = 0; k < depth && k < desc::kMaxDepth; ++k)
            if (w->handle.b[4 + k] != target.b[4 + k]) return false;
        return true;
    }
    if (target.kind() == kHandleDrive)
        return w->handle.controller() == target.controller() && e[desc::kChildCount] == 0 &&
               e[desc::kPort] == target.port();
    *valid = false;
    return false;
}

}  // namespace

// Appends index as a new level: the depth byte goes up by one and index goes into byte 4 + old
// depth. For example, depth 1 for unit 5 with index 2 becomes depth 2 with path 5, 2. Refused at
// depth 0 or when no level is left.
bool unit_handle_child(ApiHandle h, uint8_t index, ApiHandle* out) {
    uint8_t d = h.depth();
    if (d < 1 || d >= desc::kMaxDepth) return false;
    h.b[3] = uint8_t(d + 1);
    h.b[4 + d] = index;
    *out = h;
    return true;
}

// Drops the last level and writes 0xFF into its byte; a depth-1 handle has no parent.
bool unit_handle_parent(ApiHandle h, ApiHandle* out) {
    uint8_t d = h.depth();
    if (d < 2 || d > desc::kMaxDepth) return false;
    h.b[3 + d] = 0xFF;
    h.b[3] = uint8_t(d - 1);
    *out = h;
    return true;
}

// Leaves a unit handle for the controller with an empty stack; end stays null until the first
// start sets it.
void corvane_walk_init(DescriptorWalk* w, uint8_t controller) {
    std::memset(w, 0, sizeof *w);
    w->handle = ApiHandle::blank();
    w->handle.b[0] = kHandleUnit;
    w->handle.b[1] = controller;
    w->top = kEmpty;
}

// Pushes root onto the stack (capped at the eighth slot) and resets the handle to depth 1 for
// unit. end is taken from the first root only.
void corvane_walk_start(DescriptorWalk* w, const uint8_t* root, uint8_t unit) {
    w->top = w->top == kEmpty ? 0 : w->top + 1;
    if (w->top >= 8) w->top = 7;
    w->stack[w->top] = root;
    w->current = root;
    if (w->end == nullptr) w->end = root + desc::kBufferSize;
    w->handle.b[3] = 1;
    w->handle.b[4] = unit;
}

// Returns 0 with *entry set when the top stack entry or something below it matches, otherwise -1.
// *found becomes 1 on a match, and also when the list ends early at an end marker or the buffer
// end with *entry null; either way the sibling loops above stop. Siblings reuse one stack slot and
// raise the last handle level by one, so the handle always names the entry being visited.
int32_t corvane_walk_search(ApiHandle target, DescriptorWalk* w, const uint8_t** entry,
                            int32_t* found) {
    const uint8_t* e = w->stack[w->top];
    bool valid;
    if (matches(target, w, e, &valid)) {
        *found = 1;
        *entry = e;
        return 0;
    }
    if (!valid) return err_api(kApiUnitIdLookup);
    if (e[desc::kType] == desc::kEndMarker) {
        *found = 1;
        *entry = nullptr;
        return -1;
    }
    uint8_t children = e[desc::kChildCount];
    if (children == 0) return -1;
    if (w->handle.depth() >= desc::kMaxDepth) {
        // No level left in a handle: nothing below can be named, and the walk
        // must not write past the handle.
        if (!skipSubtree(w, e)) {
            *found = 1;
            *entry = nullptr;
        }
        return -1;
    }
    int32_t result = -1;
    for (uint32_t j = 0; j < children && *found == 0; ++j) {
        auto advance = [&]() {
            if (w->current + 2 * desc::kEntrySize > w->end) return false;
            w->current += desc::kEntrySize;
            return true;
        };
        bool ok = advance();
        // Status groups under a RAID-6 entry are stepped over, so they never take a child index.
        while (ok && w->stack[w->top][desc::kType] == desc::kRaid6 &&
               w->current[desc::kType] == desc::kStatusGroup)
            ok = advance();
        if (!ok) {
            *found = 1;
            *entry = nullptr;
            return -1;
        }
        uint8_t depth = w->handle.depth();
        if (j == 0) {
            w->top = w->top == kEmpty ? 0 : w->top + 1;
            w->stack[w->top] = w->current;
            w->handle.b[3] = uint8_t(depth + 1);
            w->handle.b[4 + depth] = 0;
        } else {
            w->stack[w->top] = w->current;
            w->handle.b[3 + depth] = uint8_t(w->handle.b[3 + depth] + 1);
        }
        result = corvane_walk_search(target, w, entry, found);
    }
    // With no match, the level is popped and its handle byte reset, so the caller's loop can move
    // on to its next child; at depth 1 the handle is left as it is.
    if (*found == 0) {
        w->stack[w->top] = nullptr;
        w->top = w->top == 0 ? kEmpty : w->top - 1;
        uint8_t depth = w->handle.depth();
        if (depth != 1) {
            w->handle.b[3 + depth] = 0xFF;
            w->handle.b[3] = uint8_t(depth - 1);
        }
    }
    return result;
}

// 1 when the unit's byte in the 32-byte unit status array is non-zero, 0 when that byte is zero or
// unit is 32 or more, and -1 when the read fails.
int32_t corvane_unit_exists(ApiHandle controller, uint8_t unit) {
    if (unit >= 32) return 0;
    uint8_t status[32];
    if (corvane_get_param(controllerOf(controller), status, sizeof status, table::kUnitSummary,
                          kParamUnitStatusArray, kUnitStatusArraySize) != 0)
        return -1;
    return status[unit] != 0 ? 1 : 0;
}

namespace {

// 0 when the unit is there, API error 63 "No unit" when not, -1 when the
// unit status array could not be read.
int32_t requireUnit(ApiHandle ctl, uint8_t unit) {
    return err_api_if_absent(corvane_unit_exists(ctl, unit), kApiNoUnit);
}

}  // namespace

// Reads the entry count and entry size, then the list itself as parameter 11 of n * s bytes, into
// a local buffer pre-filled with 0xFF. Four 0xFF bytes are then written at n * 20, the start of
// the slot after the last entry. The caller's buffer is written only on success.
int32_t corvane_read_unit_descriptors(ApiHandle unit, uint8_t buffer[desc::kBufferSize]) {
    ApiHandle ctl = controllerOf(unit);
    if (requireUnit(ctl, unit.unitNumber()) != 0) return -1;
    uint8_t list[desc::kBufferSize];
    std::memset(list, 0xFF, sizeof list);
    uint8_t n16[2], s8[1];
    if (corvane_get_param(ctl, n16, sizeof n16, unitTable(unit), kUnitDescriptorCount, 2) != 0)
        return -1;
    if (corvane_get_param(ctl, s8, sizeof s8, unitTable(unit), kUnitDescriptorSize, 1) != 0)
        return -1;
    uint32_t n = get16(n16), s = s8[0];
    // A list that would not fit with its end marker is refused, not cut.
    if (n > desc::kMaxEntries || n * s > desc::kBufferSize) return err_api(kApiUnitDescriptor);
    // For example, 10 entries of 20 bytes read 200 bytes.
    if (corvane_get_param(ctl, list, sizeof list, unitTable(unit), 11, n * s) != 0) return -1;
    std::memset(list + n * desc::kEntrySize, 0xFF, 4);
    // Multi-byte fields are little-endian, as is the host: nothing to convert.
    std::memcpy(buffer, list, sizeof list);
    return 0;
}

int32_t corvane_get_lun_count(ApiHandle unit, uint8_t* count) {
    ApiHandle ctl = controllerOf(unit);
    if (requireUnit(ctl, unit.unitNumber()) != 0) return -1;
    return corvane_get_param(ctl, count, 1, unitTable(unit), kUnitVolumeCount, 1);
}

int32_t corvane_read_lun_descriptors(ApiHandle unit, uint8_t buffer[desc::kLunBufferSize]) {
    ApiHandle ctl = controllerOf(unit);
    if (requireUnit(ctl, unit.unitNumber()) != 0) return -1;
    uint8_t v8[1], unused[2];
    if (corvane_get_param(ctl, v8, sizeof v8, unitTable(unit), kUnitVolumeCount, 1) != 0) return -1;
    if (corvane_get_param(ctl, unused, sizeof unused, unitTable(unit), kUnitLunPrelude, 2) != 0)
        return -1;
    // A unit with more LUN slots than the buffer holds is read as far as it
    // goes; the LUN list takes at most the first 64 of them anyway.
    uint32_t v = v8[0] > desc::kLunSlots ? desc::kLunSlots : v8[0];
    uint8_t list[desc::kLunBufferSize];
    // For example, 3 LUNs read 60 bytes; the rest of the local buffer is zero, because
    // corvane_get_param clears all of it first.
    if (corvane_get_param(ctl, list, sizeof list, unitTable(unit), kUnitLuns,
                          v * desc::kEntrySize) != 0)
        return -1;
    std::memcpy(buffer, list, sizeof list);
    return 0;
}

// Runs a fresh walk from the start of buffer for target's unit. It returns 0 with *entry set on a
// match and -1 otherwise, with *entry null unless a match was found.
int32_t corvane_find_descriptor(ApiHandle target, const uint8_t buffer[desc::kBufferSize],
                                const uint8_t** entry) {
    DescriptorWalk w;
    corvane_walk_init(&w, target.controller());
    corvane_walk_start(&w, buffer, target.unitNumber());
    int32_t found = 0;
    *entry = nullptr;
    return corvane_walk_search(target, &w, entry, &found);
}

int32_t corvane_descriptor_at_index(ApiHandle group, const uint8_t buffer[desc::kBufferSize],
                                    const uint8_t** entry) {
    uint8_t index = group.index();
    // The index may equal the first entry's group-count byte; for example, with count 3, indices 0
    // to 3 resolve.
    if (index > buffer[desc::kGroupCount] || index >= desc::kSlots) {
        *entry = nullptr;
        return -1;
    }
    *entry = buffer + index * desc::kEntrySize;
    return 0;
}

int32_t corvane_lun_descriptor_at_index(ApiHandle lun, uint8_t count,
                                        const uint8_t buffer[desc::kLunBufferSize],
                                        const uint8_t** entry) {
    uint8_t index = lun.index();
    // The index must be below both the LUN count and the slot limit.
    if (index >= count || index >= desc::kLunSlots) {
        *entry = nullptr;
        return -1;
    }
    *entry = buffer + index * desc::kEntrySize;
    return 0;
}

// 1 when the child handle resolves in the descriptor list. 0 when the handle cannot take another
// level, when the unit is absent (API error 63), or when the walk finds nothing. -1 on any other
// read error.
int32_t corvane_subunit_exists(ApiHandle unit, uint8_t index) {
    ApiHandle child;
    if (!unit_handle_child(unit, index, &child)) return 0;
    uint8_t list[desc::kBufferSize];
    if (corvane_read_unit_descriptors(child, list) != 0)
        return err_get_api_code() == kApiNoUnit ? 0 : -1;
    const uint8_t* e;
    return corvane_find_descriptor(child, list, &e) == 0 ? 1 : 0;
}

}  // namespace vk
