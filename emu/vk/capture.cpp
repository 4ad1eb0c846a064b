/*
 * Serves table 0x407 from the controller's "event_capture" limits. The selected segment is not
 * kept in Capture. It is read back from the stored id-5 value, which SET_PARAM stores only after
 * captureWriteError accepts it, so id 6 returns that segment.
 */
#include "emu/vk/capture.h"

#include <cstring>

#include "emu/vk/field_reader.h"
#include "emu/vk/firmware_texts.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/scenario.h"

namespace vkemu {

using namespace fields;

namespace {

constexpr uint16_t kCaptureTable = 0x407;
constexpr uint32_t kRecordSize = 32832;
enum : uint16_t { kSegmentSize = 3, kSegmentCount = 4, kSegmentIndex = 5, kSegmentData = 6 };

uint32_t selectedSegment(const Controller& c) {
    auto it = c.params.find(paramKey(kCaptureTable, kSegmentIndex));
    // Segment 0 when no index was written or the stored value is shorter than 4 bytes.
    if (it == c.params.end() || it->second.bytes.size() < 4) return 0;
    return getU32(it->second.bytes.data());
}

}  // namespace

Capture compileCapture(const Json& controller, const std::string& where) {
    Capture cap;
    const Json* j = member(controller, "event_capture");
    if (!j) return cap;
    std::string w = at(where, "event_capture");
    if (!j->is_object()) fail(w, "expected an object");
    // Capped at the record size so a segment always fits the id 6 record; a size of 0 makes id 6
    // read all zeros.
    cap.segmentSize =
        static_cast<uint32_t>(integer(*j, "segment_size", w, kRecordSize, 0, kRecordSize));
    cap.segments = static_cast<uint32_t>(integer(*j, "segments", w, 0, 0, 0x7FFFFFFF));
    return cap;
}

bool captureParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    if (table != kCaptureTable) return false;
    switch (id) {
        case kSegmentSize:
            putUint(out, size, c.capture.segmentSize);
            return true;
        case kSegmentCount:
            putUint(out, size, c.capture.segments);
            return true;
        case kSegmentData: {
            std::memset(out, 0, size);
            uint32_t i = selectedSegment(c);
            // An index past the last segment, such as the default 0 when there are no segments,
            // leaves the record zeroed.
            if (i >= c.capture.segments) return true;
            // Segment 2 of size 4 reads 02 03 04 05 and then zeros; the byte cast wraps past 255.
            for (size_t j = 0; j < size && j < c.capture.segmentSize; ++j)
                out[j] = static_cast<uint8_t>(i + j);
            return true;
        }
    }
    return false;
}

uint16_t captureWriteError(const Controller& c, uint16_t table, uint16_t id, const uint8_t* value,
                           size_t size) {
    // Only writes of id 5 with at least 4 bytes are checked: with 3 segments, indices 0 to 2 pass
    // and 3 is refused.
    if (table != kCaptureTable || id != kSegmentIndex || size < 4) return 0;
    return getU32(value) < c.capture.segments ? 0 : kErrInvalidField;
}

}  // namespace vkemu
