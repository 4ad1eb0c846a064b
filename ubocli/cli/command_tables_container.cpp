// The container commands: creating, changing and removing containers, their
// failover drives, caches and snapshots.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// assign and its drive_letter leaf both carry 0x1 in the integer field, as do the extend rows,
// format, and the remove rows for drive_letter and file_system. A spec may end in a "?" token; in
// every spec in these tables, "?" and "~" tokens come last.
constexpr CommandRow kContainerAssignRows[] = {
    {"drive_letter", "!container ?string", 619, &CmdContainerAssignDriveLetter, 0x1, nullptr,
     nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kContainerAssignCommands = MakeCommandList(kContainerAssignRows);

// mirror and mmirror list the same /wait and /io_delay switches in opposite order, each with its
// own numbers (621 and 622 here, 624 and 623 for mmirror), so the two commands never share a
// switch list.
constexpr SwitchRow kContainerCreateMirrorSwitchRows[] = {
    {"/wait", "boolean", 0xFF00, 621},
    {"/io_delay", "integer", 0xFF00, 622},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateMirrorSwitches =
    MakeSwitchList(kContainerCreateMirrorSwitchRows);

constexpr SwitchRow kContainerCreateMmirrorSwitchRows[] = {
    {"/io_delay", "integer", 0xFF00, 623},
    {"/wait", "boolean", 0xFF00, 624},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateMmirrorSwitches =
    MakeSwitchList(kContainerCreateMmirrorSwitchRows);

// /chunk_size appears twice, once with 0x100 (number 629) and once with 0x600 (630), while
// /stripe_size has only the 0x600 form. The raid5, raid10, stripe and reconfigure lists repeat
// this pairing, so a search by name alone finds two /chunk_size rows.
constexpr SwitchRow kContainerCreateMstripeSwitchRows[] = {
    {"/chunk_size", "integer", 0x100, 629},
    {"/chunk_size", "integer", 0x600, 630},
    {"/stripe_size", "integer", 0x600, 631},
    {"/label", "string", 0xFF00, 632},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateMstripeSwitches =
    MakeSwitchList(kContainerCreateMstripeSwitchRows);

constexpr SwitchRow kContainerCreateMvolumeSwitchRows[] = {
    {"/label", "string", 0xFF00, 633},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateMvolumeSwitches =
    MakeSwitchList(kContainerCreateMvolumeSwitchRows);

// /cache carries 1072 here and in the raid10, stripe, volume and new_mirror lists, the one switch
// number those lists share. /clear uses 0x1000050F, which is the /scrub value 0x50F with
// 0x10000000 added and the same value the container clear row carries.
constexpr SwitchRow kContainerCreateRaid5SwitchRows[] = {
    {"/cache", "boolean", 0xFF00, 1072},    {"/chunk_size", "integer", 0x100, 634},
    {"/chunk_size", "integer", 0x600, 635}, {"/stripe_size", "integer", 0x600, 636},
    {"/label", "string", 0xFF00, 637},      {"/scrub", "boolean", 0x50F, 638},
    {"/wait", "boolean", 0xFF00, 639},      {"/clear", "boolean", 0x1000050F, 640},
    {"/quick_init", "boolean", 0x400, 641}, kSwitchEnd,
};
constexpr SwitchList kContainerCreateRaid5Switches =
    MakeSwitchList(kContainerCreateRaid5SwitchRows);

// These switches reuse raid5's names and integer fields but take their own numbers from 8022 to
// 8029, except /cache, which keeps the shared 1072.
constexpr SwitchRow kContainerCreateRaid10SwitchRows[] = {
    {"/cache", "boolean", 0xFF00, 1072},
    {"/chunk_size", "integer", 0x100, 8022},
    {"/chunk_size", "integer", 0x600, 8023},
    {"/stripe_size", "integer", 0x600, 8024},
    {"/label", "string", 0xFF00, 8025},
    {"/scrub", "boolean", 0x50F, 8026},
    {"/clear", "boolean", 0x1000050F, 8028},
    {"/quick_init", "boolean", 0x400, 8029},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateRaid10Switches =
    MakeSwitchList(kContainerCreateRaid10SwitchRows);

// The integer fields differ from the snapshot row's 0x10609 only in the 0x600 bits: 0x10409 keeps
// 0x400 and 0x10209 keeps 0x200. This is how the two /chunk_size rows are split here, instead of
// the 0x100 and 0x600 used in the other lists.
constexpr SwitchRow kContainerCreateSnapshotSwitchRows[] = {
    {"/chunk_size", "integer", 0x10409, 646},  {"/chunk_size", "integer", 0x10209, 647},
    {"/stripe_size", "integer", 0x10609, 648}, {"/compact", "boolean", 0x10609, 650},
    {"/safe_mode", "boolean", 0x10609, 649},   kSwitchEnd,
};
constexpr SwitchList kContainerCreateSnapshotSwitches =
    MakeSwitchList(kContainerCreateSnapshotSwitchRows);

constexpr SwitchRow kContainerCreateStripeSwitchRows[] = {
    {"/cache", "boolean", 0xFF00, 1072},    {"/chunk_size", "integer", 0x100, 651},
    {"/chunk_size", "integer", 0x600, 652}, {"/stripe_size", "integer", 0x600, 653},
    {"/label", "string", 0xFF00, 654},      kSwitchEnd,
};
constexpr SwitchList kContainerCreateStripeSwitches =
    MakeSwitchList(kContainerCreateStripeSwitchRows);

constexpr SwitchRow kContainerCreateVolumeSwitchRows[] = {
    {"/cache", "boolean", 0xFF00, 1072},
    {"/label", "string", 0xFF00, 655},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateVolumeSwitches =
    MakeSwitchList(kContainerCreateVolumeSwitchRows);

// /wait reuses 639 from the raid5 list, so that number is shared by the two lists, while /label,
// /scrub, /clear and /quick_init get 642 to 645 of their own.
constexpr SwitchRow kContainerCreateNewMirrorSwitchRows[] = {
    {"/cache", "boolean", 0xFF00, 1072},
    {"/label", "string", 0xFF00, 642},
    {"/scrub", "boolean", 0x50F, 643},
    {"/wait", "boolean", 0xFF00, 639},
    {"/clear", "boolean", 0x1000050F, 644},
    {"/quick_init", "boolean", 0x400, 645},
    kSwitchEnd,
};
constexpr SwitchList kContainerCreateNewMirrorSwitches =
    MakeSwitchList(kContainerCreateNewMirrorSwitchRows);

// Specs are space-separated tokens, each a prefix ("!", "?" or "~") and a type name such as
// container, scsi_device or free_space. raid5 lists two "!scsi_device" tokens before its
// "~scsi_device" and raid10 lists three. snapshot is the only create row with a nonzero integer
// field, 0x10609, the value carried by every snapshot row in these tables.
constexpr CommandRow kContainerCreateRows[] = {
    {"mirror", "!container !scsi_device", 656, &CmdContainerCreateMirror, 0, nullptr,
     &kContainerCreateMirrorSwitches, 0},
    {"mmirror", "!container !scsi_device ~scsi_device", 657, &CmdContainerCreateMmirror, 0, nullptr,
     &kContainerCreateMmirrorSwitches, 0},
    {"mstripe", "!container ~container", 658, &CmdContainerCreateMstripe, 0, nullptr,
     &kContainerCreateMstripeSwitches, 0},
    {"mvolume", "!container ~container", 659, &CmdContainerCreateMvolume, 0, nullptr,
     &kContainerCreateMvolumeSwitches, 0},
    {"raid5", "!free_space !scsi_device !scsi_device ~scsi_device", 660, &CmdContainerCreateRaid5,
     0, nullptr, &kContainerCreateRaid5Switches, 0},
    {"raid10", "!free_space !scsi_device !scsi_device !scsi_device ~scsi_device", 8021,
     &CmdContainerCreateRaid10, 0, nullptr, &kContainerCreateRaid10Switches, 0},
    {"snapshot", "!container !container", 661, &CmdContainerCreateSnapshot, 0x10609, nullptr,
     &kContainerCreateSnapshotSwitches, 0},
    {"stripe", "!free_space !scsi_device ~scsi_device", 662, &CmdContainerCreateStripe, 0, nullptr,
     &kContainerCreateStripeSwitches, 0},
    {"volume", "!free_space ~free_space", 663, &CmdContainerCreateVolume, 0, nullptr,
     &kContainerCreateVolumeSwitches, 0},
    {"new_mirror", "!free_space !scsi_device", 664, &CmdContainerCreateNewMirror, 0, nullptr,
     &kContainerCreateNewMirrorSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kContainerCreateCommands = MakeCommandList(kContainerCreateRows);

// The mvolume and volume extend lists hold identical rows (/file_system, 0xFF01, 665) yet stay
// separate arrays, so either can change without touching the other.
constexpr SwitchRow kContainerExtendMvolumeSwitchRows[] = {
    {"/file_system", "boolean", 0xFF01, 665},
    kSwitchEnd,
};
constexpr SwitchList kContainerExtendMvolumeSwitches =
    MakeSwitchList(kContainerExtendMvolumeSwitchRows);

constexpr SwitchRow kContainerExtendVolumeSwitchRows[] = {
    {"/file_system", "boolean", 0xFF01, 665},
    kSwitchEnd,
};
constexpr SwitchList kContainerExtendVolumeSwitches =
    MakeSwitchList(kContainerExtendVolumeSwitchRows);

// Each extend leaf carries 0x1, like the extend group row in kContainerRows. file_system takes no
// switches, while mvolume and volume take the /file_system switch, whose 0xFF01 also includes 0x1.
constexpr CommandRow kContainerExtendRows[] = {
    {"file_system", "!container", 1055, &CmdContainerExtendFileSystem, 0x1, nullptr, nullptr, 0},
    {"mvolume", "!container !container ~container", 666, &CmdContainerExtendMvolume, 0x1, nullptr,
     &kContainerExtendMvolumeSwitches, 0},
    {"volume", "!container !free_space ~free_space", 667, &CmdContainerExtendVolume, 0x1, nullptr,
     &kContainerExtendVolumeSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kContainerExtendCommands = MakeCommandList(kContainerExtendRows);

constexpr SwitchRow kContainerRemoveSnapshotSwitchRows[] = {
    {"/unconditional", "boolean", 0x10609, 676},
    kSwitchEnd,
};
constexpr SwitchList kContainerRemoveSnapshotSwitches =
    MakeSwitchList(kContainerRemoveSnapshotSwitchRows);

// failover and global_failover take the same specs as their counterparts in kContainerSetRows but
// have no switch list, so /unconditional exists only on set failover.
constexpr CommandRow kContainerRemoveRows[] = {
    {"drive_letter", "!string", 671, &CmdContainerRemoveDriveLetter, 0x1, nullptr, nullptr, 0},
    {"failover", "!container !scsi_device ~scsi_device", 672, &CmdContainerRemoveFailover, 0,
     nullptr, nullptr, 0},
    {"file_system", "!container", 674, &CmdContainerRemoveFileSystem, 0x1, nullptr, nullptr, 0},
    {"global_failover", "!scsi_device ~scsi_device", 673, &CmdContainerRemoveGlobalFailover, 0,
     nullptr, nullptr, 0},
    {"snapshot", "!container", 675, &CmdContainerRemoveSnapshot, 0x10609, nullptr,
     &kContainerRemoveSnapshotSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kContainerRemoveCommands = MakeCommandList(kContainerRemoveRows);

constexpr CommandRow kContainerRestoreRows[] = {
    {"RAID5", "!container", 1105, &CmdContainerRestoreRAID5, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kContainerRestoreCommands = MakeCommandList(kContainerRestoreRows);

constexpr SwitchRow kContainerSetCacheSwitchRows[] = {
    {"/read_cache_enable", "boolean", 0xFF00, 1029},
    {"/unprotected", "boolean", 0xFF00, 1031},
    {"/write_cache_enable", "boolean", 0xFF00, 1030},
    kSwitchEnd,
};
constexpr SwitchList kContainerSetCacheSwitches = MakeSwitchList(kContainerSetCacheSwitchRows);

constexpr SwitchRow kContainerSetFailoverSwitchRows[] = {
    {"/unconditional", "boolean", 0xFF00, 8020},
    kSwitchEnd,
};
constexpr SwitchList kContainerSetFailoverSwitches =
    MakeSwitchList(kContainerSetFailoverSwitchRows);

// io_delay takes the delay as a second positional integer, while create mirror, create mmirror and
// scrub take it through an /io_delay switch.
constexpr CommandRow kContainerSetRows[] = {
    {"cache", "!container", 1026, &CmdContainerSetCache, 0, nullptr, &kContainerSetCacheSwitches,
     0},
    {"failover", "!container !scsi_device ~scsi_device", 680, &CmdContainerSetFailover, 0, nullptr,
     &kContainerSetFailoverSwitches, 0},
    {"global_failover", "!scsi_device ~scsi_device", 681, &CmdContainerSetGlobalFailover, 0,
     nullptr, nullptr, 0},
    {"io_delay", "!container !integer", 682, &CmdContainerSetIoDelay, 0, nullptr, nullptr, 0},
    {"label", "!container !string", 683, &CmdContainerSetLabel, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kContainerSetCommands = MakeCommandList(kContainerSetRows);

// file_system carries 0x20000, a value no other row in these tables uses; snapshot carries the
// usual snapshot value 0x10609.
constexpr CommandRow kContainerShowRows[] = {
    {"cache", "!container", 1027, &CmdContainerShowCache, 0, nullptr, nullptr, 0},
    {"failover", "?container", 684, &CmdContainerShowFailover, 0, nullptr, nullptr, 0},
    {"file_system", "?container", 685, &CmdContainerShowFileSystem, 0x20000, nullptr, nullptr, 0},
    {"snapshot", "!container", 686, &CmdContainerShowSnapshot, 0x10609, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kContainerShowCommands = MakeCommandList(kContainerShowRows);

constexpr SwitchRow kContainerUpdateSnapshotSwitchRows[] = {
    {"/wait", "boolean", 0x10609, 715},
    kSwitchEnd,
};
constexpr SwitchList kContainerUpdateSnapshotSwitches =
    MakeSwitchList(kContainerUpdateSnapshotSwitchRows);

// The update group row in kContainerRows also carries 0x10609, the same value as this leaf and its
// /wait switch.
constexpr CommandRow kContainerUpdateRows[] = {
    {"snapshot", "!container", 714, &CmdContainerUpdateSnapshot, 0x10609, nullptr,
     &kContainerUpdateSnapshotSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kContainerUpdateCommands = MakeCommandList(kContainerUpdateRows);

// /unconditional carries 0xFF0B, the value the controller pause_io row also uses, while /always
// has 0xFF00.
constexpr SwitchRow kContainerDeleteSwitchRows[] = {
    {"/always", "boolean", 0xFF00, 687},
    {"/unconditional", "boolean", 0xFF0B, 688},
    kSwitchEnd,
};
constexpr SwitchList kContainerDeleteSwitches = MakeSwitchList(kContainerDeleteSwitchRows);

// Each format switch carries 0xFF01, which includes the 0x1 of the format row. /file_system here
// is a string switch, unlike the boolean /file_system in the extend lists.
constexpr SwitchRow kContainerFormatSwitchRows[] = {
    {"/allocation_size", "integer", 0xFF01, 698},
    {"/compressed", "boolean", 0xFF01, 699},
    {"/file_system", "string", 0xFF01, 700},
    {"/label", "string", 0xFF01, 701},
    {"/quick", "boolean", 0xFF01, 702},
    {"/wait", "boolean", 0xFF01, 1103},
    kSwitchEnd,
};
constexpr SwitchList kContainerFormatSwitches = MakeSwitchList(kContainerFormatSwitchRows);

constexpr SwitchRow kContainerListSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 668},
    {"/full", "boolean", 0xFF00, 669},
    kSwitchEnd,
};
constexpr SwitchList kContainerListSwitches = MakeSwitchList(kContainerListSwitchRows);

// /raid01 and /raid10 share number 1048, so the two names map to one value. /chunk_size has the
// 0x100 and 0x600 pair as in the create lists, and /extend_fs uses 0xFF01 like the other
// file-system switches.
constexpr SwitchRow kContainerReconfigureSwitchRows[] = {
    {"/chunk_size", "integer", 0x100, 1039},
    {"/chunk_size", "integer", 0x600, 1040},
    {"/stripe_size", "integer", 0x600, 1041},
    {"/extend_fs", "boolean", 0xFF01, 1053},
    {"/mirror", "boolean", 0xFF00, 1044},
    {"/partition_move", "boolean", 0xFF00, 1043},
    {"/partition_size", "integer", 0xFF00, 1038},
    {"/raid5", "boolean", 0xFF00, 1047},
    {"/raid01", "boolean", 0xFF00, 1048},
    {"/raid10", "boolean", 0xFF00, 1048},
    {"/restart", "boolean", 0xFF00, 1054},
    {"/stripe", "boolean", 0xFF00, 1045},
    {"/volume", "boolean", 0xFF00, 1046},
    {"/wait", "boolean", 0xFF00, 1052},
    kSwitchEnd,
};
constexpr SwitchList kContainerReconfigureSwitches =
    MakeSwitchList(kContainerReconfigureSwitchRows);

// The numbers run 677, 679, 678 in list order, so switch order here does not follow number order.
constexpr SwitchRow kContainerScrubSwitchRows[] = {
    {"/io_delay", "integer", 0xFF00, 677},
    {"/no_repair", "boolean", 0xFF00, 679},
    {"/wait", "boolean", 0xFF00, 678},
    kSwitchEnd,
};
constexpr SwitchList kContainerScrubSwitches = MakeSwitchList(kContainerScrubSwitchRows);

// The three switches carry 0x500, which are the 0x500 bits of the clear row's own 0x1000050F.
// /unconditional takes 8031, from the 8000 range that raid10 and set failover also use.
constexpr SwitchRow kContainerClearSwitchRows[] = {
    {"/always", "boolean", 0x500, 689},
    {"/wait", "boolean", 0x500, 690},
    {"/unconditional", "boolean", 0x500, 8031},
    kSwitchEnd,
};
constexpr SwitchList kContainerClearSwitches = MakeSwitchList(kContainerClearSwitchRows);

// Eight rows here are groups (assign, create, extend, remove, restore, set, show, update), each
// with a null spec and handler. Group rows may still carry an integer value of their own, such as
// 0x1 on assign and extend and 0x10609 on update. format is the one leaf whose first argument is a
// string instead of a container, and split carries 0x5.
constexpr CommandRow kContainerRows[] = {
    {"add_level", "!container", 691, &CmdContainerAddLevel, 0, nullptr, nullptr, 0},
    {"assign", nullptr, 692, nullptr, 0x1, &kContainerAssignCommands, nullptr, 0},
    {"create", nullptr, 693, nullptr, 0, &kContainerCreateCommands, nullptr, 0},
    {"delete", "!container", 694, &CmdContainerDelete, 0, nullptr, &kContainerDeleteSwitches, 0},
    {"extend", nullptr, 695, nullptr, 0x1, &kContainerExtendCommands, nullptr, 0},
    {"format", "!string", 697, &CmdContainerFormat, 0x1, nullptr, &kContainerFormatSwitches, 0},
    {"list", "?container", 696, &CmdContainerList, 0, nullptr, &kContainerListSwitches, 0},
    {"lock", "!container", 703, &CmdContainerLock, 0, nullptr, nullptr, 0},
    {"move", "!container !container", 705, &CmdContainerMove, 0, nullptr, nullptr, 0},
    {"promote", "!container", 706, &CmdContainerPromote, 0, nullptr, nullptr, 0},
    {"readonly", "!container", 707, &CmdContainerReadonly, 0, nullptr, nullptr, 0},
    {"readwrite", "!container", 708, &CmdContainerReadwrite, 0, nullptr, nullptr, 0},
    {"reconfigure", "!container ~scsi_device", 1037, &CmdContainerReconfigure, 0, nullptr,
     &kContainerReconfigureSwitches, 0},
    {"release_cache", "!container", 1056, &CmdContainerReleaseCache, 0, nullptr, nullptr, 0},
    {"remove", nullptr, 709, nullptr, 0, &kContainerRemoveCommands, nullptr, 0},
    {"restore", nullptr, 1104, nullptr, 0, &kContainerRestoreCommands, nullptr, 0},
    {"scrub", "!container", 710, &CmdContainerScrub, 0, nullptr, &kContainerScrubSwitches, 0},
    {"set", nullptr, 711, nullptr, 0, &kContainerSetCommands, nullptr, 0},
    {"show", nullptr, 712, nullptr, 0, &kContainerShowCommands, nullptr, 0},
    {"split", "!container", 716, &CmdContainerSplit, 0x5, nullptr, nullptr, 0},
    {"unmirror", "!container", 717, &CmdContainerUnmirror, 0, nullptr, nullptr, 0},
    {"unlock", "!container", 718, &CmdContainerUnlock, 0, nullptr, nullptr, 0},
    {"update", nullptr, 713, nullptr, 0x10609, &kContainerUpdateCommands, nullptr, 0},
    {"clear", "!container", 720, &CmdContainerClear, 0x1000050F, nullptr, &kContainerClearSwitches,
     0},
    kCommandEnd,
};
}  // namespace

// Only this list sits outside the anonymous namespace, and no row in this file points to it, so
// the container tree is reached from other code through this name.
constexpr CommandList kContainerCommands = MakeCommandList(kContainerRows);
}  // namespace ubo
