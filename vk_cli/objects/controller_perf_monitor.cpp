// The drive performance monitor of the newer controllers: switching it on
// and off, its configuration, and the statistics tables over all ports (the
// rows are the ports' own).
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"

namespace {

using cmdwords::atEnd;
using cmdwords::valueOf;

constexpr int kSetArgument = 14;    // "Invalid argument in set command."
constexpr int kShowArgument = 56;   // "Invalid argument in show command."
constexpr int kInvalidType = 146;   // "Invalid performance statistics type in command."
constexpr int kNotSupported = 149;  // "Feature not supported."
// The monitor exists from family 6 on.
constexpr int kLastFamilyWithoutMonitor = 5;
constexpr int kDriveStatsRule = 72;

// The whole command line the stream holds, words already read included.
std::string wholeText(std::istream& args) {
    // Only string streams expose their text. Any other stream gives an empty string, which makes
    // the type= check in showPerformanceStats throw kShowArgument.
    if (auto* line = dynamic_cast<std::stringstream*>(&args)) return line->str();
    if (auto* line = dynamic_cast<std::istringstream*>(&args)) return line->str();
    return "";
}

}  // namespace

void Controller::showPerformanceStats(std::istream& args) {
    if (family <= kLastFamilyWithoutMonitor) throwError(kNotSupported);
    // With no argument, "none" selects the configuration followed by the instantaneous table.
    std::string type = "none";
    if (!atEnd(args)) {
        std::string word;
        args >> word;
        // The search covers the stream's whole line and not only the word just read, so it passes
        // if type= appears anywhere in it. The type itself is still taken from that word by
        // valueOf.
        if (wholeText(args).find("type=") == std::string::npos) throwError(kShowArgument);
        type = valueOf(word);
    }
    // The extended table needs the support query to succeed and report exactly 1; otherwise
    // kNotSupported is thrown. This path prints no configuration.
    if (type == "ext") {
        int32_t supported = 0;
        if (vk::api_is_ext_drive_stats_supported(handle, &supported) != 0 || supported != 1)
            throwError(kNotSupported);
        showExtendedStats();
    } else if (type == "inst" || type == "ra" || type == "none") {
        std::cout << "Drive Performance Monitor Configuration for /" << name << " ...\n";
        // If the state or configuration read fails, its message has already been printed, and the
        // statistics table is skipped without raising an error.
        if (showPerformanceMonitorConfig() != 0) return;
        if (type == "ra")
            showRunningAverageStats();
        else
            showInstantaneousStats();
    } else {
        throwError(kInvalidType);
    }
}

// Returns -1 after printing a failure message when either read fails, and 0 after printing the
// state and configuration.
int Controller::showPerformanceMonitorConfig() {
    std::cout << "Performance Monitor: " << std::flush;
    uint8_t state = 0;
    if (vk::api_get_controller_perf_monitor(handle, &state) != 0) {
        std::cout << "...API pmstat enable state interface failed." << std::endl;
        return -1;
    }
    std::cout << (state != 0 ? "ON" : "OFF") << std::endl;
    vk::ApiPerfMonitorConfig config{};
    if (vk::api_get_controller_perf_monitor_config(handle, &config) != 0) {
        std::cout << "API pmstat config interface failed." << std::endl;
        return -1;
    }
    // The version is widened to unsigned so that it prints as a number; the capability line
    // appears only when it is nonzero.
    std::cout << "Version: " << unsigned(config.version) << "\n";
    if (config.capability != 0) std::cout << "Capability: " << config.capability << "\n";
    std::cout << "Max commands for averaging: " << config.max_commands << "\n"
              << "Max latency commands to save: " << config.max_long_commands << std::endl;
    return 0;
}

// Returns -1 without touching config for families up to kFamilyTarsis; a failing read throws
// instead of returning.
int Controller::getPerformanceMonitorConfig(vk::ApiPerfMonitorConfig* config) {
    if (family <= vk::kFamilyTarsis) return -1;
    if (vk::api_get_controller_perf_monitor_config(handle, config) != 0) throwApiError();
    return 0;
}

void Controller::setPerformanceMonitor(std::istream& args, const std::string& word) {
    std::string value = valueOf(word);
    // The family check comes before the argument checks, so an unsupported family reports
    // kNotSupported even when the arguments are bad.
    if (family <= kLastFamilyWithoutMonitor) throwError(kNotSupported);
    // Any word after the setting refuses the command, as does a value other than on or off.
    if (!atEnd(args)) throwError(kSetArgument);
    if (value != "on" && value != "off") throwError(kSetArgument);
    std::cout << "Setting Drive Performance Monitoring on /" << name << " to [" << value << "]"
              << std::flush;
    // On selects the enable call and off the disable call; the request line stays open until the
    // result is known.
    int result = value == "on" ? vk::api_enable_controller_perf_monitor(handle)
                               : vk::api_disable_controller_perf_monitor(handle);
    if (result != 0) {
        // A refused switch fails the command, so that scripts see it.
        std::cout << " ... Failed." << std::endl;
        throwApiError();
    }
    std::cout << " ... Done." << std::endl;
}

// This header is printed once before the rows of both the instantaneous and running-average
// tables.
void Controller::printDriveStatsHeader() {
    std::cout << "\n"
              << "                               Queue           Xfer         Resp\n"
              << "Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)\n"
              << std::string(kDriveStatsRule, '-') << std::endl;
}

void Controller::printExtendedStatsHeader() {
    std::cout << "\n"
              << "                  Sectors                            Commands           \n"
              << "       -----------------------------  ---------------------------------------  \n"
              << "Port   Read      Write     Write-FUA  Read      Write     Write-FUA  Flush\n"
              << "------------------------------------------------------------------------------\n"
              << std::flush;
}

// The ports in the order of their numbers, as many as the map holds.
template <typename Row>
static void forEachPort(const std::map<std::string, Port*>& ports, Row row) {
    // Ports are looked up as p0 through p(size-1), and a missing key is skipped. For example, keys
    // p0 and p2 give a size of 2, so only p0 is visited.
    for (size_t i = 0; i < ports.size(); ++i) {
        auto it = ports.find("p" + std::to_string(i));
        if (it != ports.end()) row(*it->second);
    }
}

void Controller::showInstantaneousStats() {
    std::cout << "Requested data: Instantaneous Drive Statistics" << std::endl;
    printDriveStatsHeader();
    // Each row is printed by the port itself, in port-number order after the shared header.
    forEachPort(ports, [](Port& p) { p.showInstantaneousStats(false); });
}

void Controller::showRunningAverageStats() {
    std::cout << "Requested data: Running Average Drive Statistics" << std::endl;
    printDriveStatsHeader();
    forEachPort(ports, [](Port& p) { p.showRunningAverageStats(false, vk::kStatsCurrent); });
}

void Controller::showExtendedStats() {
    // Unlike the other two tables, this one names the controller as /c plus its number instead of
    // its name.
    std::cout << "Extended Drive Statistics for /c" << number << " ...\n";
    printExtendedStatsHeader();
    forEachPort(ports, [](Port& p) { p.showExtendedStats(false); });
}
