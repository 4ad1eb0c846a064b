// What the disk_set handlers share: a label as the 32-byte field of the
// disk-set records.
#pragma once

#include <cstring>

#include "ubocli/api/disksets/disk_sets.h"

namespace ubo {

// Zeroes the field and copies at most its 32 characters of `text` into it;
// a label of 32 characters fills it without a terminating zero.
inline void CopyDiskSetLabel(char (&field)[kLabelBytes], const char* text) {
    std::memset(field, 0, kLabelBytes);
    std::memcpy(field, text, strnlen(text, kLabelBytes));
}

}  // namespace ubo
