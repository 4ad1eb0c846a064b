// The logged operations of the management log: one library call each, then
// the line that names the operation, its arguments and its outcome.
#include <cstdio>
#include <cstring>
#include <string>

#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/action_log_numbers.h"

using action_log_numbers::controllerNumber;
using action_log_numbers::driveNumbers;
using action_log_numbers::unitNumbers;

namespace {

// Last minute of the week a schedule text shows (Saturday 23:45 is 10065;
// the library deletes a slot with 65535).
constexpr int kLastScheduleStart = 10065;
// The same 1440 minutes per day used to split a start into a day and an hour.
constexpr int kMinutesPerDay = 1440;
// Policies 0 and 255 have words of their own; any other value is read bit by bit.
constexpr unsigned kAutoRebuildOff = 0;
constexpr unsigned kAutoRebuildAll = 255;

}  // namespace

// Values 0 to 3 index the names directly: 1 is DMA, 2 is SMART, 3 is both. Any larger value reads
// UNKNOWN, even when it has those bits set.
const char* ActionLog::selftestFlagsName(unsigned flags) {
    static const char* const kNames[] = {"DISABLED", "DMA", "SMART", "DMA|SMART"};
    return flags < 4 ? kNames[flags] : "UNKNOWN";
}

std::string ActionLog::autoRebuildWords(unsigned policy) {
    if (policy == kAutoRebuildOff) return "OFF";
    if (policy == kAutoRebuildAll) return "ALL";
    static const char* const kBits[] = {"CBOD", "JBOD", "FAILED DISK"};  // bits 0, 1, 2
    std::string words;
    // Only bits 0 to 2 are named. Policy 5 gives "CBOD, FAILED DISK", and a value with only higher
    // bits set, such as 8, gives UNKNOWN.
    for (unsigned bit = 0; bit < 3; ++bit) {
        if (!(policy & (1u << bit))) continue;
        if (!words.empty()) words += ", ";
        words += kBits[bit];
    }
    return words.empty() ? "UNKNOWN" : words;
}

bool ActionLog::scheduleStartText(int start, std::string* dayDot, int* hour) {
    static const char* const kDays[] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};
    // Negative starts and every start above 10065, including the 65535 delete value, return false.
    // 10065 (Saturday 23:45) is the last start accepted, and start / 1440 never passes 6 for it.
    if (start < 0 || start > kLastScheduleStart) return false;
    *dayDot = kDays[start / kMinutesPerDay];
    *hour = (start % kMinutesPerDay) / 60;
    return true;
}

// Controller operations whose text carries only the controller number.
#define VK_LOGGED_CONTROLLER_OP(method, call, text)                                             \
    int ActionLog::method(vk::ApiHandle c) {                                                    \
        int result = call(c);                                                                   \
        if (enabled) logf(text "(controller=%d): %s", controllerNumber(c), resultText(result)); \
        return result;                                                                          \
    }

// Each expansion defines one operation that takes only a controller handle. The text must be a
// string literal, because it is pasted onto the front of the format.
VK_LOGGED_CONTROLLER_OP(disableBbu, vk::api_disable_bbu, "Disable BBU")
VK_LOGGED_CONTROLLER_OP(enableBbu, vk::api_enable_bbu, "Enable BBU")
VK_LOGGED_CONTROLLER_OP(startBbuTest, vk::api_start_bbu_test, "Start BBU Battery Test")
VK_LOGGED_CONTROLLER_OP(disableVerifySchedule, vk::api_disable_controller_verify_schedule,
                        "Disable Verify Schedule")
VK_LOGGED_CONTROLLER_OP(enableVerifySchedule, vk::api_enable_controller_verify_schedule,
                        "Enable Verify Schedule")
VK_LOGGED_CONTROLLER_OP(disableRebuildSchedule, vk::api_disable_controller_rebuild_schedule,
                        "Disable Rebuild Schedule")
VK_LOGGED_CONTROLLER_OP(enableRebuildSchedule, vk::api_enable_controller_rebuild_schedule,
                        "Enable Rebuild Schedule")
VK_LOGGED_CONTROLLER_OP(disableMultiLunPolicy, vk::api_disable_controller_multi_lun_policy,
                        "Disable Multi-Lun Policy")
VK_LOGGED_CONTROLLER_OP(enableMultiLunPolicy, vk::api_enable_controller_multi_lun_policy,
                        "Enable Multi-Lun Policy")
#undef VK_LOGGED_CONTROLLER_OP

int ActionLog::setVerifyMode(vk::ApiHandle c, uint8_t mode) {
    int result = vk::api_set_controller_verify_mode(c, mode);
    if (enabled)
        logf("Set Verify Mode(controller=%d, mode=%d): %s", controllerNumber(c), mode,
             resultText(result));
    return result;
}

int ActionLog::setRebuildMode(vk::ApiHandle c, uint8_t mode) {
    int result = vk::api_set_controller_rebuild_mode(c, mode);
    if (enabled)
        logf("Set Rebuild Mode(controller=%d, mode=%d): %s", controllerNumber(c), mode,
             resultText(result));
    return result;
}

int ActionLog::setLunSize(vk::ApiHandle c, uint64_t size) {
    // The 64-bit size is handed to the library as low and high 32-bit words. 0x100000000 goes as
    // low 0 and high 1.
    int result = vk::api_set_controller_lun_size(c, static_cast<uint32_t>(size),
                                                 static_cast<uint32_t>(size >> 32));
    // The whole size: its low word alone reads -1 for a 2 TB carve.
    if (enabled)
        logf("Set LUN Size(controller=%d, size=%llu): %s", controllerNumber(c),
             static_cast<unsigned long long>(size), resultText(result));
    return result;
}

int ActionLog::setSpinupsAllowed(vk::ApiHandle c, int count) {
    int result = vk::api_set_controller_spinups_allowed(c, count);
    if (enabled)
        logf("Set Number Spinups Allowed(controller=%d, spinups allowed=%d): %s",
             controllerNumber(c), count, resultText(result));
    return result;
}

int ActionLog::setStaggerTime(vk::ApiHandle c, int seconds) {
    int result = vk::api_set_controller_stagger_time(c, seconds);
    if (enabled)
        logf("Set Stagger Time(controller=%d, stagger time=%d): %s", controllerNumber(c), seconds,
             resultText(result));
    return result;
}

int ActionLog::setSelftestFlags(vk::ApiHandle c, uint16_t* flags) {
    int result = vk::api_set_controller_selftest_flags(c, flags);
    if (enabled) {
        // The flags are read after the call, and a null pointer logs 0 (DISABLED). The value
        // prints in hex: 3 logs "flags=3(DMA|SMART)".
        unsigned value = flags ? *flags : 0;
        logf("Set Selftest Flags(controller=%d, flags=%x(%s)): %s", controllerNumber(c), value,
             selftestFlagsName(value), resultText(result));
    }
    return result;
}

namespace {

// "Set <Task> Task(controller=N, slot=S, start=Day.HH:00[, duration=D]): R",
// or the delete form, which carries no start, duration or closing parenthesis.
std::string taskText(const char* task, int controller, int slot, int start, const int* duration,
                     const char* result) {
    std::string day;
    int hour = 0;
    char text[160];
    // Start 1500 with duration 60 gives day "Mon." and hour 1, so the line reads "start=Mon.01:00,
    // duration=60". The minutes past the hour are dropped, so 10065 shows as Sat.23:00.
    if (!ActionLog::scheduleStartText(start, &day, &hour))
        snprintf(text, sizeof text, "Set %s Task(controller=%d, slot=%d, start=delete: %s", task,
                 controller, slot, result);
    else if (duration)
        snprintf(text, sizeof text,
                 "Set %s Task(controller=%d, slot=%d, start=%s%02d:00, duration=%d): %s", task,
                 controller, slot, day.c_str(), hour, *duration, result);
    else
        snprintf(text, sizeof text, "Set %s Task(controller=%d, slot=%d, start=%s%02d:00): %s",
                 task, controller, slot, day.c_str(), hour, result);
    return text;
}

}  // namespace

int ActionLog::setSelftestTask(vk::ApiHandle c, int slot, int start) {
    // Slot and start are narrowed to 16 bits for the library, while the line is built from the int
    // values. A start of -1 therefore reaches the library as 65535 and is logged as the delete
    // form.
    int result = vk::api_set_controller_selftest_task(c, static_cast<uint16_t>(slot),
                                                      static_cast<uint16_t>(start));
    if (enabled)
        log(taskText("Selftest", controllerNumber(c), slot, start, nullptr, resultText(result)));
    return result;
}

int ActionLog::setVerifyTask(vk::ApiHandle c, int slot, int start, int duration) {
    int result = vk::api_set_controller_verify_task(c, static_cast<uint16_t>(slot),
                                                    static_cast<uint16_t>(start),
                                                    static_cast<uint16_t>(duration));
    // The duration goes to taskText by address; that address is never null here, so verify and
    // rebuild lines always carry a duration.
    if (enabled)
        log(taskText("Verify", controllerNumber(c), slot, start, &duration, resultText(result)));
    return result;
}

int ActionLog::setRebuildTask(vk::ApiHandle c, int slot, int start, int duration) {
    int result = vk::api_set_controller_rebuild_task(c, static_cast<uint16_t>(slot),
                                                     static_cast<uint16_t>(start),
                                                     static_cast<uint16_t>(duration));
    if (enabled)
        log(taskText("Rebuild", controllerNumber(c), slot, start, &duration, resultText(result)));
    return result;
}

int ActionLog::setAutoRebuild(vk::ApiHandle c, uint8_t policy) {
    int result = vk::api_set_controller_auto_rebuild(c, policy);
    // The policy prints in hex, followed by its words: 3 logs "policy=3(CBOD, JBOD)".
    if (enabled)
        logf("Set Auto Rebuild (controller=%d, policy=%x(%s)): %s", controllerNumber(c), policy,
             autoRebuildWords(policy).c_str(), resultText(result));
    return result;
}

int ActionLog::setVerifyRate(vk::ApiHandle c, int* rate) {
    int result = vk::api_set_controller_verify_rate(c, rate);
    // The rate is read after the call, and a null pointer logs 0.
    if (enabled)
        logf("Set Verify Rate(controller=%d, rate=%d): %s", controllerNumber(c), rate ? *rate : 0,
             resultText(result));
    return result;
}

int ActionLog::setRebuildRate(vk::ApiHandle c, int* rate) {
    int result = vk::api_set_controller_rebuild_rate(c, rate);
    if (enabled)
        logf("Set Rebuild Rate(controller=%d, rate=%d): %s", controllerNumber(c), rate ? *rate : 0,
             resultText(result));
    return result;
}

int ActionLog::getControllerLog(vk::ApiHandle c, char* buffer) {
    int result = vk::api_get_controller_log(c, buffer);
    if (enabled)
        logf("Get Error Log Controller(controller=%d): %s", controllerNumber(c),
             resultText(result));
    return result;
}

int ActionLog::getControllerDiagLog(vk::ApiHandle c, char* buffer) {
    int result = vk::api_get_controller_diag_log(c, buffer);
    if (enabled)
        logf("Get Error Log Controller(controller=%d): %s", controllerNumber(c),
             resultText(result));
    return result;
}

int ActionLog::setUnitName(vk::ApiHandle u, const char* name) {
    // The library takes the whole 21-byte name field: hand it one, so that a
    // shorter text is never read past its end.
    char field[21] = {};
    // strncpy copies at most 20 bytes, and the zeroed field keeps the last byte a terminator. A
    // longer name reaches the library cut to 20 bytes, while the log line shows it whole. A null
    // name sends the field with no text.
    if (name) strncpy(field, name, sizeof field - 1);
    int result = vk::api_set_unit_name(u, field);
    if (enabled) {
        int c = 0, n = 0;
        unitNumbers(u, &c, &n);
        logf("Set Unit Name(controller=%d, unit=%d, name=%s): %s", c, n, name ? name : "",
             resultText(result));
    }
    return result;
}

int ActionLog::disableUnitQueuing(vk::ApiHandle u) {
    int result = vk::api_disable_unit_queuing(u);
    if (enabled) {
        int c = 0, n = 0;
        unitNumbers(u, &c, &n);
        logf("Disabled Unit Queuing(controller=%d, unit=%d): %s", c, n, resultText(result));
    }
    return result;
}

int ActionLog::enableUnitQueuing(vk::ApiHandle u) {
    int result = vk::api_enable_unit_queuing(u);
    if (enabled) {
        int c = 0, n = 0;
        unitNumbers(u, &c, &n);
        logf("Enabled Unit Queuing(controller=%d, unit=%d): %s", c, n, resultText(result));
    }
    return result;
}

int ActionLog::getDriveSmartData(vk::ApiHandle d, uint8_t* buffer) {
    int result = vk::api_get_drive_smart_data(d, buffer);
    if (enabled) {
        int c = 0, n = 0;
        driveNumbers(d, &c, &n);
        logf("Get Drive SMART Data(controller=%d, drive=%d): %s", c, n, resultText(result));
    }
    return result;
}

int ActionLog::logUnitList(vk::ApiHandle c) {
    vk::ApiHandleList128 units;
    units.clear();
    // The count starts at 0 and is reset after a failed list call, so the loop then adds no units
    // and the line ends at "Unit List:".
    units.count = 0;
    if (vk::api_get_unit_list(c, &units) != 0) units.count = 0;
    std::string text = "Controller " + std::to_string(controllerNumber(c)) + " Unit List:";
    // The loop also stops at the capacity, so a count larger than the record never reads past its
    // handles.
    for (int i = 0; i < units.count && i < static_cast<int>(units.capacity); ++i) {
        int controller = 0, n = 0;
        unitNumbers(units.handles[i], &controller, &n);
        // Each unit is written as " Unit<n>[<type>]"; a failed type query gives UNKNOWN.
        text += " Unit" + std::to_string(n) + "[" +
                action_log_numbers::unitTypeText(units.handles[i]) + "]";
    }
    // append ignores the enabled switch. An open or write failure is reported only on standard
    // error and does not change the 0 returned.
    append(text.c_str());
    return 0;
}
