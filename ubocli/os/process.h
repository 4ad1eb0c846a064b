// The process itself, the same under every seam: its environment, its id,
// and a pause of the calling thread.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace ubo::sys {

// An environment setting; null when it is unset.
const char* environmentValue(const char* name);
pid_t processId();
// Blocks the calling thread for real time whatever the seam's clock: a wait
// between the program's own threads, which no virtual clock may shorten.
void pauseThread(uint32_t milliseconds);

}  // namespace ubo::sys
