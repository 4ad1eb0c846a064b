// The two background tasks of the newer families, rebuild and verify: their
// rate (1 leaves the most room for host I/O, 5 finishes the task soonest)
// and their mode (adaptive or low latency); and the diagnostic dump, which
// ends with the controller's own error log.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kBadValue = 31;    // "Invalid controller command."
constexpr int kNoFeature = 149;  // "Feature not supported."
constexpr int kBadRate = 150;    // "Rate input must be numeric and in the range of [1..5]."
constexpr int kBadMode = 159;    // "Invalid bkgd task mode input [valid: adaptive|lowlatency]."

constexpr uint8_t kAdaptive = 0, kLowLatency = 1;
constexpr int kRateItem = 1;
constexpr int kVerifyKind = 1;
constexpr size_t kRuleWidth = 74;

struct Task {
    const char* display;  // "Rebuild"
    const char* word;     // "rebuild"
    int32_t (*getRate)(vk::ApiHandle, int32_t*);
    int32_t (*getMode)(vk::ApiHandle, uint8_t*);
};
const Task kRebuild = {"Rebuild", "rebuild", vk::api_get_controller_rebuild_rate,
                       vk::api_get_controller_rebuild_mode};
const Task kVerify = {"Verify", "verify", vk::api_get_controller_verify_rate,
                      vk::api_get_controller_verify_mode};

// What follows "/cN Rebuild" for rates 1..5, short and long.
struct RateText {
    const char* longBefore;  // before the display word
    const char* longAfter;   // after it
};
const RateText kRateTexts[] = {
    {" (fastest I/O; slowest ", ")"},  // 1
    {" (faster I/O; slower ", ")"},    // 2
    {" (balanced ", " and I/O)"},      // 3
    {" (faster ", "; slower I/O)"},    // 4
    {" (fastest ", "; slowest I/O)"},  // 5
};

bool taskModesSupported(vk::ApiHandle handle, bool failIsNo) {
    int32_t supported = 0;
    if (vk::api_is_task_mode_supported(handle, &supported) != 0) {
        if (failIsNo) return false;
        Controller::throwApiError();
    }
    return supported == 1;
}

}  // namespace

void ControllerRindle::setRebuildBackgroundTask(std::istream& rest, const std::string& word,
                                                int rate) {
    setBackgroundTask(rest, word, rate, false);
}

void ControllerRindle::setVerifyBackgroundTask(std::istream& rest, const std::string& word,
                                               int rate) {
    setBackgroundTask(rest, word, rate, true);
}

void ControllerRindle::setBackgroundTask(std::istream& rest, const std::string& word, int rate,
                                         bool verify) {
    const Task& task = verify ? kVerify : kRebuild;
    if (!atEnd(rest)) throwError(kBadValue);
    std::string value = settingValue(word);
    if (rate) {
        // The range and the change itself are the rate command's.
        if (value.find_first_not_of("0123456789") != std::string::npos) throwError(kBadRate);
        std::istringstream rateWords(value);
        if (verify)
            setVerifyRate(rateWords);
        else
            setRebuildRate(rateWords);
        return;
    }
    uint8_t mode;
    if (value == "adaptive")
        mode = kAdaptive;
    else if (value == "lowlatency")
        mode = kLowLatency;
    else
        throwError(kBadMode);
    checkTaskMode(mode, task.word);
    std::cout << "Setting " << task.display << " background task mode of /" << name << " to ["
              << value << "]" << std::flush;
    int rc = verify ? g_actionLog->setVerifyMode(handle, mode)
                    : g_actionLog->setRebuildMode(handle, mode);
    if (rc != 0) throwApiError();
    std::cout << " ... Done" << std::endl;
}

void ControllerRindle::checkTaskMode(int mode, const std::string& task) {
    if (!taskModesSupported(handle, true)) throwError(kNoFeature);
    if (mode != kLowLatency) return;
    int32_t rate = 0;
    int32_t rc = task == "verify" ? vk::api_get_controller_verify_rate(handle, &rate)
                                  : vk::api_get_controller_rebuild_rate(handle, &rate);
    if (rc != 0 || rate != 1) return;
    std::cout << "\nWARNING: For the background task, setting mode to "
              << "'low latency' and\nrate=1 (fastest I/O; slowest " << task << ")"
              << " may cause the task to never\ncomplete if host"
              << " I/O is active.\n\n";
}

// A read that fails is reported as the library's error, never shown as a
// value the controller did not give.
void ControllerRindle::showBackgroundTask(int kind, int item, bool shortForm) {
    const Task& task = kind == kVerifyKind ? kVerify : kRebuild;
    const std::string start = "/" + name + " " + task.display;
    if (item == kRateItem) {
        int32_t rate = 0;
        if (task.getRate(handle, &rate) != 0) throwApiError();
        if (rate < 1 || rate > 5) return;
        const RateText& text = kRateTexts[rate - 1];
        if (shortForm)
            std::cout << start << " Rate = " << rate << "\n";
        else
            std::cout << start << " background task rate = " << rate << text.longBefore
                      << task.display << text.longAfter << "\n";
        return;
    }
    if (!taskModesSupported(handle, false)) {
        if (shortForm) return;
        throwError(kNoFeature);
    }
    uint8_t mode = 0;
    if (task.getMode(handle, &mode) != 0) throwApiError();
    std::cout << start;
    const char* label = shortForm ? " Mode = " : " background task mode = ";
    if (mode == kAdaptive) std::cout << label << "Adaptive\n";
    if (mode == kLowLatency) std::cout << label << "Low Latency\n";
}

void ControllerRindle::showDiag() {
    showDiagReport();
    showControllerLog();
}

void ControllerRindle::showControllerLog() {
    std::vector<char> buffer(vk::kControllerLogSize, '\0');
    if (g_actionLog->getControllerLog(handle, buffer.data()) != 0) throwApiError();
    // The log ends at its first NUL: the rest of the buffer is not text. It
    // comes from the controller, so it reaches the terminal as printable
    // text with its line breaks.
    std::string raw(buffer.data(), strnlen(buffer.data(), buffer.size()));
    raw = withUnixLineEnds(raw);
    const std::string text = deviceText(raw.c_str(), raw.size(), true);
    const std::string rule(kRuleWidth, '-');
    std::cout << "\n"
              << rule << "\n"
              << "//" << (g_shell ? g_shell->getHostName(false) : std::string()) << "/" << name
              << " Controller Log Information ..."
              << "\n"
              << rule << "\n"
              << "\n"
              << text << std::endl;
}
