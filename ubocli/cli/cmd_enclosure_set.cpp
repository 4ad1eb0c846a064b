// The enclosure commands that change an enclosure: speaker, doors, fans,
// power supplies, the monitor interval and temperature threshold, and the
// slot operations (activate, prepare for insertion or removal, identify,
// new SCSI id). They print nothing when the processor accepts the request.
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/cli/cmd_enclosure.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

constexpr ORV_STATUS kStsScsiIdInUse = 298, kStsNotPaused = 299;
constexpr uint32_t kPauseStateIoPaused = 129;
// The id the adapter itself takes on the bus.
constexpr uint32_t kAdapterScsiId = 7;

constexpr int32_t kSubAlarmOn = 0x100, kSubAlarmOff = 0x101, kSubDoorLock = 0x114,
                  kSubDoorUnlock = 0x115, kSubFanOff = 0x600, kSubFanSpeed1 = 0x601,
                  kSubFanSpeedOther = 0x604, kSubPowerOn = 0x800, kSubPowerOff = 0x801,
                  kSubActivateSlot = 0x400, kSubIdentifyStart = 0x402, kSubIdentifyStop = 0x403,
                  kSubSetScsiId = 0x404;

// Parameter `index` as its request word: an enclosure or a component as
// parsed, a number when its word holds it; false after the command error.
bool Number(CTreskCmdCLI& cli, CParamList& params, int index, uint32_t& word) {
    CParamValue* v = params.GetParam(index);
    switch (v->Kind()) {
        case kParamEnclosure:
            word = v->GetEnclosure().GetValue();
            return true;
        case kParamComponent:
            word = v->GetComponent().GetValue();
            return true;
        default:
            word = 0;
            return TakeWord(cli, v, word);
    }
}

// Sends one request; 1, or 0 after the status was reported.
int Send(CTreskCmdCLI& cli, ORV_ENCLOSURE_REQUEST r) {
    return ReportApiStatus(OrvEnclosureMgt(cli.Session->Handle, &r), cli);
}

// A request on a component: parameters 0 and 1 are the enclosure and the
// component.
int SendOnComponent(CTreskCmdCLI& cli, CParamList& params, int32_t command, int32_t sub) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t enclosure = 0, component = 0;
    if (!Number(cli, params, 0, enclosure) || !Number(cli, params, 1, component)) return 0;
    return Send(cli, EnclosureRequest(command, sub, enclosure, component));
}

}  // namespace

// The speaker, door, fan and power switches count as soon as they are
// given, whatever value they carry.
int CmdEnclosureSetAlarm(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const int32_t sub = GivenSwitch(params, "/on") != nullptr ? kSubAlarmOn : kSubAlarmOff;
    uint32_t enclosure = 0;
    if (!Number(cli, params, 0, enclosure)) return 0;
    return Send(cli, EnclosureRequest(kEncCmdEnclosure, sub, enclosure, 0));
}

int CmdEnclosureSetDoor(CTreskCmdCLI& cli, CParamList& params) {
    const int32_t sub = GivenSwitch(params, "/lock") != nullptr ? kSubDoorLock : kSubDoorUnlock;
    return SendOnComponent(cli, params, kEncCmdEnclosure, sub);
}

int CmdEnclosureSetFan(CTreskCmdCLI& cli, CParamList& params) {
    int32_t sub = kSubFanSpeedOther;
    if (GivenSwitch(params, "/off") != nullptr) {
        sub = kSubFanOff;
    } else if (CParamValue* speed = GivenParam(params, 2)) {
        // Any speed but 1 to 3 is the other speed, a negative one too; a
        // number no word holds is none.
        int32_t s = 0;
        if (!TakeWord(cli, speed, s, kWord32)) return 0;
        if (s >= 1 && s <= 3) sub = kSubFanSpeed1 + (s - 1);
    }
    return SendOnComponent(cli, params, kEncCmdFan, sub);
}

int CmdEnclosureSetPower(CTreskCmdCLI& cli, CParamList& params) {
    const int32_t sub = GivenSwitch(params, "/off") != nullptr ? kSubPowerOff : kSubPowerOn;
    return SendOnComponent(cli, params, kEncCmdPower, sub);
}

// The library repeats the interval and the threshold on the cluster
// partners' view of the same enclosures.
int CmdEnclosureSetInterval(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t seconds = 0;
    if (!Number(cli, params, 0, seconds)) return 0;
    return Send(cli, EnclosureRequest(kEncCmdEnclosure, kEncSubInterval, 0, 0, seconds));
}

int CmdEnclosureSetTemperature(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t enclosure = 0, degrees = 0;
    if (!Number(cli, params, 0, enclosure) || !Number(cli, params, 1, degrees)) return 0;
    return Send(cli, EnclosureRequest(kEncCmdTemperature, kEncSubThreshold, enclosure, 0, degrees));
}

int CmdEnclosureActivateSlot(CTreskCmdCLI& cli, CParamList& params) {
    return SendOnComponent(cli, params, kEncCmdSlot, kSubActivateSlot);
}

// The library sends it to the cluster partner that owns the slot's disk.
int CmdEnclosurePrepareSlot(CTreskCmdCLI& cli, CParamList& params) {
    return SendOnComponent(cli, params, kEncCmdSlot, kEncSubPrepareSlot);
}

int CmdEnclosureIdentifySlot(CTreskCmdCLI& cli, CParamList& params) {
    const int32_t sub = SwitchIsTrue(params, "/stop") ? kSubIdentifyStop : kSubIdentifyStart;
    return SendOnComponent(cli, params, kEncCmdSlot, sub);
}

// A new SCSI id for a slot's device: only an id no slot uses and not the
// adapter's own, and only while the adapter's I/O is paused.
int CmdEnclosureSetScsiid(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t enclosure = 0, slot = 0, id = 0;
    if (!Number(cli, params, 0, enclosure) || !Number(cli, params, 1, slot) ||
        !Number(cli, params, 2, id))
        return 0;
    const int slots = GetEnclosureComponentCount(cli, enclosure, kEncSlots);
    ORV_ENCLOSURE_REQUEST r =
        EnclosureRequest(kEncCmdSlot, kEncSubSlotList, enclosure, kAllComponents);
    ORV_STATUS st = OrvEnclosureMgt(cli.Session->Handle, &r);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    bool taken = id == kAdapterScsiId;
    for (int i = 0; i < slots && !taken; ++i)
        taken = r.data[kEncSlotAddresses + kEncSlotAddressBytes * static_cast<size_t>(i) + 1] == id;
    if (taken) return ReportApiStatus(kStsScsiIdInUse, cli);
    uint32_t state = 0;
    st = OrvPauseResumeIoStatus(cli.Session->Handle, &state);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    if (state != kPauseStateIoPaused) return ReportApiStatus(kStsNotPaused, cli);
    return Send(cli, EnclosureRequest(kEncCmdSlot, kSubSetScsiId, enclosure, slot, id));
}

}  // namespace ubo
