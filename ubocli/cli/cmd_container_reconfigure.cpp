// container reconfigure: another RAID kind, chunk size, member set or
// member size for a container that stays in use; the adapter does the work
// as a task, which the command can wait for and follow with growing the
// file system.
#include <memory>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/engine/container_growth.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_morph.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

constexpr uint32_t kReconfigureInfoBytes = 1024;
constexpr int kMostParams = 32;  // the container and 31 devices
constexpr uint32_t kMostDevices = kMostParams - 1;
constexpr uint32_t kOpRestartReconfigure = 25;
// The adapter starts the reconfiguration task a moment after the request.
constexpr uint32_t kTaskStartMs = 2000;

// New kinds by switch.
struct KindSwitch {
    const char* name;
    uint32_t kind;
};
constexpr KindSwitch kKindSwitches[] = {
    {"/mirror", 1},
    {"/stripe", 2},
    {"/volume", 3},
    {"/raid5", 4},
};
constexpr uint32_t kKindRaid10 = 13;  // /raid10 or /raid01

// Sleeps while the task starts, then waits for it; 0 after a reported
// failure.
int WaitForReconfigure(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    OrvPHSleep(kTaskStartMs);
    const ORV_STATUS st = WaitForTaskAndReport(cli, kTaskTypeReconfigure, 0, &container, nullptr);
    return ReportApiStatus(st, cli);
}

}  // namespace

int CmdContainerReconfigure(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* given = ResolvedContainerParam(cli, params, 0);
    if (given == nullptr) return 0;
    const ORV_CONTAINER_ID container = given->GetValue();
    auto buffer = std::make_unique<uint8_t[]>(kReconfigureInfoBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    ORV_STATUS st =
        OrvGetContainerInfo(cli.Session->Handle, 0, &container, info, kReconfigureInfoBytes);
    if (ReportApiStatus(st, cli) == 0) return 0;
    if (params.GetParamCount() > kMostParams) {
        cli.PrintCommandError(
            "CLI does not support more than 32 free space elements on container create.");
        return 0;
    }
    ORV_DEVICE_ID devices[kMostDevices] = {};
    uint32_t count = 0;
    for (int i = 1; i < params.GetParamCount(); ++i) {
        CParamValue* device = GivenParam(params, i);
        if (device == nullptr || device->Kind() != kParamScsiDevice) continue;
        FixUpScsiDevice(cli, device->GetScsiDevice(), 0);
        devices[count++] = device->GetScsiDevice().GetValue();
    }

    if (GivenSwitch(params, "/restart") != nullptr) {
        st = OrvContainer(cli.Session->Handle, &container, kOpRestartReconfigure, nullptr);
        if (ReportApiStatus(st, cli) == 0) return 0;
        return GivenSwitch(params, "/wait") != nullptr ? WaitForReconfigure(cli, container) : 1;
    }

    const bool wait = SwitchIsTrue(params, "/wait");
    const bool extendFs = SwitchIsTrue(params, "/extend_fs");
    const uint32_t add = SwitchIsTrue(params, "/partition_move") ? 0 : count > 0 ? 1 : 0;
    // The sizes are refused before anything changes: a chunk in a 32-bit
    // word, a member size in bytes (no negative size).
    uint32_t chunkBytes = 0;
    if (!TakeWord(cli, ChunkSizeSwitch(params), chunkBytes)) return 0;
    CParamValue* partitionSize = GivenSwitch(params, "/partition_size");
    uint64_t memberBytes = 0;
    if (!TakeWord(cli, partitionSize, memberBytes)) return 0;

    uint32_t kind = info->extendedType;
    int kinds = 0;
    for (const KindSwitch& k : kKindSwitches) {
        if (!SwitchIsTrue(params, k.name)) continue;
        ++kinds;
        kind = k.kind;
    }
    if (SwitchIsTrue(params, "/raid10") || SwitchIsTrue(params, "/raid01")) {
        ++kinds;
        kind = kKindRaid10;
    }
    if (kinds >= 2) {
        cli.Print("Too many container types specified");
        return 0;
    }

    if (partitionSize == nullptr) {
        st = OrvCalcReconfigureSize(cli.Session->Handle, &memberBytes, &container, kind, add, count,
                                    info->size);
        if (ReportApiStatus(st, cli) == 0) return 0;
    }
    st = OrvMorphContainer(cli.Session->Handle, &container, kind, count, devices, chunkBytes,
                           memberBytes, add);
    if (ReportApiStatus(st, cli) == 0) return 0;
    if (!wait && !extendFs) return 1;
    if (WaitForReconfigure(cli, container) == 0) return 0;
    return extendFs ? ExtendFileSystemAndReport(cli, container) : 1;
}

}  // namespace ubo
