// The mode an adapter is opened with. The OS layer's lock files and the
// API's access gates both read it.
#pragma once

#include <cstdint>

namespace ubo {

enum OrvAccessType : uint32_t {
    ORV_ACC_READ_ONLY = 0,
    ORV_ACC_READ_WRITE = 1,
    ORV_ACC_LL_READ_ONLY = 2,
    ORV_ACC_LL_READ_WRITE = 3,
    ORV_ACC_SNAPSHOT = 4,
    ORV_ACC_LL_SNAPSHOT = 5,
    ORV_ACC_UTILITY = 6,
    ORV_ACC_UNKNOWN = 7,
    ORV_QAZ_CLUSTER_MANAGER = 8,
    ORV_QAZ_LL_CLUSTER_MANAGER = 9,
};

}  // namespace ubo
