// show pmstat and set pmstat=clear on a drive port (dpmstat is the same
// word): which statistics table to show, and which record to clear.
#include <iostream>
#include <string>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using cmdwords::atEnd;
using cmdwords::isHelp;

constexpr int kBadSetCommand = 87;  // "Invalid port set command."
constexpr int kInvalidType = 146;   // "Invalid performance statistics type in command."
constexpr int kNotSupported = 149;  // "Feature not supported."
// Clearing needs the monitor of family 6 and above.
constexpr int kLastFamilyWithoutMonitor = 5;

// The type words of show pmstat and the type each selects.
struct TypeWord {
    const char* word;
    const char* type;
};
// Maps each accepted word to the type string that showStats dispatches on. kClearTypes accepts
// only ra, lct and ext.
const TypeWord kShowTypes[] = {
    {"type=inst", "inst"},
    {"type=ra", "ra"},
    {"type=raondisk", "raondisk"},
    {"type=lct", "lct"},
    {"type=lctondisk", "lctondisk"},
    {"type=histdata", "histdata"},
    {"type=histdataondisk", "histdataondisk"},
    {"type=ext", "ext"},
};
const TypeWord kClearTypes[] = {{"type=ra", "ra"}, {"type=lct", "lct"}, {"type=ext", "ext"}};

// A linear scan for an exact match. Returning nullptr sends the caller's if-initialiser to its
// error branch.
template <size_t N>
const char* typeOf(const TypeWord (&table)[N], const std::string& word) {
    for (const TypeWord& row : table)
        if (word == row.word) return row.type;
    return nullptr;
}

}  // namespace

// With no words, the instantaneous table is shown with its header. Words are handled one at a
// time, so "type=inst type=ra" prints two tables. An unknown word throws only after the earlier
// tables have already been printed.
void Port::showStatsCommand(std::istream& args) {
    if (atEnd(args)) {
        showStats("inst", true);
        return;
    }
    std::string word;
    while (args >> word) {
        if (isHelp(word)) {
            g_shell->getHelp()->printPortShowUsage("dpmstat");
        } else if (const char* type = typeOf(kShowTypes, word)) {
            showStats(type, true);
        } else {
            throwError(kInvalidType);
        }
    }
}

// An unrecognised type does nothing; both tables above pass only types that are listed here.
void Port::showStats(const std::string& type, bool header) {
    if (type == "inst")
        showInstantaneousStats(header);
    else if (type == "ra")
        showRunningAverageStats(header, vk::kStatsCurrent);
    else if (type == "raondisk")
        showRunningAverageStats(header, vk::kStatsOnDisk);
    else if (type == "lct")
        showLongCommandTimes(header, vk::kStatsCurrent);
    else if (type == "lctondisk")
        showLongCommandTimes(header, vk::kStatsOnDisk);
    else if (type == "histdata")
        showHistogram(header, vk::kStatsCurrent);
    else if (type == "histdataondisk")
        showHistogram(header, vk::kStatsOnDisk);
    else if (type == "ext")
        showExtendedStats(header);
}

// The family check runs before any word is looked at, so help also fails on families 5 and below.
// With no words, the running average is cleared.
void Port::clearStatsCommand(std::istream& args) {
    bool none = atEnd(args);
    if (owner->getFamily() <= kLastFamilyWithoutMonitor) throwError(kNotSupported);
    if (none) {
        clearStats("ra");
        return;
    }
    std::string word;
    while (args >> word) {
        if (isHelp(word)) {
            g_shell->getHelp()->printPortSetUsage("dpmstat");
        } else if (const char* type = typeOf(kClearTypes, word)) {
            clearStats(type);
        } else {
            throwError(kBadSetCommand);
        }
    }
}

// kind keeps kClearAverage for "ra". For "ext", support is checked first; an unsupported
// controller prints a message and returns without an error and without clearing.
void Port::clearStats(const std::string& type) {
    int32_t kind = vk::kClearAverage;
    if (type == "lct") {
        std::cout << "Clearing Drive Performance Monitor long command times data on ";
        kind = vk::kClearLongCommands;
    } else if (type == "ra") {
        std::cout << "Clearing Drive Performance Monitor running average data on";
    } else {
        int32_t supported = 0;
        if (vk::api_is_ext_drive_stats_supported(owner->getHandle(), &supported) != 0 ||
            supported != 1) {
            std::cout << " ... \nExtended drive statistics is not supported for"
                      << " this controller type/model." << std::endl;
            return;
        }
        std::cout << "Clearing Performance Monitor extended drive statistics on ";
        kind = vk::kClearExtended;
    }
    std::cout << path << " ... " << std::flush;
    // The clear always targets the current record, never the on-disk one.
    if (vk::api_clear_drive_stats(handle, kind, vk::kStatsCurrent) != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << "Done.\n";
    if (kind == vk::kClearAverage)
        std::cout << "Please note this clears the Running Average and Histogram data.\n";
    std::cout << std::flush;
}
