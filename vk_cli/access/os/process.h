// The process itself, the same under every seam: its environment and the
// disposition of a broken pipe.
#pragma once

namespace vk::sys {

// An environment setting; null when it is unset.
const char* environmentValue(const char* name);
// A write to a closed pipe fails with EPIPE instead of ending the process.
void ignoreBrokenPipe();

}  // namespace vk::sys
