// The weekly schedule of rebuild, verify and selftest tasks: its tables, the
// timed tasks added to and removed from its seven slots, and the switches of
// each kind. Every change goes through the management log.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/schedule_text.h"
#include "vk_cli/shell/action_log.h"

using namespace schedule;

namespace {

// Shows and edits the controller's weekly rebuild, verify and selftest schedule, which is held as
// seven slots in one vk::ApiSchedule fetched by readSchedule. The show methods print a header from
// tableHeader and then one row per slot, and a start above kEmptyAbove prints as dashes. The add
// methods take the first free slot of their kind from announceSlot and write its start and length
// in minutes. The remove methods write kCleared, turning the user's slot 1..7 into index 0..6.
// Switches and selftest flags are changed through g_actionLog, and a nonzero return from the
// library ends in throwApiError.
constexpr int kSchedArgument = 17;  // "Invalid argument in sched command."
constexpr int kBadSetRebuild = 63;  // "Invalid set rebuild command."
constexpr int kBadSetVerify = 64;   // "Invalid set verify command."
constexpr uint8_t kRebuildOff = 2;  // 0 reads as off too
// The verify state as the library reports it. With basic verify support, kVerifyOn shows as "on"
// in the AdvVerify column, and kVerifyBasic replaces the whole table with the preferred weekly
// start.
constexpr uint8_t kVerifyOn = 1;    // advanced verify where basic verify exists
constexpr uint8_t kVerifyBasic = 2;
// Bits of the selftest flags word. showSelftestSchedule tests them, and enableSelftestTasks and
// disableSelftestTasks set or clear them.
constexpr uint16_t kUdmaBit = 1;   // UDMA mode upgrade
constexpr uint16_t kSmartBit = 2;  // S.M.A.R.T. threshold check
constexpr int kRuleWidth = 56;

// "Rebuild Schedule for Controller /c0", its rules and its column names.
std::string tableHeader(const char* kind, int number, const char* columns) {
    return std::string("\n") + kind + " Schedule for Controller /c" + std::to_string(number) +
           "\n" + std::string(kRuleWidth, '=') + "\nSlot\tDay\tHour\t\t" + columns + "\n" +
           std::string(kRuleWidth, '-') + "\n";
}

// "2:00am\t\t", "12:00pm\t\t".
std::string tableTime(int hour) {
    char text[32];
    snprintf(text, sizeof text, "%d:00%s\t\t", hour12(hour), isAfternoon(hour) ? "pm" : "am");
    return text;
}

// One row of the rebuild or verify table.
std::string taskRow(int slot, uint16_t start, uint16_t duration, const std::string& status) {
    std::string row = std::to_string(slot);
    // An empty slot still prints dashes in every column, so the status column stays aligned with
    // the rows that hold a task.
    if (start > kEmptyAbove) return row + "\t-  \t-   \t\t-          \t" + status + "\n";
    char hours[16];
    // The duration is stored in minutes, since the add methods write hours * kMinutesPerHour, so
    // integer division gives back whole hours and drops any part of an hour.
    snprintf(hours, sizeof hours, "%2d", duration / kMinutesPerHour);
    return row + "\t" + dayName(dayOf(start)) + "\t" + tableTime(hourOf(start)) + hours +
           " hr(s)\t" + status + "\n";
}

// The bracketed task of a progress line: "[Sun, 12:00AM, 24hr(s)]".
std::string taskText(int day, int hour, int hours) {
    char text[64];
    // Zero hours is the selftest case, whose tasks have no duration, so the bracket holds only the
    // day and the time.
    if (hours > 0)
        snprintf(text, sizeof text, "[%s, %d:00%s, %dhr(s)]", dayName(day), hour12(hour),
                 isAfternoon(hour) ? "PM" : "AM", hours);
    else
        snprintf(text, sizeof text, "[%s, %d:00%s]", dayName(day), hour12(hour),
                 isAfternoon(hour) ? "PM" : "AM");
    return text;
}

// The member pointer picks the start field of this kind in each slot, which lets one search serve
// all three kinds. fullText opens the message printed when no slot is free, and progress is a
// printf format that takes the 1-based slot number.
struct TaskKind {
    uint16_t vk::ApiScheduleSlot::*start;
    const char* fullText;
    const char* progress;  // with the slot number 1..7; none for selftest
};
const TaskKind kRebuildKind = {&vk::ApiScheduleSlot::rebuild_start, "Rebuild schedule full - ",
                               "Adding scheduled rebuild to slot %d for "};
const TaskKind kVerifyKind = {&vk::ApiScheduleSlot::verify_start, "Verify schedule full - ",
                              "Adding scheduled verify to slot %d for "};
const TaskKind kSelftestKind = {&vk::ApiScheduleSlot::selftest_start, "Selftest schedule full - ",
                                nullptr};

// Index 0..6 of the first free slot of the kind, or -1.
int freeSlot(const vk::ApiSchedule& s, const TaskKind& kind) {
    for (int i = 0; i < kSlots; ++i)
        if (s.slots[i].*kind.start > kFreeAbove) return i;
    return -1;
}

// When the kind is full, this prints the full message and returns false, and the caller then
// returns 0 without writing anything. Otherwise *slot holds the 0-based index and the progress
// text is left on an open line, which the caller finishes with the task and " ... Done.".
bool announceSlot(const vk::ApiSchedule& s, const TaskKind& kind, int* slot) {
    *slot = freeSlot(s, kind);
    if (*slot < 0) {
        std::cout << kind.fullText << "delete one or more slots before adding.\n" << std::endl;
        return false;
    }
    if (kind.progress) {
        char text[64];
        snprintf(text, sizeof text, kind.progress, *slot + 1);
        std::cout << text << std::flush;
    }
    return true;
}

}  // namespace

vk::ApiSchedule ControllerRindle::readSchedule() {
    vk::ApiSchedule s;
    // Every byte is set to 0xFF before the call, so no field is left uninitialised.
    std::memset(&s, 0xFF, sizeof s);
    if (vk::api_get_controller_schedule(handle, &s) != 0) throwApiError();
    return s;
}

// The verify state, 0 when it cannot be read: a warning that depends on it
// is then left out, and the change itself goes on.
uint8_t ControllerRindle::readVerifyState() {
    uint8_t state = 0;
    // Any failure gives 0, which never equals kVerifyBasic, so verifyIsBasic is then false.
    if (vk::api_get_controller_verify_schedule(handle, &state) != 0) state = 0;
    return state;
}

bool ControllerRindle::verifyIsBasic() {
    return basicVerifySupported == 1 && readVerifyState() == kVerifyBasic;
}

int ControllerRindle::showRebuildSchedule() {
    uint8_t state = 0;
    if (vk::api_get_controller_rebuild_schedule(handle, &state) != 0) throwApiError();
    vk::ApiSchedule s = readSchedule();
    // A single switch covers the whole rebuild schedule, so every row shows the same status.
    std::string status = state == 0 || state == kRebuildOff ? "disabled" : "enabled";
    std::cout << tableHeader("Rebuild", number, "Duration\tStatus");
    for (int i = 0; i < kSlots; ++i)
        std::cout << taskRow(i + 1, s.slots[i].rebuild_start, s.slots[i].rebuild_duration, status);
    std::cout << std::flush;
    return 0;
}

int ControllerRindle::showVerifySchedule() {
    uint8_t state = 0;
    if (vk::api_get_controller_verify_schedule(handle, &state) != 0) throwApiError();
    vk::ApiSchedule s = readSchedule();
    const bool basic = basicVerifySupported == 1;
    // When basic verify is supported and active, no slot table is printed: the preferred start
    // comes from a separate call, and the method returns right after printing it.
    if (basic && state == kVerifyBasic) {
        uint16_t start = 0;
        if (vk::api_get_controller_verify_start(handle, &start) != 0) throwApiError();
        int hour = hourOf(start);
        std::cout << "/c" << number
                  << " basic verify weekly preferred start: " << fullDayName(dayOf(start)) << ", "
                  << hour12(hour) << ":00" << (isAfternoon(hour) ? "PM" : "AM") << std::endl;
        return 0;
    }
    std::string status =
        basic ? (state == kVerifyOn ? "on" : "") : (state == kVerifyOn ? "enabled" : "disabled");
    std::cout << tableHeader("Verify", number, basic ? "Duration\tAdvVerify" : "Duration\tStatus");
    for (int i = 0; i < kSlots; ++i)
        std::cout << taskRow(i + 1, s.slots[i].verify_start, s.slots[i].verify_duration, status);
    std::cout << std::endl;
    return 0;
}

int ControllerRindle::showSelftestSchedule() {
    uint16_t flags = 0;
    if (vk::api_get_controller_selftest_flags(handle, &flags) != 0) throwApiError();
    vk::ApiSchedule s = readSchedule();
    // The UDMA and SMART switches apply to the whole controller, so this one string ends every
    // row.
    std::string tasks = std::string(flags & kUdmaBit ? "enabled" : "disabled") + "   \t" +
                        (flags & kSmartBit ? "enabled" : "disabled") + "\n";
    std::cout << tableHeader("Selftest", number, "UDMA\t\tSMART");
    for (int i = 0; i < kSlots; ++i) {
        uint16_t start = s.slots[i].selftest_start;
        std::cout << i + 1 << "\t";
        if (start > kEmptyAbove)
            std::cout << "-  \t-   \t\t";
        else
            std::cout << dayName(dayOf(start)) << "\t" << tableTime(hourOf(start));
        std::cout << tasks;
    }
    std::cout << std::flush;
    return 0;
}

int ControllerRindle::addRebuildTask(int day, int hour, int hours) {
    int slot;
    if (!announceSlot(readSchedule(), kRebuildKind, &slot)) return 0;
    // The start comes from startOf(day, hour) and the duration is in minutes, so hours = 4 writes
    // 4 * kMinutesPerHour.
    if (g_actionLog->setRebuildTask(handle, slot, startOf(day, hour), hours * kMinutesPerHour) != 0)
        throwApiError();
    std::cout << taskText(day, hour, hours) << " ... Done." << std::endl;
    return 0;
}

int ControllerRindle::addVerifyTask(int day, int hour, int hours) {
    int slot;
    if (!announceSlot(readSchedule(), kVerifyKind, &slot)) return 0;
    if (g_actionLog->setVerifyTask(handle, slot, startOf(day, hour), hours * kMinutesPerHour) != 0)
        throwApiError();
    std::cout << taskText(day, hour, hours) << " ... Done." << std::endl;
    return 0;
}

int ControllerRindle::addSelftestTask(int day, int hour) {
    int slot;
    if (!announceSlot(readSchedule(), kSelftestKind, &slot)) return 0;
    if (g_actionLog->setSelftestTask(handle, slot, startOf(day, hour)) != 0) throwApiError();
    std::cout << taskText(day, hour, 0) << " ... Done." << std::endl;
    return 0;
}

// Removing writes the slot whether or not it held a task.
int ControllerRindle::removeRebuildTask(int slot) {
    std::cout << "Removing scheduled rebuild slot [" << slot << "] ... " << std::flush;
    // The user numbers slots 1..7 and the log takes index 0..6. No range check on the slot happens
    // here.
    if (g_actionLog->setRebuildTask(handle, slot - 1, kCleared, 0) != 0) throwApiError();
    std::cout << "Done." << std::endl;
    return 0;
}

int ControllerRindle::removeSelftestTask(int slot) {
    std::cout << "Removing scheduled selftest slot [" << slot << "] ... " << std::flush;
    if (g_actionLog->setSelftestTask(handle, slot - 1, kCleared) != 0) throwApiError();
    std::cout << "Done." << std::endl;
    return 0;
}

int ControllerRindle::removeVerifyTask(int slot) {
    if (basicVerifySupported != 1) {
        std::cout << "Removing scheduled verify slot " << slot << " ... " << std::flush;
    } else {
        // With basic verify support one timed verify must always remain.
        vk::ApiSchedule s = readSchedule();
        int tasks = 0;
        // This counts the slots that still hold a timed verify task, which are those whose start
        // is not above kEmptyAbove.
        for (const vk::ApiScheduleSlot& entry : s.slots)
            if (entry.verify_start <= kEmptyAbove) ++tasks;
        // A slot that is already cleared is reported as deleted before the last-task rule is
        // applied, and nothing is written.
        if (s.slots[slot - 1].verify_start == kCleared) {
            std::cout << "Task has already been deleted." << std::endl;
            return 0;
        }
        // With one task left the removal is refused, which keeps at least one timed verify in the
        // schedule.
        if (tasks == 1) {
            std::cout << "Cannot delete last scheduled task. At least one task must remain."
                      << std::endl;
            return 0;
        }
        std::cout << "Removing scheduled verify slot [" << slot << "]... " << std::flush;
    }
    if (g_actionLog->setVerifyTask(handle, slot - 1, kCleared, 0) != 0) throwApiError();
    std::cout << "Done." << std::endl;
    return 0;
}

int ControllerRindle::enableRebuildSchedule(std::istream& rest) {
    if (!atEnd(rest)) throwError(kBadSetRebuild);
    std::cout << "Enabling scheduled rebuilds on controller /c" << number << " ..." << std::flush;
    // The rebuild switches hand the result and the " Done." text to finishCall, while the verify
    // switches below check the result and print " Done." themselves.
    return finishCall(g_actionLog->enableRebuildSchedule(handle), " Done.");
}

int ControllerRindle::disableRebuildSchedule(std::istream& rest) {
    if (!atEnd(rest)) throwError(kBadSetRebuild);
    std::cout << "Disabling scheduled rebuilds on controller /c" << number << " ..." << std::flush;
    return finishCall(g_actionLog->disableRebuildSchedule(handle), " Done.");
}

int ControllerRindle::enableVerifySchedule(std::istream& rest) {
    if (!atEnd(rest)) throwError(kBadSetVerify);
    std::cout << "Enabling scheduled verifies on controller /c" << number << " ... " << std::flush;
    if (g_actionLog->enableVerifySchedule(handle) != 0) throwApiError();
    std::cout << " Done." << std::endl;
    return 0;
}

int ControllerRindle::disableVerifySchedule(std::istream& rest) {
    if (!atEnd(rest)) throwError(kBadSetVerify);
    std::cout << "Disabling scheduled verifies on controller /c" << number << " ... " << std::flush;
    if (g_actionLog->disableVerifySchedule(handle) != 0) throwApiError();
    std::cout << " Done." << std::endl;
    return 0;
}

int ControllerRindle::enableSelftestTasks(std::istream& rest, uint16_t bits) {
    if (!atEnd(rest)) throwError(kSchedArgument);
    uint16_t flags = 0;
    if (vk::api_get_controller_selftest_flags(handle, &flags) != 0) throwApiError();
    // OR adds only the requested bits and keeps the others. For example, flags 1 with bits
    // kSmartBit gives 3.
    flags = static_cast<uint16_t>(flags | bits);
    if (g_actionLog->setSelftestFlags(handle, &flags) != 0) throwApiError();
    // This finishes the "Sending commands ..." line that setSelftest printed before calling here.
    std::cout << "Done. \n" << std::endl;
    return 0;
}

int ControllerRindle::disableSelftestTasks(std::istream& rest, uint16_t bits) {
    if (!atEnd(rest)) throwError(kSchedArgument);
    uint16_t flags = 0;
    if (vk::api_get_controller_selftest_flags(handle, &flags) != 0) throwApiError();
    // AND with the complement clears only the requested bits. For example, flags 3 with bits
    // kSmartBit leaves 1, so UDMA stays enabled.
    flags = static_cast<uint16_t>(flags & ~bits);
    if (g_actionLog->setSelftestFlags(handle, &flags) != 0) throwApiError();
    std::cout << "Done.  \n" << std::endl;
    return 0;
}
