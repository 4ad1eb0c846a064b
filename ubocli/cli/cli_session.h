// The adapter session of the interpreter: the open adapter and what was read
// of it at the open, and the devices that partial device texts of the
// commands are completed from.
#pragma once

#include <cstdint>

#include "ubocli/api/core/general_info.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/cli/params.h"

namespace ubo {

struct CliSession {
    ORV_HANDLE Handle = 0;  // the open adapter; 0 = none open
    ORV_GENERAL_INFO GeneralInfo{};
    // 0: the open, close and exit commands refuse ("Command not found.").
    uint32_t OpenCloseAllowed = 1;
    CParamInt PartnerNumber;
    // The device completed last: the next device of the same command
    // borrows its bus and LUN.
    CParamScsiDevice LastDevice;
    // The default device (set by "disk set default"): the first device of a
    // command borrows its bus and LUN.
    CParamScsiDevice DefaultDevice{0, 0, 0};
};

}  // namespace ubo
