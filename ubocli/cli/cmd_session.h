// The commands of the interpreter's own state: open and close of the one
// adapter all other commands address, exit, the log file, the paging flag,
// the history size, the terminal reset and the default device.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

class CTreskCmdCLI;

// The build number the interpreter opens adapters with.
constexpr uint32_t kCliBuildNumber = 7420;
// An API whose build is not above this is too old for the interpreter.
constexpr uint32_t kOldestApiBuild = 256;
constexpr ORV_STATUS ORV_STS_API_TOO_OLD = 81;
// The cluster partner of the adapter could not be opened.
constexpr ORV_STATUS ORV_STS_PARTNER_NOT_FOUND = 418;

// Takes an adapter just opened into the session: its handle, adapter list,
// general information and the task-progress line for all its tasks; the
// status of that registration.
ORV_STATUS TakeSessionAdapter(CTreskCmdCLI& cli, ORV_HANDLE handle);

}  // namespace ubo
