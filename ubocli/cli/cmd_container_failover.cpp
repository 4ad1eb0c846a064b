// Failover space (hot spares): drives dedicated to one redundant container
// or global to all of them; assigning, removing and showing them.
#include <memory>

#include "ubocli/api/devices/failover.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// The devices one command passes.
constexpr uint32_t kMostDevices = 32;
// Room of the answer of the two listings.
constexpr uint32_t kListedDevices = 40;
constexpr uint32_t kOemBusWording = 3;
constexpr uint32_t kTypeSnapped = 5, kTypeSnapshot = 6;
// The kind word of a global spare in the global listing.
constexpr uint32_t kSparePresent = 0, kSparePresentOther = 2, kSpareMissing = 1;

// Collects the device parameters from `first` on, each completed from the
// one before it (the first from the default device). False, after the
// message, when the command gives more than the list holds.
bool CollectDevices(CTreskCmdCLI& cli, CParamList& params, int first, ORV_DEVICE_ID* devices,
                    uint32_t& count) {
    count = 0;
    if (params.GetParamCount() - first > static_cast<int>(kMostDevices)) {
        cli.PrintCommandError("CLI does not support more than 32 devices for failover space.");
        return false;
    }
    for (int i = first; i < params.GetParamCount(); ++i) {
        CParamValue* device = GivenParam(params, i);
        if (device == nullptr || device->Kind() != kParamScsiDevice) continue;
        FixUpScsiDevice(cli, device->GetScsiDevice(), count == 0 ? 0 : 1);
        devices[count++] = device->GetScsiDevice().GetValue();
    }
    return true;
}

int ChangeFailover(CTreskCmdCLI& cli, CParamList& params, bool dedicated, uint32_t operation) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_CONTAINER_ID* container = nullptr;
    if (dedicated) {
        CParamContainer* given = ResolvedContainerParam(cli, params, 0);
        if (given == nullptr) return 0;
        container = given->GetValuePtr();
    }
    ORV_DEVICE_ID devices[kMostDevices] = {};
    uint32_t count = 0;
    if (!CollectDevices(cli, params, dedicated ? 1 : 0, devices, count)) return 0;
    return ReportApiStatus(
        OrvFailoverSpace(cli.Session->Handle, container, operation, &count, devices), cli);
}

void PrintDevice(CTreskCmdCLI& cli, const ORV_DEVICE_ID& d) {
    cli.Print(" %1d", d.bus);
    cli.Print(":%02d", d.target);
    cli.Print(":%1d ", d.lun);
}

void PrintGlobalSpares(CTreskCmdCLI& cli) {
    ORV_DEVICE_ID devices[kListedDevices] = {};
    uint32_t count = kListedDevices;
    const ORV_STATUS st =
        OrvFailoverSpace(cli.Session->Handle, nullptr, kFailoverListGlobal, &count, devices);
    if (st != ORV_STS_OK || count == 0) return;
    if (count > kListedDevices) count = kListedDevices;
    cli.Print(" GLOBAL  ");
    for (uint32_t i = 0; i < count; ++i)
        if (devices[i].kind == kSparePresent || devices[i].kind == kSparePresentOther)
            PrintDevice(cli, devices[i]);
    cli.Print("\n");
    cli.Print(" MISSING ");
    for (uint32_t i = 0; i < count; ++i)
        if (devices[i].kind == kSpareMissing) PrintDevice(cli, devices[i]);
    cli.Print("\n");
}

// The container's line; the listing's status.
ORV_STATUS PrintDedicatedSpares(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    ORV_DEVICE_ID devices[kListedDevices] = {};
    uint32_t count = kListedDevices;
    const ORV_STATUS st =
        OrvFailoverSpace(cli.Session->Handle, &container, kFailoverList, &count, devices);
    if (st != ORV_STS_OK) return st;
    if (count > kListedDevices) count = kListedDevices;
    cli.Print(" %2d      ", static_cast<int>(container.number));
    for (uint32_t i = 0; i < count; ++i) PrintDevice(cli, devices[i]);
    if (count == 0) cli.Print(" --- No Devices Assigned ---");
    cli.Print("\n");
    return st;
}

}  // namespace

int CmdContainerSetFailover(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t operation =
        SwitchIsTrue(params, "/unconditional") ? kFailoverAssign : kFailoverAssignChecked;
    return ChangeFailover(cli, params, true, operation);
}

int CmdContainerSetGlobalFailover(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeFailover(cli, params, false, kFailoverAssignGlobal);
}

int CmdContainerRemoveFailover(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeFailover(cli, params, true, kFailoverRemove);
}

int CmdContainerRemoveGlobalFailover(CTreskCmdCLI& cli, CParamList& params) {
    return ChangeFailover(cli, params, false, kFailoverRemoveGlobal);
}

int CmdContainerShowFailover(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* given = nullptr;
    if (GivenParam(params, 0) != nullptr) {
        given = ResolvedContainerParam(cli, params, 0);
        if (given == nullptr) return 0;
    }
    cli.Print(cli.Session->GeneralInfo.oemCode == kOemBusWording
                  ? "\nContainer Scsi B:ID:L                       \n"
                  : "\nContainer Scsi C:ID:L                       \n");
    cli.Print("--------- ----------------------------------\n");
    if (given == nullptr) PrintGlobalSpares(cli);

    auto buffer = std::make_unique<uint8_t[]>(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    // A container whose spares cannot be listed has no line; the walk goes
    // on, and its failure is the command's end however the later ones went.
    ORV_STATUS failed = ORV_STS_OK;
    ORV_CONTAINER_ID next{};
    for (bool first = true;; first = false) {
        const ORV_STATUS st =
            given != nullptr ? OrvGetContainerInfo(cli.Session->Handle, 0, given->GetValuePtr(),
                                                   info, kContainerInfoListBytes)
                             : OrvGetContainerInfo(cli.Session->Handle, 1, first ? nullptr : &next,
                                                   info, kContainerInfoListBytes);
        // Only the adapter's answer that no container follows ends the walk
        // as done; a read that failed ends it with its error, after the
        // lines already printed.
        if (st != ORV_STS_OK) {
            if (given == nullptr && st == ORV_STS_END_OF_CONTAINERS) break;
            return ReportApiStatus(st, cli);
        }
        next = info->id;
        if (info->type != kTypeSnapped && info->type != kTypeSnapshot) {
            const ORV_STATUS listed = PrintDedicatedSpares(cli, next);
            if (listed != ORV_STS_OK) failed = listed;
        }
        if (given != nullptr) break;
    }
    return ReportApiStatus(failed, cli);
}

}  // namespace ubo
