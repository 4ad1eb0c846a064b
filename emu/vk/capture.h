// Event capture: table 0x407. The controller holds "segments" captured
// segments of "segment_size" bytes; the host selects one by writing its
// index (id 5, refused past the last segment with 0x01D0) and reads it
// through id 6, a 32832-byte record. Byte j of segment i holds (i + j) mod
// 256, so a reader can tell the segments apart; the record is zero past the
// segment size. The capture settings (ids 7 to 12) are plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vkemu {

struct Controller;

struct Capture {
    uint32_t segmentSize = 32832;
    uint32_t segments = 0;
};

Capture compileCapture(const nlohmann::json& controller, const std::string& where);

// Table 0x407 ids 3, 4 and 6; false for the others.
bool captureParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size);

// The error word a write of table 0x407 gets, or 0 when the firmware takes it.
uint16_t captureWriteError(const Controller& c, uint16_t table, uint16_t id, const uint8_t* value,
                           size_t size);

}  // namespace vkemu
