/*
 * Builds the one Shell and provides the output services the command objects share: fixed-width
 * table cells, capacity text from a block count, old-style unit type and status texts, and a
 * yes/no prompt. The constructor reads the environment switches and then, in order, creates the
 * Help pages, replaces the process-wide management log and points g_actionLog at it, reads the
 * host name and builds the focus from its short form. The three services that write into a
 * caller's buffer return -1 for a null buffer and 0 otherwise, and their snprintf calls are
 * bounded by the size constants in shell.h.
 */
#include "vk_cli/shell/shell.h"

#include <sys/utsname.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/unit_type_texts.h"

Shell* g_shell = nullptr;

namespace {

constexpr int kFailedToInstantiate = 21;

// Owner of the process's management log: it outlives every Shell, and a
// later Shell (a test builds several) replaces it.
std::unique_ptr<ActionLog>& actionLogSlot() {
    static std::unique_ptr<ActionLog> slot;
    return slot;
}

std::string padded(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string getManagementLogPath() {
    return std::string("/var/log/") + "vk_mgmt.log";
}

std::string getOsVersion() {
    struct utsname names = {};
    // When uname fails the text is "Linux " alone, with no release after it.
    if (vk::sys::os().uname(&names) != 0) return "Linux ";
    return std::string("Linux ") + names.release;
}

Shell::Shell() {
    newOutputStyle = !environmentSays("VK_CLI_STYLE", "OLD");
    newInputStyle = !environmentSays("VK_CLI_INPUT_STYLE", "OLD");
    logEnabled = !environmentSays("VK_CLI_LOG", "OFF");
    logPath = getManagementLogPath();
    try {
        help = std::make_unique<Help>();
    } catch (const std::bad_alloc&) {
        throw VK_Exception(kFailedToInstantiate);
    }
    try {
        // Assigning to the slot destroys the log that an earlier Shell created, so g_actionLog
        // must be taken again from the new one below.
        actionLogSlot() = std::make_unique<ActionLog>("CLI", logPath, logEnabled);
    } catch (const std::bad_alloc&) {
        throw VK_Exception(kFailedToInstantiate);
    }
    g_actionLog = actionLogSlot().get();
    // This must run before the focus is built from the short name; a failing gethostname throws
    // here, and the Shell is not constructed.
    readHostName();
    focus = "//" + getHostName(true);
}

Shell::~Shell() {}

void Shell::readHostName() {
    char buf[256] = {};
    if (vk::sys::os().gethostname(buf, sizeof buf) != 0) throw VK_Exception(strerror(errno));
    // gethostname need not terminate a name that it truncates, so the last byte is forced to zero.
    buf[sizeof buf - 1] = '\0';
    hostName = buf;
    std::string shortName = hostName.substr(0, hostName.find('.'));
    // An empty name, or a short name holding a blank or tab, falls back to "localhost": "my
    // host.lan" becomes "localhost".
    if (hostName.empty() || shortName.find_first_of(" \t") != std::string::npos)
        hostName = "localhost";
}

std::string Shell::getHostName(bool shortForm) const {
    return shortForm ? hostName.substr(0, hostName.find('.')) : hostName;
}

std::string Shell::padText(const char* text, int width) {
    return padString(text ? text : "", width);
}

std::string Shell::padString(const std::string& text, int width) {
    // Cut text keeps width - 1 characters plus a blank, so "ABCDEF" at width 4 gives "ABC "; a
    // width of 1 or less gives a single blank.
    if (static_cast<int>(text.size()) > width)
        return text.substr(0, width > 1 ? width - 1 : 0) + ' ';
    return padded(text, width);
}

std::string Shell::padInt(int value, int width) {
    return padded(std::to_string(value), width);
}

std::string Shell::padUnsigned(unsigned value, int width) {
    return padded(std::to_string(value), width);
}

std::string Shell::padUInt64(uint64_t value, int width) {
    return padded(std::to_string(value), width);
}

int Shell::formatCapacity(uint64_t blocks, char* out) {
    if (out == nullptr) return -1;
    const uint64_t bytes = blocks * 512;
    uint64_t unit = uint64_t{1} << 20;
    const char* unitName = "MB";
    if (bytes >= (uint64_t{1} << 40)) {
        unit = uint64_t{1} << 40;
        unitName = "TB";
    } else if (bytes >= (uint64_t{1} << 30)) {
        unit = uint64_t{1} << 30;
        unitName = "GB";
    }
    // Rounds to two decimals through thousandths. For 1.5 GiB: whole 1, thousandths 500, giving
    // "1.50 GB". Thousandths of 125 round up to 135 and print as 13; thousandths of 996 become
    // 1006, which carries into the whole part with hundredths 0.
    uint64_t whole = bytes / unit;
    uint64_t thousandths = (bytes % unit) * 1000 / unit;
    if (thousandths % 10 >= 5) thousandths += 10;
    uint64_t hundredths;
    if (thousandths > 999) {
        whole += 1;
        hundredths = 0;
    } else {
        hundredths = thousandths / 10;
    }
    snprintf(out, kCapacityTextSize, "%d.%02d %s", static_cast<int>(whole),
             static_cast<int>(hundredths), unitName);
    return 0;
}

int Shell::getLegacyUnitTypeText(unsigned type, char* out) {
    if (out == nullptr) return -1;
    // A type with no row in the shared table prints "UNKNOWN".
    const shell_text::UnitTypeRow* row = shell_text::unitTypeRow(long(type));
    snprintf(out, kLegacyUnitTypeTextSize, "%s", row ? row->legacy : "UNKNOWN");
    return 0;
}

int Shell::getLegacyUnitStatusText(unsigned status, char* out) {
    if (out == nullptr) return -1;
    struct Row {
        uint8_t status;
        const char* text;
    };
    static const Row kRows[] = {
        {vk::kUnitInoperable, "INOPERABLE"},
        {vk::kUnitMigrating, "MIGRATING"},
        {vk::kUnitRebuilding, "REBUILDING"},
        {vk::kUnitDegraded, "DEGRADED"},
        {vk::kUnitInitializing, "INITIALIZING"},
        {vk::kUnitVerifying, "VERIFYING"},
        {vk::kUnitOk, "OK"},
    };
    const char* text = "UNKNOWN MODE";
    // Only the low byte of status is compared. A value matching no row keeps "UNKNOWN MODE", and
    // if two rows shared a value, the later row's text would win.
    for (const Row& row : kRows)
        if (row.status == (status & 0xFF)) text = row.text;
    snprintf(out, kLegacyUnitStatusTextSize, "%s", text);
    return 0;
}

bool Shell::confirm(std::stringstream& warning) {
    return askYesNo(warning.str());
}

bool Shell::askYesNo(const std::string& warning) {
    std::string answer;
    // Any answer other than y, yes, n or no, after lower-casing, repeats both the warning and the
    // question.
    while (answer != "y" && answer != "yes") {
        std::cout << warning << std::endl;
        std::cout << "Do you want to continue ? Y|N [N]: " << std::flush;
        // A whole line, however long: no rest of it can become the next answer.
        if (!std::getline(std::cin, answer)) answer.clear();
        // The end of input clears the answer, and an empty answer counts as n, so a closed input
        // aborts the command instead of looping.
        if (answer.empty()) answer = "n";
        lowerCaseWord(answer);
        if (answer == "n" || answer == "no") {
            std::cout << "The command is aborted." << std::endl;
            return false;
        }
    }
    return true;
}

void Shell::lowerCaseWord(std::string& word) {
    auto lower = [](char c) {
        // The cast to unsigned char keeps tolower defined for characters with a negative char
        // value.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    if (word.size() >= 2 && (word[0] == 'f' || word[0] == 'F') &&
        (word[1] == 'w' || word[1] == 'W')) {
        word[0] = 'f';
        word[1] = 'w';
        return;
    }
    for (char& c : word) c = lower(c);
}

void Shell::replaceWithBlanks(std::string& text, char c) {
    for (char& ch : text)
        if (ch == c) ch = ' ';
}
