// The disk_set commands that change a set: create it on drives, add and
// remove member drives, delete it, move its ownership between the nodes,
// change its label and attributes, and attach and detach it. Every command
// but create names the set by its id and creator id, as disk_set list
// prints them.
#include <cstring>

#include "ubocli/api/disksets/disk_set_ops.h"
#include "ubocli/cli/cmd_disk_set.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// The set's id and creator id, the first two parameters (64-bit words);
// false after the command error for a number they cannot hold.
bool SetIdOf(CTreskCmdCLI& cli, CParamList& params, ORV_DISKSET_ID& id) {
    id = {};
    return TakeWord(cli, GivenParam(params, 0), id.stamp) &&
           TakeWord(cli, GivenParam(params, 1), id.creator);
}

// False, after the command error, when the line names more drives than one
// request carries; checked before any drive is completed or anything sent.
bool MembersFit(CTreskCmdCLI& cli, CParamList& params, int first) {
    if (params.GetParamCount() - first <= static_cast<int>(kDsMaxDevices)) return true;
    cli.PrintCommandError("CLI does not support more than 64 devices in a disk set.");
    return false;
}

// The drives from parameter `first` on, the first completed from the default
// device and each further one from the drive before it. Returns the count.
uint32_t CollectMembers(CTreskCmdCLI& cli, CParamList& params, int first,
                        ORV_DEVICE_ID (&devices)[kDsMaxDevices]) {
    uint32_t count = 0;
    for (int i = first; i < params.GetParamCount() && count < kDsMaxDevices; ++i) {
        CParamValue* device = GivenParam(params, i);
        if (device == nullptr || device->Kind() != kParamScsiDevice) continue;
        FixUpScsiDevice(cli, device->GetScsiDevice(), count == 0 ? 0 : 1);
        devices[count++] = device->GetScsiDevice().GetValue();
    }
    return count;
}

// The library counts a member the adapter refused to take as a warning of
// a call that still succeeds; the command reports it, so that a drive left
// out never reads as added.
ORV_STATUS MembersRefused(ORV_STATUS st, uint32_t warnings) {
    return st == ORV_STS_OK && warnings != 0 ? ORV_STS_DS_ADD_FAILED : st;
}

// The common end of the commands on a named set: the operation, a blank
// line, then the status.
int RunOnSet(CTreskCmdCLI& cli, CParamList& params, uint32_t operation,
             ORV_DISKSET_OPTIONS& options) {
    ORV_DISKSET_ID id{};
    if (!SetIdOf(cli, params, id)) return 0;
    ORV_STATUS st = OrvDiskSet(cli.Session->Handle, &id, operation, &options);
    if (operation == kDsAddDisks) st = MembersRefused(st, options.add.warnings);
    cli.Print("\n");
    return ReportApiStatus(st, cli);
}

// The switches of create and add count as soon as they are given, whatever
// their value; those of the other commands only when TRUE.
uint32_t Given(CParamList& params, const char* name) {
    return GivenSwitch(params, name) != nullptr ? 1 : 0;
}
uint32_t True(CParamList& params, const char* name) {
    return SwitchIsTrue(params, name) ? 1 : 0;
}

int ChangeOwnership(CTreskCmdCLI& cli, CParamList& params, uint32_t operation) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.ownership.unconditional = True(params, "/unconditional");
    options.ownership.partner = True(params, "/partner");
    return RunOnSet(cli, params, operation, options);
}

int ChangeUnconditional(CTreskCmdCLI& cli, CParamList& params, uint32_t operation) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.attach.unconditional = True(params, "/unconditional");
    return RunOnSet(cli, params, operation, options);
}

}  // namespace

int CmdDiskSetCreate(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    if (!MembersFit(cli, params, 0)) return 0;
    const ORV_HANDLE h = cli.Session->Handle;
    ORV_DISKSET_OPTIONS options{};
    DsCreateOptions& create = options.create;
    if (CParamValue* label = GivenSwitch(params, "/label")) {
        CopyDiskSetLabel(create.label, label->GetString().GetCStr());
    } else {
        char text[kLabelBytes + 1] = {};
        uint32_t size = kLabelBytes;
        const ORV_STATUS st = OrvGetDefaultDiskSetLabel(h, &size, text);
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        CopyDiskSetLabel(create.label, text);
    }
    cli.Print("\n");
    create.sparePool = Given(params, "/spare");
    create.init = Given(params, "/init");
    create.partner = Given(params, "/partner");
    create.count = CollectMembers(cli, params, 0, create.devices);

    ORV_DISKSET_ID id{};
    ORV_STATUS st = OrvDiskSet(h, &id, kDsCreate, &options);
    const ORV_STATUS refused = MembersRefused(st, create.warnings);
    if (st == ORV_STS_OK) {
        if (Given(params, "/attach") != 0) {
            ORV_DISKSET_OPTIONS attach{};
            st = OrvDiskSet(h, &id, kDsOnline, &attach);
        }
        cli.Print("\n");
        cli.Print("Diskset ID\n");
        cli.Print("------------------------------------  \n");
        cli.Print("0x%llx 0x%llx", static_cast<unsigned long long>(id.stamp),
                  static_cast<unsigned long long>(id.creator));
    }
    cli.Print("\n");
    return ReportApiStatus(st != ORV_STS_OK ? st : refused, cli);
}

int CmdDiskSetAdd(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    if (!MembersFit(cli, params, 2)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.add.init = Given(params, "/init");
    options.add.count = CollectMembers(cli, params, 2, options.add.devices);
    return RunOnSet(cli, params, kDsAddDisks, options);
}

int CmdDiskSetRemove(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    if (!MembersFit(cli, params, 2)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.remove.unconditional = True(params, "/unconditional");
    options.remove.init = True(params, "/init");
    options.remove.count = CollectMembers(cli, params, 2, options.remove.devices);
    return RunOnSet(cli, params, kDsRemoveDisks, options);
}

int CmdDiskSetDelete(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.del.unconditional = True(params, "/unconditional");
    options.del.init = True(params, "/init");
    return RunOnSet(cli, params, kDsDelete, options);
}

int CmdDiskSetTakeownership(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeOwnership(cli, params, kDsTakeOwnership);
}

int CmdDiskSetForceownership(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeOwnership(cli, params, kDsForceOwnership);
}

int CmdDiskSetReleaseownership(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.ownership.unconditional = True(params, "/unconditional");
    return RunOnSet(cli, params, kDsReleaseOwnership, options);
}

int CmdDiskSetChangelabel(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.label.unconditional = True(params, "/unconditional");
    if (CParamValue* label = GivenParam(params, 2))
        CopyDiskSetLabel(options.label.label, label->GetString().GetCStr());
    return RunOnSet(cli, params, kDsChangeLabel, options);
}

int CmdDiskSetChangesparepool(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.spare.unconditional = True(params, "/unconditional");
    // Exactly "spare" or "SPARE" makes a spare pool; any other word does not.
    if (CParamValue* word = GivenParam(params, 2)) {
        const char* text = word->GetString().GetCStr();
        options.spare.spare = std::strcmp(text, "spare") == 0 || std::strcmp(text, "SPARE") == 0;
    }
    return RunOnSet(cli, params, kDsChangeSparePool, options);
}

int CmdDiskSetAttach(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeUnconditional(cli, params, kDsOnline);
}

int CmdDiskSetDetach(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeUnconditional(cli, params, kDsOffline);
}

int CmdDiskSetOSmanaged(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_OPTIONS options{};
    options.osManaged.osManaged = True(params, "/false") != 0 ? 0 : 1;
    return RunOnSet(cli, params, kDsChangeOsManaged, options);
}

}  // namespace ubo
