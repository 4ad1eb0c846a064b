// Adapter events (AIF kind 1) turned into the library's events: one class
// bit and a 320-byte body laid out by class; and the pulled form of events,
// OrvPollForEvent.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr uint32_t kEventRecordBytes = 328;

// 1 with `eventClass` and `body` (320 bytes) set; 0 when the event is not
// translated. `owner` (may be null) lends its adapter id.
uint32_t AIF_TranslateEvent(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* event,
                            uint32_t& eventClass, uint8_t* body);
void AIF_TranslateExtendedEvent(ORVAPI_CONTEXT& context, uint32_t adapterId, const uint8_t* ext,
                                uint8_t* body);

// The next event of the adapter's poll channel as a 328-byte record.
ORV_STATUS OrvPollForEvent(ORV_HANDLE handle, uint32_t size, void* record);

}  // namespace ubo
