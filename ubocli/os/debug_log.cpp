/*
 * Keeps the process-wide debug-log state and writes trace lines to a file. OrvUxDbgPrint filters
 * by level and category mask, formats the text and prefixes the process id, thread id and category
 * name. Under the shared mutex it then opens the file, appends the line and closes the file again.
 * Option words set the level, file name and category groups; OrvUxDbgFileOpen refuses links and
 * non-regular files and caches the descriptor in the shared state until OrvUxDbgFileClose.
 */
#include "ubocli/os/debug_log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr size_t kTextBuffer = 1024;  // one formatted line, terminator included
// fileName holds this many characters plus the terminator. snprintf cuts a longer path at this
// length.
constexpr size_t kMaxFileName = 255;

struct CategoryRow {
    DbgCategory category;
    const char* name;
};

constexpr CategoryRow kCategories[] = {
    {kDbgDebug, "DEBUG"}, {kDbgThrow, "THROW"}, {kDbgAif, "AIF"},       {kDbgDriver, "DRIVER"},
    {kDbgFib, "FIB"},     {kDbgIoctl, "IOCTL"}, {kDbgSnmp, "SNMP"},     {kDbgLock, "LOCK"},
    {kDbgMutex, "MUTEX"}, {kDbgSema, "SEMA"},   {kDbgSignal, "SIGNAL"}, {kDbgThread, "THREAD"},
    {kDbgLater, "LATER"}, {kDbgMisc, "MISC"},   {kDbgMissed, "MISSED"}, {kDbgTerm, "TERM"},
    {kDbgText, "TEXT"},
};

struct GroupRow {
    const char* name;
    void (*add)();
};

// The -M option's group names, compared after the option word has been upper-cased.
constexpr GroupRow kGroups[] = {
    {"ALL", OrvUxDbgMaskAll},
    {"ADAPTER", OrvUxDbgMaskAdapter},
    {"INFRA", OrvUxDbgMaskInfra},
    {"OTHER", OrvUxDbgMaskOther},
};

// Level, mask and name are set at start-up, before other threads exist, and
// only read afterwards. The mutex makes one line (open, write, close) one
// unit against other writers.
struct DebugLog {
    int32_t level = 0;
    DbgCategory mask = 0;
    char fileName[kMaxFileName + 1] = {};
    bool nameSet = false;
    int fd = -1;
    // Recursive because OrvUxDbgPrint, OrvUxDbgFileInUse and OrvUxDbgFileOpenEmptyClose hold it
    // while calling open and close, which lock it again.
    std::recursive_mutex mu;
};

DebugLog& state() {
    static DebugLog* s = new DebugLog();  // never destroyed: lines may come until exit
    return *s;
}

// Converts ASCII letters in place, without consulting the locale.
void toLower(char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

void toUpper(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// Loops until every byte is written. A short write continues from where it stopped, and EINTR
// retries. Any other error, or a zero return, gives false.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = sys::os().write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The debug log's own failure: the debug line (lost when the file cannot be
// opened, as it will be), then the concrete text of status 502.
ORV_STATUS openFailed(const char* routine, int err) {
    OrvUxDbgPrint(kDbgTerm, 4, "-- %s, errno=%d:%s\n", routine, err, errnoText(err));
    FormatCatalogMessage(kMsgDebugOpenFormat, kMsgDebugOpenTemplate, err, errnoText(err));
    return ORV_STS_UX_DEBUG_FILE_OPEN_FAILED;
}

}  // namespace

// Level 0 or below never prints. A line passes only when its level is at most the set level and
// its category shares a bit with the mask. Example: at level 3, the level-4 LOCK traces are
// dropped while level-2 lines pass. For MISSED and LATER lines the caller's format is replaced, so
// the first two variadic arguments are read as strings.
void OrvUxDbgPrint(DbgCategory category, int32_t level, const char* format, ...) {
    DebugLog& s = state();
    if (level <= 0 || level > s.level) return;
    if ((category & s.mask) == 0) return;
    if (category == kDbgMissed)
        format = "-- %s: %s() is missing\n";
    else if (category == kDbgLater)
        format = "-- %s: %s() is put off\n";
    // Zeroed first; vsnprintf keeps at most 1023 characters plus the terminator.
    char text[kTextBuffer] = {};
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, format, args);  // a longer text is cut
#pragma GCC diagnostic pop
    va_end(args);

    // The 32 extra bytes cover the prefix, which is at least 15 characters: a 5-wide pid, a 2-wide
    // thread id, a 5-character name and the separators.
    char line[kTextBuffer + 32];
    int n = std::snprintf(line, sizeof line, "%5d %2d %-5.5s %s", static_cast<int>(::getpid()),
                          static_cast<int>(::syscall(SYS_gettid)), OrvUxDbgCategoryName(category),
                          text);
    // snprintf returns the length it wanted, not what it wrote, so the count is capped at the
    // buffer's last usable byte. A negative result writes nothing.
    size_t len = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);

    // Formatting above runs unlocked; only the open, write and close are serialised.
    std::lock_guard<std::recursive_mutex> g(s.mu);
    int fd = OrvUxDbgFileOpen("a+");
    if (fd < 0) return;  // the line is lost; the log never fails a caller
    writeAll(fd, line, len);
    OrvUxDbgFileClose();
}

// Example: "-l3" becomes "-L3", strtol reads 3, level 3 is set and 1 is returned. "-L9", "-Lx" and
// "-L" return 0 and change nothing. Because the whole word is upper-cased before the switch, a -F
// path arrives upper-case and is stored lower-case, whatever its original spelling.
int32_t OrvUxDbgParseOption(char* word) {
    if (!word) return 0;
    toUpper(word);
    if (std::strlen(word) < 3 || word[0] != '-') return 0;
    const char* rest = word + 2;
    switch (word[1]) {
        case 'L': {
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(rest, &end, 10);
            // Rejects an empty number, an overflow reported through errno, and any value outside
            // 0..5. Trailing characters after the digits are accepted.
            if (end == rest || errno != 0 || n < 0 || n > kDbgMaxLevel) return 0;
            OrvUxDbgSetLevel(static_cast<int32_t>(n));
            return 1;
        }
        case 'F':
            OrvUxDbgSetFileName(rest);
            return 1;
        case 'M':
            for (const GroupRow& g : kGroups)
                if (std::strcmp(rest, g.name) == 0) {
                    g.add();
                    return 1;
                }
            return 0;
        default:
            return 0;
    }
}

void OrvUxDbgSetLevel(int32_t level) {
    state().level = level;
}
int32_t OrvUxDbgGetLevel() {
    return state().level;
}
void OrvUxDbgSetCategory(DbgCategory category) {
    state().mask |= category;
}
DbgCategory OrvUxDbgClearCategory(DbgCategory category) {
    // Returns the mask left after the bits are cleared.
    return state().mask &= ~category;
}
DbgCategory OrvUxDbgGetMask() {
    return state().mask;
}
bool OrvUxDbgCategoryEnabled(DbgCategory category) {
    return (category & state().mask) != 0;
}
void OrvUxDbgMaskAll() {
    OrvUxDbgSetCategory(kDbgGroupAll);
}
void OrvUxDbgMaskAdapter() {
    OrvUxDbgSetCategory(kDbgGroupAdapter);
}
void OrvUxDbgMaskInfra() {
    OrvUxDbgSetCategory(kDbgGroupInfra);
}
void OrvUxDbgMaskOther() {
    OrvUxDbgSetCategory(kDbgGroupOther);
}

const char* OrvUxDbgCategoryName(DbgCategory category) {
    for (const CategoryRow& row : kCategories)
        if (row.category == category) return row.name;
    return "????";
}

void OrvUxDbgSetFileName(const char* path) {
    DebugLog& s = state();
    // A null path stores the empty name but still marks it set, so the default is not used
    // afterwards.
    std::snprintf(s.fileName, sizeof s.fileName, "%s", path ? path : "");
    toLower(s.fileName);
    s.nameSet = true;
}

const char* OrvUxDbgGetFileName() {
    DebugLog& s = state();
    // The default name is filled in on first use, and only when no name was set.
    if (!s.nameSet) OrvUxDbgSetFileName(kDbgDefaultFile);
    return s.fileName;
}

// Returns the cached descriptor when one is already open, so nested callers share it and the mode
// is then ignored.
int OrvUxDbgFileOpen(const char* mode) {
    DebugLog& s = state();
    std::lock_guard<std::recursive_mutex> g(s.mu);
    if (s.fd >= 0) return s.fd;
    // The path comes from the command line and may lie in a directory that
    // others can write: never follow a planted link, never open a device or
    // a pipe, and keep the log private to its owner.
    int fd =
        sys::os().open(OrvUxDbgGetFileName(),
                       O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct ::stat st {};
    int err = 0;
    if (sys::os().fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    if (err != 0) {
        sys::os().close(fd);
        errno = err;
        return -1;
    }
    // Emptied through this descriptor, after the check: never a second open
    // by name that could meet another file.
    if (mode && mode[0] == 'w' && sys::os().ftruncate(fd, 0) != 0) {
        err = errno;
        sys::os().close(fd);
        errno = err;
        return -1;
    }
    // Cached in the shared state until OrvUxDbgFileClose resets it to -1.
    s.fd = fd;
    return fd;
}

void OrvUxDbgFileClose() {
    DebugLog& s = state();
    std::lock_guard<std::recursive_mutex> g(s.mu);
    if (s.fd < 0) return;
    sys::os().close(s.fd);
    s.fd = -1;
}

bool OrvUxDbgFileIsOpen() {
    return state().fd >= 0;
}
bool OrvUxDbgFileIsClosed() {
    return state().fd < 0;
}
int OrvUxDbgGetFile() {
    return state().fd;
}

// The probe opens the file with O_CREAT, so it creates the file when absent.
ORV_STATUS OrvUxDbgFileInUse() {
    DebugLog& s = state();
    std::lock_guard<std::recursive_mutex> g(s.mu);
    if (s.level <= 0 || s.fd >= 0) return ORV_STS_GENERAL_FAILURE;
    if (OrvUxDbgFileOpen("a+") < 0) return openFailed("OrvUxDbgFileInUse", errno);
    OrvUxDbgFileClose();
    return ORV_STS_OK;
}

ORV_STATUS OrvUxDbgFileOpenEmptyClose() {
    DebugLog& s = state();
    std::lock_guard<std::recursive_mutex> g(s.mu);
    ORV_STATUS st = OrvUxDbgFileInUse();
    if (st != ORV_STS_OK) return st;
    // After a successful probe the file is already closed, so this is a no-op. It ensures the next
    // open is fresh, because with a descriptor cached the "w" mode would be ignored.
    OrvUxDbgFileClose();
    if (OrvUxDbgFileOpen("w") < 0) {
        st = openFailed("OrvUxDbgFileOpenEmptyClose", errno);
    } else {
        OrvUxDbgFileClose();
    }
    // When TERM is in the mask and the level is at least 2, this is the first line in the newly
    // emptied file.
    OrvUxDbgPrint(kDbgTerm, 2, "<- OrvUxDbgFileOpenEmptyClose\n");
    return st;
}

void OrvUxDbgResetForTest() {
    DebugLog& s = state();
    std::lock_guard<std::recursive_mutex> g(s.mu);
    OrvUxDbgFileClose();
    s.level = 0;
    s.mask = 0;
    // With the name emptied and nameSet cleared, the next OrvUxDbgGetFileName returns the default
    // again.
    s.fileName[0] = '\0';
    s.nameSet = false;
}

}  // namespace ubo
