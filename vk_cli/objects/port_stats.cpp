// The rows of a drive's performance statistics: the instantaneous and
// running-average summaries, the response-time histogram, the slowest
// commands and the extended counters. The controller prints the same rows
// for all its ports under a heading of its own.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/shell.h"

namespace {

// Tested with & in showStatsLead, showSummaryRow and showExtendedStats. A status without this bit
// counts as an empty port.
constexpr uint8_t kDriveAttached = 0x80;  // top bit of the drive status byte
// Only a status equal to this value lets the unit's status text replace the drive's in
// showStatsLead.
constexpr uint8_t kDriveOk = 255;
// Family 8 leaves empty ports out of the controller's lists.
constexpr int kLastFamilyListingEmptyPorts = 7;

// Columns.
constexpr int kName = 7, kStatus = 17, kUnit = 7;
// These are cell widths for the Shell pad helpers, in the order the summary, histogram,
// long-command and extended rows print them.
constexpr int kDepth = 8, kIops = 8, kRate = 13, kResp = 10;
constexpr int kBin = 8, kLimit = 23, kCount = 13;
constexpr int kDate = 21, kLongResp = 9, kCdbByte = 3, kNoCdb = 47;
// One width per counter, in the order of the counters array in showExtendedStats.
constexpr int kExtendedWidths[7] = {10, 10, 11, 10, 10, 11, 10};
// For example, 99999999 prints as a number, but 100000000 fills its cell with eight hashes.
constexpr uint32_t kLargestCounter = 99999999;  // wider counters show as ########
// Each of these bytes of e.cdb prints as two hex digits in a three-wide cell.
constexpr int kCdbBytes = 16;

// The upper response-time limit of bins 1 to 37 in milliseconds; bin 38
// holds everything slower.
constexpr unsigned kBinLimits[37] = {
    1,    2,    3,    4,    5,    6,    7,    8,    9,     10,  // 1-10
    20,   30,   40,   50,   60,   70,   80,   90,   100,        // 11-19
    200,  300,  400,  500,  600,  700,  800,  900,  1000,       // 20-28
    2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000,      // 29-37
};

// Formats one double into a 32-byte buffer, and snprintf cuts off anything longer. For example,
// printed("%.3f", 1.5) gives "1.500". A float argument is promoted to double.
std::string printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The calendar date and time of a command, in UTC.
std::string commandTime(uint32_t seconds) {
    // A zero stamp prints as an all-zero date instead of being converted as a calendar time.
    if (seconds == 0) return "0000-00-00 00:00:00";
    time_t t = static_cast<time_t>(seconds);
    struct tm utc {};
    char text[32] = "";
    // If gmtime_r fails, the buffer stays empty and an empty cell is printed.
    if (gmtime_r(&t, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Start and end stamps of a command; the counter may have wrapped between
// them.
uint32_t stampDifference(uint32_t start, uint32_t end) {
    // For a wrapped counter, start 4294967290 and end 5 give 4294967295 - 4294967290 + 5 = 10.
    // Without a wrap, this is a plain subtraction.
    return end < start ? 0xFFFFFFFFu - start + end : end - start;
}

// Takes the same copy argument as readAverage so that both can be passed to showSummaryRow; the
// instantaneous read ignores it.
int32_t readInstant(vk::ApiHandle drive, vk::ApiDriveStatsSummary* summary, int) {
    return vk::api_get_drive_stats_instant(drive, summary);
}

int32_t readAverage(vk::ApiHandle drive, vk::ApiDriveStatsSummary* summary, int copy) {
    return vk::api_get_drive_stats_running_average(drive, summary, copy);
}

}  // namespace

void Port::printStatsHeader() {
    std::cout << "\n"
              << "                               Queue           Xfer         Resp\n"
              << "Port   Status           Unit   Depth   IOPs    Rate(MB/s)   Time(ms)\n"
              << std::string(69, '-') << std::endl;
}

// The histogram and long-command tables put the port's name, status and unit on a line of their
// own under this heading, above their own table header.
void Port::printPortLeadHeader() {
    std::cout << "\n"
              << std::string(30, ' ') << "\n"
              << "Port   Status           Unit   \n"
              << std::string(30, '-') << std::endl;
}

void Port::printHistogramHeader() {
    std::cout << "\n\n"
              << "Bin     Response Time(ms)      IO Count\n"
              << std::string(47, '-') << "\n"
              << std::flush;
}

void Port::printLongCommandHeader() {
    std::cout << "\n\n"
              << "                     Resp\n"
              << "Date       Time      Time(ms) --------- CDB / ATA Task File (hex) -----------\n"
              << std::string(78, '-') << "\n"
              << std::flush;
}

void Port::printExtendedHeader() {
    std::cout << "\n"
              << "                  Sectors                            Commands           \n"
              << "       -----------------------------  ----------------------------------------\n"
              << "Port   Read      Write     Write-FUA  Read      Write     Write-FUA  Flush\n"
              << std::string(78, '-') << "\n"
              << std::flush;
}

// Throws if the status cannot be read. If full and the drive is not attached, it prints name,
// status and "-" and returns false. With full false, only the name column is printed and true is
// returned. Otherwise the status column shows the unit's status only for a kDriveOk drive whose
// unit text is longer than one character and not "u?". The result is false only when the unit text
// is "-".
bool Port::showStatsLead(bool full) {
    uint8_t status = 0;
    if (vk::api_get_drive_status(handle, &status) != 0) throwApiError();
    std::string statusText = Controller::getDriveStatusText(status);
    if (full && !(status & kDriveAttached)) {
        std::cout << Shell::padString(name, kName) << Shell::padString(statusText, kStatus)
                  << Shell::padText("-", kUnit);
        return false;
    }
    std::string unitText, unitStatus;
    getUnitInfo(unitText, unitStatus);
    std::cout << Shell::padString(name, kName);
    if (!full) return true;
    bool ofUnit = status == kDriveOk && unitText.size() > 1 && unitText != "u?";
    std::cout << Shell::padString(ofUnit ? unitStatus : statusText, kStatus)
              << Shell::padString(unitText, kUnit);
    return unitText != "-";
}

void Port::showInstantaneousStats(bool header) {
    showSummaryRow(header, readInstant, vk::kStatsCurrent);
}

void Port::showRunningAverageStats(bool header, int copy) {
    showSummaryRow(header, readAverage, copy);
}

// header is true for a single port and false for a row of the controller's list. In a list on a
// family above 7, a port without an attached drive prints nothing. A drive outside any unit still
// gets figures, because showStatsLead's result is ignored there. On other paths a false lead ends
// the row with four dashes.
void Port::showSummaryRow(bool header,
                          int32_t (*read)(vk::ApiHandle, vk::ApiDriveStatsSummary*, int),
                          int copy) {
    if (header) printStatsHeader();
    if (owner->getFamily() > kLastFamilyListingEmptyPorts && !header) {
        // The controller's list of a family-8 controller leaves empty ports
        // out and shows a drive of no unit with its figures.
        uint8_t status = 0;
        // A failed read is ignored; status stays 0, so the port is skipped as empty.
        vk::api_get_drive_status(handle, &status);
        if (!(status & kDriveAttached)) return;
        showStatsLead(true);
    } else if (!showStatsLead(true)) {
        std::cout << Shell::padText("-", kDepth) << Shell::padText("-", kIops)
                  << Shell::padText("-", kRate) << Shell::padText("-", kResp) << std::endl;
        return;
    }
    vk::ApiDriveStatsSummary stats{};
    // For the running average, copy chooses between the current and on-disk records; readInstant
    // ignores it.
    if (read(handle, &stats, copy) != 0) throwApiError();
    // Converts kilobytes to megabytes, so 3072 KB/s prints as 3.000.
    float megabytes = static_cast<float>(stats.kbytes_per_s) / 1024;
    std::cout << Shell::padUnsigned(stats.queue_depth, kDepth)
              << Shell::padUnsigned(stats.iops, kIops)
              << Shell::padString(printed("%.3f", megabytes), kRate)
              << Shell::padUnsigned(stats.response_ms, kResp) << std::endl;
}

// Prints bins 1 to 38, with kBinLimits[n-1] as the upper limit of bin n. For example, bin 11 shows
// 20, and bin 38 shows "10000+". The port's lead line is printed only when header is true.
void Port::showHistogram(bool header, int copy) {
    if (header) {
        printPortLeadHeader();
        showStatsLead(true);
        printHistogramHeader();
    }
    vk::ApiDriveStatsHistogram histogram{};
    if (vk::api_get_drive_stats_histogram(handle, &histogram, copy) != 0) throwApiError();
    for (int bin = 1; bin <= 38; ++bin) {
        std::string limit = bin < 38 ? std::to_string(kBinLimits[bin - 1]) : "10000+";
        std::cout << Shell::padInt(bin, kBin) << Shell::padString(limit, kLimit)
                  << Shell::padUnsigned(histogram.bins[bin - 1], kCount) << std::endl;
    }
}

// The configuration's max_long_commands sets how many rows are printed. When it is zero, nothing
// is read or printed.
void Port::showLongCommandTimes(bool header, int copy) {
    // Without a configuration (the oldest family) no command is kept.
    vk::ApiPerfMonitorConfig config{};
    owner->getPerformanceMonitorConfig(&config);
    size_t count = config.max_long_commands;
    if (count == 0) return;
    // The library reads as many entries as the configuration names, up to
    // its own limit: room for the larger of the two.
    std::vector<vk::ApiLongCommandRecord> entries(std::max<size_t>(count, vk::kMaxStatsEntries),
                                                  vk::ApiLongCommandRecord{});
    // Only the first count entries are printed, even when the buffer is larger.
    if (vk::api_get_drive_stats_long_commands(handle, entries.data(), copy) != 0) throwApiError();
    bool withCommands = false;
    if (header) {
        printPortLeadHeader();
        // withCommands can become true only when header is true. In the controller's list it stays
        // false, so each row shows the date followed by dashes.
        withCommands = showStatsLead(true);
        printLongCommandHeader();
    }
    for (size_t i = 0; i < count; ++i) {
        const vk::ApiLongCommandRecord& e = entries[i];
        std::cout << Shell::padString(commandTime(e.timestamp), kDate);
        if (withCommands) {
            // Converts microseconds to milliseconds, so a difference of 2500 prints as "02.500"
            // under %06.3f.
            float ms = static_cast<float>(stampDifference(e.start_us, e.end_us)) / 1000;
            std::cout << Shell::padString(printed("%06.3f", ms), kLongResp);
            for (int b = 0; b < kCdbBytes; ++b) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", e.cdb[b]);
                std::cout << Shell::padText(hex, kCdbByte);
            }
        } else {
            std::cout << Shell::padText("-", kLongResp) << Shell::padText("-", kNoCdb);
        }
        std::cout << std::endl;
    }
}

// Support is checked against the controller's handle, and an unsupported controller gets a message
// rather than an error. A failed status read leaves 0, so in a list on a family above 7 the port
// is skipped. showStatsLead(false) prints only the name but still throws if the status read fails.
void Port::showExtendedStats(bool header) {
    int32_t supported = 0;
    if (vk::api_is_ext_drive_stats_supported(owner->getHandle(), &supported) != 0 ||
        supported != 1) {
        std::cout << "Extended drive statistics is not supported for this"
                  << " controller type/model.\n";
        return;
    }
    uint8_t status = 0;
    vk::api_get_drive_status(handle, &status);
    if (header)
        printExtendedHeader();
    else if (owner->getFamily() > kLastFamilyListingEmptyPorts && !(status & kDriveAttached))
        return;
    showStatsLead(false);
    vk::ApiExtDriveStats stats{};
    if (vk::api_get_drive_stats_extended(handle, &stats) != 0) throwApiError();
    const uint32_t counters[7] = {stats.sectors_read,        stats.sectors_written,
                                  stats.sectors_written_fua, stats.read_commands,
                                  stats.write_commands,      stats.write_commands_fua,
                                  stats.flush_commands};
    // Each counter is printed at its own width, and any value above kLargestCounter is shown as
    // hashes.
    for (int i = 0; i < 7; ++i)
        std::cout << (counters[i] > kLargestCounter
                          ? Shell::padText("########", kExtendedWidths[i])
                          : Shell::padUnsigned(counters[i], kExtendedWidths[i]));
    std::cout << std::endl;
}
