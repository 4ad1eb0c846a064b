// The commands that reach the task schedule: the old-style sched words
// (add d<day> h<hour> t<hours>, remove <slot>, enable, disable) and the add
// and del verbs with rebuild=, verify= or selftest=.
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/schedule_text.h"

namespace {

constexpr int kSchedArgument = 17;  // "Invalid argument in sched command."
constexpr int kBadSlot = 48;        // "Invalid background task slot number."
constexpr int kBadTime = 49;        // a task time that cannot be read
constexpr int kBadDay = 61;         // a task day that cannot be read
constexpr uint16_t kAllSelftests = 3;
constexpr int kLastDay = 6, kLastHour = 23, kMostHours = 24;

// An old-style time word: the letter, a digit, and the number those digits
// make (what follows them is ignored). Code 49 for a missing word, another
// letter or a value outside [low, high].
int letterNumber(std::istream& args, char letter, int low, int high) {
    std::string word;
    if (!(args >> word) || word.size() < 2 || word[0] != letter ||
        !std::isdigit(static_cast<unsigned char>(word[1])))
        throw VK_Exception(kBadTime);
    long value = std::strtol(word.c_str() + 1, nullptr, 10);
    if (value < low || value > high) throw VK_Exception(kBadTime);
    return static_cast<int>(value);
}

// A whole number read from the stream, checked against [low, high].
bool readNumber(std::istream& in, int low, int high, int* value) {
    long n = 0;
    if (!(in >> n) || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

struct SelftestWords {
    uint16_t bits;
    std::string progress;
};

// The optional s0 or s1 after an old-style selftest enable or disable.
SelftestWords selftestTask(std::istream& args, const char* verb) {
    if (ControllerRindle::atEnd(args))
        return {kAllSelftests,
                std::string("Sending commands to ") + verb + " all selftest tasks ... "};
    std::string word;
    args >> word;
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.size() < 2 || word[0] != 's' || !std::isdigit(static_cast<unsigned char>(word[1])))
        throw VK_Exception(kSchedArgument);
    long task = std::strtol(word.c_str() + 1, nullptr, 10);
    if (task != 0 && task != 1) throw VK_Exception(kSchedArgument);
    return {static_cast<uint16_t>(1u << task), std::string("Sending commands to ") + verb +
                                                   " selftest task " + std::to_string(task) +
                                                   "..."};
}

}  // namespace

int ControllerRindle::parseDay(std::string word) {
    static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    toLower(word);
    for (int day = 0; day <= kLastDay; ++day)
        if (word == kDays[day]) return day;
    throwError(kBadDay);
}

// sched <kind> cN [add | remove | enable | disable ...]: nothing after the
// controller shows the kind's table.
int ControllerRindle::schedRebuild(std::istream& args) {
    if (atEnd(args)) return showRebuildSchedule();
    std::string word;
    args >> word;
    if (word == "add") return schedAddRebuildTask(args);
    if (word == "remove") return schedRemoveRebuildTask(args);
    if (word == "enable") return enableRebuildSchedule(args);
    if (word == "disable") return disableRebuildSchedule(args);
    throwError(kSchedArgument);
}

int ControllerRindle::schedVerify(std::istream& args) {
    if (atEnd(args)) return showVerifySchedule();
    std::string word;
    args >> word;
    if (word == "add") return schedAddVerifyTask(args);
    if (word == "remove") return schedRemoveVerifyTask(args);
    if (word == "enable") return enableVerifySchedule(args);
    if (word == "disable") return disableVerifySchedule(args);
    throwError(kSchedArgument);
}

int ControllerRindle::schedSelftest(std::istream& args) {
    if (atEnd(args)) return showSelftestSchedule();
    std::string word;
    args >> word;
    if (word == "add") return schedAddSelftestTask(args);
    if (word == "remove") return schedRemoveSelftestTask(args);
    if (word == "enable") return schedEnableSelftest(args);
    if (word == "disable") return schedDisableSelftest(args);
    throwError(kSchedArgument);
}

int ControllerRindle::schedAddRebuildTask(std::istream& args) {
    int day = letterNumber(args, 'd', 0, kLastDay);
    int hour = letterNumber(args, 'h', 0, kLastHour);
    int hours = letterNumber(args, 't', 1, kMostHours);
    if (!atEnd(args)) throwError(kSchedArgument);
    return addRebuildTask(day, hour, hours);
}

int ControllerRindle::schedAddVerifyTask(std::istream& args) {
    int day = letterNumber(args, 'd', 0, kLastDay);
    int hour = letterNumber(args, 'h', 0, kLastHour);
    int hours = letterNumber(args, 't', 1, kMostHours);
    if (!atEnd(args)) throwError(kSchedArgument);
    return addVerifyTask(day, hour, hours);
}

int ControllerRindle::schedAddSelftestTask(std::istream& args) {
    int day = letterNumber(args, 'd', 0, kLastDay);
    int hour = letterNumber(args, 'h', 0, kLastHour);
    if (!atEnd(args)) throwError(kSchedArgument);
    return addSelftestTask(day, hour);
}

namespace {

// remove <slot>: a number 1..7 and nothing after it.
int removedSlot(std::istream& args) {
    int slot = 0;
    if (!readNumber(args, 1, schedule::kSlots, &slot)) throw VK_Exception(kBadSlot);
    if (!ControllerRindle::atEnd(args)) throw VK_Exception(kSchedArgument);
    return slot;
}

}  // namespace

int ControllerRindle::schedRemoveRebuildTask(std::istream& args) {
    return removeRebuildTask(removedSlot(args));
}

int ControllerRindle::schedRemoveVerifyTask(std::istream& args) {
    return removeVerifyTask(removedSlot(args));
}

int ControllerRindle::schedRemoveSelftestTask(std::istream& args) {
    return removeSelftestTask(removedSlot(args));
}

int ControllerRindle::schedEnableSelftest(std::istream& args) {
    SelftestWords task = selftestTask(args, "enable");
    std::cout << task.progress << std::flush;
    return enableSelftestTasks(args, task.bits);
}

int ControllerRindle::schedDisableSelftest(std::istream& args) {
    SelftestWords task = selftestTask(args, "disable");
    std::cout << task.progress << std::flush;
    return disableSelftestTasks(args, task.bits);
}

void ControllerRindle::printBasicVerifyWarning(const char* change) {
    std::cout << "WARNING: A background verify task " << change << " the schedule,\n"
              << "however, this operation is associated with Advanced Verify only,\n"
              << "and not Basic Verify.\n"
              << std::endl;
}

// add <kind>=day:hour:hours (selftest: day:hour). The hour and the hours are
// checked before the day word.
int ControllerRindle::addScheduleTask(const std::string& when, const std::string& kind, bool) {
    if (when.empty()) throwError(kBadSlot);
    std::string words = when;
    for (char& c : words)
        if (c == ':') c = ' ';
    std::istringstream in(words);
    std::string dayWord;
    in >> dayWord;
    int hour = 0, hours = 0;
    if (!readNumber(in, 0, kLastHour, &hour)) throwError(kBadTime);
    const bool timed = kind != "selftest";
    if (timed && !readNumber(in, 1, kMostHours, &hours)) throwError(kBadTime);
    if (!atEnd(in)) throwError(kSchedArgument);
    if (kind == "rebuild") return addRebuildTask(parseDay(dayWord), hour, hours);
    if (kind == "verify") {
        if (verifyIsBasic()) printBasicVerifyWarning("will be added to");
        return addVerifyTask(parseDay(dayWord), hour, hours);
    }
    if (kind == "selftest") return addSelftestTask(parseDay(dayWord), hour);
    return 0;
}

int ControllerRindle::deleteScheduleTask(int slot, const std::string& kind) {
    if (slot < 1 || slot > schedule::kSlots) throwError(kBadSlot);
    if (kind == "rebuild") return removeRebuildTask(slot);
    if (kind == "selftest") return removeSelftestTask(slot);
    if (kind == "verify") {
        if (verifyIsBasic()) printBasicVerifyWarning("may be deleted from");
        return removeVerifyTask(slot);
    }
    return 0;
}
