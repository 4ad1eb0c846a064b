// Controller maintenance: media scan, commit and the background task rates.
#include <iostream>
#include <string>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/action_log.h"

namespace {

constexpr int kMaintArgument = 16;  // "Invalid argument in maint command."
constexpr int kRefused = 24;        // "Invalid operation(s) for the specified controller."
constexpr int kInvalidSyntax = 32;  // "Invalid controller command syntax."
constexpr int kBadRate = 150;       // "Rate input must be numeric and in the range of [1..5]."
constexpr int kTarsisFamily = 3;
constexpr unsigned kMaxRate = 5;

struct RateLabels {
    const char* rebuild;
    const char* verify;
};
// The table is indexed by rate - 1, so rate 3 selects the third row; readRate keeps the rate in
// 1..5, which keeps the index within the five rows.
const RateLabels kRateLabels[] = {
    {"[1] (Fastest I/O)", "[1] (Fastest I/O)"},
    {"[2] (Faster I/O)", "[2] (Faster I/O)"},
    {"[3] (Balanced Rebuild and I/O)", "[3] (Balanced Verify and I/O)"},
    {"[4] (Faster Rebuild)", "[4] (Faster Verify)"},
    {"[5] (Fastest Rebuild)", "[5] (Fastest Verify)"},
};

// The rate: an unsigned number read from the stream ("003" and "+3" are 3),
// 1..5. Anything after the number is ignored ("3x" is 3).
unsigned readRate(std::istream& args) {
    unsigned rate = 0;
    // A failed read, 0 and anything above 5 all throw kBadRate before any output is printed.
    if (!(args >> rate) || rate == 0 || rate > kMaxRate) throw VK_Exception(kBadRate);
    return rate;
}

// The warning is printed only when the rate is 1, the library reports task mode support as exactly
// 1, and the rebuild or verify mode read back is 1. The status of both reads is ignored, so a read
// that writes nothing leaves 0 and no warning.
void warnIfLowLatency(vk::ApiHandle handle, unsigned rate, bool verify) {
    if (rate != 1) return;
    int32_t supported = 0;
    uint8_t mode = 0;
    vk::api_is_task_mode_supported(handle, &supported);
    if (supported != 1) return;
    if (verify)
        vk::api_get_controller_verify_mode(handle, &mode);
    else
        vk::api_get_controller_rebuild_mode(handle, &mode);
    if (mode != 1) return;
    std::cout << "\nWARNING: For the background task, settings of mode to 'low latency'\n"
                 "and rate=1 (fastest IO; slowest rebuild) may cause the task to never\n"
                 "complete if host I/O is active.\n\n";
}

}  // namespace

// Exactly one word is accepted, start or stop. A missing word reads as empty, and any further word
// also throws kMaintArgument, so mediaScan runs only with a valid action.
int Controller::mediaScanCommand(std::istream& args) {
    std::string word;
    args >> word;
    if (word != "start" && word != "stop") throwError(kMaintArgument);
    std::string extra;
    if (args >> extra) throwError(kMaintArgument);
    return mediaScan(word);
}

int Controller::mediaScan(const std::string& action) {
    // Only family 3 supports the scan; other families throw kRefused before anything is printed.
    if (family != kTarsisFamily) throwError(kRefused);
    int32_t (*request)(vk::ApiHandle) = nullptr;
    if (action == "start") {
        std::cout << "Sending MediaScan-Start request to /" << number << " ... " << std::flush;
        request = vk::api_start_controller_media_scan;
    } else if (action == "stop") {
        std::cout << "Sending MediaScan-Stop request to /" << number << " ... " << std::flush;
        request = vk::api_stop_controller_media_scan;
    } else {
        // This is reached only when mediaScan is called directly with another word, because
        // mediaScanCommand passes only start or stop.
        throwError(kInvalidSyntax);
    }
    // The request line is flushed before the call, so it shows while the request runs; on failure
    // the line is closed with "Failed." before the error is thrown.
    if (request(handle) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done.\n" << std::endl;
    return 0;
}

int Controller::commit() {
    std::cout << "Committing transactions on controller /c" << number << " ..." << std::flush;
    // The same pattern applies: the open line is completed with "Failed." or "Done." depending on
    // the library status.
    if (vk::api_commit_controller(handle) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done.\n" << std::endl;
    return 0;
}

// Unlike setVerifyRate, this has no family check, so every family may set the rebuild rate.
int Controller::setRebuildRate(std::istream& args) {
    unsigned rate = readRate(args);
    // The warning is printed before the change is sent, so it appears even when the change then
    // fails.
    warnIfLowLatency(handle, rate, false);
    std::cout << "Setting Rebuild task rate on /" << name << " to " << kRateLabels[rate - 1].rebuild
              << std::flush;
    int value = static_cast<int>(rate);
    // The change goes through g_actionLog and not straight to the library, with the rate passed as
    // an int by address.
    if (g_actionLog->setRebuildRate(handle, &value) != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
    return 0;
}

int Controller::setVerifyRate(std::istream& args) {
    // The verify rate needs a family above 3, and the check comes before the rate is read, so
    // lower families get kRefused even for a bad rate.
    if (family <= kTarsisFamily) throwError(kRefused);
    unsigned rate = readRate(args);
    warnIfLowLatency(handle, rate, true);
    std::cout << "Setting Verify task rate on /" << name << " to " << kRateLabels[rate - 1].verify
              << std::flush;
    int value = static_cast<int>(rate);
    if (g_actionLog->setVerifyRate(handle, &value) != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
    return 0;
}
