// The fault "endless_events": a controller whose event queue never runs dry.
// Asked for the event after (or before) a sequence id, it always answers one,
// `step` ids further on (0: the same id again), copied from the newest event.
#pragma once

#include <cstdint>

namespace vkemu {

struct CorvaneCall;

// Control codes 0x104 (next event) and 0x105 (previous event).
bool isEventWalk(uint32_t code);

void endlessEvent(CorvaneCall& call, uint32_t step);

}  // namespace vkemu
