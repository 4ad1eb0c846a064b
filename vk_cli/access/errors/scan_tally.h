#pragma once

#include <cstdint>

#include "vk_cli/access/errors/error_record.h"

namespace vk {

// The port scans of one rescan: a rescan whose every scan the controller
// refused has found nothing and fails with the first refusal.
struct ScanTally {
    int sent = 0;
    int accepted = 0;
    ApiErrorRecord first = {};
    void note(int32_t rc) {
        if (rc == 0) ++accepted;
        if (rc != 0 && sent == accepted) first = err_record();
        ++sent;
    }
    bool allRefused() const { return sent > 0 && accepted == 0; }
};

}  // namespace vk
