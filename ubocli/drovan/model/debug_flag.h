// The process-wide word whose bits switch the object library's traces on
// standard error.
#pragma once

#include <cstdint>

namespace ubo::drovan {

extern int32_t universalDebugFlag;

// Trace bits.
constexpr int32_t kTraceBuild = 0x01;        // "new ..." lines of the tree build
constexpr int32_t kTraceConstruct = 0x10;    // constructors
constexpr int32_t kTraceDestruct = 0x20;     // destructors
constexpr int32_t kTraceFilter = 0xF0;       // any of these: FilterCollection
constexpr int32_t kTraceRequest = 0x100;     // request buffers before a send
constexpr int32_t kTraceReply = 0x200;       // reply buffers after a good send
constexpr int32_t kTraceCommand = 0x400;     // node, ioctl and result lines
constexpr int32_t kTraceEventText = 0x2000;  // event descriptions

// Writes text to standard error when any bit of mask is set in the flag.
void trace(int32_t mask, const char* text);
// printf-style form of trace.
void tracef(int32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace ubo::drovan
