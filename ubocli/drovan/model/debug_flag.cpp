/*
 * Holds the process-wide trace word and the two functions that print to standard error only when a
 * bit of their mask is set in that word.
 */
#include "ubocli/drovan/model/debug_flag.h"

#include <cstdarg>
#include <cstdio>

namespace ubo::drovan {

int32_t universalDebugFlag = 0;

void trace(int32_t mask, const char* text) {
    if (universalDebugFlag & mask) std::fputs(text, stderr);
}

void tracef(int32_t mask, const char* format, ...) {
    if (!(universalDebugFlag & mask)) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
}

}  // namespace ubo::drovan
