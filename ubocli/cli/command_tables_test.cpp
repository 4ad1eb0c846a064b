// The hidden test benches: clitest (parameter parser, container and device
// routines, events, pass-through) and clutest (cluster and disk-set
// routines). Every row is always available once the set's root list is
// pushed; the help texts are shared by rows of other meaning.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// Rows read name, type name, mask and help id; the name keeps its leading slash, which
// ParseSwitches skips when matching. A boolean row may stand alone on the line and reads true. The
// other types need "=value".
constexpr SwitchRow kAllTypesSwitchRows[] = {
    {"/boolean", "boolean", 0, 1010},
    {"/integer", "integer", 0, 1011},
    {"/scsi_device", "scsi_device", 0, 1012},
    {"/string", "string", 0, 1013},
    {"/free_space", "free_space", 0, 1014},
    {"/container", "container", 0, 1015},
    kSwitchEnd,
};
constexpr SwitchList kAllTypesSwitches = MakeSwitchList(kAllTypesSwitchRows);

// Switch names match by prefix over the available rows: /v and /vo are ambiguous among volume,
// vofv and vofm, /r among raid5 and raid10, while /s reaches stripe alone. Only /label needs
// "=value". Help ids repeat, so /stripe, /raid10 and /label print one text.
constexpr SwitchRow kCreateSwitchRows[] = {
    {"/volume", "boolean", 0, 1010},
    {"/vofv", "boolean", 0, 1010},
    {"/vofm", "boolean", 0, 1010},
    {"/raid5", "boolean", 0, 1011},
    {"/mirror", "boolean", 0, 1012},
    {"/stripe", "boolean", 0, 1013},
    {"/raid10", "boolean", 0, 1013},
    {"/label", "string", 0, 1013},
    kSwitchEnd,
};
constexpr SwitchList kCreateSwitches = MakeSwitchList(kCreateSwitchRows);

// Both switches are integers and need "=value", as in /offset=4 /size=8; /o and /s are each unique
// prefixes.
constexpr SwitchRow kOffsetSwitchRows[] = {
    {"/offset", "integer", 0, 1010},
    {"/size", "integer", 0, 1010},
    kSwitchEnd,
};
constexpr SwitchList kOffsetSwitches = MakeSwitchList(kOffsetSwitchRows);

// /get and /enabled are booleans and may stand alone; /set is of type scsi_device and needs
// "=value".
constexpr SwitchRow kDiskCacheSwitchRows[] = {
    {"/get", "boolean", 0, 1010},
    {"/set", "scsi_device", 0, 1012},
    {"/enabled", "boolean", 0, 1010},
    kSwitchEnd,
};
constexpr SwitchList kDiskCacheSwitches = MakeSwitchList(kDiskCacheSwitchRows);

constexpr SwitchRow kStopSwitchRows[] = {
    {"/stop", "boolean", 0, 1010},
    kSwitchEnd,
};
constexpr SwitchList kStopSwitches = MakeSwitchList(kStopSwitchRows);

// In a spec, ! marks a required item, ? an optional one that gets a default when the line ends,
// and ~ one taken again and again until the line ends. So all needs five values and defaults its
// container; create needs one free_space and takes any number more. Prefixes such as f, c, p or
// disk are ambiguous here; diskc reaches diskcache alone.
constexpr CommandRow kClitestRows[] = {
    {"all", "!boolean !integer !string !scsi_device !free_space ?container", 1016, &CmdClitestAll,
     0, nullptr, &kAllTypesSwitches, 0},
    {"rptbool", "~boolean", 1017, &CmdClitestRptbool, 0, nullptr, nullptr, 0},
    {"defaults", "!scsi_device !scsi_device !scsi_device !free_space !free_space", 1018,
     &CmdClitestDefaults, 0, nullptr, nullptr, 0},
    {"partitionList", "!container", 1016, &CmdClitestPartitionList, 0, nullptr, nullptr, 0},
    {"create", "!free_space ~free_space", 1016, &CmdClitestCreate, 0, nullptr, &kCreateSwitches, 0},
    {"list", "", 1016, &CmdClitestList, 0, nullptr, nullptr, 0},
    {"event", "", 1016, &CmdClitestEvent, 0, nullptr, nullptr, 0},
    {"fail", "!scsi_device", 1016, &CmdClitestFail, 0, nullptr, &kOffsetSwitches, 0},
    {"flush", "!container", 1016, &CmdClitestFlush, 0, nullptr, nullptr, 0},
    {"battery", "", 1016, &CmdClitestBattery, 0, nullptr, nullptr, 0},
    {"passthru", "", 1016, &CmdClitestPassthru, 0, nullptr, nullptr, 0},
    {"fingerprint", "", 1016, &CmdClitestFingerprint, 0, nullptr, nullptr, 0},
    {"controllerdiag", "", 1016, &CmdClitestControllerdiag, 0, nullptr, nullptr, 0},
    {"diskcache", "", 1016, &CmdClitestDiskcache, 0, nullptr, &kDiskCacheSwitches, 0},
    {"diskselftestabort", "!scsi_device", 1016, &CmdClitestDiskselftestabort, 0, nullptr, nullptr,
     0},
    {"diskselftestshort", "!scsi_device", 1016, &CmdClitestDiskselftestshort, 0, nullptr, nullptr,
     0},
    {"diskselftestlong", "!scsi_device", 1016, &CmdClitestDiskselftestlong, 0, nullptr, nullptr, 0},
    {"diskselftestdefault", "!scsi_device", 1016, &CmdClitestDiskselftestdefault, 0, nullptr,
     nullptr, 0},
    {"diskselftestprogress", "!scsi_device", 1016, &CmdClitestDiskselftestprogress, 0, nullptr,
     nullptr, 0},
    {"diskselftestresults", "!scsi_device", 1016, &CmdClitestDiskselftestresults, 0, nullptr,
     nullptr, 0},
    {"bluelight", "!enclosure", 1016, &CmdClitestBluelight, 0, nullptr, &kStopSwitches, 0},
    {"clearPPI", "", 1016, &CmdClitestClearPPI, 0, nullptr, nullptr, 0},
    kCommandEnd,
};

// Names match case-folded, so getadapterbydiskset works. d and ds are ambiguous between
// dsstartevent and dsfinishevent; dss is not.
constexpr CommandRow kClutestRows[] = {
    {"GetAdapterByDiskSet", "!integer !integer", 1017, &CmdClutestGetAdapterByDiskSet, 0, nullptr,
     nullptr, 0},
    {"sendhostid", "", 1017, &CmdClutestSendhostid, 0, nullptr, nullptr, 0},
    {"expose", "", 1017, &CmdClutestExpose, 0, nullptr, nullptr, 0},
    {"listctr", "!integer !integer", 1017, &CmdClutestListctr, 0, nullptr, nullptr, 0},
    {"keepalive", "!integer !integer", 1017, &CmdClutestKeepalive, 0, nullptr, nullptr, 0},
    {"arbitrate", "!integer !integer", 1017, &CmdClutestArbitrate, 0, nullptr, nullptr, 0},
    {"release", "!integer !integer", 1017, &CmdClutestRelease, 0, nullptr, nullptr, 0},
    {"dsstartevent", "", 1017, &CmdClutestDsstartevent, 0, nullptr, nullptr, 0},
    {"dsfinishevent", "", 1017, &CmdClutestDsfinishevent, 0, nullptr, nullptr, 0},
    kCommandEnd,
};

// Group rows have no spec and no handler, only a sub-list. MatchCommand makes the sub-list the
// list to match in, so "clitest list" runs CmdClitestList, and a line naming just clitest enters
// it as the context.
constexpr CommandRow kTestRootRows[] = {
    {"clitest", nullptr, 1019, nullptr, 0, &kClitestCommands, nullptr, 0},
    {"clutest", nullptr, 1019, nullptr, 0, &kClutestCommands, nullptr, 0},
    kCommandEnd,
};

}  // namespace

constexpr CommandList kClitestCommands = MakeCommandList(kClitestRows);
constexpr CommandList kClutestCommands = MakeCommandList(kClutestRows);
// ExecuteLine matches a line's first word against this list once it is added with AddRootList.
constexpr CommandList kTestRootList = MakeCommandList(kTestRootRows);

}  // namespace ubo
