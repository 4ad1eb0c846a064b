// The adapter session of the interpreter: the open adapter and what was read
// of it at the open.
#pragma once

#include <cstdint>

#include "ubocli/api/general_info.h"
#include "ubocli/api/orv_context.h"

namespace ubo {

struct CliSession {
    ORV_HANDLE Handle = 0;  // the open adapter; 0 = none open
    ORV_GENERAL_INFO GeneralInfo{};
    // 0: the open, close and exit commands refuse ("Command not found.").
    uint32_t OpenCloseAllowed = 1;
};

}  // namespace ubo
