// The disk commands that change a drive or the interpreter's idea of one:
// the default device, a drive's SMART settings, its initialisation, taking
// it down and bringing it up, zeroing and verifying it (adapter tasks the
// command may wait for) and blinking its light.
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

constexpr ORV_STATUS kStsInvalidDevice = 28;
constexpr uint32_t kPeripheralDisk = 0;
// A task gets this long to show up on the drive before the wait looks.
constexpr uint32_t kTaskStartMs = 2000;
constexpr uint32_t kBlinkPollMs = 1000;
// A blink's cycles: an unsigned count, where -1 is the count without end.
constexpr WordRange kBlinkCycles{-1, UINT32_MAX};

// The SMART write's answers for a single field the drive cannot change.
bool IsSmartFieldRefusal(ORV_STATUS st) {
    switch (st) {
        case 377:
        case 378:
        case 379:
        case 380:
        case 381:
        case 382:
        case 384:
        case 387:
            return true;
        default:
            return false;
    }
}

// The changes of disk set smart, read once from the line.
struct SmartChanges {
    CParamValue* exceptions;
    CParamValue* logerr;
    CParamValue* perf;
    CParamValue* reportCount;
    uint32_t reportCountWord;  // its word, taken before anything is sent
    bool update;
    bool clear;

    SmartChanges(CParamList& params, uint32_t reportCountWord)
        : exceptions(GivenSwitch(params, "/enable_exceptions")),
          logerr(GivenSwitch(params, "/logerr")),
          perf(GivenSwitch(params, "/perf")),
          reportCount(GivenSwitch(params, "/report_count")),
          reportCountWord(reportCountWord),
          update(SwitchIsTrue(params, "/update")),
          clear(SwitchIsTrue(params, "/clear")) {}

    void Apply(ORV_SMART_INFO& r) const {
        // DEXCPT disables exception reporting.
        if (exceptions != nullptr) r.dexcpt = exceptions->GetBool().GetValue() != 0 ? 0 : 1;
        if (logerr != nullptr) r.logerr = logerr->GetBool().GetValue() != 0 ? 1 : 0;
        if (perf != nullptr) r.perf = perf->GetBool().GetValue() != 0 ? 1 : 0;
        if (reportCount != nullptr) r.reportCount = reportCountWord;
    }
};

// One device of disk set smart; false after a failure was reported.
bool SetSmart(CTreskCmdCLI& cli, const SmartChanges& changes, ORV_SMART_INFO& r) {
    const ORV_HANDLE h = cli.Session->Handle;
    const ORV_DEVICE_ID& d = r.device;
    if (r.valid == 0) {
        cli.Print("Disk (%1d,%02d,%1d) does not support SMART error detection.\n", d.bus, d.target,
                  d.lun);
        return true;
    }
    ORV_STATUS st = ORV_STS_OK;
    if (changes.update) st = OrvRequestSmartReport(h, &d);
    if (st == ORV_STS_OK && changes.clear) st = OrvClearSmartErrors(h, &d);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli) != 0;
    changes.Apply(r);
    st = OrvSetSmartDeviceInfo(h, 0, &d, &r);
    if (IsSmartFieldRefusal(st)) {
        cli.Print("One or more SMART fields on disk (%1d,%02d,%1d) were not set.\n", d.bus,
                  d.target, d.lun);
        return true;
    }
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli) != 0;
    cli.Print("SMART parameters on disk (%1d,%02d,%1d) were successfully set.\n", d.bus, d.target,
              d.lun);
    return true;
}

// The operation on the line's device, without a parameter record.
int DeviceOperation(CTreskCmdCLI& cli, CParamList& params, uint32_t op) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    if (device == nullptr) return 0;
    return ReportApiStatus(OrvStorageDevice(cli.Session->Handle, device, op, nullptr), cli);
}

// Starts a zero or verify task and, when asked, waits until the drive has
// no task left; the start's status is reported after the wait.
int DeviceTask(CTreskCmdCLI& cli, CParamList& params, uint32_t op, uint32_t taskType, bool wait) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    if (device == nullptr) return 0;
    ORV_STATUS st = OrvStorageDevice(cli.Session->Handle, device, op, nullptr);
    if (wait) {
        OrvPHSleep(kTaskStartMs);
        WaitForTaskAndReport(cli, taskType, 0, nullptr, device);
    }
    return ReportApiStatus(st, cli);
}

}  // namespace

// Works without an open adapter: the device is then kept unchecked.
int CmdDiskSetDefault(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* value = GivenParam(params, 0);
    if (value == nullptr) return 0;
    CParamScsiDevice& device = value->GetScsiDevice();
    FixUpScsiDevice(cli, device, 0);
    if (cli.Session->Handle == 0) {
        SetDefaultScsiDevice(cli, device);
        return 1;
    }
    ORV_STORAGE_DEVICE_INFO r{};
    ORV_STATUS st = OrvGetStorageDeviceInfo(cli.Session->Handle, 0, &device.GetValue(), &r);
    if (st == ORV_STS_OK) {
        if (r.peripheralType == kPeripheralDisk)
            SetDefaultScsiDevice(cli, device);
        else
            st = kStsInvalidDevice;
    }
    return ReportApiStatus(st, cli);
}

int CmdDiskSetSmart(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t reportCount = 0;
    if (!TakeWord(cli, GivenSwitch(params, "/report_count"), reportCount)) return 0;
    const SmartChanges changes(params, reportCount);
    const ORV_DEVICE_ID* one = SwitchIsTrue(params, "/all") ? nullptr : GivenDevice(cli, params, 0);
    const bool enumerate = one == nullptr;
    ORV_DEVICE_ID cursor{};
    const ORV_DEVICE_ID* from = one;
    do {
        ORV_SMART_INFO r{};
        ORV_STATUS st = OrvGetSmartDeviceInfo(cli.Session->Handle, enumerate ? 1 : 0, from, &r);
        if (st == ORV_STS_NO_MORE_DEVICES) return 1;
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        cursor = r.device;
        from = &cursor;
        if (!SetSmart(cli, changes, r)) return 0;
    } while (enumerate);
    return 1;
}

int CmdDiskInitialize(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    if (device == nullptr) return 0;
    return ReportApiStatus(
        OrvInitStorageDeviceForOrv(cli.Session->Handle, SwitchIsTrue(params, "/always") ? 1 : 0,
                                   device, SwitchIsTrue(params, "/unconditional") ? 1 : 0),
        cli);
}

int CmdDiskKill(CTreskCmdCLI& cli, CParamList& params) {
    return DeviceOperation(cli, params, SwitchIsTrue(params, "/always") ? kOpKillOnly : kOpKill);
}

int CmdDiskEnable(CTreskCmdCLI& cli, CParamList& params) {
    return DeviceOperation(cli, params, kOpEnable);
}

// disk zero waits whenever /wait is given, whatever its value; disk verify
// only when it is TRUE.
int CmdDiskZero(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t op = SwitchIsTrue(params, "/always") ? kOpZeroForced : kOpZeroUnlessForeign;
    return DeviceTask(cli, params, op, kTaskTypeClear, GivenSwitch(params, "/wait") != nullptr);
}

int CmdDiskVerify(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t op = SwitchIsTrue(params, "/repair") ? kOpVerifyRepair : kOpVerify;
    return DeviceTask(cli, params, op, kTaskTypeVerify, SwitchIsTrue(params, "/wait"));
}

// Blinks the drive's light for the given seconds (0 stops a blink); with
// /wait until the drive no longer identifies itself.
int CmdDiskBlink(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    CParamValue* seconds = GivenParam(params, 1);
    if (device == nullptr || seconds == nullptr) return 0;
    const ORV_HANDLE h = cli.Session->Handle;
    ORV_STORAGE_DEVICE_PARAM blink{};
    blink.unused = kOpBlink;
    // -1 blinks until a blink of 0 stops it; no other negative number is a
    // count of cycles.
    if (!TakeWord(cli, seconds, blink.blinkCycles, kBlinkCycles)) return 0;
    ORV_STATUS st = OrvStorageDevice(h, device, kOpBlink, &blink);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    if (!SwitchIsTrue(params, "/wait")) return 1;
    for (;;) {
        OrvPHSleep(kBlinkPollMs);
        ORV_STORAGE_DEVICE_INFO r{};
        st = OrvGetStorageDeviceInfo(h, 0, device, &r);
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        if (r.identifying == 0) return 1;
    }
}

}  // namespace ubo
