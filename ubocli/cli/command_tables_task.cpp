// The log file and task commands.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// /append is the only switch of "logfile start", which takes one string word; end takes none.
constexpr SwitchRow kLogfileStartSwitchRows[] = {
    {"/append", "boolean", 0xFF00, 791},
    kSwitchEnd,
};
constexpr SwitchList kLogfileStartSwitches = MakeSwitchList(kLogfileStartSwitchRows);

// No list is built inside the anonymous namespace; kLogfileCommands below wraps these rows for the
// logfile row of kMainRows.
constexpr CommandRow kLogfileRows[] = {
    {"end", "", 792, &CmdLogfileEnd, 0, nullptr, nullptr, 0},
    {"start", "!string", 793, &CmdLogfileStart, 0, nullptr, &kLogfileStartSwitches, 0},
    kCommandEnd,
};

// list, resume, stop and suspend share the same pair of switches. /all carries 0xFF00 and the
// integer /cluster_partner carries 0x4FF09, and each list numbers them separately.
constexpr SwitchRow kTaskListSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 796},
    {"/cluster_partner", "integer", 0x4FF09, 797},
    kSwitchEnd,
};
constexpr SwitchList kTaskListSwitches = MakeSwitchList(kTaskListSwitchRows);

constexpr SwitchRow kTaskResumeSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 794},
    {"/cluster_partner", "integer", 0x4FF09, 795},
    kSwitchEnd,
};
constexpr SwitchList kTaskResumeSwitches = MakeSwitchList(kTaskResumeSwitchRows);

constexpr SwitchRow kTaskStopSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 798},
    {"/cluster_partner", "integer", 0x4FF09, 799},
    kSwitchEnd,
};
constexpr SwitchList kTaskStopSwitches = MakeSwitchList(kTaskStopSwitchRows);

constexpr SwitchRow kTaskSuspendSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 800},
    {"/cluster_partner", "integer", 0x4FF09, 801},
    kSwitchEnd,
};
constexpr SwitchList kTaskSuspendSwitches = MakeSwitchList(kTaskSuspendSwitchRows);

// Each task row takes one integer word with the ? prefix and points to its own switch list.
constexpr CommandRow kTaskRows[] = {
    {"list", "?integer", 802, &CmdTaskList, 0, nullptr, &kTaskListSwitches, 0},
    {"resume", "?integer", 803, &CmdTaskResume, 0, nullptr, &kTaskResumeSwitches, 0},
    {"stop", "?integer", 804, &CmdTaskStop, 0, nullptr, &kTaskStopSwitches, 0},
    {"suspend", "?integer", 805, &CmdTaskSuspend, 0, nullptr, &kTaskSuspendSwitches, 0},
    kCommandEnd,
};
}  // namespace

constexpr CommandList kLogfileCommands = MakeCommandList(kLogfileRows);
// Named by the task row of kMainRows, which is why it stays outside the anonymous namespace.
constexpr CommandList kTaskCommands = MakeCommandList(kTaskRows);
}  // namespace ubo
