// The set keywords of the schedule: rebuild=, verify= and selftest=, with
// the task rates, the schedule switches, basic verify and its preferred
// weekly start, and the selftest tasks.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "vk_cli/access/api/schedules.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/schedule_text.h"
#include "vk_cli/shell/action_log.h"

namespace {

constexpr int kSetArgument = 14;      // "Invalid argument in set command."
constexpr int kSchedArgument = 17;    // "Invalid argument in sched command."
constexpr int kBadTime = 49;          // a task time that cannot be read
constexpr int kBadSetRebuild = 63;    // "Invalid set rebuild command."
constexpr int kBadSetVerify = 64;     // "Invalid set verify command."
constexpr int kBadSetSelftest = 65;   // "Invalid set selftest command."
constexpr int kNoBasicVerify = 148;   // "Basic/Advanced Verify not supported."
constexpr int kRateNotNumeric = 150;  // "Rate input must be numeric and in the range of [1..5]."
constexpr int kDefaultBasicStart = 8641;  // Saturday 00:01
constexpr int kLastHour = 23;
constexpr uint16_t kAllSelftests = 3, kUdma = 1, kSmart = 2;

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A rate value: digits only and the last word of the command; the rate
// setter checks its range.
bool isRate(const std::string& value, std::istream& rest) {
    if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0]))) return false;
    if (!isDigits(value)) throw VK_Exception(kRateNotNumeric);
    if (!ControllerRindle::atEnd(rest)) throw VK_Exception(kSetArgument);
    return true;
}

}  // namespace

int ControllerRindle::setRebuild(std::istream& rest, const std::string& word) {
    std::string value = valueOf(word);
    if (isRate(value, rest)) {
        std::istringstream rate(value);
        return setRebuildRate(rate);
    }
    if (value == "enable") return enableRebuildSchedule(rest);
    if (value == "disable") return disableRebuildSchedule(rest);
    throwError(kBadSetRebuild);
}

int ControllerRindle::setVerify(std::istream& rest, const std::string& word) {
    std::string value = valueOf(word);
    if (isRate(value, rest)) {
        std::istringstream rate(value);
        return setVerifyRate(rate);
    }
    if (basicVerifySupported == 1) {
        if (value == "advanced" || value == "enable") return enableVerifySchedule(rest);
        if (value == "basic") return setBasicVerify(rest);
        if (value == "disable") return disableVerifySchedule(rest);
        throwError(kBadSetVerify);
    }
    if (value == "enable") return enableVerifySchedule(rest);
    if (value == "disable") return disableVerifySchedule(rest);
    if (value == "basic" || value == "advanced") throwError(kNoBasicVerify);
    throwError(kBadSetVerify);
}

// verify=basic [pref=day:hour]: switches to basic verify and writes its
// preferred weekly start.
int ControllerRindle::setBasicVerify(std::istream& rest) {
    int day = 6;
    std::string hourText = "12";
    int start = kDefaultBasicStart;
    bool byDefault = true;
    if (!atEnd(rest)) {
        std::string word;
        rest >> word;
        if (word.find("pref=") == std::string::npos) throwError(kBadSetVerify);
        std::string value = valueOf(word);
        size_t colon = value.rfind(':');
        if (value.size() == 4 || colon == std::string::npos || colon > 4) throwError(kBadSetVerify);
        for (char& c : value)
            if (c == ':') c = ' ';
        std::istringstream parts(value);
        std::string dayWord;
        hourText.clear();
        parts >> dayWord >> hourText;
        day = parseDay(dayWord);
        byDefault = false;
    }
    // At most two digits after leading zeros keeps the number small.
    size_t first = hourText.find_first_not_of('0');
    if (!isDigits(hourText) || (first != std::string::npos && hourText.size() - first > 2))
        throwError(kBadTime);
    int hour = std::stoi(hourText.substr(first == std::string::npos ? hourText.size() - 1 : first));
    if (hour > kLastHour) throwError(kBadTime);
    if (!byDefault) start = schedule::startOf(day, hour);
    if (!atEnd(rest)) throwError(kSchedArgument);

    if (g_actionLog->disableVerifySchedule(handle) != 0) throwApiError();
    std::cout << "Setting /c" << number << " basic verify preferred time to [" << std::flush;
    if (vk::api_set_controller_verify_start(handle, start) != 0) throwApiError();
    // The default start is 00:01 on Saturday, shown as midnight.
    char text[32];
    snprintf(text, sizeof text, "%d:00%s] ... Done.", schedule::hour12(hour),
             !byDefault && schedule::isAfternoon(hour) ? "PM" : "AM");
    std::cout << schedule::dayName(day) << ", " << text << std::endl;
    return 0;
}

int ControllerRindle::setSelftest(std::istream& rest, const std::string& word) {
    std::string value = valueOf(word);
    uint16_t bits = kAllSelftests;
    std::string task;
    if (rest >> task) {
        if (task.find("task=") == std::string::npos) throwError(kBadSetSelftest);
        std::string name = valueOf(task);
        if (name == "udma")
            bits = kUdma;
        else if (name == "smart")
            bits = kSmart;
        else
            throwError(kBadSetSelftest);
    }
    const char* which = bits == kUdma    ? "UDMA selftest"
                        : bits == kSmart ? "SMART selftest"
                                         : "all selftests";
    if (value == "enable") {
        std::cout << "Sending commands to enable " << which << " ... " << std::flush;
        return enableSelftestTasks(rest, bits);
    }
    if (value == "disable") {
        std::cout << "Sending commands to disable " << which << " ... " << std::flush;
        return disableSelftestTasks(rest, bits);
    }
    throwError(kBadSetSelftest);
}
