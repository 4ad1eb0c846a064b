// Containers built from containers: multilevel volume and stripe sets,
// mirrors of single-member volume sets onto further drives, and splitting
// or dissolving a mirror.
#include <memory>

#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_mirror.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// Bounds the parameters of a multilevel creation; CreateSecondary checks the whole parameter count
// against it before resolving any of them.
constexpr uint32_t kMostContainers = 32;
// Bounds the drives after the container parameter of an mmirror; the check counts every parameter
// but the first, including any that turn out not to be devices.
constexpr uint32_t kMostMmirrorDevices = 24;
constexpr uint32_t kDefaultChunk = 65536;
constexpr uint32_t kOpIoDelay = 4;
constexpr uint32_t kTypeVolume = 3;
// A member slot holding this container number is skipped in the member walk of
// CheckMirrorableMembers.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;
// These statuses are not returned by the adapter here; they are passed to ReportApiStatus so that
// a refusal is reported like an adapter error.
constexpr ORV_STATUS kStsNegativeIoDelay = 597;
constexpr ORV_STATUS kStsMmirrorNeedsVolumes = 583;
constexpr ORV_STATUS kStsMmirrorSeveralPartitions = 549;

// The multilevel set of the containers the parameters name.
int CreateSecondary(CTreskCmdCLI& cli, CParamList& params, uint32_t kind, char fill,
                    uint32_t chunk) {
    if (!CheckAdapterOpen(cli)) return 0;
    char label[kLabelFieldBytes];
    LabelField(StringSwitch(params, "/label", ""), label, fill);
    // The limit is checked before any parameter is resolved, so a line that is too long gets only
    // this message.
    if (params.GetParamCount() > static_cast<int>(kMostContainers)) {
        cli.PrintCommandError(
            "CLI does not support more than 32 primary containers for multi-level container "
            "creation.");
        return 0;
    }
    ORV_CONTAINER_ID members[kMostContainers] = {};
    uint32_t count = 0;
    // Members keep the order of the parameters, and any parameter that does not resolve ends the
    // command before anything is created.
    for (int i = 0; i < params.GetParamCount(); ++i) {
        CParamContainer* c = ResolvedContainerParam(cli, params, i);
        if (c == nullptr) return 0;
        members[count++] = c->GetValue();
    }
    ORV_CONTAINER_ID created{};
    const ORV_STATUS st =
        CT_GenerateSecondary(cli.Session->Handle, &created, kind, label, count, members, chunk);
    // The new container is announced only on success; the status is reported either way.
    if (st == ORV_STS_OK) PrintContainerCreated(cli, created);
    return ReportApiStatus(st, cli);
}

// Sets the delay of the mirror's build; the build's answer is what counts.
void SetIoDelay(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container, uint32_t ms) {
    OrvContainer(cli.Session->Handle, &container, kOpIoDelay, &ms);
}

// 1 when every member of the multilevel container is a volume set of one
// partition; otherwise the status that says why not.
ORV_STATUS CheckMirrorableMembers(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    // One buffer holds the multilevel container's record, and the other is reused for each
    // member's record.
    auto buffer = std::make_unique<uint8_t[]>(kContainerInfoListBytes);
    auto memberBuffer = std::make_unique<uint8_t[]>(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    auto* member = reinterpret_cast<ORV_CONTAINER_INFO*>(memberBuffer.get());
    ORV_STATUS st =
        OrvGetContainerInfo(cli.Session->Handle, 0, &container, info, kContainerInfoListBytes);
    if (st != ORV_STS_OK) return st;
    // A record with its partitions flag set is refused before any member is read.
    if (info->partitionsValid != 0) return kStsMmirrorNeedsVolumes;
    // Caps the walk at the entries that fit after the head, so a record that claims more entries
    // than the buffer holds is read only as far as the buffer goes.
    const uint32_t room =
        (kContainerInfoListBytes - kContainerInfoHeadBytes) / sizeof(ORV_PARTITION_ENTRY);
    const uint32_t count = info->count < room ? info->count : room;
    for (uint32_t i = 0; i < count; ++i) {
        const ORV_CONTAINER_ID id = info->entries[i].container;
        if (id.number == kNoNumber) continue;
        st = OrvGetContainerInfo(cli.Session->Handle, 0, &id, member, kContainerInfoListBytes);
        if (st != ORV_STS_OK) return st;
        // The type test comes first, so a member that is neither a volume set nor single-partition
        // is reported as needing volumes.
        if (member->type != kTypeVolume) return kStsMmirrorNeedsVolumes;
        if (member->count > 1) return kStsMmirrorSeveralPartitions;
    }
    return ORV_STS_OK;
}

}  // namespace

int CmdContainerCreateMvolume(CTreskCmdCLI& cli, CParamList& params) {
    // Volume sets take no chunk, so 0 is passed, and the label is padded with spaces.
    return CreateSecondary(cli, params, kSecondaryVolumeSet, ' ', 0);
}

int CmdContainerCreateMstripe(CTreskCmdCLI& cli, CParamList& params) {
    // The chunk is read before CreateSecondary checks the adapter, so a bad chunk size is reported
    // even when no adapter is open. Unlike the volume set's label, this label is padded with zero
    // bytes.
    uint32_t chunk = kDefaultChunk;
    if (!TakeWord(cli, ChunkSizeSwitch(params), chunk)) return 0;
    return CreateSecondary(cli, params, kSecondaryStripeSet, '\0', chunk);
}

int CmdContainerCreateMirror(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* delay = GivenSwitch(params, "/io_delay");
    uint32_t ms = 0;
    // A delay not above 0 has its own answer below.
    if (!TakeWord(cli, delay, ms, kWord32)) return 0;
    const bool wait = SwitchIsTrue(params, "/wait");
    CParamValue* given = GivenParam(params, 0);
    CParamValue* device = GivenParam(params, 1);
    // A missing parameter, or a second parameter that is not a device, ends the command without a
    // message.
    if (given == nullptr || device == nullptr || device->Kind() != kParamScsiDevice) return 0;
    uint64_t firstLength = 0;
    // The resolver also yields the container's first length, which becomes the size of the free
    // space that the drive must offer.
    if (!ResolveContainer(cli, given->GetContainer(), &firstLength)) return 0;
    const ORV_CONTAINER_ID container = given->GetContainer().GetValue();
    // The delay is tested only after the container has resolved, so a bad container is reported
    // before a bad delay.
    if (delay != nullptr && delay->GetInt().GetValue() <= 0)
        return ReportApiStatus(kStsNegativeIoDelay, cli);
    // The drive must have room for a copy of the container's member.
    FixUpScsiDevice(cli, device->GetScsiDevice(), 0);
    CParamFreeSpace room;
    room.SetDevice(device->GetScsiDevice().GetValue());
    room.SetSize(firstLength);
    if (!ResolveFreeSpace(cli, room, 0)) return 0;
    // The delay is set only once the drive's space has resolved, and before the mirror is built.
    if (delay != nullptr) SetIoDelay(cli, container, ms);
    ORV_CONTAINER_ID id = container;
    const ORV_DEVICE_ID drive = device->GetScsiDevice().GetValue();
    const ORV_STATUS st = OrvCreateMirrorFromVolume(cli.Session->Handle, &id, 1, &drive);
    // The wait runs whether or not the build succeeded, and its own result is dropped; the build's
    // status is reported after it.
    if (wait) WaitForContainerTasks(cli, container);
    return ReportApiStatus(st, cli);
}

int CmdContainerCreateMmirror(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* delay = GivenSwitch(params, "/io_delay");
    uint32_t ms = 0;
    if (!TakeWord(cli, delay, ms)) return 0;
    // Unlike the plain mirror, any /wait on the line makes this command wait, whatever value it
    // gives.
    const bool wait = GivenSwitch(params, "/wait") != nullptr;
    CParamContainer* given = ResolvedContainerParam(cli, params, 0);
    if (given == nullptr) return 0;
    const ORV_CONTAINER_ID container = given->GetValue();
    if (params.GetParamCount() - 1 > static_cast<int>(kMostMmirrorDevices)) {
        cli.PrintCommandError(
            "CLI does not support creation of secondary container with more then 48 elements.");
        return 0;
    }
    ORV_DEVICE_ID devices[kMostMmirrorDevices] = {};
    uint32_t count = 0;
    for (int i = 1; i < params.GetParamCount(); ++i) {
        CParamValue* device = GivenParam(params, i);
        if (device == nullptr || device->Kind() != kParamScsiDevice) continue;
        // The first device is completed from the default device and each later one from the device
        // before it; parameters that are not devices are skipped.
        FixUpScsiDevice(cli, device->GetScsiDevice(), count == 0 ? 0 : 1);
        devices[count++] = device->GetScsiDevice().GetValue();
    }
    // The members are checked after the devices are gathered but before the delay is set, so a
    // refusal leaves the container unchanged.
    if (ReportApiStatus(CheckMirrorableMembers(cli, container), cli) == 0) return 0;
    if (delay != nullptr) SetIoDelay(cli, container, ms);
    ORV_CONTAINER_ID id = container;
    const ORV_STATUS st = OrvCreateMirrorFromVolume(cli.Session->Handle, &id, count, devices);
    if (wait) WaitForContainerTasks(cli, container);
    return ReportApiStatus(st, cli);
}

int CmdContainerSplit(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* given = ResolvedContainerParam(cli, params, 0);
    if (given == nullptr) return 0;
    // A split fills `other` with the container it makes, and that container is announced on
    // success.
    ORV_CONTAINER_ID id = given->GetValue(), other{};
    const ORV_STATUS st = OrvMirror(cli.Session->Handle, kMirrorSplit, &id, &other);
    if (st == ORV_STS_OK) PrintContainerCreated(cli, other);
    return ReportApiStatus(st, cli);
}

int CmdContainerUnmirror(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* given = ResolvedContainerParam(cli, params, 0);
    if (given == nullptr) return 0;
    ORV_CONTAINER_ID id = given->GetValue();
    return ReportApiStatus(OrvMirror(cli.Session->Handle, kMirrorUnmirror, &id, nullptr), cli);
}

}  // namespace ubo
