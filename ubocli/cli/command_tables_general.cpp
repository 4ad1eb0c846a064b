// The general root list (sessions, remote machines and the window) and the
// main root list of the command groups.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// Every remote switch carries 0x309, as do the remote command rows, while the remote group row in
// kGeneralRows carries 0x9.
constexpr SwitchRow kRemoteDeleteSwitchRows[] = {
    {"/domain", "string", 0x309, 583},
    {"/netware", "boolean", 0x309, 1113},
    kSwitchEnd,
};
constexpr SwitchList kRemoteDeleteSwitches = MakeSwitchList(kRemoteDeleteSwitchRows);

constexpr SwitchRow kRemoteListSwitchRows[] = {
    {"/netware", "boolean", 0x309, 1117},
    kSwitchEnd,
};
constexpr SwitchList kRemoteListSwitches = MakeSwitchList(kRemoteListSwitchRows);

constexpr SwitchRow kRemoteLockSwitchRows[] = {
    {"/domain", "string", 0x309, 584},
    {"/netware", "boolean", 0x309, 1114},
    kSwitchEnd,
};
constexpr SwitchList kRemoteLockSwitches = MakeSwitchList(kRemoteLockSwitchRows);

constexpr SwitchRow kRemoteUnlockSwitchRows[] = {
    {"/domain", "string", 0x309, 585},
    {"/netware", "boolean", 0x309, 1115},
    kSwitchEnd,
};
constexpr SwitchList kRemoteUnlockSwitches = MakeSwitchList(kRemoteUnlockSwitchRows);

// users takes /domain and no /netware, while list takes /netware and no /domain.
constexpr SwitchRow kRemoteUsersSwitchRows[] = {
    {"/domain", "string", 0x309, 586},
    kSwitchEnd,
};
constexpr SwitchList kRemoteUsersSwitches = MakeSwitchList(kRemoteUsersSwitchRows);

// Only delete, list, lock, unlock and users have switch lists. add takes two string words, and
// list and scan take an optional one with the ? prefix.
constexpr CommandRow kRemoteRows[] = {
    {"add", "!string !string", 588, &CmdRemoteAdd, 0x309, nullptr, nullptr, 0},
    {"delete", "!string", 589, &CmdRemoteDelete, 0x309, nullptr, &kRemoteDeleteSwitches, 0},
    {"list", "?string", 590, &CmdRemoteList, 0x309, nullptr, &kRemoteListSwitches, 0},
    {"lock", "!string", 591, &CmdRemoteLock, 0x309, nullptr, &kRemoteLockSwitches, 0},
    {"scan", "?string", 592, &CmdRemoteScan, 0x309, nullptr, nullptr, 0},
    {"unlock", "!string", 593, &CmdRemoteUnlock, 0x309, nullptr, &kRemoteUnlockSwitches, 0},
    {"users", "!string", 594, &CmdRemoteUsers, 0x309, nullptr, &kRemoteUsersSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kRemoteCommands = MakeCommandList(kRemoteRows);

// The four open switches each carry a different third-field value: 0x1, 0, 0x20000 and 0x9.
// /domain is the only string-valued one.
constexpr SwitchRow kOpenSwitchRows[] = {
    {"/netware", "boolean", 0x1, 806},
    {"/readonly", "boolean", 0, 580},
    {"/snapshot", "boolean", 0x20000, 581},
    {"/domain", "string", 0x9, 582},
    kSwitchEnd,
};
constexpr SwitchList kOpenSwitches = MakeSwitchList(kOpenSwitchRows);

// close, exit, toggle_more and reset_window have empty argument strings, open and history_size
// take one word each, and remote is the only group row, pointing to kRemoteCommands.
constexpr CommandRow kGeneralRows[] = {
    {"close", "", 595, &CmdClose, 0, nullptr, nullptr, 0},
    {"exit", "", 597, &CmdExit, 0, nullptr, nullptr, 0},
    {"open", "!string", 596, &CmdOpen, 0, nullptr, &kOpenSwitches, 0},
    {"toggle_more", "", 1106, &CmdToggleMore, 0x2, nullptr, nullptr, 0},
    {"remote", nullptr, 598, nullptr, 0x9, &kRemoteCommands, nullptr, 0},
    {"history_size", "!integer", 1182, &CmdHistorySize, 0x4, nullptr, nullptr, 0},
    {"reset_window", "", 1213, &CmdResetWindow, 0x4, nullptr, nullptr, 0},
    kCommandEnd,
};

// Each row is a group whose child list is named by its exported constant, such as kDiskCommands or
// kMailCommands. Only mail (0x309) and disk_set (0x9) carry a nonzero fifth field.
constexpr CommandRow kMainRows[] = {
    {"container", nullptr, 1002, nullptr, 0, &kContainerCommands, nullptr, 0},
    {"controller", nullptr, 1003, nullptr, 0, &kControllerCommands, nullptr, 0},
    {"diagnostic", nullptr, 1004, nullptr, 0, &kDiagnosticCommands, nullptr, 0},
    {"disk", nullptr, 1005, nullptr, 0, &kDiskCommands, nullptr, 0},
    {"enclosure", nullptr, 1006, nullptr, 0, &kEnclosureCommands, nullptr, 0},
    {"mail", nullptr, 1007, nullptr, 0x309, &kMailCommands, nullptr, 0},
    {"logfile", nullptr, 1008, nullptr, 0, &kLogfileCommands, nullptr, 0},
    {"task", nullptr, 1009, nullptr, 0, &kTaskCommands, nullptr, 0},
    // Shares its help text with the disk group.
    {"disk_set", nullptr, 1005, nullptr, 0x9, &kDiskSetCommands, nullptr, 0},
    kCommandEnd,
};

}  // namespace

// Two separate roots: kGeneralRootList holds the session and window commands, and kMainRootList
// holds the device groups. Neither list points to the other.
constexpr CommandList kGeneralRootList = MakeCommandList(kGeneralRows);
constexpr CommandList kMainRootList = MakeCommandList(kMainRows);

}  // namespace ubo
