// The diagnostic commands: history and dumps, boot parameters, interrupt
// moderation and soft errors.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// Each /cluster_partner list in this file is a separate one-row array with its own last number
// (722, 733, 735, 737, 747, 749, 759, 1101), so no two diagnostic commands share a switch list,
// unlike the controller reset rows.
constexpr SwitchRow kDiagnosticClearBootParametersSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 722},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticClearBootParametersSwitches =
    MakeSwitchList(kDiagnosticClearBootParametersSwitchRows);

// boot_parameters here is plural, while the set and show rows below use boot_parameter; it takes
// no arguments.
constexpr CommandRow kDiagnosticClearRows[] = {
    {"boot_parameters", "", 721, &CmdDiagnosticClearBootParameters, 0, nullptr,
     &kDiagnosticClearBootParametersSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticClearCommands = MakeCommandList(kDiagnosticClearRows);

constexpr SwitchRow kDiagnosticDumpStructuresSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 733},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticDumpStructuresSwitches =
    MakeSwitchList(kDiagnosticDumpStructuresSwitchRows);

constexpr SwitchRow kDiagnosticDumpTextSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 735},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticDumpTextSwitches = MakeSwitchList(kDiagnosticDumpTextSwitchRows);

// structures takes one string argument and text takes none; each has only a /cluster_partner
// switch with its own number.
constexpr CommandRow kDiagnosticDumpRows[] = {
    {"structures", "!string", 732, &CmdDiagnosticDumpStructures, 0, nullptr,
     &kDiagnosticDumpStructuresSwitches, 0},
    {"text", "", 734, &CmdDiagnosticDumpText, 0, nullptr, &kDiagnosticDumpTextSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticDumpCommands = MakeCommandList(kDiagnosticDumpRows);

// Timer and Count are capitalised, unlike the other row names in these tables; the show leaves
// take no arguments, while the set leaves in the next table take one integer each.
constexpr CommandRow kDiagnosticModerationShowRows[] = {
    {"Timer", "", 1178, &CmdDiagnosticModerationShowTimer, 0, nullptr, nullptr, 0},
    {"Count", "", 1179, &CmdDiagnosticModerationShowCount, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticModerationShowCommands =
    MakeCommandList(kDiagnosticModerationShowRows);

constexpr CommandRow kDiagnosticModerationSetRows[] = {
    {"Timer", "!integer", 1176, &CmdDiagnosticModerationSetTimer, 0, nullptr, nullptr, 0},
    {"Count", "!integer", 1177, &CmdDiagnosticModerationSetCount, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticModerationSetCommands =
    MakeCommandList(kDiagnosticModerationSetRows);

// moderation nests show and set one level deeper than the other diagnostic groups, so its leaves
// sit three names below diagnostic, as in diagnostic moderation set Timer. show is listed before
// set even though its number 1175 is higher.
constexpr CommandRow kDiagnosticModerationRows[] = {
    {"show", nullptr, 1175, nullptr, 0, &kDiagnosticModerationShowCommands, nullptr, 0},
    {"set", nullptr, 1174, nullptr, 0, &kDiagnosticModerationSetCommands, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticModerationCommands = MakeCommandList(kDiagnosticModerationRows);

constexpr SwitchRow kDiagnosticSetBootParameterSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 737},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticSetBootParameterSwitches =
    MakeSwitchList(kDiagnosticSetBootParameterSwitchRows);

// set boot_parameter takes a string and an integer, while show boot_parameter takes only the
// string.
constexpr CommandRow kDiagnosticSetRows[] = {
    {"boot_parameter", "!string !integer", 736, &CmdDiagnosticSetBootParameter, 0, nullptr,
     &kDiagnosticSetBootParameterSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticSetCommands = MakeCommandList(kDiagnosticSetRows);

constexpr SwitchRow kDiagnosticShowBootParameterSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 749},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticShowBootParameterSwitches =
    MakeSwitchList(kDiagnosticShowBootParameterSwitchRows);

// /old and /current are booleans carrying 0xFF00, and history itself takes no positional argument.
constexpr SwitchRow kDiagnosticShowHistorySwitchRows[] = {
    {"/old", "boolean", 0xFF00, 745},
    {"/current", "boolean", 0xFF00, 746},
    {"/cluster_partner", "integer", 0x4FF09, 747},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticShowHistorySwitches =
    MakeSwitchList(kDiagnosticShowHistorySwitchRows);

constexpr CommandRow kDiagnosticShowRows[] = {
    {"boot_parameter", "!string", 748, &CmdDiagnosticShowBootParameter, 0, nullptr,
     &kDiagnosticShowBootParameterSwitches, 0},
    {"history", "", 754, &CmdDiagnosticShowHistory, 0, nullptr, &kDiagnosticShowHistorySwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticShowCommands = MakeCommandList(kDiagnosticShowRows);

// /disks carries 0x100609, the same value as each soft_error leaf and the soft_error group row.
constexpr SwitchRow kDiagnosticSoftErrorShowSwitchRows[] = {
    {"/disks", "boolean", 0x100609, 767},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticSoftErrorShowSwitches =
    MakeSwitchList(kDiagnosticSoftErrorShowSwitchRows);

// Of the four soft_error leaves, only show has a switch list, and none of them takes arguments.
constexpr CommandRow kDiagnosticSoftErrorRows[] = {
    {"set", "", 763, &CmdDiagnosticSoftErrorSet, 0x100609, nullptr, nullptr, 0},
    {"clear", "", 764, &CmdDiagnosticSoftErrorClear, 0x100609, nullptr, nullptr, 0},
    {"disable", "", 765, &CmdDiagnosticSoftErrorDisable, 0x100609, nullptr, nullptr, 0},
    {"show", "", 766, &CmdDiagnosticSoftErrorShow, 0x100609, nullptr,
     &kDiagnosticSoftErrorShowSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiagnosticSoftErrorCommands = MakeCommandList(kDiagnosticSoftErrorRows);

// This switch carries 0xCFF09, like the controller battery_recondition switch, and the
// battery_replace row carries 0x800FF, like that controller row.
constexpr SwitchRow kDiagnosticBatteryReplaceSwitchRows[] = {
    {"/cluster_partner", "integer", 0xCFF09, 1101},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticBatteryReplaceSwitches =
    MakeSwitchList(kDiagnosticBatteryReplaceSwitchRows);

// load_containers takes no arguments; this switch, numbered 759, is its only input.
constexpr SwitchRow kDiagnosticLoadContainersSwitchRows[] = {
    {"/cluster_partner", "integer", 0x4FF09, 759},
    kSwitchEnd,
};
constexpr SwitchList kDiagnosticLoadContainersSwitches =
    MakeSwitchList(kDiagnosticLoadContainersSwitchRows);

// Six of the eight rows are groups (clear, dump, moderation, set, show, soft_error);
// battery_replace and load_containers are the leaves, and soft_error is the one group with a
// nonzero integer field.
constexpr CommandRow kDiagnosticRows[] = {
    {"battery_replace", "", 1100, &CmdDiagnosticBatteryReplace, 0x800FF, nullptr,
     &kDiagnosticBatteryReplaceSwitches, 0},
    {"clear", nullptr, 755, nullptr, 0, &kDiagnosticClearCommands, nullptr, 0},
    {"dump", nullptr, 757, nullptr, 0, &kDiagnosticDumpCommands, nullptr, 0},
    {"load_containers", "", 758, &CmdDiagnosticLoadContainers, 0, nullptr,
     &kDiagnosticLoadContainersSwitches, 0},
    {"moderation", nullptr, 1180, nullptr, 0, &kDiagnosticModerationCommands, nullptr, 0},
    {"set", nullptr, 760, nullptr, 0, &kDiagnosticSetCommands, nullptr, 0},
    {"show", nullptr, 761, nullptr, 0, &kDiagnosticShowCommands, nullptr, 0},
    {"soft_error", nullptr, 762, nullptr, 0x100609, &kDiagnosticSoftErrorCommands, nullptr, 0},
    kCommandEnd,
};
}  // namespace

// Like kContainerCommands, this list sits outside the anonymous namespace and nothing in this file
// points to it, so the diagnostic tree is entered through this name.
constexpr CommandList kDiagnosticCommands = MakeCommandList(kDiagnosticRows);
}  // namespace ubo
