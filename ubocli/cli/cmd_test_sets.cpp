// The test benches' own handlers: the parameter echo of rptbool and the
// clutest commands, which drive the cluster and disk-set routines one call
// at a time.
#include <cstring>

#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

ORV_HANDLE handleOf(CTreskCmdCLI& cli) {
    return cli.Session->Handle;
}

// The disk-set id of two integers (64-bit words): the stamp, then the
// creator's host id; false after the command error for a number they cannot
// hold.
bool diskSetOf(CTreskCmdCLI& cli, CParamList& params, ORV_DISKSET_ID& id) {
    id = {};
    return TakeWord(cli, GivenParam(params, 0), id.stamp) &&
           TakeWord(cli, GivenParam(params, 1), id.creator);
}

using DiskSetCall = ORV_STATUS (*)(ORV_HANDLE, const ORV_DISKSET_ID*);

// The adapter check first, then the call; its status is not reported.
int diskSetCall(CTreskCmdCLI& cli, CParamList& params, DiskSetCall call) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_DISKSET_ID id{};
    if (!diskSetOf(cli, params, id)) return 0;
    return call(handleOf(cli), &id) == ORV_STS_OK ? 1 : 0;
}

}  // namespace

int CmdClitestRptbool(CTreskCmdCLI& cli, CParamList& params) {
    const int n = params.GetParamCount();
    cli.Print("Number of parameters specified: %d\n", n);
    for (int i = 0; i < n; ++i)
        cli.Print("Boolean parameter #%d: %s\n", i + 1,
                  params.GetParam(i)->GetBool().GetValueText());
    return 1;
}

int CmdClutestGetAdapterByDiskSet(CTreskCmdCLI& cli, CParamList& params) {
    ORV_DISKSET_ID id{};
    if (!diskSetOf(cli, params, id)) return 0;
    ORV_HANDLE handle = 0;
    char name[17] = {};
    ORV_STATUS st = OrvGetAdapterByDiskSet(&id, &handle, name);
    if (st == ORV_STS_OK) {
        cli.Print("The adapter that has the disk set is found: %s\n", name);
        cli.Print("\n");
    }
    if (handle != 0) OrvCloseAdapter(handle);
    return ReportApiStatus(st, cli);
}

int CmdClutestSendhostid(CTreskCmdCLI& /*cli*/, CParamList& /*params*/) {
    return OrvSendHostId() == ORV_STS_OK ? 1 : 0;
}

int CmdClutestExpose(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvExposeContainers(handleOf(cli)), cli);
}

int CmdClutestListctr(CTreskCmdCLI& cli, CParamList& params) {
    ORV_DISKSET_ID id{};
    if (!diskSetOf(cli, params, id)) return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t count = 0;
    ORV_CONTAINER_ID list[24] = {};
    ORV_STATUS st = OrvListDiskSetContainers(handleOf(cli), &id, &count, list);
    if (st == ORV_STS_OK) {
        cli.Print("The containers that are part of the disk set are:\n");
        for (uint32_t i = 0; i < count && i < std::size(list); ++i)
            cli.Print("%d ", list[i].number);
        cli.Print("\n");
    }
    return ReportApiStatus(st, cli);
}

int CmdClutestKeepalive(CTreskCmdCLI& cli, CParamList& params) {
    return diskSetCall(cli, params, DS_KeepAlive);
}

int CmdClutestArbitrate(CTreskCmdCLI& cli, CParamList& params) {
    return diskSetCall(cli, params, OrvArbitrateDiskSet);
}

int CmdClutestRelease(CTreskCmdCLI& cli, CParamList& params) {
    return diskSetCall(cli, params, OrvReleaseDiskSet);
}

int CmdClutestDsstartevent(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return OrvDiskSetStartEvent(handleOf(cli)) == ORV_STS_OK ? 1 : 0;
}

int CmdClutestDsfinishevent(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return OrvDiskSetFinishEvent(handleOf(cli)) == ORV_STS_OK ? 1 : 0;
}

}  // namespace ubo
