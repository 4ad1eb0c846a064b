// The controller commands that change or exercise the open adapter: the
// audible alarm, pause and resume of I/O, the SCSI bus reset, automatic
// failover, the background container verification, the benchmark option,
// the NVRAM of unconfigured snapshots and the battery reconditioning; and
// the removal of a disk's dead partitions.
#include <iterator>

#include "ubocli/api/devices/failover.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/container_verify.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/maintenance/alarm_battery.h"
#include "ubocli/api/maintenance/benchmark.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// The pause CmdControllerPauseIo starts from; it stays in `pause` unless TakeWord reads a number
// from the command line.
constexpr int32_t kDefaultPauseSeconds = 150;
// On this edition automatic failover is on unless the user turns it off.
constexpr uint32_t kOemFailoverOnByDefault = 3;
// The only two option values CmdControllerSetAutomaticFailover ever sends to OrvSetFailoverOption.
constexpr uint32_t kFailoverOff = 0, kFailoverOn = 4;

// Values written to ORV_CONTAINER_VERIFY::mode. They double as indexes into kPriorityNames, so LOW
// is 1 and index 0 stays UNKNOWN.
enum VerifyPriority : uint32_t { kPriorityLow = 1, kPriorityMedium = 2, kPriorityHigh = 3 };
// Task priority words of the verification status (index = word).
constexpr const char* kPriorityNames[] = {"UNKNOWN", "LOW", "MEDIUM", "HIGH"};

// The commands that take no /cluster_partner talk to the adapter held by the session.
ORV_HANDLE ownHandle(CTreskCmdCLI& cli) {
    return cli.Session->Handle;
}

// Shared body of the four alarm commands: `operation` chooses between enabling and sounding, and
// `state` and `mode` fill the request. Returns 0 without any API call when no adapter is open,
// else ReportApiStatus's result.
int alarm(CTreskCmdCLI& cli, uint32_t operation, uint32_t state, uint32_t mode) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_ALARM_REQUEST request{};
    request.state = state;
    request.mode = mode;
    return ReportApiStatus(OrvAlarm(ownHandle(cli), operation, &request), cli);
}

// The handle the command's /cluster_partner selects; 0 after the
// resolver's line.
ORV_HANDLE partnerOf(CTreskCmdCLI& cli, CParamList& params) {
    return ResolvePartnerAdapter(cli, GivenSwitch(params, "/cluster_partner"));
}

}  // namespace

// Enable and disable differ only in state 1 versus 0 of the enable operation.
int CmdControllerAlarmEnable(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return alarm(cli, kAlarmEnable, 1, 0);
}

int CmdControllerAlarmDisable(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return alarm(cli, kAlarmEnable, 0, 0);
}

// Silence and test both use the sound operation: silence sends state 0 and mode 0, test sends
// state 1 with kAlarmModeTwo.
int CmdControllerAlarmSilence(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return alarm(cli, kAlarmSound, 0, 0);
}

int CmdControllerAlarmTest(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return alarm(cli, kAlarmSound, 1, kAlarmModeTwo);
}

int CmdControllerSetBenchmark(CTreskCmdCLI& cli, CParamList& params) {
    // The switch is read before the open check; whenever SwitchIsTrue reports false, 0 is sent and
    // the option is turned off.
    const uint32_t enabled = SwitchIsTrue(params, "/enabled") ? 1 : 0;
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvSetBenchmark(ownHandle(cli), enabled), cli);
}

int CmdControllerShowBenchmark(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t enabled = 0;
    // The table is printed only on success; on failure ReportApiStatus alone reports the status.
    const ORV_STATUS status = OrvGetBenchmark(ownHandle(cli), &enabled);
    if (status == ORV_STS_OK) {
        cli.Print("\nState\n");
        cli.Print("---------\n");
        cli.Print(enabled != 0 ? "ENABLED\n" : "DISABLED\n");
    }
    return ReportApiStatus(status, cli);
}

int CmdControllerPauseIo(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Two or more adapters are taken as a cluster, and the pause is refused there before any
    // parameter is read.
    if (cli.AdapterCount >= 2) {
        cli.PrintCommandError("This command is not available in a clustered environment.");
        return 0;
    }
    int32_t pause = kDefaultPauseSeconds;
    // A negative number pauses until the resume; the time is a signed word,
    // so 2,147,483,648 seconds and up would be a pause until the resume too.
    if (!TakeWord(cli, GivenParam(params, 0), pause, kSigned32)) return 0;
    return ReportApiStatus(OrvPauseResumeIo(ownHandle(cli), pause), cli);
}

int CmdControllerResumeIo(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Resume is the same call as the pause, with a time of 0.
    return ReportApiStatus(OrvPauseResumeIo(ownHandle(cli), 0), cli);
}

int CmdControllerResetScsiBus(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t number = 0;
    // A bus number TakeWord rejects ends the command with 0 before any handle is chosen.
    if (!TakeWord(cli, GivenParam(params, 0), number)) return 0;
    // The bus belongs to the adapter the switch names; without the switch,
    // to the open adapter.
    ORV_HANDLE handle = ownHandle(cli);
    if (GivenSwitch(params, "/cluster_partner") != nullptr) {
        handle = partnerOf(cli, params);
        // A handle of 0 means the resolver already printed its line, so nothing more is printed
        // here.
        if (handle == 0) return 0;
    }
    return ReportApiStatus(OrvResetScsiBus(handle, number), cli);
}

int CmdControllerSetAutomaticFailover(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // The edition decides how a missing /failover_enabled is read. On kOemFailoverOnByDefault only
    // an explicit false turns failover off; elsewhere only an explicit true turns it on. For
    // example, no switch on OEM code 3 sends kFailoverOn, and on any other code sends
    // kFailoverOff.
    const bool onByDefault = cli.ContextInfo->oemCode == kOemFailoverOnByDefault;
    uint32_t option = kFailoverOff;
    if (onByDefault) {
        option = SwitchIsFalse(params, "/failover_enabled") ? kFailoverOff : kFailoverOn;
    } else {
        option = SwitchIsTrue(params, "/failover_enabled") ? kFailoverOn : kFailoverOff;
    }
    return ReportApiStatus(OrvSetFailoverOption(partner, option), cli);
}

int CmdControllerShowAutomaticFailover(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    uint32_t option = 0;
    const ORV_STATUS status = OrvGetFailoverOption(partner, &option);
    if (status == ORV_STS_OK)
        cli.Print(option != 0 ? "Automatic failover ENABLED\n" : "Automatic failover DISABLED\n");
    return ReportApiStatus(status, cli);
}

int CmdControllerSetContainerVerify(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // Verification starts unless /verify_enabled is explicitly false, so a missing switch starts
    // it.
    const bool enable = !SwitchIsFalse(params, "/verify_enabled");
    const bool low = SwitchIsTrue(params, "/low"), medium = SwitchIsTrue(params, "/medium"),
               high = SwitchIsTrue(params, "/high");
    // Counting the true switches as ints rejects two or three priorities at once, before any API
    // call.
    if (int{low} + int{medium} + int{high} > 1) {
        cli.PrintCommandError("Only one of /high, /medium, and /low can be specified.\n");
        return 0;
    }
    ORV_CONTAINER_VERIFY priority{};
    // With no priority switch the mode falls back to low. The order of the test does not matter,
    // since at most one switch can be true here.
    priority.mode = high ? kPriorityHigh : medium ? kPriorityMedium : kPriorityLow;
    return ReportApiStatus(
        OrvSetContainerVerify(partner, enable ? kVerifyStart : kVerifyStop, &priority), cli);
}

int CmdControllerShowContainerVerify(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    ORV_CONTAINER_VERIFY_TASK state{};
    ORV_CONTAINER_VERIFY verify{};
    const ORV_STATUS status = OrvGetContainerVerify(partner, &state, &verify);
    if (status == ORV_STS_OK) {
        if (state.found != 0) {
            cli.Print("Container verify ENABLED\n");
            // specific1 of the task state carries the count of errors found and is printed as a
            // signed number.
            cli.Print("Errors found %d\n", static_cast<int>(state.specific1));
            // verify.mode indexes kPriorityNames directly: 0 through 3 print UNKNOWN through HIGH,
            // and 4 and up print INVALID instead of reading past the array.
            cli.Print("Priority of task: %s\n", verify.mode < std::size(kPriorityNames)
                                                    ? kPriorityNames[verify.mode]
                                                    : "INVALID");
        } else {
            cli.Print("Container verify DISABLED\n");
        }
    }
    return ReportApiStatus(status, cli);
}

int CmdControllerFreeSnapshots(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvFreeUnconfiguredSnapshots(ownHandle(cli)), cli);
}

int CmdControllerShowUnconfiguredSnapshots(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t any = 0;
    const ORV_STATUS status = OrvHasUnconfiguredSnapshots(ownHandle(cli), &any);
    // Unlike the other show commands, success returns 1 directly rather than through
    // ReportApiStatus.
    if (status != ORV_STS_OK) return ReportApiStatus(status, cli);
    cli.Print(any != 0 ? "\nNVRAM is being used for unconfigured snapshots\n"
                       : "\nNo NVRAM is being used for unconfigured snapshots\n");
    return 1;
}

int CmdControllerBatteryRecondition(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    ORV_NVRAM_INFO record{};
    // The record goes out zeroed; the command reports only the returned status.
    return ReportApiStatus(OrvNvram(partner, kNvramRecondition, &record), cli);
}

int CmdDiskRemoveDeadPartitions(CTreskCmdCLI& cli, CParamList& params) {
    // The device is taken before the open check. A missing device ends the command with 0 and no
    // message of its own.
    CParamValue* device = GivenParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    // The row has no /cluster_partner: the disk is one of the open
    // adapter's, whether or not it has cluster partners.
    if (device == nullptr) return 0;
    CParamScsiDevice& d = device->GetScsiDevice();
    // FixUpScsiDevice completes the device; a result of 0 ends the command before anything is
    // sent.
    if (FixUpScsiDevice(cli, d, 0) == 0) return 0;
    // The dead-partition removal takes no extra record, so nullptr is passed.
    return ReportApiStatus(
        OrvStorageDevice(ownHandle(cli), &d.GetValue(), kOpRemoveDeadPartitions, nullptr), cli);
}

}  // namespace ubo
