// The container numbers of an adapter: the count its open read (the
// highest number plus one) and the most the library handles.
#pragma once

#include <cstdint>

#include "ubocli/api/core/general_info.h"

namespace ubo {

// The container numbers this API handles on one adapter: 0 to 63. An
// adapter that answers a larger count has records the API cannot use.
constexpr uint32_t kApiContainerLimit = 64;

// How many container numbers an adapter has, 0 to the highest: none when it
// answered a count of 0, which leaves the highest number at -1.
inline uint32_t ContainerNumbers(const ORV_GENERAL_INFO& g) {
    return g.highestContainer == UINT32_MAX ? 0 : g.highestContainer + 1;
}
inline bool IsContainerNumber(const ORV_GENERAL_INFO& g, uint32_t number) {
    return number < ContainerNumbers(g);
}

}  // namespace ubo
