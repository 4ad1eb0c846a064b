// The process itself, the same under every seam: its environment, its id, a
// random number, and a pause of the calling thread.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace ubo::sys {

// An environment setting; null when it is unset.
const char* environmentValue(const char* name);
pid_t processId();
// A number from the system's random source, which nobody can foretell: part
// of a name no other hand is to make first. 0 where there is no such source.
uint64_t unforeseenNumber();
// Blocks the calling thread for real time whatever the seam's clock: a wait
// between the program's own threads, which no virtual clock may shorten.
void pauseThread(uint32_t milliseconds);

}  // namespace ubo::sys
