// The drive commands and the disk-set commands of clustered controllers.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// Each command row gives the command word, its argument words, a number, a handler, a fifth field,
// a child command list, a switch list and a trailing 0. A row with a handler leaves the child list
// null, and the group rows in kDiskRows do the reverse. This one row is reached as "disk remove
// dead_partitions" through the remove row of kDiskRows.
constexpr CommandRow kDiskRemoveRows[] = {
    {"dead_partitions", "!scsi_device", 783, &CmdDiskRemoveDeadPartitions, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
// Defined above kDiskRows because that array takes its address, and a name must be declared before
// it is used.
constexpr CommandList kDiskRemoveCommands = MakeCommandList(kDiskRemoveRows);

// Each switch row gives the switch name with its slash, a value type word, a third field and a
// number. Every switch here carries 0x5FF, the same fifth-field value as the smart row of
// kDiskSettingsRows that points to this list. /report_count is the only switch here that takes an
// integer rather than a boolean.
constexpr SwitchRow kDiskSetSmartSwitchRows[] = {
    {"/all", "boolean", 0x5FF, 1061},
    {"/clear", "boolean", 0x5FF, 1062},
    {"/enable_exceptions", "boolean", 0x5FF, 1071},
    {"/logerr", "boolean", 0x5FF, 1063},
    {"/perf", "boolean", 0x5FF, 1065},
    {"/report_count", "integer", 0x5FF, 1066},
    {"/update", "boolean", 0x5FF, 1068},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetSmartSwitches = MakeSwitchList(kDiskSetSmartSwitchRows);

// Reached as "disk set ...". default marks its device word with ! and smart marks it with ?, and
// only smart points to a switch list.
constexpr CommandRow kDiskSettingsRows[] = {
    {"default", "!scsi_device", 768, &CmdDiskSetDefault, 0xFF, nullptr, nullptr, 0},
    {"smart", "?scsi_device", 1070, &CmdDiskSetSmart, 0x5FF, nullptr, &kDiskSetSmartSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiskSettingsCommands = MakeCommandList(kDiskSettingsRows);

// /full is the only switch of "disk show defects". Like most disk switches in this file, it
// carries 0xFF00.
constexpr SwitchRow kDiskShowDefectsSwitchRows[] = {
    {"/full", "boolean", 0xFF00, 771},
    kSwitchEnd,
};
constexpr SwitchList kDiskShowDefectsSwitches = MakeSwitchList(kDiskShowDefectsSwitchRows);

constexpr SwitchRow kDiskShowSmartSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 1057},
    {"/full", "boolean", 0xFF00, 1058},
    {"/view_changeable", "boolean", 0xFF00, 1059},
    kSwitchEnd,
};
constexpr SwitchList kDiskShowSmartSwitches = MakeSwitchList(kDiskShowSmartSwitchRows);

constexpr SwitchRow kDiskShowSpaceSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 772},
    kSwitchEnd,
};
constexpr SwitchList kDiskShowSpaceSwitches = MakeSwitchList(kDiskShowSpaceSwitchRows);

// default and partition have empty argument strings and no switches, while defects, smart and
// space each name a device word and point to a switch list defined above.
constexpr CommandRow kDiskShowRows[] = {
    {"default", "", 773, &CmdDiskShowDefault, 0, nullptr, nullptr, 0},
    {"defects", "!scsi_device", 774, &CmdDiskShowDefects, 0, nullptr, &kDiskShowDefectsSwitches, 0},
    {"partition", "", 775, &CmdDiskShowPartition, 0, nullptr, nullptr, 0},
    {"smart", "?scsi_device", 1060, &CmdDiskShowSmart, 0, nullptr, &kDiskShowSmartSwitches, 0},
    {"space", "?scsi_device", 776, &CmdDiskShowSpace, 0, nullptr, &kDiskShowSpaceSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kDiskShowCommands = MakeCommandList(kDiskShowRows);

// The blink /wait switch carries 0 in its third field, unlike the 0xFF00 of most disk switches and
// the 0xFF0B of the zero switches.
constexpr SwitchRow kDiskBlinkSwitchRows[] = {
    {"/wait", "boolean", 0, 1097},
    kSwitchEnd,
};
constexpr SwitchList kDiskBlinkSwitches = MakeSwitchList(kDiskBlinkSwitchRows);

constexpr SwitchRow kDiskInitializeSwitchRows[] = {
    {"/always", "boolean", 0xFF00, 777},
    {"/unconditional", "boolean", 0xFF00, 778},
    kSwitchEnd,
};
constexpr SwitchList kDiskInitializeSwitches = MakeSwitchList(kDiskInitializeSwitchRows);

// The kill switch is numbered 8017, between the 8016 of the kill row and the 8018 of the enable
// row in kDiskRows.
constexpr SwitchRow kDiskKillSwitchRows[] = {
    {"/always", "boolean", 0xFF00, 8017},
    kSwitchEnd,
};
constexpr SwitchList kDiskKillSwitches = MakeSwitchList(kDiskKillSwitchRows);

constexpr SwitchRow kDiskListSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 769},
    {"/full", "boolean", 0xFF00, 770},
    kSwitchEnd,
};
constexpr SwitchList kDiskListSwitches = MakeSwitchList(kDiskListSwitchRows);

constexpr SwitchRow kDiskVerifySwitchRows[] = {
    {"/repair", "boolean", 0xFF00, 779},
    {"/wait", "boolean", 0xFF00, 780},
    kSwitchEnd,
};
constexpr SwitchList kDiskVerifySwitches = MakeSwitchList(kDiskVerifySwitchRows);

// Both zero switches carry 0xFF0B. The zero row in kDiskRows carries 0xB, and it is the only
// nonzero fifth field among the drive commands.
constexpr SwitchRow kDiskZeroSwitchRows[] = {
    {"/always", "boolean", 0xFF0B, 781},
    {"/wait", "boolean", 0xFF0B, 782},
    kSwitchEnd,
};
constexpr SwitchList kDiskZeroSwitches = MakeSwitchList(kDiskZeroSwitchRows);

// The top-level drive commands, reached through the disk row of kMainRows. remove, set and show
// are groups with null argument and handler fields that point to the child lists above. So "disk
// show smart" walks kDiskRows, then kDiskShowCommands, then its smart row. blink is the only row
// here with two argument words.
constexpr CommandRow kDiskRows[] = {
    {"blink", "!scsi_device !integer", 1096, &CmdDiskBlink, 0, nullptr, &kDiskBlinkSwitches, 0},
    {"enable", "!scsi_device", 8018, &CmdDiskEnable, 0, nullptr, nullptr, 0},
    {"initialize", "!scsi_device", 785, &CmdDiskInitialize, 0, nullptr, &kDiskInitializeSwitches,
     0},
    {"kill", "!scsi_device", 8016, &CmdDiskKill, 0, nullptr, &kDiskKillSwitches, 0},
    {"list", "?scsi_device", 786, &CmdDiskList, 0, nullptr, &kDiskListSwitches, 0},
    {"remove", nullptr, 787, nullptr, 0, &kDiskRemoveCommands, nullptr, 0},
    {"set", nullptr, 784, nullptr, 0, &kDiskSettingsCommands, nullptr, 0},
    {"show", nullptr, 788, nullptr, 0, &kDiskShowCommands, nullptr, 0},
    {"verify", "!scsi_device", 789, &CmdDiskVerify, 0, nullptr, &kDiskVerifySwitches, 0},
    {"zero", "!scsi_device", 790, &CmdDiskZero, 0xB, nullptr, &kDiskZeroSwitches, 0},
    kCommandEnd,
};

// Every switch row and command row of the disk-set group carries 0x9, the same value the disk_set
// row of kMainRows uses.
constexpr SwitchRow kDiskSetListSwitchRows[] = {
    {"/members", "boolean", 0x9, 1127},
    {"/full", "boolean", 0x9, 8002},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetListSwitches = MakeSwitchList(kDiskSetListSwitchRows);

// /label is the only string-valued switch of the disk-set group; all the others are boolean.
constexpr SwitchRow kDiskSetCreateSwitchRows[] = {
    {"/label", "string", 0x9, 1129},   {"/partner", "boolean", 0x9, 1135},
    {"/spare", "boolean", 0x9, 1136},  {"/init", "boolean", 0x9, 8004},
    {"/attach", "boolean", 0x9, 8005}, kSwitchEnd,
};
constexpr SwitchList kDiskSetCreateSwitches = MakeSwitchList(kDiskSetCreateSwitchRows);

constexpr SwitchRow kDiskSetAddSwitchRows[] = {
    {"/init", "boolean", 0x9, 8006},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetAddSwitches = MakeSwitchList(kDiskSetAddSwitchRows);

// remove and delete both offer /unconditional and /init, but under separate numbers: 1131 and 1161
// for remove, 1130 and 1160 for delete.
constexpr SwitchRow kDiskSetRemoveSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1131},
    {"/init", "boolean", 0x9, 1161},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetRemoveSwitches = MakeSwitchList(kDiskSetRemoveSwitchRows);

constexpr SwitchRow kDiskSetDeleteSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1130},
    {"/init", "boolean", 0x9, 1160},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetDeleteSwitches = MakeSwitchList(kDiskSetDeleteSwitchRows);

// The /unconditional switches of takeownership, releaseownership, forceownership, changelabel and
// changesparepool all use number 1170. Those of remove, delete, attach and detach each have a
// number of their own.
constexpr SwitchRow kDiskSetTakeownershipSwitchRows[] = {
    {"/partner", "boolean", 0x9, 1156},
    {"/unconditional", "boolean", 0x9, 1170},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetTakeownershipSwitches =
    MakeSwitchList(kDiskSetTakeownershipSwitchRows);

constexpr SwitchRow kDiskSetReleaseownershipSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1170},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetReleaseownershipSwitches =
    MakeSwitchList(kDiskSetReleaseownershipSwitchRows);

constexpr SwitchRow kDiskSetForceownershipSwitchRows[] = {
    {"/partner", "boolean", 0x9, 1155},
    {"/unconditional", "boolean", 0x9, 1170},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetForceownershipSwitches =
    MakeSwitchList(kDiskSetForceownershipSwitchRows);

constexpr SwitchRow kDiskSetChangelabelSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1170},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetChangelabelSwitches = MakeSwitchList(kDiskSetChangelabelSwitchRows);

constexpr SwitchRow kDiskSetChangesparepoolSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1170},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetChangesparepoolSwitches =
    MakeSwitchList(kDiskSetChangesparepoolSwitchRows);

// attach and detach each take only an /unconditional switch, numbered 1153 and 1154.
constexpr SwitchRow kDiskSetAttachSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1153},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetAttachSwitches = MakeSwitchList(kDiskSetAttachSwitchRows);

constexpr SwitchRow kDiskSetDetachSwitchRows[] = {
    {"/unconditional", "boolean", 0x9, 1154},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetDetachSwitches = MakeSwitchList(kDiskSetDetachSwitchRows);

// OSmanaged has a single boolean /false switch, numbered 1168's neighbour 1163.
constexpr SwitchRow kDiskSetOSmanagedSwitchRows[] = {
    {"/false", "boolean", 0x9, 1163},
    kSwitchEnd,
};
constexpr SwitchList kDiskSetOSmanagedSwitches = MakeSwitchList(kDiskSetOSmanagedSwitchRows);

// These rows are not in alphabetical order, unlike kDiskRows. Every command except list and create
// starts with two integer words. add and remove follow those with a ! device word and a ~ device
// word, the same pair that create takes alone. changelabel and changesparepool end with a string
// word.
constexpr CommandRow kDiskSetRows[] = {
    {"list", "?string", 1126, &CmdDiskSetList, 0x9, nullptr, &kDiskSetListSwitches, 0},
    {"create", "!scsi_device ~scsi_device", 1128, &CmdDiskSetCreate, 0x9, nullptr,
     &kDiskSetCreateSwitches, 0},
    {"add", "!integer !integer !scsi_device ~scsi_device", 1132, &CmdDiskSetAdd, 0x9, nullptr,
     &kDiskSetAddSwitches, 0},
    {"remove", "!integer !integer !scsi_device ~scsi_device", 1133, &CmdDiskSetRemove, 0x9, nullptr,
     &kDiskSetRemoveSwitches, 0},
    {"delete", "!integer !integer", 1134, &CmdDiskSetDelete, 0x9, nullptr, &kDiskSetDeleteSwitches,
     0},
    {"takeownership", "!integer !integer", 1144, &CmdDiskSetTakeownership, 0x9, nullptr,
     &kDiskSetTakeownershipSwitches, 0},
    {"releaseownership", "!integer !integer", 1145, &CmdDiskSetReleaseownership, 0x9, nullptr,
     &kDiskSetReleaseownershipSwitches, 0},
    {"forceownership", "!integer !integer", 1146, &CmdDiskSetForceownership, 0x9, nullptr,
     &kDiskSetForceownershipSwitches, 0},
    {"changelabel", "!integer !integer !string", 1147, &CmdDiskSetChangelabel, 0x9, nullptr,
     &kDiskSetChangelabelSwitches, 0},
    {"changesparepool", "!integer !integer !string", 1148, &CmdDiskSetChangesparepool, 0x9, nullptr,
     &kDiskSetChangesparepoolSwitches, 0},
    {"attach", "!integer !integer", 1157, &CmdDiskSetAttach, 0x9, nullptr, &kDiskSetAttachSwitches,
     0},
    {"detach", "!integer !integer", 1158, &CmdDiskSetDetach, 0x9, nullptr, &kDiskSetDetachSwitches,
     0},
    {"OSmanaged", "!integer !integer", 1168, &CmdDiskSetOSmanaged, 0x9, nullptr,
     &kDiskSetOSmanagedSwitches, 0},
    kCommandEnd,
};
}  // namespace

// Kept outside the anonymous namespace because the disk row of kMainRows in the general tables
// names it.
constexpr CommandList kDiskCommands = MakeCommandList(kDiskRows);
// Reached only through the disk_set row of kMainRows, not through any row of kDiskRows.
constexpr CommandList kDiskSetCommands = MakeCommandList(kDiskSetRows);
}  // namespace ubo
