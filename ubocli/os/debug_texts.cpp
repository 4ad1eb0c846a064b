/*
 * Turns numeric codes from the library, the fcntl interface and the FIB wire format into fixed
 * texts for the debug log. The indexed tables share one bounds-checked helper that answers
 * "unknown" for an out-of-range code or an empty slot; fcntl and seek names come from switch
 * statements on the system constants. The FIB detail reads 32-bit words from a container FIB's
 * data, and the time text formats a broken-down local time. Returned texts are literals, except
 * the FIB detail, which lives in a per-thread buffer, and the mode and time texts, which fill the
 * caller's buffer.
 */
#include "ubocli/os/debug_texts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr uint16_t kFibContainerCommand = 500;
constexpr uint8_t kStructTFib = 1;
// FibDetailText tells the two kinds of container FIB apart by these exact header sizes and nothing
// else.
constexpr uint16_t kSizeContainerRequest = 464;
constexpr uint16_t kSizeNameServe = 12;
constexpr int32_t kVmNameServe = 1;

// Null slots count as missing, as do negative codes. Example: AvailabilityText(0) and
// CtrUsageText(15) both give "unknown".
const char* fromTable(const char* const* names, size_t count, int32_t code) {
    return code >= 0 && static_cast<size_t>(code) < count && names[code] ? names[code] : "unknown";
}

// The table's size comes from the array type, so the count can never disagree with the table.
template <size_t N>
const char* fromTable(const char* const (&names)[N], int32_t code) {
    return fromTable(names, N, code);
}

// Copies 4 bytes starting at offset 4 × index, so the data needs no alignment. The value is read
// in host byte order; word 1 is bytes 4 to 7.
int32_t dataWord(const ORV_FIB& fib, size_t index) {
    int32_t w;
    std::memcpy(&w, fib.data + 4 * index, sizeof w);
    return w;
}

}  // namespace

const char* AccessTypeText(int32_t accessType) {
    static const char* const names[] = {"ORV_ACC_READ_ONLY",       "ORV_ACC_READ_WRITE",
                                        "ORV_ACC_LL_READ_ONLY",    "ORV_ACC_LL_READ_WRITE",
                                        "ORV_ACC_SNAPSHOT",        "ORV_ACC_LL_SNAPSHOT",
                                        "ORV_ACC_UTILITY",         "ORV_ACC_UNKNOWN",
                                        "ORV_QAZ_CLUSTER_MANAGER", "ORV_QAZ_LL_CLUSTER_MANAGER"};
    // Ten names, so 10 and above, or any negative value, print "unknown".
    return fromTable(names, accessType);
}

const char* AvailabilityText(int32_t availability) {
    static const char* const names[] = {nullptr, "ORV_AVL_UNKNOWN", "ORV_AVL_READ_ONLY",
                                        "ORV_AVL_READ_WRITE"};
    return fromTable(names, availability);
}

const char* CtrUsageText(int32_t usage) {
    static const char* const names[] = {
        "ORV_CU_NONE",        "ORV_CU_RESERVED1", "ORV_CU_MULTI_PARTTN",  "ORV_CU_NOT_AVAILABLE",
        "ORV_CU_UNKNOWN",     "ORV_CU_RESERVED2", "ORV_CU_SNAPSHOT_DEAD", "ORV_CU_NTFS",
        "ORV_CU_FAT",         "ORV_CU_HPFS",      "ORV_CU_BUSY",          "ORV_CU_NETWARE",
        "ORV_CU_UX_VALID",    "ORV_CU_UX_OPEN",   "ORV_CU_UX_DELETED",    nullptr,
        "ORV_CU_UX_UNMAPPED", "ORV_CU_UX_UNKNOWN"};
    return fromTable(names, usage);
}

// By the system's own symbols, so that the names follow whatever values the
// build's fcntl uses.
const char* FcntlCmdText(int32_t cmd) {
    switch (cmd) {
        case F_GETLK:
            return "F_GETLK";
        case F_SETLK:
            return "F_SETLK";
        default:
            return "unknown";
    }
}

const char* FcntlLockTypeText(int32_t type) {
    switch (type) {
        case F_RDLCK:
            return "F_RDLCK";
        case F_WRLCK:
            return "F_WRLCK";
        case F_UNLCK:
            return "F_UNLCK";
        default:
            return "unknown";
    }
}

const char* SeekWhenceText(int32_t whence) {
    switch (whence) {
        case SEEK_SET:
            return "SEEK_SET";
        case SEEK_CUR:
            return "SEEK_CUR";
        case SEEK_END:
            return "SEEK_END";
        default:
            return "unknown";
    }
}

const char* FibStructTypeText(uint32_t structType) {
    static const char* const names[] = {nullptr, "TFib", "TQe", "TCtPerf"};
    // Only the low byte picks the name. Example: 0x0101 reads as 1 and prints TFib.
    const char* n = fromTable(names, static_cast<int32_t>(structType & 0xFF));
    // Replaces the shared "unknown" fallback with this function's own text, so 0 and codes above 3
    // print "unknown STRUCT_TYPES".
    return std::strcmp(n, "unknown") == 0 ? "unknown STRUCT_TYPES" : n;
}

const char* FibDetailText(const ORV_FIB& fib) {
    // thread_local: each thread overwrites only its own buffer, so a returned text lasts until
    // that thread's next call.
    thread_local char text[64];
    // Any FIB that is not a TFib container command gets the empty detail.
    if (fib.Header.StructType != kStructTFib || fib.Header.Command != kFibContainerCommand)
        return "";
    if (fib.Header.Size == kSizeContainerRequest) {
        // Only word 1 counts: an enclosure FIB of the same size shows the
        // container command that has its sub-command's number.
        int32_t code = dataWord(fib, 1);
        if (const char* n = CtCommandName(code)) return n;
        std::snprintf(text, sizeof text, "[unknown CTCOMMAND:%d]", code);
        return text;
    }
    if (fib.Header.Size == kSizeNameServe) {
        int32_t vm = dataWord(fib, 0);
        if (vm == kVmNameServe) return "VM_NameServe";
        std::snprintf(text, sizeof text, "[unknown MNTINFO:VMCOMMAND:%d]", vm);
        return text;
    }
    // A container FIB of any other size names only its size.
    std::snprintf(text, sizeof text, "[unknown TFib, Header.Size:%d]", fib.Header.Size);
    return text;
}

char* FileModeText(char* buffer, mode_t mode) {
    // Each permission or special bit shows its letter when set and '-' when clear.
    auto bit = [mode](mode_t b, char c) { return (mode & b) ? c : '-'; };
    // Order: sticky, set-group and set-user bits, then the link and directory types, then nine
    // permission letters. Example: mode 0100644 gives " 0x000081a4 --- -- rw-r--r--".
    std::snprintf(buffer, kFileModeTextSize, " 0x%08lx %c%c%c %c%c %c%c%c%c%c%c%c%c%c",
                  static_cast<unsigned long>(mode), bit(S_ISVTX, 't'), bit(S_ISGID, 'g'),
                  bit(S_ISUID, 'u'), S_ISLNK(mode) ? 'l' : '-', S_ISDIR(mode) ? 'd' : '-',
                  bit(S_IRUSR, 'r'), bit(S_IWUSR, 'w'), bit(S_IXUSR, 'x'), bit(S_IRGRP, 'r'),
                  bit(S_IWGRP, 'w'), bit(S_IXGRP, 'x'), bit(S_IROTH, 'r'), bit(S_IWOTH, 'w'),
                  bit(S_IXOTH, 'x'));
    return buffer;
}

// The calendar text of the C library's ctime, without its line end, in the
// host's local time and independent of the locale.
char* TimeText(char* buffer, time_t t) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct ::tm tm {};
    // localtime's weekday and month are range-checked before they index the name tables, so a
    // failed conversion or an out-of-range field prints "unknown" instead.
    if (!sys::os().localtime(t, &tm) || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 ||
        tm.tm_mon > 11)
        return UnknownText(buffer);
    // %3d pads the day to three characters, so a single-digit day gets two leading spaces after
    // the month.
    std::snprintf(buffer, kTimeTextSize, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday],
                  months[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_year + 1900);
    return buffer;
}

char* UnknownText(char* buffer) {
    // The buffer must hold at least 8 bytes, the text plus its terminator.
    std::strcpy(buffer, "unknown");
    return buffer;
}

}  // namespace ubo
