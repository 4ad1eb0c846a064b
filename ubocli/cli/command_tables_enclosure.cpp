// The enclosure commands: slots, fans, power supplies, doors, temperature.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// The activate, identify and prepare groups each hold a single slot row with the same "!enclosure
// !slot" argument words. So "enclosure activate slot" walks kEnclosureRows, then this list, then
// its slot row.
constexpr CommandRow kEnclosureActivateRows[] = {
    {"slot", "!enclosure !slot", 993, &CmdEnclosureActivateSlot, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kEnclosureActivateCommands = MakeCommandList(kEnclosureActivateRows);

// /stop is the only switch of "enclosure identify slot". Prepare and activate take no switches.
constexpr SwitchRow kEnclosureIdentifySlotSwitchRows[] = {
    {"/stop", "boolean", 0xFF00, 1183},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureIdentifySlotSwitches =
    MakeSwitchList(kEnclosureIdentifySlotSwitchRows);

constexpr CommandRow kEnclosureIdentifyRows[] = {
    {"slot", "!enclosure !slot", 994, &CmdEnclosureIdentifySlot, 0, nullptr,
     &kEnclosureIdentifySlotSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kEnclosureIdentifyCommands = MakeCommandList(kEnclosureIdentifyRows);

constexpr CommandRow kEnclosurePrepareRows[] = {
    {"slot", "!enclosure !slot", 995, &CmdEnclosurePrepareSlot, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kEnclosurePrepareCommands = MakeCommandList(kEnclosurePrepareRows);

// The alarm, door, fan and power setters each take exactly one boolean switch, all carrying 0xFF00
// and numbered from 975 to 978.
constexpr SwitchRow kEnclosureSetAlarmSwitchRows[] = {
    {"/on", "boolean", 0xFF00, 978},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureSetAlarmSwitches = MakeSwitchList(kEnclosureSetAlarmSwitchRows);

constexpr SwitchRow kEnclosureSetDoorSwitchRows[] = {
    {"/lock", "boolean", 0xFF00, 977},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureSetDoorSwitches = MakeSwitchList(kEnclosureSetDoorSwitchRows);

constexpr SwitchRow kEnclosureSetFanSwitchRows[] = {
    {"/off", "boolean", 0xFF00, 975},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureSetFanSwitches = MakeSwitchList(kEnclosureSetFanSwitchRows);

constexpr SwitchRow kEnclosureSetPowerSwitchRows[] = {
    {"/off", "boolean", 0xFF00, 976},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureSetPowerSwitches = MakeSwitchList(kEnclosureSetPowerSwitchRows);

// Every set row names an enclosure first except interval, which takes only a seconds word. fan
// ends with a ? word after two ! words, scsiid takes three ! words, and only four rows point to
// switch lists.
constexpr CommandRow kEnclosureSetRows[] = {
    {"alarm", "!enclosure", 986, &CmdEnclosureSetAlarm, 0, nullptr, &kEnclosureSetAlarmSwitches, 0},
    {"door", "!enclosure !door", 987, &CmdEnclosureSetDoor, 0, nullptr, &kEnclosureSetDoorSwitches,
     0},
    {"fan", "!enclosure !fan ?speed", 988, &CmdEnclosureSetFan, 0, nullptr,
     &kEnclosureSetFanSwitches, 0},
    {"interval", "!seconds", 989, &CmdEnclosureSetInterval, 0, nullptr, nullptr, 0},
    {"power", "!enclosure !powersupply", 990, &CmdEnclosureSetPower, 0, nullptr,
     &kEnclosureSetPowerSwitches, 0},
    {"scsiid", "!enclosure !slot !device_id", 991, &CmdEnclosureSetScsiid, 0, nullptr, nullptr, 0},
    {"temperature", "!enclosure !degree", 992, &CmdEnclosureSetTemperature, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kEnclosureSetCommands = MakeCommandList(kEnclosureSetRows);

// Every argument word of the show rows carries the ? prefix, while the set and slot rows use !. No
// show row has a switch list.
constexpr CommandRow kEnclosureShowRows[] = {
    {"fan", "?enclosure ?fan", 981, &CmdEnclosureShowFan, 0, nullptr, nullptr, 0},
    {"power", "?enclosure ?powersupply", 982, &CmdEnclosureShowPower, 0, nullptr, nullptr, 0},
    {"slot", "?enclosure ?slot", 983, &CmdEnclosureShowSlot, 0, nullptr, nullptr, 0},
    {"status", "?enclosure", 984, &CmdEnclosureShowStatus, 0, nullptr, nullptr, 0},
    {"temperature", "?enclosure ?sensor", 985, &CmdEnclosureShowTemperature, 0, nullptr, nullptr,
     0},
    kCommandEnd,
};
constexpr CommandList kEnclosureShowCommands = MakeCommandList(kEnclosureShowRows);

// Both list switches carry 0xFF00. list is the only enclosure command with two switches.
constexpr SwitchRow kEnclosureListSwitchRows[] = {
    {"/all", "boolean", 0xFF00, 979},
    {"/full", "boolean", 0xFF00, 980},
    kSwitchEnd,
};
constexpr SwitchList kEnclosureListSwitches = MakeSwitchList(kEnclosureListSwitchRows);

// Every row except list is a group with null argument and handler fields, pointing to a child list
// defined above. That is why those lists come earlier in the file.
constexpr CommandRow kEnclosureRows[] = {
    {"activate", nullptr, 996, nullptr, 0, &kEnclosureActivateCommands, nullptr, 0},
    {"identify", nullptr, 997, nullptr, 0, &kEnclosureIdentifyCommands, nullptr, 0},
    {"list", "?enclosure", 998, &CmdEnclosureList, 0, nullptr, &kEnclosureListSwitches, 0},
    {"prepare", nullptr, 999, nullptr, 0, &kEnclosurePrepareCommands, nullptr, 0},
    {"set", nullptr, 1000, nullptr, 0, &kEnclosureSetCommands, nullptr, 0},
    {"show", nullptr, 1001, nullptr, 0, &kEnclosureShowCommands, nullptr, 0},
    kCommandEnd,
};
}  // namespace

// Kept outside the anonymous namespace because the enclosure row of kMainRows names it.
constexpr CommandList kEnclosureCommands = MakeCommandList(kEnclosureRows);
}  // namespace ubo
