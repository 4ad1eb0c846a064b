// A wait of up to 2^32 - 1 milliseconds made of waits that a system call
// with an int timeout takes: poll reads a negative timeout as "for ever", so
// a wait longer than INT_MAX milliseconds is cut into slices of at most
// that, each taken up again with the time left (a signal ends one early).
#pragma once

#include <climits>
#include <cstdint>

namespace ubo::sys {

// The timeout of the next slice of a wait with `leftMs` milliseconds to go.
constexpr int waitSliceMs(uint64_t leftMs) {
    return leftMs > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(leftMs);
}

// Waits `milliseconds` by the clock `nowMs` (a clock that never goes back),
// with `waitMs(int)` waiting one slice.
template <class Now, class Wait>
void waitInSlices(uint32_t milliseconds, Now nowMs, Wait waitMs) {
    const uint64_t end = static_cast<uint64_t>(nowMs()) + milliseconds;
    for (;;) {
        const uint64_t now = nowMs();
        if (now >= end) return;
        waitMs(waitSliceMs(end - now));
    }
}

}  // namespace ubo::sys
