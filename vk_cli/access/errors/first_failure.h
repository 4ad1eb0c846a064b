#pragma once

#include <cstdint>

#include "vk_cli/access/errors/error_record.h"

namespace vk {

// An operation that goes on past a failed step and answers the first
// failure once the rest is done.
struct FirstFailure {
    bool failed = false;
    ApiErrorRecord first = {};
    // Keeps the live record when it is the first failure.
    void note() {
        if (!failed) first = err_record();
        failed = true;
    }
    // 0 when nothing failed; else -1 with the first failure's record back.
    int32_t answer() const {
        if (!failed) return 0;
        err_restore(first);
        return -1;
    }
};

}  // namespace vk
