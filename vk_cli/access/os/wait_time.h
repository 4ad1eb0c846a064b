// The time of a wait as nanosleep takes it. A wait of any unsigned number of
// microseconds (up to about 71 minutes) is one timespec; usleep itself need
// not take a million microseconds or more, and a signal ends it early.
#pragma once

#include <ctime>

namespace vk::sys {

constexpr timespec waitTimespec(unsigned microseconds) {
    return timespec{static_cast<time_t>(microseconds / 1000000u),
                    static_cast<long>(microseconds % 1000000u) * 1000L};
}

}  // namespace vk::sys
