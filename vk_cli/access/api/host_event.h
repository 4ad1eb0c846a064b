// Events made by the host and handed to a controller's event stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

constexpr uint8_t kEventSourceSense = 0x80;  // the caller supplies complete sense data
constexpr uint8_t kOpPostEvent = 0x5B;
constexpr uint32_t kEventRecordSize = 128;
constexpr uint32_t kEventDescriptionSize = 98;

struct EventPostRecord {
    uint16_t code;
    uint8_t severity;
    uint8_t source;  // 0..3, or kEventSourceSense
    uint32_t value;  // the low 16 bits are sent
    uint8_t reserved[8];
    char text[98];
    uint8_t textLength;
    char detail[256];
    uint8_t detailLength;
    uint8_t sense[18];
};
static_assert(offsetof(EventPostRecord, text) == 16 &&
              offsetof(EventPostRecord, textLength) == 114);
static_assert(offsetof(EventPostRecord, detail) == 115 && offsetof(EventPostRecord, sense) == 372);

// The 128-byte record the firmware takes with opcode 0x5B.
void corvane_build_event_record(const EventPostRecord* event, uint8_t out[kEventRecordSize]);
int32_t corvane_post_controller_event(ApiHandle controller, const EventPostRecord* event);

int32_t api_post_controller_event(ApiHandle controller, const EventPostRecord* event);

}  // namespace vk
