// The command language as data: command rows and switch rows, linked into a
// tree through list objects {row count, first row}. A command row is either
// a group (a word leading to a further list) or a command bound to a
// handler, with its parameter spec and optional switch list. The engine
// matches, parses and prints help from these tables alone; the tables never
// change at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ubo {

// These are only declared, because the handler signature uses them solely through references.
class CTreskCmdCLI;
class CParamList;

// A command's handler: 1 success, 0 failure; nothing examines the result.
using CommandHandler = int (*)(CTreskCmdCLI& cli, CParamList& params);

// One switch a command accepts; a command reaches its switch rows through its SwitchList.
struct SwitchRow {
    const char* name;      // with its "/", as handlers look it up
    const char* typeName;  // a parameter type name (boolean, integer, ...)
    uint32_t mask;         // availability mask
    uint32_t helpId;       // catalog message of the help text
};

// rows points to an array whose row at index count is kSwitchEnd, so an array of three switches
// plus the terminator gives a count of 3.
struct SwitchList {
    uint32_t count;  // rows without the terminator
    const SwitchRow* rows;
};

// Declared ahead of CommandRow so that a row can point at a list, which is how groups nest into a
// tree.
struct CommandList;

// A group has a null paramSpec and handler and a non-null subList; a command has a handler and a
// null subList.
struct CommandRow {
    const char* name;            // matched ignoring case, echoed as written
    // A null value marks a group, while "" marks a command with no parameters, so the two cases
    // must not be confused.
    const char* paramSpec;       // null for a group; "" for no parameters
    uint32_t helpId;             // catalog message of the help text
    CommandHandler handler;      // null for a group
    uint32_t mask;               // availability mask
    const CommandList* subList;  // the group's list; null for a command
    const SwitchList* switches;  // null when the command takes none
    uint32_t paramMask;          // 0 in every row: no restriction
};

// As with SwitchList, rows[count] is the kCommandEnd terminator, which is not counted.
struct CommandList {
    uint32_t count;  // rows without the terminator
    const CommandRow* rows;
};

// Every command table ends with this row, every switch table with zeros.
constexpr CommandRow kCommandEnd = {"dummy", "dummy", 0, nullptr, 0, nullptr, nullptr, 0};
// Every field is null or zero, including the name, unlike kCommandEnd, whose name and spec are
// text.
constexpr SwitchRow kSwitchEnd = {nullptr, nullptr, 0, 0};

// Works out the row count from the array itself, leaving out the terminator: an array of four rows
// ending in kCommandEnd gives a count of 3.
template <size_t N>
constexpr CommandList MakeCommandList(const CommandRow (&rows)[N]) {
    // C++ forbids arrays of size zero, so N is at least 1 and N - 1 cannot wrap around; an array
    // holding only the terminator gives an empty list.
    return {static_cast<uint32_t>(N - 1), rows};
}
// Builds a switch list the same way, counting every row except the trailing kSwitchEnd.
template <size_t N>
constexpr SwitchList MakeSwitchList(const SwitchRow (&rows)[N]) {
    return {static_cast<uint32_t>(N - 1), rows};
}

// The command handlers, by topic.
int CmdOpen(CTreskCmdCLI& cli, CParamList& params);
int CmdClose(CTreskCmdCLI& cli, CParamList& params);
int CmdExit(CTreskCmdCLI& cli, CParamList& params);
int CmdToggleMore(CTreskCmdCLI& cli, CParamList& params);
int CmdHistorySize(CTreskCmdCLI& cli, CParamList& params);
int CmdResetWindow(CTreskCmdCLI& cli, CParamList& params);
int CmdLogfileStart(CTreskCmdCLI& cli, CParamList& params);
int CmdLogfileEnd(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskShowDefault(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskList(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskShowPartition(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskShowSpace(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskShowDefects(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskShowSmart(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetDefault(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetSmart(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskInitialize(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskKill(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskEnable(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskZero(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskVerify(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskBlink(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetList(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetCreate(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetAdd(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetRemove(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetDelete(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetTakeownership(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetReleaseownership(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetForceownership(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetChangelabel(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetChangesparepool(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetAttach(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetDetach(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskSetOSmanaged(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureActivateSlot(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureIdentifySlot(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosurePrepareSlot(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetAlarm(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetDoor(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetFan(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetInterval(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetPower(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetScsiid(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureSetTemperature(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureShowFan(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureShowPower(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureShowSlot(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureShowStatus(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureShowTemperature(CTreskCmdCLI& cli, CParamList& params);
int CmdEnclosureList(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerList(CTreskCmdCLI& cli, CParamList& params);
int CmdTaskList(CTreskCmdCLI& cli, CParamList& params);
int CmdTaskStop(CTreskCmdCLI& cli, CParamList& params);
int CmdTaskResume(CTreskCmdCLI& cli, CParamList& params);
int CmdTaskSuspend(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerList(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerDetails(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerShowChannels(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteList(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteUsers(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteScan(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteAdd(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteDelete(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteLock(CTreskCmdCLI& cli, CParamList& params);
int CmdRemoteUnlock(CTreskCmdCLI& cli, CParamList& params);
int CmdMailSetServer(CTreskCmdCLI& cli, CParamList& params);
int CmdMailSetMessage(CTreskCmdCLI& cli, CParamList& params);
int CmdMailClearMessage(CTreskCmdCLI& cli, CParamList& params);
int CmdMailShowMessage(CTreskCmdCLI& cli, CParamList& params);
int CmdMailShowServer(CTreskCmdCLI& cli, CParamList& params);
int CmdMailTest(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigSmart(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigShowcache(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigTaskcount(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDiskadmin(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigSetdead(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDumpMemory(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigProfileStart(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigProfileStop(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigProfileTerminate(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigSerialNumberSet(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigSerialNumberReset(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestRptbool(CTreskCmdCLI& cli, CParamList& params);
// Defined in cmd_test_probes.cpp, where it reads the battery record and prints it through
// PrintBatteryInfo.
int CmdClitestBattery(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestPassthru(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestEvent(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestAll(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDefaults(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestPartitionList(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestList(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestFlush(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestCreate(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestFail(CTreskCmdCLI& cli, CParamList& params);
// This handler and the ones down to CmdClitestClearPPI are defined in cmd_test_probes.cpp; every
// one of them checks the adapter before calling the library.
int CmdClitestFingerprint(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestControllerdiag(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskcache(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestabort(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestshort(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestlong(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestdefault(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestprogress(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestDiskselftestresults(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestBluelight(CTreskCmdCLI& cli, CParamList& params);
int CmdClitestClearPPI(CTreskCmdCLI& cli, CParamList& params);
// The Clutest handlers are defined in cmd_test_sets.cpp; the ones that take a disk-set id read it
// as two words, the stamp followed by the creator.
int CmdClutestGetAdapterByDiskSet(CTreskCmdCLI& cli, CParamList& params);
// The only Clutest handler here that skips the adapter check; it uses neither the session nor its
// parameters.
int CmdClutestSendhostid(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestExpose(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestListctr(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestKeepalive(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestArbitrate(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestRelease(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestDsstartevent(CTreskCmdCLI& cli, CParamList& params);
int CmdClutestDsfinishevent(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerShowFileSystem(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerExtendFileSystem(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerFormat(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRemoveFileSystem(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSetCache(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerShowCache(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerReleaseCache(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigCacheStat(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticModerationSetTimer(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticModerationSetCount(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticModerationShowTimer(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticModerationShowCount(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRemoveSnapshot(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerShowSnapshot(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerUpdateSnapshot(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerAssignDriveLetter(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRemoveDriveLetter(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerRescan(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerExtendVolume(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerExtendMvolume(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateSnapshot(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerSetAutomaticFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerSetContainerVerify(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerSetBenchmark(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerShowAutomaticFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerShowContainerVerify(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerShowUnconfiguredSnapshots(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerShowBenchmark(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerFirmwareUpdate(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerFirmwareSave(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerFirmwareCompare(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerAlarmEnable(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerAlarmDisable(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerAlarmSilence(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerAlarmTest(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerBatteryRecondition(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerFreeSnapshots(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerPauseIo(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerResetScsiBus(CTreskCmdCLI& cli, CParamList& params);
int CmdControllerResumeIo(CTreskCmdCLI& cli, CParamList& params);
int CmdDiskRemoveDeadPartitions(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticShowHistory(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticDumpText(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticDumpStructures(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticShowBootParameter(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticSetBootParameter(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticClearBootParameters(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticLoadContainers(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticSoftErrorSet(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticSoftErrorClear(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticSoftErrorDisable(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticSoftErrorShow(CTreskCmdCLI& cli, CParamList& params);
int CmdDiagnosticBatteryReplace(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigBreak(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDiagnosticPanicOnBreak(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDiagnosticFibTimeout(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDiagnosticClearFsNvramCache(CTreskCmdCLI& cli, CParamList& params);
int CmdConfigDiagnosticShowFsNvramCache(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateVolume(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateStripe(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateRaid5(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateRaid10(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateNewMirror(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateMvolume(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateMstripe(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateMirror(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerCreateMmirror(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSplit(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerUnmirror(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerReconfigure(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerLock(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerUnlock(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerReadonly(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerReadwrite(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerPromote(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerAddLevel(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerDelete(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSetFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSetGlobalFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRemoveFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRemoveGlobalFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerShowFailover(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSetIoDelay(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerMove(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerClear(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerScrub(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerSetLabel(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerRestoreRAID5(CTreskCmdCLI& cli, CParamList& params);
// Held by the program but named by no command row.
int CmdContainerSetFlags(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerClearFlags(CTreskCmdCLI& cli, CParamList& params);
int CmdContainerPairOperation(CTreskCmdCLI& cli, CParamList& params);

// The root lists, pushed in this order: general; config with its access
// word; main; test with its access word.
extern const CommandList kGeneralRootList;
// The config root list comes after the general list in the push order.
extern const CommandList kConfigRootList;
extern const CommandList kMainRootList;
// The test root list is pushed last, together with its access word.
extern const CommandList kTestRootList;

// The top-level groups of the main root list.
extern const CommandList kContainerCommands;
extern const CommandList kControllerCommands;
extern const CommandList kDiagnosticCommands;
extern const CommandList kDiskCommands;
extern const CommandList kEnclosureCommands;
extern const CommandList kMailCommands;
extern const CommandList kLogfileCommands;
extern const CommandList kTaskCommands;
extern const CommandList kDiskSetCommands;
// The hidden sets' groups.
extern const CommandList kConfigCommands;
// The group lists for the two hidden test sets, one for the Clitest handlers and one for the
// Clutest handlers.
extern const CommandList kClitestCommands;
extern const CommandList kClutestCommands;

}  // namespace ubo
