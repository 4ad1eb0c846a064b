// The status table (each ORV_STATUS to the catalog message that describes
// it) and the routines that read and replace the text of a status.
#pragma once

#include <cstdint>
#include <span>

#include "ubocli/api/core/orv_status.h"

namespace ubo {

// One row of the status table.
struct ORV_STATUS_TEXT_ENTRY {
    ORV_STATUS status;
    int32_t messageId;
};

// The 591 rows in table order (393 and 516 have two rows each).
std::span<const ORV_STATUS_TEXT_ENTRY> statusTextTable();

// Message of a status that has no row.
constexpr uint32_t kMsgUntranslatable = 312;
// Buffer the status-text routines read into and write from.
constexpr uint32_t kErrorTextSize = 320;

// Writes the text of `status` into `text` (at least 320 bytes): 1 when the
// status has a row, 0 when it has none (the buffer then holds message 312).
int32_t OrvGetErrorTextA(ORV_STATUS status, char* text);
// The same into a buffer of at least 320 wide characters (with the storage
// API, which traces it).
int32_t OrvGetErrorTextW(ORV_STATUS status, wchar_t* text);
// Replaces the text of the status's message, cut to the length of the text it
// replaces: 1 when stored, 0 when the status has no row.
int32_t OrvSetErrorTextA(ORV_STATUS status, const char* text);
int32_t OrvSetErrorTextW(ORV_STATUS status, const wchar_t* text);

}  // namespace ubo
