/*
 * Implements the test set's probe commands, each a thin wrapper around one library routine called
 * with the session's adapter handle. Most handlers first pass CheckAdapterOpen and end by
 * returning ReportApiStatus of the call's status. walkDevices serves both per-device listings: it
 * repeats the device-info call with a cursor and hands each record to a line printer. selfTest
 * serves all six self-test commands and differs between them only in the op code. PrintBatteryInfo
 * prints only the battery fields whose bits are set in the record's validity mask, and the Named
 * tables turn codes into printable names through nameOf.
 */
#include "ubocli/cli/cmd_test_probes.h"

#include <cstring>

#include "ubocli/api/devices/disk_self_test.h"
#include "ubocli/api/devices/enclosures.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/maintenance/alarm_battery.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// The status that ends walkDevices quietly; any other non-OK status that stops the walk is passed
// to ReportApiStatus.
constexpr ORV_STATUS kStsNoMoreDevices = 10;
// Passed as the second argument of OrvGetBatteryInfo in CmdClitestBattery.
constexpr uint32_t kBatteryForm2 = 2;
// PrintBatteryInfo tests this bit in the chosen mask before it prints the four critical message
// bytes.
constexpr uint32_t kBvCriticalMessages = 0x40;  // validity bit 6
// CmdClitestBluelight puts kEnclosureCommand in request.command, and kIdentifyLightOff when /stop
// is given, otherwise kIdentifyLightOn, in request.subCommand.
constexpr uint32_t kIdentifyLightOn = 0x285, kIdentifyLightOff = 0x286, kEnclosureCommand = 2;

// Callers pass a masked status such as s & kBsPresent, which converts to true for any nonzero
// result, so any set bit prints "Yes".
const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

// Names for the diskCacheState field; any value outside 0..4 prints as "UNKNOWN" through nameOf.
constexpr Named kDiskCacheStates[] = {{0, "ORV_DCS_UNKNOWN"},
                                      {1, "ORV_DCS_NOT_APPLICABLE"},
                                      {2, "ORV_DCS_NOT_SUPPORTED"},
                                      {3, "ORV_DCS_ENABLED"},
                                      {4, "ORV_DCS_DISABLED"}};
// Names of the op codes selfTest prints before the call; the table has no entry for 0.
constexpr Named kSelfTestOps[] = {
    {1, "ORV_ABORT_DISK_SELF_TEST"},        {2, "ORV_EXECUTE_SHORT_DISK_SELF_TEST"},
    {3, "ORV_EXECUTE_LONG_DISK_SELF_TEST"}, {4, "ORV_GET_DISK_SELF_TEST_PROGRESS"},
    {5, "ORV_GET_DISK_SELF_TEST_RESULTS"},  {6, "ORV_EXECUTE_DEFAULT_DISK_SELF_TEST"}};
// Names for result.state after a self-test call; nine codes from 0 to 8, anything else prints
// "UNKNOWN".
constexpr Named kRequestStates[] = {
    {0, "ORV_DIAG_REQ_NOT_SENT"}, {1, "ORV_DIAG_REQ_SENT"},        {2, "ORV_DIAG_REQ_UNKNOWN"},
    {3, "ORV_DIAG_REQ_RUNNING"},  {4, "ORV_DIAG_REQ_NOT_RUNNING"}, {5, "ORV_DIAG_REQ_SUCCESS"},
    {6, "ORV_DIAG_REQ_FAILURE"},  {7, "ORV_DIAG_REQ_ABORTED"},     {8, "ORV_DIAG_REQ_CANCELED"}};

// Every caller reaches this only after CheckAdapterOpen has succeeded, directly or through the
// handler that calls it.
ORV_HANDLE handleOf(CTreskCmdCLI& cli) {
    return cli.Session->Handle;
}

using DeviceLine = void (*)(CTreskCmdCLI&, const ORV_STORAGE_DEVICE_INFO&);

// One walk over the controller's devices, a line per device.
void walkDevices(CTreskCmdCLI& cli, const char* label, DeviceLine line) {
    // The same label is printed in both the header and the closing count line.
    cli.Print("\nEnumerating %s\n", label);
    // Counts only records returned with ORV_STS_OK, so it equals the number of printed lines.
    int count = 0;
    // Reused for every call, which overwrites its contents each time.
    ORV_STORAGE_DEVICE_INFO record{};
    // A copy of the last returned id, so the cursor passed in is separate from the record that the
    // next call writes into.
    ORV_DEVICE_ID previous{};
    // A null cursor asks for the first device; afterwards it points at previous, so each call
    // continues after the device just printed.
    const ORV_DEVICE_ID* from = nullptr;
    ORV_STATUS st;
    // The loop stops at the first non-OK status, whether that status means the end of the list or
    // a failure.
    while ((st = OrvGetStorageDeviceInfo(handleOf(cli), 1, from, &record)) == ORV_STS_OK) {
        ++count;
        line(cli, record);
        previous = record.device;
        from = &previous;
    }
    cli.Print("Found %d %s\n", count, label);
    // With three devices followed by status 10, this prints "Found 3 ..." and reports nothing; if
    // the very first call fails with another status, it prints "Found 0 ..." and then the report.
    if (st != kStsNoMoreDevices) ReportApiStatus(st, cli);
}

// For example, bus 0, target 3, lun 0, card 1 and state 3 print "Disk Cache for 0:3:0, card:
// 0x00000001 is ORV_DCS_ENABLED".
void diskCacheLine(CTreskCmdCLI& cli, const ORV_STORAGE_DEVICE_INFO& r) {
    cli.Print("Disk Cache for %hhd:%hhd:%hhd, card: 0x%08X is %s\n", r.device.bus, r.device.target,
              r.device.lun, r.device.hostAdapterId, nameOf(kDiskCacheStates, r.diskCacheState));
}

// The cast to unsigned long long makes the argument match %llX whatever the field's declared type;
// the value prints as 16 zero-padded hex digits.
void fingerprintLine(CTreskCmdCLI& cli, const ORV_STORAGE_DEVICE_INFO& r) {
    cli.Print("Fingerprint for %hhd:%hhd:%hhd, card: 0x%08X is 0x%016llX\n", r.device.bus,
              r.device.target, r.device.lun, r.device.hostAdapterId,
              static_cast<unsigned long long>(r.fingerprint));
}

// Returns 0 without calling the library when the adapter is not open, the first parameter is
// missing, or FixUpScsiDevice returns 0; otherwise it returns the value of ReportApiStatus.
int selfTest(CTreskCmdCLI& cli, CParamList& params, uint32_t op) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* v = GivenParam(params, 0);
    if (v == nullptr) return 0;
    CParamScsiDevice& device = v->GetScsiDevice();
    // The device is taken by reference, so its value is read for the call only after this step.
    if (FixUpScsiDevice(cli, device, 0) == 0) return 0;
    cli.Print("Executing %s\n", nameOf(kSelfTestOps, op));
    // Zeroed before the call; its fields are printed only when the call returns ORV_STS_OK.
    ORV_DISK_DIAG_RESULT result{};
    ORV_STATUS st = OrvOnlineDiskDiagnostic(handleOf(cli), &device.GetValue(), op, &result);
    if (st == ORV_STS_OK) {
        cli.Print("State: %s\n", nameOf(kRequestStates, result.state));
        // Progress is counted in tenths of a percent: 456 prints as "Percent:  45.6", padded to
        // five characters.
        cli.Print("Percent: %5.1f\n", static_cast<double>(result.progress) / 10);
        cli.Print("KEY: 0x%02x, ASC: 0x%02x, ASCQ: 0x%02x\n", result.senseKey, result.asc,
                  result.ascq);
    }
    // Also called on success, and its return value becomes the handler's result.
    return ReportApiStatus(st, cli);
}

// The input is in tenths of a kelvin and Celsius is found by subtracting 273: 3031 gives 303.1 K
// and 30.1 C.
void temperatureLine(CTreskCmdCLI& cli, const char* format, int32_t tenths) {
    double kelvin = tenths / 10.0;
    cli.Print(format, kelvin, kelvin - 273);
}

// Prints the four fields in order; with "%05hu:%02hu:%02hu:%02hu", the values {12,5,7,9} print as
// "00012:05:07:09".
void timeLine(CTreskCmdCLI& cli, const char* format, const uint16_t (&t)[4]) {
    cli.Print(format, t[0], t[1], t[2], t[3]);
}

}  // namespace

void PrintBatteryInfo(CTreskCmdCLI& cli, const char* title, const ORV_BATTERY_INFO& b) {
    // Uses validity when it is nonzero and otherwise validity2; every later field test reads only
    // this chosen mask.
    const uint32_t mask = b.validity != 0 ? b.validity : b.validity2;
    // When validity is nonzero, the kBvStatus bit must be set; when it is zero, any bit in
    // validity2 is enough. For example, validity 0 with validity2 0x40 counts as capable and
    // prints only the critical messages.
    const bool capable = b.validity != 0 ? (b.validity & kBvStatus) != 0 : b.validity2 != 0;
    cli.Print("\n");
    cli.Print("%s\n", title);
    cli.Print("\n");
    // In this case only the title block and the one message are printed, without the closing blank
    // lines.
    if (!capable) {
        cli.Print("Controller not battery capable.\n");
        return;
    }
    auto has = [&](uint32_t bit) { return (mask & bit) != 0; };
    // The status bits always come from b.status, whichever mask was chosen.
    const uint32_t s = b.status;
    if (has(kBvStatus)) {
        cli.Print("                 Present: %s\n", yesNo(s & kBsPresent));
        cli.Print("                  Status: %s\n", (s & kBsGood) != 0 ? "Good" : "Bad");
        cli.Print("       Available/Not Low: %s\n", yesNo(s & kBsAvailable));
        cli.Print("                Charging: %s\n", yesNo(s & kBsCharging));
    }
    if (has(kBvReconditioning)) {
        // "Yes" is a constant here because this block runs only when the reconditioning bit is
        // set.
        cli.Print("Reconditioning Supported: %s\n", "Yes");
        cli.Print("                 Running: %s\n", yesNo(s & kBsReconditioning));
        // The recondition times are tested only inside the reconditioning block, so
        // kBvReconditionTimes without kBvReconditioning prints nothing.
        if (has(kBvReconditionTimes)) {
            cli.Print("   Last Recondition Time: %u\n", b.lastRecondition);
            cli.Print("   Next Recondition Time: %u\n", b.nextRecondition);
        }
    }
    if (has(kBvColdStarted))
        timeLine(cli, "            Cold Started: %05hu:%02hu:%02hu:%02hu\n", b.coldStarted);
    if (has(kBvGasGauge))
        timeLine(cli, "      Gas Gauge Power On: %05hu:%02hu:%02hu:%02hu\n", b.gasGaugePowerOn);
    if (has(kBvMaxTemperature))
        temperatureLine(cli, "         Max Temperature: %.1f K, %.1f C\n", b.maxTemperature);
    if (has(kBvTemperature))
        temperatureLine(cli, "             Temperature: %.1f K, %.1f C\n", b.temperature);
    if (has(kBvTemperatureAlert)) cli.Print("  Temp Alert, Above Spec: %s\n", yesNo(s & kBsHot));
    if (has(kBvTemperatureDisable))
        cli.Print("  Temp High/Batt Disable: %s\n", yesNo(s & kBsHotDisabled));
    if (has(kBvDramCurrent))
        cli.Print("       DRAM Current Draw: %.1f mA/hour\n", b.dramCurrent / 10.0);
    if (has(kBvVoltage)) cli.Print("                 Voltage: %hu mV\n", b.voltage);
    // Printed as signed, so a negative current shows with its sign.
    if (has(kBvCurrent)) cli.Print("                 Current: %hd mA\n", b.current);
    if (has(kBvDesigned)) cli.Print("       Designed Capacity: %hu mAh\n", b.designedCapacity);
    if (has(kBvFull)) cli.Print("           Full Capacity: %hu mAh\n", b.fullCapacity);
    if (has(kBvRemaining)) cli.Print("      Remaining Capacity: %hu mhA\n", b.remainingCapacity);
    if (has(kBvTab)) {
        cli.Print("     Tab Status Register: 0x%hhx\n", b.tabStatus);
        cli.Print("    Tab Control Register: 0x%hhx\n", b.tabControl);
    }
    if (has(kBvRomb)) {
        cli.Print("    ROMB Status Register: 0x%hhx\n", b.rombStatus);
        cli.Print("   ROMB Control Register: 0x%hhx\n", b.rombControl);
    }
    if (has(kBvCriticalMessages)) {
        cli.Print("   Critical Status Messages\n");
        // Prints the four bytes numbered 1 to 4, as unsigned values.
        for (int i = 0; i < 4; ++i)
            cli.Print("          Message[%d]: %hhu\n", i + 1, b.criticalMessages[i]);
    }
    cli.Print("\n\n");
}

// Ignores its parameters; on failure it prints its own message and still passes the status to
// ReportApiStatus.
int CmdClitestBattery(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_BATTERY_INFO info{};
    ORV_STATUS st = OrvGetBatteryInfo(handleOf(cli), kBatteryForm2, &info);
    if (st == ORV_STS_OK)
        PrintBatteryInfo(cli, "Battery Information", info);
    else
        cli.Print("Could not get battery information\n");
    return ReportApiStatus(st, cli);
}

int CmdClitestDiskcache(CTreskCmdCLI& cli, CParamList& params) {
    // The switches are read before the adapter check, so they are looked up even when the handler
    // then returns 0.
    CParamValue* set = GivenSwitch(params, "/set");
    CParamValue* enabled = GivenSwitch(params, "/enabled");
    bool get = SwitchIsTrue(params, "/get");
    if (!CheckAdapterOpen(cli)) return 0;
    bool ran = false;
    // The set step runs only when both /set and /enabled are given; /set alone does nothing and,
    // without /get, leads to the usage message.
    if (set != nullptr && enabled != nullptr) {
        ran = true;
        const ORV_DEVICE_ID& d = set->GetScsiDevice().GetValue();
        // The switch's boolean becomes 0 or 1 and is stored as the write-cache policy.
        uint32_t on = enabled->GetBool().GetValue();
        cli.Print("\nSetting Disk Cache for %hhd:%hhd:%hhd to %s\n", d.bus, d.target, d.lun,
                  on != 0 ? "enabled" : "disabled");
        ORV_STORAGE_DEVICE_PARAM request{};
        // The op code goes both into the request and into the call's op argument.
        request.unused = kOpWriteCache;
        request.writeCachePolicy = on;
        ORV_STATUS st = OrvStorageDevice(handleOf(cli), &d, kOpWriteCache, &request);
        // A failed set is reported, but ran stays true and a requested /get still runs afterwards.
        if (st != ORV_STS_OK) ReportApiStatus(st, cli);
    }
    // The get step runs after the set step, so a combined command lists the devices after the
    // change has been requested.
    if (get) {
        ran = true;
        cli.Print("\nRetrieving Disk Cache Settings for all storage devices.\n");
        walkDevices(cli, "Controller Managed Devices", diskCacheLine);
    }
    if (!ran) cli.Print("Must specify /get switch or /set and /enabled switches\n");
    // Returns 1 once the adapter check passes, even when nothing ran or the set step failed.
    return 1;
}

// Ignores its parameters and returns 1 regardless of how the walk ended; walkDevices itself
// reports any status that is not the end-of-list code.
int CmdClitestFingerprint(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    cli.Print("\nRetrieving Fingerprint Settings for all storage devices.\n");
    walkDevices(cli, "Controller Managed Devices", fingerprintLine);
    return 1;
}

// The six self-test handlers differ only in the op code, which selfTest prints by name and passes
// to OrvOnlineDiskDiagnostic.
int CmdClitestDiskselftestabort(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_ABORT_DISK_SELF_TEST);
}
int CmdClitestDiskselftestshort(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_EXECUTE_SHORT_DISK_SELF_TEST);
}
int CmdClitestDiskselftestlong(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_EXECUTE_LONG_DISK_SELF_TEST);
}
int CmdClitestDiskselftestprogress(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_GET_DISK_SELF_TEST_PROGRESS);
}
int CmdClitestDiskselftestresults(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_GET_DISK_SELF_TEST_RESULTS);
}
int CmdClitestDiskselftestdefault(CTreskCmdCLI& cli, CParamList& params) {
    return selfTest(cli, params, ORV_EXECUTE_DEFAULT_DISK_SELF_TEST);
}

// Only starts the diagnostic; this handler waits for nothing, and the printed message points to an
// event for the results.
int CmdClitestControllerdiag(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_STATUS st = OrvOnlineControllerDiagnostic(handleOf(cli));
    if (st == ORV_STS_OK)
        cli.Print("Activated Online Controller Diagnostics, results given via ORV event.\n");
    else
        cli.Print("Could not activate Online Controller Diagnostics.\n");
    return ReportApiStatus(st, cli);
}

int CmdClitestBluelight(CTreskCmdCLI& cli, CParamList& params) {
    // /stop is read before the adapter check; when it is absent, the request turns the light on.
    bool stop = SwitchIsTrue(params, "/stop");
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* enclosure = GivenParam(params, 0);
    if (enclosure == nullptr) return 0;
    ORV_ENCLOSURE_REQUEST request{};
    request.command = kEnclosureCommand;
    request.subCommand = stop ? kIdentifyLightOff : kIdentifyLightOn;
    // param1 carries the enclosure given as the first parameter; param2 is always 0.
    request.param1 = enclosure->GetEnclosure().GetValue();
    request.param2 = 0;
    ORV_STATUS st = OrvEnclosureMgt(handleOf(cli), &request);
    // Success returns 1 directly without calling ReportApiStatus; only failures are reported.
    if (st == ORV_STS_OK) return 1;
    return ReportApiStatus(st, cli);
}

int CmdClitestClearPPI(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Printed before either library call, so it appears even when the clear then fails.
    cli.Print("Successfully entered Command\n");
    ORV_STATUS st = OrvClearPPI(handleOf(cli));
    // A short pause lets the adapter take up the cleared record.
    if (st == ORV_STS_OK) st = OrvPauseResumeIo(handleOf(cli), 1);
    // Reports the clear's failure, or, when the clear succeeded, the status of OrvPauseResumeIo.
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
