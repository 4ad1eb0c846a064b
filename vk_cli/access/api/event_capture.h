// Event capture: the controller records its internal events into a capture
// buffer, which the host reads back segment by segment. The library moves
// the values; it does not interpret the captured data.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

constexpr uint32_t kEventCaptureSegmentSize = 32832;
// The number of events 1024 travels as 1.
constexpr int32_t kEventCaptureDefaultEvents = 1024;
enum : int32_t { kCaptureUntilFull = 1, kCaptureUntilStopped = 2 };

int32_t api_enable_controller_event_capture(ApiHandle controller, int32_t events);
int32_t api_disable_controller_event_capture(ApiHandle controller);
int32_t api_set_controller_event_capture_mode(ApiHandle controller, int32_t mode);
int32_t api_start_controller_event_capture(ApiHandle controller);
int32_t api_stop_controller_event_capture(ApiHandle controller);
int32_t api_get_controller_event_capture_size(ApiHandle controller, uint32_t* segment_size,
                                              int32_t* segment_count);
int32_t api_read_controller_event_capture_segment(ApiHandle controller, int32_t index, void* buffer,
                                                  int32_t size);
int32_t api_get_controller_event_capture_mode(ApiHandle controller, int32_t* mode);
int32_t api_get_controller_event_capture_state(ApiHandle controller, int32_t* enabled,
                                               int32_t* events);
int32_t api_get_controller_event_capture_control(ApiHandle controller, int32_t* started);
int32_t api_get_controller_event_capture_host_mask(ApiHandle controller, int32_t* mask);
int32_t api_set_controller_event_capture_host_mask(ApiHandle controller, int32_t mask);
int32_t api_get_controller_event_capture_int_mask(ApiHandle controller, int32_t* mask);
int32_t api_set_controller_event_capture_int_mask(ApiHandle controller, int32_t mask);
int32_t api_get_controller_event_capture_int_unmask(ApiHandle controller, int32_t* mask);
int32_t api_set_controller_event_capture_int_unmask(ApiHandle controller, int32_t mask);

}  // namespace vk
