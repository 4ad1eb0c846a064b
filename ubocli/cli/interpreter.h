// The command interpreter: one object holds what lasts from one command line
// to the next (the root command lists, the stack of entered command groups
// with the prompts, the adapter session, the CLI log file, the history size
// and the availability flags), and offers the print path through which every
// handler writes. The output itself is abstract: the derived class `MyCli`
// binds it to the terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "ubocli/api/core/general_info.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cli_string.h"

namespace ubo {

struct CommandList;

// The availability flags: which commands exist at the moment.
constexpr uint32_t kFlagsAll = 0xFFFFFFFF;
constexpr uint32_t kFlagOsId1 = 0x1;         // bit 0: host OS family of id 1
constexpr uint32_t kFlagOsId3 = 0x2;         // bit 1: host OS family of id 3
constexpr uint32_t kFlagOsThisFamily = 0x4;  // bit 2: ids 4, 5, 9, 11, 12
constexpr uint32_t kFlagOsId10 = 0x8;        // bit 3: host OS family of id 10
constexpr uint32_t kFlagOem3 = 0x100;        // bit 8
constexpr uint32_t kFlagOem4 = 0x200;        // bit 9
constexpr uint32_t kFlagOemOther = 0x400;    // bit 10
constexpr uint32_t kFlagOemByte = 0xFF00;    // bits 8-15
constexpr uint32_t kFlagSnapshot = 0x10000;  // bit 16
constexpr uint32_t kFlagBit17 = 0x20000;     // bit 17: never set
constexpr uint32_t kFlagPartner = 0x40000;   // bit 18: cluster-partner switches
constexpr uint32_t kFlagBattery = 0x80000;   // bit 19
constexpr uint32_t kFlagBit20 = 0x100000;    // bit 20: never set
constexpr uint32_t kFlagAlarm = 0x200000;    // bit 21
constexpr uint32_t kFlagLab = 0x10000000;    // bit 28: lab commands

// A row mask's parts.
constexpr uint32_t kMaskLabBits = 0xF0000000;
constexpr uint32_t kMaskClusterForAllBits = 0x9;  // OS families of ids 1 and 10
constexpr uint32_t kMaskOsByte = 0xFF;
constexpr uint32_t kMaskOemByte = 0xFF00;
constexpr uint32_t kMaskFeatureBits = 0x0FFF0000;

// Whether a table row with this mask exists under these flags. Reads the
// start-up flag `ClusterForAll`.
bool IsCommandAvailable(uint32_t mask, uint32_t flags);

// Process-wide flags read here; they are defined with the program's start-up
// code (main), whose options set them.
extern int ClusterForAll;  // "clusterforall": rows of other OS families exist
int IsLabMode();           // "-lab": the lab commands stay with an open adapter

// The print path's lock: recursive, with a wait bounded in time. A waiting
// thread sleeps on a condition variable over a plain mutex, so that every
// hand-over is a lock and unlock of that mutex, which ThreadSanitizer sees
// (the standard library's timed mutexes wait in a call it does not see, and
// it then takes their unlock for one of an unlocked mutex).
class OutputMutex {
  public:
    void lock();
    bool try_lock_until(std::chrono::steady_clock::time_point deadline);
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }
    void unlock();

  private:
    bool FreeForThisThread() const;
    void Take();
    std::mutex State;  // guards Owner and Depth
    std::condition_variable Freed;
    std::thread::id Owner;
    unsigned Depth = 0;
};

class CTreskCmdCLI;
// The program's one interpreter (an object of the derived class `MyCli`).
extern CTreskCmdCLI& MyCli;

class CTreskCmdCLI {
  public:
    static constexpr uint32_t kContextCapacity = 16;
    static constexpr uint32_t kAdapterIdSlots = 16;
    static constexpr int kPrintBufferSize = 1025;   // Print
    static constexpr int kNoPageBufferSize = 1044;  // PrintNoPage, PrintStatusLine
    static constexpr uint32_t kDefaultHistorySize = 200;

    CTreskCmdCLI();
    CTreskCmdCLI(const CTreskCmdCLI&) = delete;
    CTreskCmdCLI& operator=(const CTreskCmdCLI&) = delete;

    // The four output operations, in slot order, and the destructor.
    virtual int Output(const char* text) = 0;
    virtual int OutputNoPage(const char* text) = 0;
    virtual void OutputStatus(const char* text) = 0;
    virtual const char* OutputEcho(const char* text);
    virtual ~CTreskCmdCLI();

    // The print path. Every formatted text is cut at its buffer.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintNoPage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintStatusLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EchoCommand(const char* text);
    // "Parsing Error: <message>", the line, and a caret under `column`.
    void ShowParseError(const char* message, const char* line, int column);
    void PrintCommandNotFound();
    // Shown even when the user quit the current output at the page prompt.
    void PrintCommandError(const char* text);
    void PrintHex64(uint32_t low, uint32_t high);
    // How long a status line waits for the print path, and then for a line
    // being printed in pieces to end, before it is printed regardless.
    std::chrono::milliseconds StatusLineWait{250};

    // The CLI log file: 1 open (any previous one is closed first), 0 failed.
    int OpenLogFile(const char* path, int append);
    // What went wrong with a log file, as errno values (0: nothing): the
    // first write that failed (the file holds nothing printed from there
    // on) and the close.
    struct LogFileErrors {
        int write = 0;
        int close = 0;
    };
    // 1 when a log file was open and is now closed, 0 when none was open;
    // `errors`, when given, receives what went wrong with the file; without
    // it a failed close is said on standard error.
    int CloseLogFile(LogFileErrors* errors = nullptr);
    // The path of the log file opened last, as it was given.
    const std::string& LogFilePath() const { return LogPath; }

    void ComputeContextFlags();
    uint32_t GetFlags() const { return Flags; }
    void SetFlags(uint32_t flags) { Flags = flags; }
    uint32_t GetHistorySize() const { return HistorySize; }

    // Takes an adapter that is already open into the session, as the open
    // command does after its open; defined with the task-progress callback
    // it registers.
    ORV_STATUS AttachAdapter(ORV_HANDLE handle, uint32_t openCloseAllowed);
    // The close status of the session's adapter; nonzero when none is open.
    ORV_STATUS CloseSessionAdapter();
    // The handle of entry `index` of the adapter list; 0 out of range.
    ORV_HANDLE GetPartnerHandle(uint32_t index);

    // Prompts, contexts and line execution (the line engine).
    void SetPrompt(const char* prompt, const char* contextPromptFormat);
    void BuildPrompt(CCliString& result) const;
    void AddRootList(const CommandList* list);
    void PushContext(const CommandList* list, const char* name);
    void PopContext();
    const CommandList* GetContextList() const;
    CCliString GetContextName() const;
    int ExecuteLine(const char* line);
    int RunScript(const char* fileName);

    // One container command straight to the open adapter (raw exchange).
    ORV_STATUS SendRawContainerCommand(uint32_t command, uint32_t* param1, uint32_t* param2,
                                       uint32_t* param3, const void* data, uint32_t dataLength,
                                       void* reply, uint32_t replyLength, int raise);

    // Members, in this order.
    uint32_t Flags;
    // The root lists in the order pushed; the array grows by one per push.
    uint32_t RootListCapacity;
    uint32_t RootListCount;
    const CommandList** RootLists;
    CCliString* ContextNames[kContextCapacity];
    uint32_t ContextCapacity;
    uint32_t ContextDepth;
    const CommandList* ContextLists[kContextCapacity];
    CCliString Prompt;
    CCliString ContextPromptFormat;
    CCliString ContextPath;
    int LogFile;  // descriptor of the CLI log file; -1 while none is open
    uint32_t MoreEnabled;
    uint32_t HistorySize;
    CliSession* Session;  // owned
    uint32_t AdapterCount;
    uint32_t AdapterIds[kAdapterIdSlots];
    ORV_GENERAL_INFO* ContextInfo;  // owned

  private:
    // Writes the text to the log file when one is open. The first write
    // that fails is said once on standard error and ends the writing.
    void WriteLog(const char* text);
    // The adapter-event thread's status lines wait (briefly) for a line the
    // commands are printing in pieces to end, so that neither cuts into the
    // other.
    void NoteLineEnd(const char* text);
    OutputMutex OutputLock;
    std::condition_variable_any LineEnded;
    bool MidLine = false;
    std::string LogPath;  // as the user gave it, for the messages
    LogFileErrors LogErrors;
};

}  // namespace ubo
