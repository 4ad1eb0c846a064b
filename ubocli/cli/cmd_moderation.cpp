// The adapter's interrupt moderation: the default interrupt timer and count
// with which the adapter batches its interrupts.
#include "ubocli/api/maintenance/profiling.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// Parameter checks come before the open-adapter check. It answers 0 when the first positional
// value is missing or is not an integer, when TakeWord rejects it, or when no adapter is open.
// Otherwise it passes the word by pointer to OrvModeration under the given operation and returns
// the reported status.
int SetModeration(CTreskCmdCLI& cli, CParamList& params, uint32_t operation) {
    CParamValue* given = GivenParam(params, 0);
    if (given == nullptr || given->Kind() != kParamInt) return 0;
    uint32_t value = 0;
    if (!TakeWord(cli, given, value)) return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvModeration(cli.Session->Handle, operation, &value), cli);
}

// It reads the value through the same call with a get operation and prints it only when the status
// is OK, so a failed read prints no stray 0 before its status report.
int ShowModeration(CTreskCmdCLI& cli, uint32_t operation, const char* line) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t value = 0;
    const ORV_STATUS st = OrvModeration(cli.Session->Handle, operation, &value);
    if (st == ORV_STS_OK) cli.Print(line, static_cast<int>(value));
    return ReportApiStatus(st, cli);
}

}  // namespace

// The set commands differ only in the operation code handed to SetModeration.
int CmdDiagnosticModerationSetTimer(CTreskCmdCLI& cli, CParamList& params) {
    return SetModeration(cli, params, kModerationSetTimer);
}

int CmdDiagnosticModerationSetCount(CTreskCmdCLI& cli, CParamList& params) {
    return SetModeration(cli, params, kModerationSetCount);
}

// The show commands differ only in the get operation and the line the value is printed into.
int CmdDiagnosticModerationShowTimer(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ShowModeration(cli, kModerationGetTimer,
                          "The moderation timer is currently set to %d.\n");
}

int CmdDiagnosticModerationShowCount(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ShowModeration(cli, kModerationGetCount,
                          "The moderation count is currently set to %d.\n");
}

}  // namespace ubo
