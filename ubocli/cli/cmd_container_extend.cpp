// Growing a volume set by free space or a multilevel volume set by further
// containers, and taking a snapshot of a container.
#include <memory>
#include <new>
#include <optional>

#include "ubocli/api/engine/container_growth.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

constexpr int kMostExtendParams = 32;
constexpr uint32_t kExtendInfoBytes = 1024;
// Containers that may join a volume set: no file system on them.
constexpr uint32_t kUsageNone = 0, kUsageUnknown = 4;
constexpr ORV_STATUS kStsExtendHasFileSystem = 296;

// Snapshot chunks: larger for sources of 8 GiB and more.
constexpr uint32_t kSnapshotChunkSmall = 16384, kSnapshotChunkLarge = 32768;
constexpr uint32_t kSnapshotLargeSizeHigh = 1;  // high word of the size above this

// The container's record head; a record too small still says the container
// is there.
ORV_STATUS ReadHead(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& id, ORV_CONTAINER_INFO* info) {
    const ORV_STATUS st =
        OrvGetContainerInfo(cli.Session->Handle, 0, &id, info, kContainerInfoMinBytes);
    return st == ORV_STS_BUFFER_TOO_SMALL ? ORV_STS_OK : st;
}

// The chunk switches: /stripe_size wins over /chunk_size; none when the
// line gave neither. A size given as 0 is a size, and the adapter's to refuse.
// False, after the command error, for a number its word cannot hold.
bool ChunkSwitches(CTreskCmdCLI& cli, CParamList& params, std::optional<uint32_t>& chunk) {
    CParamValue* given = ChunkSizeSwitch(params);
    uint32_t bytes = 0;
    if (!TakeWord(cli, given, bytes)) return false;
    if (given != nullptr) chunk = bytes;
    return true;
}

}  // namespace

int CmdContainerExtendVolume(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool fileSystem = SwitchIsTrue(params, "/file_system");
    if (params.GetParamCount() > kMostExtendParams) {
        cli.PrintCommandError(
            "CLI does not support more than 32 free space elements for volume expansion.");
        return 0;
    }
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    ORV_FREE_SPACE elements[kMostExtendParams] = {};
    uint32_t count = 0;
    for (int i = 1; i < params.GetParamCount(); ++i) {
        CParamValue* space = GivenParam(params, i);
        if (space == nullptr || space->Kind() != kParamFreeSpace) continue;
        if (!ResolveFreeSpace(cli, space->GetFreeSpace(), count == 0 ? 0 : 1)) return 0;
        elements[count++] = space->GetFreeSpace().GetValue();
    }
    // Each element is its own request: what was added before a failure stays.
    for (uint32_t i = 0; i < count; ++i) {
        const ORV_STATUS st =
            OrvGrowPrimaryVolumeSet(cli.Session->Handle, container->GetValuePtr(), &elements[i], 0);
        if (ReportApiStatus(st, cli) == 0) return 0;
    }
    cli.Print("Container %d expanded.\n", static_cast<int>(container->GetValue().number));
    return fileSystem ? ExtendFileSystemAndReport(cli, container->GetValue()) : 1;
}

int CmdContainerExtendMvolume(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool fileSystem = SwitchIsTrue(params, "/file_system");
    if (params.GetParamCount() > kMostExtendParams) {
        cli.PrintCommandError(
            "CLI does not support more than 32 primary containers for multi-level volume "
            "expansion.");
        return 0;
    }
    CParamContainer* volumeSet = ResolvedContainerParam(cli, params, 0);
    if (volumeSet == nullptr) return 0;
    ORV_CONTAINER_ID added[kMostExtendParams] = {};
    uint32_t count = 0;
    for (int i = 1; i < params.GetParamCount(); ++i) {
        CParamContainer* c = ResolvedContainerParam(cli, params, i);
        if (c == nullptr) return 0;
        added[count++] = c->GetValue();
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kExtendInfoBytes]);
    if (!buffer) return ReportApiStatus(ORV_STS_OUT_OF_MEMORY, cli);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    // Nothing is added while any container to add holds a file system.
    for (uint32_t i = 0; i < count; ++i) {
        const ORV_STATUS st =
            OrvGetContainerInfo(cli.Session->Handle, 0, &added[i], info, kExtendInfoBytes);
        if (ReportApiStatus(st, cli) == 0) return 0;
        if (info->usage != kUsageNone && info->usage != kUsageUnknown)
            return ReportApiStatus(kStsExtendHasFileSystem, cli);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ORV_STATUS st =
            OrvGrowSecondaryVolume(cli.Session->Handle, volumeSet->GetValuePtr(), &added[i], 0);
        if (ReportApiStatus(st, cli) == 0) return 0;
    }
    cli.Print("Container %d extended.\n", static_cast<int>(volumeSet->GetValue().number));
    return fileSystem ? ExtendFileSystemAndReport(cli, volumeSet->GetValue()) : 1;
}

int CmdContainerCreateSnapshot(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* compactSwitch = GivenSwitch(params, "/compact");
    const bool safe = SwitchIsTrue(params, "/safe_mode");
    std::optional<uint32_t> given;
    if (!ChunkSwitches(cli, params, given)) return 0;
    CParamContainer* source = ResolvedContainerParam(cli, params, 0);
    if (source == nullptr) return 0;
    CParamContainer* backing = ResolvedContainerParam(cli, params, 1);
    if (backing == nullptr) return 0;

    auto buffer = std::make_unique<uint8_t[]>(kContainerInfoMinBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    uint32_t chunk = given.value_or(0);
    if (!given) {
        if (ReportApiStatus(ReadHead(cli, source->GetValue(), info), cli) == 0) return 0;
        chunk =
            (info->size >> 32) > kSnapshotLargeSizeHigh ? kSnapshotChunkLarge : kSnapshotChunkSmall;
    }
    bool compact = compactSwitch != nullptr && compactSwitch->GetBool().GetValue() != 0;
    if (compactSwitch == nullptr) {
        // Compact when the backing container is smaller than a full
        // snapshot needs.
        ORV_SNAPSHOT_SIZES sizes{};
        ORV_STATUS st = OrvSnapshot(cli.Session->Handle, kSnapshotSizes, source->GetValuePtr(),
                                    nullptr, &sizes, chunk);
        if (ReportApiStatus(st, cli) == 0) return 0;
        if (ReportApiStatus(ReadHead(cli, backing->GetValue(), info), cli) == 0) return 0;
        const uint64_t needed =
            (static_cast<uint64_t>(sizes.requiredHigh) << 32) | sizes.requiredLow;
        compact = info->size < needed;
    }
    const uint32_t operation = compact
                                   ? (safe ? kSnapshotCreateCompactSafe : kSnapshotCreateCompact)
                                   : (safe ? kSnapshotCreateSafe : kSnapshotCreate);
    ORV_CONTAINER_ID created[2] = {};
    return ReportApiStatus(OrvSnapshot(cli.Session->Handle, operation, source->GetValuePtr(),
                                       backing->GetValuePtr(), created, chunk),
                           cli);
}

}  // namespace ubo
