/*
 * Writes management log lines and builds the small texts that other log code puts into them. Each
 * append opens the path for appending, checks that it is a regular file, writes one line (the time
 * text, the name and the bracketed text), and closes the file again, so no descriptor is kept
 * between lines. log and logf reach append only while enabled is set. File, clock and local-time
 * access all go through vk::sys::os().
 */
#include "vk_cli/shell/action_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/shell/unit_type_texts.h"

ActionLog* g_actionLog = nullptr;

namespace {

// The time as ctime writes it, without the line end: "Thu Jan  8 14:03:27 2009".
std::string timeText(time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm = {};
    // A failed conversion zeroes every field, which prints as "Sun Jan   0 00:00:00 1900".
    if (!vk::sys::os().localtime(now, &tm)) tm = {};
    // The range checks keep an out-of-range field from indexing past the name tables.
    const char* day = (tm.tm_wday >= 0 && tm.tm_wday < 7) ? kDays[tm.tm_wday] : "???";
    const char* month = (tm.tm_mon >= 0 && tm.tm_mon < 12) ? kMonths[tm.tm_mon] : "???";
    char buf[64];
    // %3d pads the day of the month to three characters, so a one-digit day leaves two blanks
    // after the month, as in "Jan  8".
    snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, tm.tm_mday, tm.tm_hour,
             tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
    return buf;
}

}  // namespace

ActionLog::ActionLog(const std::string& name, const std::string& path, bool enabled)
    : name(name), path(path), enabled(enabled) {}

ActionLog::~ActionLog() {}

int ActionLog::append(const char* text) {
    vk::sys::OsSeam& os = vk::sys::os();
    // Never follow a link planted at the path, never block on a FIFO, and
    // write only into a regular file.
    int fd = os.open(path.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0640);
    struct stat st = {};
    // An fstat failure or a file that is not regular (for example a FIFO, which O_NONBLOCK kept
    // from blocking) closes the descriptor and takes the open-error path.
    if (fd >= 0 && (os.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        os.close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fprintf(stderr, "Error: Could not open file %s\n", path.c_str());
        return 1;
    }

    std::string line = timeText(os.time());
    line += ' ';
    line += name;
    line += " [";
    line += text ? text : "";
    line += "]\n";

    int result = 0;
    // A short write counts as a failure. The rest of the line is not retried, and any bytes
    // already written stay in the file.
    ssize_t n = os.write(fd, line.data(), line.size());
    if (n != static_cast<ssize_t>(line.size())) {
        fprintf(stderr, "Error: Could not write to file %s\n", path.c_str());
        result = 1;
    }
    os.close(fd);
    return result;
}

void ActionLog::log(const std::string& operationText) {
    if (enabled) append(operationText.c_str());
}

void ActionLog::logf(const char* format, ...) {
    if (!enabled) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // First pass for the size: with no buffer, vsnprintf returns the length without the
    // terminator, so a 40-character text gets a 41-byte vector. The list was copied before this
    // pass because the pass consumes args. A negative size writes nothing.
    int size = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size >= 0) {
        std::vector<char> text(static_cast<size_t>(size) + 1);
        vsnprintf(text.data(), text.size(), format, again);
        append(text.data());
    }
    va_end(again);
}

const char* ActionLog::resultText(int result) {
    return result == 0 ? "Success" : "Failed";
}

const char* ActionLog::yesNo(bool flag) {
    return flag ? "yes" : "no";
}

int ActionLog::raidTypeText(int type, char* out) {
    if (out == nullptr) return 1;
    const shell_text::UnitTypeRow* row = shell_text::unitTypeRow(type);
    // %s truncates the text to the 12-byte buffer. An unknown type code writes UNKNOWN.
    snprintf(out, kRaidTypeTextSize, "%s", row ? row->log : "UNKNOWN");
    return 0;
}

int ActionLog::stripeText(int type, int stripeCode, char* out) {
    if (out == nullptr) return 0;
    const shell_text::UnitTypeRow* row = shell_text::unitTypeRow(type);
    bool striped = row != nullptr && row->striped;
    // A code past 64 has no size that fits; it reads as no stripe at all.
    if (striped && stripeCode > 0 && stripeCode <= 64)
        snprintf(out, kStripeTextSize, "%llu",
                 static_cast<unsigned long long>(uint64_t{1} << (stripeCode - 1)));
    else
        snprintf(out, kStripeTextSize, "%s", "n/a");
    return 0;
}

int ActionLog::driveListText(const vk::ApiHandleList128& drives, char* out) {
    if (out == nullptr) return 0;
    // A count outside the record reads no handle beyond it.
    int count = drives.count;
    if (count < 0) count = 0;
    if (count > static_cast<int>(vk::ApiHandleList128::capacity))
        count = vk::ApiHandleList128::capacity;
    std::string text;
    // Only drive numbers go into the text; the controller number decoded with each one is dropped.
    // Handles for drives 0, 4 and 5 give "0 4 5". snprintf cuts off any text past 511 characters.
    for (int i = 0; i < count; ++i) {
        uint8_t controller = 0, drive = 0;
        vk::api_decode_drive_handle(drives.handles[i], &controller, &drive);
        if (!text.empty()) text += ' ';
        text += std::to_string(drive);
    }
    snprintf(out, kDriveListTextSize, "%s", text.c_str());
    return 0;
}
