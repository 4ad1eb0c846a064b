// The hidden engineering set: the config group and its profile and
// serial_number groups. Every row is always available once the set's root
// list is pushed.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

constexpr CommandRow kConfigProfileRows[] = {
    {"start", "", 1165, &CmdConfigProfileStart, 0, nullptr, nullptr, 0},
    {"stop", "", 1166, &CmdConfigProfileStop, 0, nullptr, nullptr, 0},
    {"terminate", "!string", 1167, &CmdConfigProfileTerminate, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
// kConfigRows takes the address of this list in its profile row, and the list sits in the same
// anonymous namespace with no earlier declaration, so it has to stay above that table.
constexpr CommandList kConfigProfileCommands = MakeCommandList(kConfigProfileRows);

// The rows run 1173 then 1172 in the third field, so these tables are not kept sorted by that
// number; "set" takes two integers and "reset" none.
constexpr CommandRow kConfigSerialNumberRows[] = {
    {"set", "!integer !integer", 1173, &CmdConfigSerialNumberSet, 0, nullptr, nullptr, 0},
    {"reset", "", 1172, &CmdConfigSerialNumberReset, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kConfigSerialNumberCommands = MakeCommandList(kConfigSerialNumberRows);

// Switch rows hold a slash-prefixed name, a value type string, an integer field that is 0 for
// every switch in this file, and a number; kSwitchEnd closes each switch array as kCommandEnd
// closes each command array.
constexpr SwitchRow kConfigCacheStatSwitchRows[] = {
    {"/clear", "boolean", 0, 1035},
    kSwitchEnd,
};
constexpr SwitchList kConfigCacheStatSwitches = MakeSwitchList(kConfigCacheStatSwitchRows);

constexpr SwitchRow kConfigDumpMemorySwitchRows[] = {
    {"/over_write", "boolean", 0, 1111},
    kSwitchEnd,
};
constexpr SwitchList kConfigDumpMemorySwitches = MakeSwitchList(kConfigDumpMemorySwitchRows);

// /mrie is the one switch of smart that takes an integer; the other three are boolean.
constexpr SwitchRow kConfigSmartSwitchRows[] = {
    {"/all", "boolean", 0, 1061},
    {"/clear", "boolean", 0, 1062},
    {"/mrie", "integer", 0, 1064},
    {"/test", "boolean", 0, 1069},
    kSwitchEnd,
};
constexpr SwitchList kConfigSmartSwitches = MakeSwitchList(kConfigSmartSwitchRows);

constexpr SwitchRow kConfigTaskcountSwitchRows[] = {
    {"/wait", "boolean", 0, 1020},
    kSwitchEnd,
};
constexpr SwitchList kConfigTaskcountSwitches = MakeSwitchList(kConfigTaskcountSwitchRows);

// The four Diagnostic rows below each get their own one-row list with the same /cluster_partner
// switch, because the last field differs per command (742, 744, 725, 753); one shared list would
// give all four the same number.
constexpr SwitchRow kConfigPanicOnBreakSwitchRows[] = {
    {"/cluster_partner", "integer", 0, 742},
    kSwitchEnd,
};
constexpr SwitchList kConfigPanicOnBreakSwitches = MakeSwitchList(kConfigPanicOnBreakSwitchRows);

constexpr SwitchRow kConfigFibTimeoutSwitchRows[] = {
    {"/cluster_partner", "integer", 0, 744},
    kSwitchEnd,
};
constexpr SwitchList kConfigFibTimeoutSwitches = MakeSwitchList(kConfigFibTimeoutSwitchRows);

constexpr SwitchRow kConfigClearFsNvramSwitchRows[] = {
    {"/cluster_partner", "integer", 0, 725},
    kSwitchEnd,
};
constexpr SwitchList kConfigClearFsNvramSwitches = MakeSwitchList(kConfigClearFsNvramSwitchRows);

constexpr SwitchRow kConfigShowFsNvramSwitchRows[] = {
    {"/cluster_partner", "integer", 0, 753},
    kSwitchEnd,
};
constexpr SwitchList kConfigShowFsNvramSwitches = MakeSwitchList(kConfigShowFsNvramSwitchRows);

// Only profile and serial_number are group rows here: a null spec and handler, with the nested
// list set instead. Leaf rows without arguments use an empty spec rather than nullptr, so the two
// kinds of row stay apart.
constexpr CommandRow kConfigRows[] = {
    {"break", "", 741, &CmdConfigBreak, 0, nullptr, nullptr, 0},
    {"cache_stat", "", 1034, &CmdConfigCacheStat, 0, nullptr, &kConfigCacheStatSwitches, 0},
    {"diskadmin", "!container", 1023, &CmdConfigDiskadmin, 0, nullptr, nullptr, 0},
    {"dump_memory", "!integer !integer !string", 1107, &CmdConfigDumpMemory, 0, nullptr,
     &kConfigDumpMemorySwitches, 0},
    {"profile", nullptr, 1164, nullptr, 0, &kConfigProfileCommands, nullptr, 0},
    {"serial_number", nullptr, 1171, nullptr, 0, &kConfigSerialNumberCommands, nullptr, 0},
    {"setdead", "!container !integer", 1021, &CmdConfigSetdead, 0, nullptr, nullptr, 0},
    {"showcache", "", 1024, &CmdConfigShowcache, 0, nullptr, nullptr, 0},
    // The help text of this row is the one of disk show space.
    {"smart", "?scsi_device", 776, &CmdConfigSmart, 0, nullptr, &kConfigSmartSwitches, 0},
    {"taskcount", "?integer", 1022, &CmdConfigTaskcount, 0, nullptr, &kConfigTaskcountSwitches, 0},
    {"DiagnosticPanicOnBreak", "!boolean", 740, &CmdConfigDiagnosticPanicOnBreak, 0, nullptr,
     &kConfigPanicOnBreakSwitches, 0},
    {"DiagnosticFibTimeout", "!boolean", 743, &CmdConfigDiagnosticFibTimeout, 0, nullptr,
     &kConfigFibTimeoutSwitches, 0},
    {"DiagnosticClearFs_nvram_cache", "", 724, &CmdConfigDiagnosticClearFsNvramCache, 0, nullptr,
     &kConfigClearFsNvramSwitches, 0},
    {"DiagnosticShowFs_nvram_cache", "", 752, &CmdConfigDiagnosticShowFsNvramCache, 0, nullptr,
     &kConfigShowFsNvramSwitches, 0},
    kCommandEnd,
};

// The one "config" row points at kConfigCommands, which is defined only after the anonymous
// namespace closes, so this use depends on a declaration made earlier, and the only earlier text
// is command_tables.h.
constexpr CommandRow kConfigRootRows[] = {
    {"config", nullptr, 1025, nullptr, 0, &kConfigCommands, nullptr, 0},
    kCommandEnd,
};

}  // namespace

// Placed outside the anonymous namespace so it is the object that the header's declaration names;
// kConfigRootList then wraps the one-row root table that sits above the whole config tree.
constexpr CommandList kConfigCommands = MakeCommandList(kConfigRows);
constexpr CommandList kConfigRootList = MakeCommandList(kConfigRootRows);

}  // namespace ubo
