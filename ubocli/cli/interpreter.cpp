// The interpreter's construction, its print path and its log file.
#include "ubocli/cli/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/fcux.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr const char* kAllocationFailed = "INTERNAL ERROR: Could not allocate output buffer.";

// Formats into a buffer of `size` bytes; a longer result is cut there.
void FormatBounded(char* buffer, size_t size, const char* format, va_list args) {
    if (std::vsnprintf(buffer, size, format, args) < 0) buffer[0] = '\0';
}

}  // namespace

void OutputMutex::lock() {
    std::unique_lock<std::mutex> hold(State);
    Freed.wait(hold, [this] { return FreeForThisThread(); });
    Take();
}

bool OutputMutex::try_lock_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(State);
    if (!Freed.wait_until(hold, deadline, [this] { return FreeForThisThread(); })) return false;
    Take();
    return true;
}

void OutputMutex::unlock() {
    std::lock_guard<std::mutex> hold(State);
    if (--Depth != 0) return;
    Owner = std::thread::id();
    Freed.notify_all();
}

bool OutputMutex::FreeForThisThread() const {
    return Depth == 0 || Owner == std::this_thread::get_id();
}

void OutputMutex::Take() {
    Owner = std::this_thread::get_id();
    ++Depth;
}

CTreskCmdCLI::CTreskCmdCLI()
    : Flags(kFlagsAll),
      RootListCapacity(0),
      RootListCount(0),
      RootLists(nullptr),
      ContextNames{},
      ContextCapacity(kContextCapacity),
      ContextDepth(0),
      ContextLists{},
      Prompt("CLI > "),
      ContextPromptFormat("_%s> "),
      ContextPath(""),
      LogFile(-1),
      MoreEnabled(0),
      HistorySize(kDefaultHistorySize),
      Session(new CliSession),
      AdapterCount(0),
      AdapterIds{},
      ContextInfo(new ORV_GENERAL_INFO{}) {
    for (CCliString*& name : ContextNames) name = new CCliString;
}

CTreskCmdCLI::~CTreskCmdCLI() {
    CloseLogFile();
    delete Session;
    delete ContextInfo;
    for (CCliString*& name : ContextNames) {
        delete name;
        name = nullptr;
    }
    std::free(RootLists);  // the lists themselves are static tables
    RootLists = nullptr;
    RootListCapacity = RootListCount = 0;
}

const char* CTreskCmdCLI::OutputEcho(const char* text) {
    return text;
}

void CTreskCmdCLI::WriteLog(const char* text) {
    if (LogFile < 0 || LogErrors.write != 0) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = sys::os().write(LogFile, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A full disk or a size limit loses the log's lines, not the
            // output. Nothing more goes into the file, so that it has no
            // holes: it ends where the failure began.
            LogErrors.write = written < 0 && errno != 0 ? errno : EIO;
            std::fprintf(stderr, "Could not write to log file %s: %s. The log ends here.\n",
                         LogPath.c_str(), std::strerror(LogErrors.write));
            return;
        }
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void CTreskCmdCLI::Print(const char* format, ...) {
    char* buffer = static_cast<char*>(std::malloc(kPrintBufferSize));
    if (buffer == nullptr) {
        Output(kAllocationFailed);
        return;
    }
    va_list args;
    va_start(args, format);
    FormatBounded(buffer, kPrintBufferSize, format, args);
    va_end(args);
    {
        std::lock_guard<OutputMutex> hold(OutputLock);
        WriteLog(buffer);
        Output(buffer);
        NoteLineEnd(buffer);
    }
    std::free(buffer);
}

void CTreskCmdCLI::NoteLineEnd(const char* text) {
    const size_t n = std::strlen(text);
    if (n == 0) return;
    MidLine = text[n - 1] != '\n';
    if (!MidLine) LineEnded.notify_all();
}

void CTreskCmdCLI::PrintNoPage(const char* format, ...) {
    char buffer[kNoPageBufferSize];
    va_list args;
    va_start(args, format);
    FormatBounded(buffer, sizeof buffer, format, args);
    va_end(args);
    std::lock_guard<OutputMutex> hold(OutputLock);
    OutputNoPage(buffer);
    NoteLineEnd(buffer);
}

void CTreskCmdCLI::PrintStatusLine(const char* format, ...) {
    char buffer[kNoPageBufferSize];
    va_list args;
    va_start(args, format);
    FormatBounded(buffer, sizeof buffer, format, args);
    va_end(args);
    // A command's output may be waiting on the user (the pager) or end in a
    // prompt: after StatusLineWait (a quarter of a second) the line is
    // printed regardless.
    std::unique_lock<OutputMutex> hold(OutputLock, std::defer_lock);
    if (hold.try_lock_for(StatusLineWait))
        LineEnded.wait_for(hold, StatusLineWait, [this] { return !MidLine; });
    OutputStatus(buffer);
}

void CTreskCmdCLI::EchoCommand(const char* text) {
    std::lock_guard<OutputMutex> hold(OutputLock);
    if (LogFile >= 0) {
        WriteLog("COMMAND: ");
        WriteLog(text);
    }
    Print("Executing: %s", text);
}

void CTreskCmdCLI::ShowParseError(const char* message, const char* line, int column) {
    Print("Parsing Error: <%s>\n", message);
    Print(">>> %s\n", line);
    CCliString caret(">>> ");
    for (int i = 0; i < column; ++i) caret.AppendChar(' ');
    caret.Append("^\n");
    Print("%s", caret.CStr());
}

void CTreskCmdCLI::PrintCommandNotFound() {
    Print("Command not found.\n");
}

void CTreskCmdCLI::PrintCommandError(const char* text) {
    // An error line is shown even after the user quit this command's output.
    const bool wasOff = fcux_IsOutputOn() == 0;
    if (wasOff) fcux_SetOutputOn();
    Print("Command Error: <%s>\n", text);
    if (wasOff) fcux_SetOutputOff();
}

void CTreskCmdCLI::PrintHex64(uint32_t low, uint32_t high) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", high, low);
    Print("0x%s", digits);
}

int CTreskCmdCLI::OpenLogFile(const char* path, int append) {
    CloseLogFile();
    // The log runs as root at a path the user typed: it never follows a
    // symbolic link, is created private to its owner, and only a regular
    // file is accepted (a FIFO or device would block or be written to).
    const int fd = sys::os().open(
        path,
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append != 0 ? O_APPEND : 0),
        0600);
    if (fd < 0) return 0;
    struct ::stat st {};
    if (sys::os().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (append == 0 && sys::os().ftruncate(fd, 0) != 0)) {
        sys::os().close(fd);
        return 0;
    }
    LogFile = fd;
    LogPath = path;
    LogErrors = LogFileErrors{};
    return 1;
}

int CTreskCmdCLI::CloseLogFile(LogFileErrors* errors) {
    if (LogFile < 0) return 0;
    // The descriptor is gone even when the close fails (a write the system
    // held back could not be made).
    if (sys::os().close(LogFile) != 0) LogErrors.close = errno != 0 ? errno : EIO;
    LogFile = -1;
    if (errors != nullptr) {
        *errors = LogErrors;
    } else if (LogErrors.close != 0) {
        // Closed on the way (a new log, the program's end): said here, once.
        std::fprintf(stderr, "Could not close log file %s: %s.\n", LogPath.c_str(),
                     std::strerror(LogErrors.close));
    }
    return 1;
}

}  // namespace ubo
