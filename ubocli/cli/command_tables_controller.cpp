// The controller commands: reports, I/O pause and bus reset, settings,
// firmware images and the alarm.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// /failover_enabled appears twice, with 0x600 (1083) and with 0x100 (1084), the same 0x100 and
// 0x600 split the container /chunk_size rows use. /cluster_partner carries 0x4FF09, as most
// /cluster_partner rows in these tables do.
constexpr SwitchRow kControllerSetAutomaticFailoverSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 1085},
    {"/failover_enabled", "boolean", 0x600, 1083},
    {"/failover_enabled", "boolean", 0x100, 1084},
    kSwitchEnd,
};
constexpr SwitchList kControllerSetAutomaticFailoverSwitches =
    MakeSwitchList(kControllerSetAutomaticFailoverSwitchRows);

// /low, /medium and /high all carry 8030, so the three are told apart by name alone.
constexpr SwitchRow kControllerSetContainerVerifySwitchRows[] = {
    {"/cluster_partner", "integer", 0x40609, 1093},
    {"/verify_enabled", "boolean", 0x600, 1094},
    {"/low", "boolean", 0x600, 8030},
    {"/medium", "boolean", 0x600, 8030},
    {"/high", "boolean", 0x600, 8030},
    kSwitchEnd,
};
constexpr SwitchList kControllerSetContainerVerifySwitches =
    MakeSwitchList(kControllerSetContainerVerifySwitchRows);

// The /enabled switch, the set benchmark row and the show benchmark row all carry 0x100608.
constexpr SwitchRow kControllerSetBenchmarkSwitchRows[] = {
    {"/enabled", "boolean", 0x100608, 1087},
    kSwitchEnd,
};
constexpr SwitchList kControllerSetBenchmarkSwitches =
    MakeSwitchList(kControllerSetBenchmarkSwitchRows);

// container_verify carries 0x600 both here and in kControllerShowRows, matching its
// /verify_enabled and level switches, while automatic_failover carries 0.
constexpr CommandRow kControllerSetRows[] = {
    {"automatic_failover", "", 1082, &CmdControllerSetAutomaticFailover, 0, nullptr,
     &kControllerSetAutomaticFailoverSwitches, 0},
    {"container_verify", "", 1095, &CmdControllerSetContainerVerify, 0x600, nullptr,
     &kControllerSetContainerVerifySwitches, 0},
    {"benchmark", "", 1086, &CmdControllerSetBenchmark, 0x100608, nullptr,
     &kControllerSetBenchmarkSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kControllerSetCommands = MakeCommandList(kControllerSetRows);

constexpr SwitchRow kControllerShowAutomaticFailoverSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 1090},
    kSwitchEnd,
};
constexpr SwitchList kControllerShowAutomaticFailoverSwitches =
    MakeSwitchList(kControllerShowAutomaticFailoverSwitchRows);

constexpr SwitchRow kControllerShowContainerVerifySwitchRows[] = {
    {"/cluster_partner", "integer", 0x40609, 1092},
    kSwitchEnd,
};
constexpr SwitchList kControllerShowContainerVerifySwitches =
    MakeSwitchList(kControllerShowContainerVerifySwitchRows);

// unconfigured_snapshots carries 0x10609, like the container snapshot rows; channels takes neither
// arguments nor switches.
constexpr CommandRow kControllerShowRows[] = {
    {"automatic_failover", "", 1089, &CmdControllerShowAutomaticFailover, 0, nullptr,
     &kControllerShowAutomaticFailoverSwitches, 0},
    {"channels", "", 1102, &CmdControllerShowChannels, 0, nullptr, nullptr, 0},
    {"container_verify", "", 1091, &CmdControllerShowContainerVerify, 0x600, nullptr,
     &kControllerShowContainerVerifySwitches, 0},
    {"unconfigured_snapshots", "", 602, &CmdControllerShowUnconfiguredSnapshots, 0x10609, nullptr,
     nullptr, 0},
    {"benchmark", "", 1088, &CmdControllerShowBenchmark, 0x100608, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kControllerShowCommands = MakeCommandList(kControllerShowRows);

constexpr SwitchRow kControllerFirmwareSaveSwitchRows[] = {
    {"/unconditional", "boolean", 0x500, 616},
    kSwitchEnd,
};
constexpr SwitchList kControllerFirmwareSaveSwitches =
    MakeSwitchList(kControllerFirmwareSaveSwitchRows);

// Each firmware leaf carries 0x500, like the firmware group row, and takes one string argument.
// save is the only one that adds a switch, /unconditional, which also carries 0x500.
constexpr CommandRow kControllerFirmwareRows[] = {
    {"update", "!string", 614, &CmdControllerFirmwareUpdate, 0x500, nullptr, nullptr, 0},
    {"save", "!string", 615, &CmdControllerFirmwareSave, 0x500, nullptr,
     &kControllerFirmwareSaveSwitches, 0},
    {"compare", "!string", 617, &CmdControllerFirmwareCompare, 0x500, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kControllerFirmwareCommands = MakeCommandList(kControllerFirmwareRows);

// The four alarm leaves and the alarm group row in kControllerRows all carry 0x200000, and none of
// them takes arguments.
constexpr CommandRow kControllerAlarmRows[] = {
    {"enable", "", 1075, &CmdControllerAlarmEnable, 0x200000, nullptr, nullptr, 0},
    {"disable", "", 1076, &CmdControllerAlarmDisable, 0x200000, nullptr, nullptr, 0},
    {"silence", "", 1077, &CmdControllerAlarmSilence, 0x200000, nullptr, nullptr, 0},
    {"test", "", 1078, &CmdControllerAlarmTest, 0x200000, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kControllerAlarmCommands = MakeCommandList(kControllerAlarmRows);

// This switch carries 0xCFF09, the same as the diagnostic battery_replace switch, while the
// battery_recondition row itself carries 0x800FF.
constexpr SwitchRow kControllerBatteryReconditionSwitchRows[] = {
    {"/cluster_partner", "integer", 0xCFF09, 1099},
    kSwitchEnd,
};
constexpr SwitchList kControllerBatteryReconditionSwitches =
    MakeSwitchList(kControllerBatteryReconditionSwitchRows);

// /domain is a string switch carrying 0xFF09.
constexpr SwitchRow kControllerListSwitchRows[] = {
    {"/domain", "string", 0xFF09, 599},
    kSwitchEnd,
};
constexpr SwitchList kControllerListSwitches = MakeSwitchList(kControllerListSwitchRows);

// Shared by the bus and channel reset rows.
constexpr SwitchRow kControllerResetScsiBusSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 611},
    kSwitchEnd,
};
// The three reset rows below point at this one list, so their /cluster_partner switch carries 611
// whichever of those rows matched.
constexpr SwitchList kControllerResetScsiBusSwitches =
    MakeSwitchList(kControllerResetScsiBusSwitchRows);

// reset_scsi_bus appears twice, with 0x500 (608) and with 0x200 (610), and reset_scsi_channel adds
// a third row with 0x200 (609). All three call CmdControllerResetScsiBus and share one switch
// list, differing only in name, number and integer field. pause_io takes a "?integer" and carries
// 0xFF0B.
constexpr CommandRow kControllerRows[] = {
    {"battery_recondition", "", 1098, &CmdControllerBatteryRecondition, 0x800FF, nullptr,
     &kControllerBatteryReconditionSwitches, 0},
    {"details", "", 600, &CmdControllerDetails, 0, nullptr, nullptr, 0},
    {"free_snapshots", "", 601, &CmdControllerFreeSnapshots, 0x10609, nullptr, nullptr, 0},
    {"list", "?string", 603, &CmdControllerList, 0, nullptr, &kControllerListSwitches, 0},
    {"pause_io", "?integer", 604, &CmdControllerPauseIo, 0xFF0B, nullptr, nullptr, 0},
    {"rescan", "", 606, &CmdControllerRescan, 0, nullptr, nullptr, 0},
    {"reset_scsi_bus", "!integer", 608, &CmdControllerResetScsiBus, 0x500, nullptr,
     &kControllerResetScsiBusSwitches, 0},
    {"reset_scsi_bus", "!integer", 610, &CmdControllerResetScsiBus, 0x200, nullptr,
     &kControllerResetScsiBusSwitches, 0},
    {"reset_scsi_channel", "!integer", 609, &CmdControllerResetScsiBus, 0x200, nullptr,
     &kControllerResetScsiBusSwitches, 0},
    {"resume_io", "", 612, &CmdControllerResumeIo, 0, nullptr, nullptr, 0},
    {"set", nullptr, 1079, nullptr, 0, &kControllerSetCommands, nullptr, 0},
    {"show", nullptr, 1080, nullptr, 0, &kControllerShowCommands, nullptr, 0},
    {"firmware", nullptr, 613, nullptr, 0x500, &kControllerFirmwareCommands, nullptr, 0},
    {"alarm", nullptr, 1081, nullptr, 0x200000, &kControllerAlarmCommands, nullptr, 0},
    kCommandEnd,
};
}  // namespace

// As in the container file, this list is the one name outside the anonymous namespace, and nothing
// in this file refers to it.
constexpr CommandList kControllerCommands = MakeCommandList(kControllerRows);
}  // namespace ubo
