/*
 * Serves event walk requests while the endless_events fault is active. It copies the newest queued
 * event, or a bare event with code 1 when the queue is empty, and gives it an id step past the
 * reference id. Unsigned arithmetic wraps at both ends.
 */
#include "emu/vk/event_faults.h"

#include "emu/vk/events.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

constexpr uint32_t kNextEvent = 0x104;
constexpr uint32_t kPreviousEvent = 0x105;
constexpr uint16_t kStandInCode = 0x0001;  // an event to copy when the queue is empty

}  // namespace

bool isEventWalk(uint32_t code) {
    return code == kNextEvent || code == kPreviousEvent;
}

void endlessEvent(CorvaneCall& call, uint32_t step) {
    if (call.length != kDriverEventSize) return call.firmwareError(kErrSizeMismatch);
    Event e;
    if (!call.ctl.events.empty()) {
        e = call.ctl.events.back();
    } else {
        e.code = kStandInCode;
    }
    uint32_t ref = getU32(call.data());
    bool forward = getU32(call.header()) == kNextEvent;
    e.sequence = forward ? ref + step : ref - step;
    encodeEvent(e, call.data());
}

}  // namespace vkemu
