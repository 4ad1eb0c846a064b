// The alarm, the battery record, the PPI table's clearing and the online
// controller diagnostic.
#include "ubocli/api/maintenance/alarm_battery.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Feature flag of the general information: the adapter has an alarm.
constexpr uint32_t kFeatureAlarm = 0x800;
// Supplement flag: the adapter runs an online self-diagnostic.
constexpr uint32_t kSupplementDiagnostic = 0x1;

// The alarm record of the container commands: flag bits in byte 0, the tone
// at byte 4.
constexpr uint32_t CT_ALARM_COMMAND = 191;  // enable or disable
// Sounds or silences the alarm; the tone goes in bytes 4 to 7 of the record.
constexpr uint32_t CT_ALARM_SOUND = 192;
// Sound is sent when asking for a tone. Enabled is sent by the enable command and read back from
// the alarm state. Sounding is only read back.
constexpr uint8_t kAlarmBitSound = 0x1, kAlarmBitEnabled = 0x2, kAlarmBitSounding = 0x4;

// Sent with no payload, and its reply is not examined.
constexpr uint32_t CT_CLEAR_PPI = 202;
constexpr uint16_t kFibOnlineDiagnostic = 800;

// Battery requests (VM_Ioctl, object 0), sent with SCSI method 3.
constexpr uint32_t kBatteryScsiMethod = 3;
// Bit 0x2000 of the status record's validity word says the adapter has the extended record
// instead.
constexpr uint32_t kVmBatteryStatus = 0x30000;      // 24 bytes
constexpr uint32_t kVmBatteryNextRecond = 0xA0000;  // 4 bytes
constexpr uint32_t kVmBatteryExtended = 0x700000;   // 56 bytes
constexpr uint32_t kStatusRecordBytes = 24, kExtendedRecordBytes = 56;

// Read-write, LL read-write and utility access may change the alarm; the frame's read-only gate
// lets any other handle only read it.
bool Writes(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// Both helpers read in host byte order from any alignment.
uint16_t U16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Sends an alarm setting; the reply code decides.
ORV_STATUS AlarmCommand(ORVAPI_CONTEXT& c, uint32_t code, uint8_t flags, uint32_t tone) {
    // The record is zeroed, then the flags go in byte 0 and the tone in bytes 4 to 7.
    uint8_t record[kAlarmStateBytes] = {};
    record[0] = flags;
    std::memcpy(record + 4, &tone, 4);
    uint32_t reply = 1;  // the first parameter goes out as 1 and brings the reply back
    CT_SendReceiveFIB(c, code, &reply, nullptr, nullptr, record, sizeof record, nullptr, 0, true);
    // kCtReplyAlarm means success; 2, 3 and 4 map to a bad parameter, a disabled alarm and a
    // missing alarm, and any other code to a general failure.
    switch (reply) {
        case kCtReplyAlarm:
            return ORV_STS_OK;
        case 2:
            return ORV_STS_BAD_PARAMETER;
        case 3:
            return ORV_STS_ALARM_DISABLED;
        case 4:
            return ORV_STS_ALARM_NOT_PRESENT;
        default:
            return ORV_STS_GENERAL_FAILURE;
    }
}

// Only byte 0 of the alarm state, its flag bits, is used.
uint8_t AlarmFlags(ORVAPI_CONTEXT& c) {
    uint8_t record[kAlarmStateBytes];
    CT_GetAlarmState(c, CT_GET_ALARM_STATE, record);
    return record[0];
}

// The battery requests go out with SCSI method 3; the context's own comes
// back whichever way the routine ends.
class BatteryMethod {
  public:
    // Saves the context's SCSI method and sets method 3. The destructor restores it on every
    // return path of the battery routine; copying is deleted so the restore happens exactly once.
    explicit BatteryMethod(ORVAPI_CONTEXT& c) : c_(c), saved_(c.scsiMethodId) {
        c.scsiMethodId = kBatteryScsiMethod;
    }
    ~BatteryMethod() { c_.scsiMethodId = saved_; }
    BatteryMethod(const BatteryMethod&) = delete;
    BatteryMethod& operator=(const BatteryMethod&) = delete;

  private:
    ORVAPI_CONTEXT& c_;
    uint32_t saved_;
};

// The older status record: its own validity bits say what it holds.
void FromStatusRecord(ORVAPI_CONTEXT& c, const uint8_t* r, uint32_t form, ORV_BATTERY_INFO& b) {
    // The validity word at bytes 22 and 23 gates each field; bit 0x1 is the only one that sets
    // kBvStatus, from byte 0.
    const uint16_t v = U16(r + 22);
    if (v & 0x1) {
        b.validity |= kBvStatus;
        if (r[0] != 0) b.status |= kBsPresent;
    }
    if ((v & 0x2) && r[1] != 0) b.status |= kBsGood;
    if ((v & 0x4) && r[2] != 0) {
        b.validity |= kBvReconditioning;
        b.status |= kBsReconditioning;
    }
    // Bit 0x8 costs a separate 4-byte request; if that request fails, the next-recondition time is
    // left out with no error.
    if (v & 0x8) {
        uint8_t next[4] = {};
        if (SCSI_sendfib(c, 0, kVmBatteryNextRecond, next, sizeof next, false) == ORV_STS_OK) {
            b.validity |= kBvReconditioning | kBvReconditionTimes;
            b.nextRecondition = U32(next);
        }
    }
    // Voltage, at bytes 10 and 11, is taken only for form 2.
    if ((v & 0x40) && form == 2) {
        b.validity |= kBvVoltage;
        b.voltage = U16(r + 10);
    }
    if (v & 0x10) {
        b.validity |= kBvReconditioning | kBvReconditionTimes;
        b.lastRecondition = U32(r + 4);
    }
    if (v & 0x20) {
        b.validity |= kBvTemperature;
        b.temperature = static_cast<int16_t>(U16(r + 8));
    }
    if (v & 0x80) {
        b.validity |= kBvCurrent;
        b.current = static_cast<int16_t>(U16(r + 12));
    }
    if (v & 0x100) b.validity |= kBvDesigned, b.designedCapacity = U16(r + 14);
    if (v & 0x200) b.validity |= kBvFull, b.fullCapacity = U16(r + 16);
    if (v & 0x400) b.validity |= kBvRemaining, b.remainingCapacity = U16(r + 18);
    // Bits 0x800 and 0x1000 both set kBvTab, for the tab status in byte 20 and the tab control in
    // byte 21.
    if (v & 0x800) b.validity |= kBvTab, b.tabStatus = r[20];
    if (v & 0x1000) b.validity |= kBvTab, b.tabControl = r[21];
}

// The extended record; valid only with its flag bit 0.
void FromExtendedRecord(const uint8_t* r, uint32_t form, ORV_BATTERY_INFO& b) {
    // Without bit 0 of the flag word at bytes 0 to 3 nothing is filled, and the record stays
    // empty.
    const uint32_t f = U32(r);
    if ((f & 0x1) == 0) return;
    const uint32_t s = U32(r + 28);
    b.validity |= kBvStatus;
    // Of the status word at bytes 28 to 31, the present, available, charging and good bits are
    // copied directly; the hot and reconditioning bits need their own flag bits.
    b.status |= s & (kBsPresent | kBsAvailable | kBsCharging | kBsGood);
    if (f & 0x1000) {
        b.validity |= kBvTemperatureAlert;
        b.status |= s & kBsHot;
    }
    // Flag 0x20 fills both recondition times, the next from bytes 16 to 19 and the last from bytes
    // 20 to 23; for example, a flag word of 0x21 yields the status and those two times.
    if (f & 0x20) {
        b.validity |= kBvReconditioning | kBvReconditionTimes;
        b.status |= s & kBsReconditioning;
        b.nextRecondition = U32(r + 16);
        b.lastRecondition = U32(r + 20);
    }
    if (f & 0x80) b.validity |= kBvDramCurrent, b.dramCurrent = U16(r + 4);
    if (f & 0x800) b.validity |= kBvTemperature, b.temperature = static_cast<int16_t>(U16(r + 24));
    if (f & 0x10) b.validity |= kBvCurrent, b.current = static_cast<int16_t>(U16(r + 12));
    if (f & 0x8) b.validity |= kBvDesigned, b.designedCapacity = U16(r + 10);
    if (f & 0x4) b.validity |= kBvFull, b.fullCapacity = U16(r + 8);
    if (f & 0x2) b.validity |= kBvRemaining, b.remainingCapacity = U16(r + 6);
    if (f & 0x100) b.validity |= kBvTab, b.tabStatus = r[32], b.tabControl = r[33];
    if (f & 0x200) b.validity |= kBvRomb, b.rombStatus = r[34], b.rombControl = r[35];
    // Every field below belongs to form 2 only.
    if (form != 2) return;
    if (f & 0x2000) {
        b.validity |= kBvTemperatureDisable;
        b.status |= s & kBsHotDisabled;
    }
    if (f & 0x4000) b.validity |= kBvVoltage, b.voltage = U16(r + 38);
    if (f & 0x8000) {
        b.validity |= kBvMaxTemperature | kBvColdStarted;
        b.maxTemperature = U16(r + 36);
        for (int i = 0; i < 4; ++i) b.coldStarted[i] = U16(r + 40 + 2 * i);
    }
    if (f & 0x10000) {
        b.validity |= kBvGasGauge;
        for (int i = 0; i < 4; ++i) b.gasGaugePowerOn[i] = U16(r + 48 + 2 * i);
    }
}

}  // namespace

ORV_STATUS OrvAlarm(ORV_HANDLE handle, uint32_t operation, ORV_ALARM_REQUEST* request) {
    // The alarm feature flag is checked before the null request, so an adapter without an alarm
    // reports ALARM_NOT_PRESENT whatever is passed.
    return ApiFrame(handle, Gate::ReadOnly, "OrvAlarm", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if ((c.generalInformation.featureFlags & kFeatureAlarm) == 0) {
            return ORV_STS_ALARM_NOT_PRESENT;
        }
        if (request == nullptr) return ORV_STS_BAD_PARAMETER;
        switch (operation) {
            case kAlarmReadEnabled:
                // Reports 1 when the enabled bit is set, else 0.
                request->state = (AlarmFlags(c) & kAlarmBitEnabled) != 0 ? 1 : 0;
                return ORV_STS_OK;
            case kAlarmEnable:
                if (!Writes(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                if (request->state > 1) return ORV_STS_BAD_PARAMETER;
                // State 1 sends the enabled bit and state 0 sends no flags, which disables the
                // alarm.
                return AlarmCommand(c, CT_ALARM_COMMAND, request->state == 1 ? kAlarmBitEnabled : 0,
                                    0);
            case kAlarmSound: {
                if (!Writes(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                // State 0 silences, with no flags and tone 0.
                if (request->state == 0) return AlarmCommand(c, CT_ALARM_SOUND, 0, 0);
                if (request->state != 1) return ORV_STS_BAD_PARAMETER;
                uint32_t tone = 0;
                // The default and two modes send the mode value itself as the tone, so the default
                // sends 0xFFFFFFFF; mode 3 sends the request's value.
                if (request->mode == kAlarmModeDefault || request->mode == kAlarmModeTwo) {
                    tone = request->mode;
                } else if (request->mode == kAlarmModeValue) {
                    tone = request->value;
                } else {
                    return ORV_STS_BAD_PARAMETER;
                }
                return AlarmCommand(c, CT_ALARM_SOUND, kAlarmBitSound, tone);
            }
            case kAlarmReadSounding: {
                const uint8_t flags = AlarmFlags(c);
                // A disabled alarm reports kAlarmDisabledState even if its sounding bit is set.
                request->state = (flags & kAlarmBitEnabled) == 0    ? kAlarmDisabledState
                                 : (flags & kAlarmBitSounding) != 0 ? kAlarmSounding
                                                                    : kAlarmSilent;
                return ORV_STS_OK;
            }
            default:
                return ORV_STS_BAD_PARAMETER;
        }
    });
}

ORV_STATUS OrvGetBatteryInfo(ORV_HANDLE handle, uint32_t form, ORV_BATTERY_INFO* info) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Remote contexts are refused before the arguments are checked.
        if (c.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;  // 66
        if ((form != 1 && form != 2) || info == nullptr) return ORV_STS_BAD_PARAMETER;
        // Only the chosen form's size is cleared: 40 bytes for form 1 and 60 for form 2, so a
        // form-1 caller's 40-byte buffer is never written past.
        std::memset(info, 0, form == 1 ? kBatteryForm1Bytes : sizeof *info);
        ORV_BATTERY_INFO b{};
        BatteryMethod method(c);
        uint8_t record[kStatusRecordBytes] = {};
        // A failed status request returns with the caller's record already zeroed.
        ORV_STATUS status = SCSI_sendfib(c, 0, kVmBatteryStatus, record, sizeof record, false);
        if (status != ORV_STS_OK) return status;
        if ((U16(record + 22) & 0x2000) == 0) {
            FromStatusRecord(c, record, form, b);
        } else {
            uint8_t extended[kExtendedRecordBytes] = {};
            status = SCSI_sendfib(c, 0, kVmBatteryExtended, extended, sizeof extended, false);
            if (status == ORV_STS_OK) FromExtendedRecord(extended, form, b);
        }
        // Fields of form 2 never reach a form-1 record.
        std::memcpy(info, &b, form == 1 ? kBatteryForm1Bytes : sizeof b);
        return status;
    });
}

ORV_STATUS OrvClearPPI(ORV_HANDLE handle) {
    // The reply to the clear request is not examined, so the call returns OK whenever the frame
    // runs it.
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        CT_SendReceiveFIB(c, CT_CLEAR_PPI, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvOnlineControllerDiagnostic(ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Needs bit 0x1 of the supplement flags; otherwise NOT_SUPPORTED is returned.
        if ((c.generalInformation.supplementFlags & kSupplementDiagnostic) == 0) {
            return ORV_STS_NOT_SUPPORTED;
        }
        // A 4-byte host FIB carries the command 800; after the exchange a nonzero first data byte
        // means the controller did not start the diagnostic.
        ORV_FIB fib{};
        fib.Header.XferState = kFibXferStateHost;
        fib.Header.Command = kFibOnlineDiagnostic;
        fib.Header.StructType = kFibStructTFib;
        fib.Header.Size = 4;
        internalSendReceiveFIB(c, fib, true);
        return fib.data[0] != 0 ? ORV_STS_GENERAL_FAILURE : ORV_STS_OK;
    });
}

}  // namespace ubo
