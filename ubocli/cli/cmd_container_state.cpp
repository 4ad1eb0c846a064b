// Commands that change one container in place through the container
// operation entry: delete, move, add a level, lock and protection, promote,
// clear, scrub, the I/O delay of its background tasks, its label and the
// last-resort restore of a RAID-5 with dead members.
#include <cstring>

#include "ubocli/api/engine/container_operation.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// Operations of the container operation entry.
enum ContainerOperation : uint32_t {
    kOpLock = 0,
    kOpUnlock = 1,
    kOpReadOnly = 2,
    kOpReadWrite = 3,
    kOpIoDelay = 4,
    kOpClear = 5,
    kOpClearAlways = 7,
    kOpPromote = 9,
    kOpDelete = 10,
    kOpDeleteAlways = 12,
    kOpDeleteUnconditional = 13,
    kOpMove = 14,
    kOpPair = 15,
    kOpPairAlways = 17,
    kOpAddLevel = 18,
    kOpSetFlags = 19,
    kOpClearFlags = 20,
    kOpScrubRepair = 21,
    kOpSetLabel = 22,
    kOpScrubNoRepair = 23,
    kOpRestoreRaid5 = 26,
    kOpClearUnconditional = 29,
};

// The adapter's answer when a container to clear holds data, and what the
// user is told: the switch that overrides it.
constexpr ORV_STATUS kStsContainerHoldsData = 93;
constexpr ORV_STATUS kStsClearNeedsAlways = 527;

constexpr size_t kLabelChars = 16;

// The container flag word: bit 0 is write-back.
constexpr uint16_t kFlagWriteBack = 1u << 0;

// Changes the container's flags by the switches given; a switch given as
// FALSE is refused with `refusal`.
int ChangeFlags(CTreskCmdCLI& cli, CParamList& params, uint32_t operation, const char* refusal) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    if (SwitchIsFalse(params, "/write_back")) {
        cli.PrintCommandError(refusal);
        return 0;
    }
    const uint16_t flags = GivenSwitch(params, "/write_back") != nullptr ? kFlagWriteBack : 0;
    return ReportApiStatus(
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), operation, &flags), cli);
}

// Resolves the container parameter, runs the operation and reports it.
int RunOperation(CTreskCmdCLI& cli, CParamList& params, uint32_t operation,
                 const void* argument = nullptr) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    return ReportApiStatus(
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), operation, argument), cli);
}

}  // namespace

int CmdContainerLock(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpLock);
}
int CmdContainerUnlock(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpUnlock);
}
int CmdContainerReadonly(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpReadOnly);
}
int CmdContainerReadwrite(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpReadWrite);
}
int CmdContainerPromote(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpPromote);
}
int CmdContainerAddLevel(CTreskCmdCLI& cli, CParamList& params) {
    return RunOperation(cli, params, kOpAddLevel);
}

int CmdContainerDelete(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t operation = SwitchIsTrue(params, "/unconditional") ? kOpDeleteUnconditional
                               : SwitchIsTrue(params, "/always")      ? kOpDeleteAlways
                                                                      : kOpDelete;
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    const ORV_STATUS st =
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), operation, nullptr);
    // A container deleted by a delete that answers a later step's failure
    // is said deleted first, so that whoever retries does not delete the
    // container that now has its number.
    if (st != ORV_STS_OK && !OrvContainerNote().empty())
        cli.Print("%s\n", OrvContainerNote().c_str());
    return ReportApiStatus(st, cli);
}

int CmdContainerSetIoDelay(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* delay = GivenParam(params, 1);
    if (delay == nullptr || delay->Kind() != kParamInt) return 0;
    uint32_t ms = 0;
    if (!TakeWord(cli, delay, ms)) return 0;
    return RunOperation(cli, params, kOpIoDelay, &ms);
}

int CmdContainerMove(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* source = ResolvedContainerParam(cli, params, 0);
    CParamValue* target = GivenParam(params, 1);
    if (source == nullptr || target == nullptr || target->Kind() != kParamContainer) return 0;
    ResolveTargetContainer(cli, target->GetContainer(), source->GetAdapterId());
    const ORV_CONTAINER_ID to = target->GetContainer().GetValue();
    return ReportApiStatus(OrvContainer(cli.Session->Handle, source->GetValuePtr(), kOpMove, &to),
                           cli);
}

int CmdContainerClear(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    const uint32_t operation = SwitchIsTrue(params, "/unconditional") ? kOpClearUnconditional
                               : SwitchIsTrue(params, "/always")      ? kOpClearAlways
                                                                      : kOpClear;
    ORV_STATUS st = OrvContainer(cli.Session->Handle, container->GetValuePtr(), operation, nullptr);
    if (operation == kOpClear && st == kStsContainerHoldsData) st = kStsClearNeedsAlways;
    // /wait waits whatever its value.
    if (GivenSwitch(params, "/wait") != nullptr) WaitForContainerTasks(cli, container->GetValue());
    return ReportApiStatus(st, cli);
}

int CmdContainerScrub(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    // The delay is only a setting for the scrub: the scrub's answer counts.
    CParamValue* delay = GivenSwitch(params, "/io_delay");
    uint32_t ms = 0;
    if (!TakeWord(cli, delay, ms)) return 0;
    if (delay != nullptr)
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), kOpIoDelay, &ms);
    // /no_repair and /wait act whatever their value.
    const uint32_t operation =
        GivenSwitch(params, "/no_repair") != nullptr ? kOpScrubNoRepair : kOpScrubRepair;
    const ORV_STATUS st =
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), operation, nullptr);
    if (GivenSwitch(params, "/wait") != nullptr) WaitForContainerTasks(cli, container->GetValue());
    return ReportApiStatus(st, cli);
}

int CmdContainerSetLabel(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    CParamValue* label = GivenParam(params, 1);
    if (container == nullptr || label == nullptr || label->Kind() != kParamString) return 0;
    const char* text = label->GetString().GetValue();
    const size_t length = std::strlen(text);
    if (length > kLabelChars) {
        cli.PrintCommandError("16 characters allowed for label");
        return 0;
    }
    char field[kLabelChars + 1] = {};
    std::memcpy(field, text, length);
    return ReportApiStatus(
        OrvContainer(cli.Session->Handle, container->GetValuePtr(), kOpSetLabel, field), cli);
}

int CmdContainerRestoreRAID5(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* given = GivenParam(params, 0);
    if (given == nullptr || given->Kind() != kParamContainer) return 0;
    CParamContainer& container = given->GetContainer();
    if (!ResolveContainer(cli, container)) return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(
        OrvContainer(cli.Session->Handle, container.GetValuePtr(), kOpRestoreRaid5, nullptr), cli);
}

// The three handlers below are bound to no command row.
int CmdContainerSetFlags(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeFlags(cli, params, kOpSetFlags,
                       "You cannot specify a set to FA_FALSE with this command. Use \"container "
                       "clear flags\" to clear them.");
}

int CmdContainerClearFlags(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeFlags(cli, params, kOpClearFlags,
                       "You cannot specify a FA_FALSE to any switches with this command.");
}

int CmdContainerPairOperation(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* first = ResolvedContainerParam(cli, params, 0);
    CParamValue* second = GivenParam(params, 1);
    if (first == nullptr || second == nullptr || second->Kind() != kParamContainer) return 0;
    ResolveTargetContainer(cli, second->GetContainer(), first->GetAdapterId());
    const ORV_CONTAINER_ID other = second->GetContainer().GetValue();
    // /always and /wait count whatever their value.
    const uint32_t operation = GivenSwitch(params, "/always") != nullptr ? kOpPairAlways : kOpPair;
    const ORV_STATUS st =
        OrvContainer(cli.Session->Handle, first->GetValuePtr(), operation, &other);
    if (GivenSwitch(params, "/wait") != nullptr) WaitForContainerTasks(cli, first->GetValue());
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
