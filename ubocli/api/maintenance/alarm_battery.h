// The controller's audible alarm, its battery backup unit, its table of
// physical devices (PPI) and its online self-diagnostic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// The caller's alarm request: the state (in or out), the mode and the value
// of the operation.
struct ORV_ALARM_REQUEST {
    uint32_t state;
    uint32_t mode;
    uint32_t value;
};
static_assert(sizeof(ORV_ALARM_REQUEST) == 12, "alarm request");

enum AlarmOperation : uint32_t {
    kAlarmReadEnabled = 0,
    kAlarmEnable = 1,  // state 1 enables, 0 disables
    kAlarmSound = 2,   // state 1 sounds (tone from the mode), 0 silences
    kAlarmReadSounding = 3,
};
// Tone modes of kAlarmSound.
constexpr uint32_t kAlarmModeDefault = 0xFFFFFFFF;  // -1
constexpr uint32_t kAlarmModeTwo = 2;
constexpr uint32_t kAlarmModeValue = 3;  // the request's value
// States kAlarmReadSounding answers.
enum AlarmSounding : uint32_t { kAlarmSilent = 0, kAlarmSounding = 1, kAlarmDisabledState = 2 };

// The API battery record: a field counts only when its validity bit is set.
// Form 1 is the first 40 bytes; form 2 adds the last 20.
#pragma pack(push, 2)
struct ORV_BATTERY_INFO {
    uint32_t validity;
    uint32_t validity2;
    uint32_t status;
    int16_t temperature;  // tenths of a kelvin
    int16_t current;      // mA
    uint16_t designedCapacity;
    uint16_t fullCapacity;
    uint16_t remainingCapacity;
    uint8_t criticalMessages[4];
    uint16_t dramCurrent;
    uint32_t nextRecondition;
    uint32_t lastRecondition;
    uint8_t tabStatus, tabControl, rombStatus, rombControl;
    // Form 2.
    uint16_t maxTemperature;
    uint16_t voltage;  // mV
    uint16_t coldStarted[4];
    uint16_t gasGaugePowerOn[4];
};
#pragma pack(pop)
static_assert(sizeof(ORV_BATTERY_INFO) == 60, "battery record, form 2");
static_assert(offsetof(ORV_BATTERY_INFO, dramCurrent) == 26, "DRAM current");
static_assert(offsetof(ORV_BATTERY_INFO, tabStatus) == 36, "tab registers");
static_assert(offsetof(ORV_BATTERY_INFO, maxTemperature) == 40, "form 2");
constexpr uint32_t kBatteryForm1Bytes = 40;

// Validity bits of the battery record.
enum BatteryValidity : uint32_t {
    kBvStatus = 0x1,
    kBvRemaining = 0x2,
    kBvFull = 0x4,
    kBvDesigned = 0x8,
    kBvCurrent = 0x10,
    kBvReconditioning = 0x20,
    kBvDramCurrent = 0x80,
    kBvTab = 0x100,
    kBvRomb = 0x200,
    kBvColdStarted = 0x400,
    kBvTemperature = 0x800,
    kBvTemperatureAlert = 0x1000,
    kBvTemperatureDisable = 0x2000,
    kBvMaxTemperature = 0x4000,
    kBvVoltage = 0x8000,
    kBvGasGauge = 0x10000,
    kBvReconditionTimes = 0x80000000,
};
// Status bits of the battery record.
enum BatteryStatus : uint32_t {
    kBsPresent = 0x1,
    kBsAvailable = 0x2,
    kBsCharging = 0x4,
    kBsGood = 0x8,
    kBsReconditioning = 0x10,
    kBsHot = 0x20,
    kBsHotDisabled = 0x40,
};

ORV_STATUS OrvAlarm(ORV_HANDLE handle, uint32_t operation, ORV_ALARM_REQUEST* request);
// Form 1 (40 bytes) or 2 (60 bytes); 7 for another form.
ORV_STATUS OrvGetBatteryInfo(ORV_HANDLE handle, uint32_t form, ORV_BATTERY_INFO* info);
ORV_STATUS OrvClearPPI(ORV_HANDLE handle);
// Starts the controller's self-diagnostic (its result comes as an event):
// 1, 6 when the controller cannot start it, 31 when it has none.
ORV_STATUS OrvOnlineControllerDiagnostic(ORV_HANDLE handle);

}  // namespace ubo
