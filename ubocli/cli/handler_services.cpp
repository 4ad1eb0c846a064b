// The services every command handler shares.
#include "ubocli/cli/handler_services.h"

#include <cstdio>
#include <cstring>

#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/param_list.h"
#include "ubocli/cli/process.h"

namespace ubo {

namespace {

// A word of a table indexed by a code, or the fallback past its end.
struct CodeWord {
    uint32_t code;
    const char* word;
};

// The search runs by code, not by position, so codes missing from a table fall to `other` just
// like codes past its end. Examples are function code 6 or 10. The first row with a matching code
// wins.
template <size_t N>
const char* Lookup(const CodeWord (&table)[N], uint32_t code, const char* other) {
    for (const CodeWord& row : table) {
        if (row.code == code) return row.word;
    }
    return other;
}

// Function codes of a task as three letters on the status line.
constexpr CodeWord kTaskFunctionWords[] = {
    {0, "SCZ"},  {1, "SCV"},  {2, "SCX"},  {3, "CTC"},  {4, "CCP"},  {5, "MCR"},
    {7, "MBV"},  {8, "R5R"},  {9, "R5B"},  {12, "SVR"}, {14, "RCF"}, {15, "NTF"},
    {16, "FTF"}, {17, "MRB"}, {18, "SSU"}, {20, "UNK"},
};
// The rows are keyed by the task-state constants, so the words follow those values wherever they
// are defined.
constexpr CodeWord kTaskStateWords[] = {
    {kTaskRunning, "RUN"}, {kTaskSuspended, "SUS"}, {kTaskFinished, "DNE"},
    {kTaskFailure, "BAD"}, {kTaskUnknown, "UNK"},
};
// A record that stands for no task.
constexpr uint32_t kNoTaskFunction = 19;
// A container number with all bits set prints as a blank two-character column on the status line.
constexpr uint32_t kNoContainer = 0xFFFFFFFF;

constexpr CodeWord kContainerTypeWords[] = {
    {0, "None  "}, {1, "Mirror"},  {2, "Stripe"},  {3, "Volume"},
    {4, "RAID-5"}, {16, "Reconf"}, {21, "Legacy"}, {22, "Unknwn"},
};

// Release kinds of a version word (bits 15-8).
constexpr CodeWord kReleaseWords[] = {
    {0, ""}, {1, "Internal "}, {2, "Alpha "}, {3, "Beta "}, {4, ""},
};

}  // namespace

// An absent value, a value that is not an integer, or an unset integer leaves `word` at the
// caller's default and returns true. Only a given integer outside `range` prints the error and
// fails.
bool TakeWord(CTreskCmdCLI& cli, CParamValue* value, const WordRange& range, uint64_t& word) {
    if (value == nullptr || value->Kind() != kParamInt || !value->GetInt().IsSet()) return true;
    const CParamInt& number = value->GetInt();
    if (!number.Fits(range)) {
        cli.PrintCommandError("Bad parameter, expecting to find integer.");
        return false;
    }
    // The cast keeps the signed value's bits, so a negative number that a signed range allows
    // arrives in two's complement. The template overload then narrows it back to its word.
    word = static_cast<uint64_t>(number.GetValue());
    return true;
}

int ReportApiStatus(ORV_STATUS status, CTreskCmdCLI& cli) {
    // Success returns before the language switch, so only a failure touches the language setting.
    if (status == ORV_STS_OK) return 1;
    // The status text is fetched in English and the previous language is restored after printing.
    // The two calls must stay paired.
    SwitchToEnglish();
    char text[kErrorTextSize];
    OrvGetErrorTextA(status, text);
    cli.PrintCommandError(text);
    SwitchToOldLanguage();
    return 0;
}

const char* TaskStateWord(uint32_t state) {
    return Lookup(kTaskStateWords, state, "???");
}

void TaskProgressCallback(int32_t code, const void* data, void* user) {
    if (data == nullptr || user == nullptr) return;
    const auto& details = *static_cast<const ORV_TASK_DETAILS*>(data);
    // Records that carry the no-task function code produce no status line at all.
    if (details.function == kNoTaskFunction) return;
    const char* status = code == kProgressReport ? "OK!" : code == kProgressLast ? "LCB" : "UNK";
    char task[16], container[16], progress[32];
    std::snprintf(task, sizeof task, "%4d", static_cast<int32_t>(details.taskId));
    if (details.container.number == kNoContainer) {
        std::snprintf(container, sizeof container, "  ");
    } else {
        std::snprintf(container, sizeof container, "%2d",
                      static_cast<int32_t>(details.container.number));
    }
    // Progress is counted in tenths: a value of 555 prints as " 55.5", followed by the format's
    // percent sign.
    std::snprintf(progress, sizeof progress, "%5.1f", details.progress / 10.0);
    static_cast<CTreskCmdCLI*>(user)->PrintStatusLine(
        "Stat:%3.3s, Task:%s, Func:%3.3s Ctr:%s, State:%3.3s %s%%\n", status, task,
        Lookup(kTaskFunctionWords, details.function, "???"), container,
        TaskStateWord(details.state), progress);
}

char* FormatSize(uint64_t v, char* out, size_t size, int decimals) {
    if (out == nullptr || size == 0) return out;
    uint64_t whole = v;
    uint64_t fraction = 0;  // 10 bits
    char unit = ' ';
    // Below 1024 the value stays whole with a blank unit, giving "512 B".
    if (v < (uint64_t{1} << 10)) {
    } else if (v < (uint64_t{1} << 20)) {
        whole = v >> 10, fraction = v & 0x3FF, unit = 'K';
    } else if (v < (uint64_t{1} << 30)) {
        whole = v >> 20, fraction = (v & 0xFFFFF) >> 10, unit = 'M';
    } else if (v < (uint64_t{1} << 40)) {
        whole = v >> 30, fraction = (v & 0x3FFFFFFF) >> 20, unit = 'G';
    } else {
        whole = v >> 40, fraction = (v & ((uint64_t{1} << 40) - 1)) >> 30, unit = 'T';
    }
    // The 10-bit fraction is scaled to thousandths. For example, 1536 bytes gives whole 1,
    // fraction 512 and thousandths 500.
    const unsigned thousandths = static_cast<unsigned>((fraction * 1000) >> 10);
    char number[kSizeTextRoom];
    int n = std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(whole));
    // Decimals are added only to one- or two-digit wholes, which keeps four characters. With n=1,
    // ".50" is added to give "1.50KB". With n=2, one digit is added to give "12.3". A three-digit
    // whole such as "160GB" takes none. The digits are cut, not rounded.
    if (decimals != 0 && n <= 2) {
        // Four characters in all: "1.50", "12.3".
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03u", thousandths);
        std::snprintf(number + n, sizeof number - static_cast<size_t>(n), ".%.*s", 3 - n, digits);
    }
    std::snprintf(out, size, "%s%cB", number, unit);
    return out;
}

const char* ContainerTypeWord(uint32_t type) {
    return Lookup(kContainerTypeWords, type, "??????");
}

void PrintContainerType(CTreskCmdCLI& cli, uint32_t type) {
    cli.Print("%s", ContainerTypeWord(type));
}

bool HostShowsBootColumns() {
    return OrvOsNeedsCtrExposure(OrvGetHostOsId()) == 0;
}

void PrintVersionLine(CTreskCmdCLI& cli, const char* label, const ORV_VERSION& version) {
    // A revision with zero major, type and build counts as empty and prints nothing, even when its
    // minor is set.
    if (version.major == 0 && version.type == 0 && version.buildNumber == 0) return;
    if (version.buildNumber == 0) {
        cli.Print("%s: %d.%d\n", label, version.major, version.minor);
        return;
    }
    cli.Print("%s: %d.%d-%d %s(Build #%u)\n", label, version.major, version.minor, version.dash,
              Lookup(kReleaseWords, version.type, "??? "), version.buildNumber);
}

void PrintFirmwareBuildLine(CTreskCmdCLI& cli, const char* label, const ORV_VERSION& version) {
    // A line is printed only when both the release kind and the build number are nonzero.
    if (version.type == 0 || version.buildNumber == 0) return;
    cli.Print("%s: (Build #%u)\n", label, version.buildNumber);
}

// Returns 0 without printing when either pointer is null. Otherwise it prints the text unchanged,
// adding no line end, and returns 1.
int PrintTextLine(const char* text, void* data) {
    if (text == nullptr || data == nullptr) return 0;
    static_cast<CTreskCmdCLI*>(data)->Print("%s", text);
    return 1;
}

}  // namespace ubo
