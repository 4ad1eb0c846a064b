// The controller event (AEN) queue, walked from either end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// One event as callers see it; texts are NUL-terminated.
#pragma pack(push, 1)
struct ApiEvent {
    uint32_t sequence_id;
    uint32_t time;  // seconds since 1970 (local time on the VM driver)
    uint16_t code;  // key of message class 4; 0 ends a walk
    uint8_t severity;
    uint8_t byte11;
    uint8_t byte12;
    uint8_t parameter_length;
    char parameter[98];
    uint8_t text_length;
    char text[256];
};
#pragma pack(pop)
static_assert(sizeof(ApiEvent) == 369);
static_assert(offsetof(ApiEvent, code) == 8 && offsetof(ApiEvent, severity) == 10);
static_assert(offsetof(ApiEvent, parameter_length) == 13 && offsetof(ApiEvent, parameter) == 14);
static_assert(offsetof(ApiEvent, text_length) == 112 && offsetof(ApiEvent, text) == 113);

// The driver's event record (data of control codes 0x102-0x105).
constexpr uint32_t kDriverEventSize = 112;
constexpr uint32_t kDriverEventTextOffset = 14;

// Builds the caller's record from a driver event (raw 112 bytes).
void corvane_build_event(ApiHandle controller, const uint8_t raw[kDriverEventSize], ApiEvent* out);
// One request of the event queue (control code 0x102-0x105).
int32_t corvane_get_event(ApiHandle controller, uint32_t control_code, uint32_t sequence_id,
                          ApiEvent* out);

int32_t api_get_first_event(ApiHandle controller, ApiEvent* event);
int32_t api_get_last_event(ApiHandle controller, ApiEvent* event);
int32_t api_get_next_event(ApiHandle controller, uint32_t sequence_id, ApiEvent* event);
int32_t api_get_previous_event(ApiHandle controller, uint32_t sequence_id, ApiEvent* event);

}  // namespace vk
