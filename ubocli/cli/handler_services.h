// What every command handler shares: the one line that reports a failed
// library status, the task-progress status line, the size and container
// type words of the reports, the revision lines of the controller reports
// and the line printer of the diagnostic dumps.
//
// A handler checks the adapter (CheckAdapterOpen), reads its parameters,
// resolves a cluster partner when the row has /cluster_partner, calls the
// library, prints its results only after success and ends with
// ReportApiStatus of the last call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/cli/params.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

class CTreskCmdCLI;
class CParamValue;

// 1 for status 1; otherwise "Command Error: <status text>" and 0.
int ReportApiStatus(ORV_STATUS status, CTreskCmdCLI& cli);

// The one narrowing of a number the line gave to the word a request or a
// setting carries: true with the number's bits in `word` when the number is
// one of `range`; an absent value or one of another type leaves `word` as it
// was (the caller's default) and is true as well. Otherwise "Command Error:
// <Bad parameter, expecting to find integer.>" and false: the word's low
// bits would be some other count, size or id than the one typed, and the
// command ends before it sends anything with it.
bool TakeWord(CTreskCmdCLI& cli, CParamValue* value, const WordRange& range, uint64_t& word);

// The same into a word of type `Word`, by default its non-negative values: a
// count, size, time, address or id holds no negative value, so a negative
// number is refused like any other it cannot hold, and a signed word refuses
// the numbers that would come in negative. A number to which a negative
// value means something passes the range of its word (kSigned32, or kWord32
// where the word is unsigned).
template <typename Word>
constexpr WordRange kPositiveRange = sizeof(Word) == 8
                                         ? (std::is_signed_v<Word> ? kPositive64 : kUnsigned64)
                                         : (std::is_signed_v<Word> ? kPositive32 : kUnsigned32);
template <typename Word>
bool TakeWord(CTreskCmdCLI& cli, CParamValue* value, Word& word,
              const WordRange& range = kPositiveRange<Word>) {
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8, "a 32-bit or a 64-bit word");
    uint64_t bits = static_cast<uint64_t>(word);
    if (!TakeWord(cli, value, range, bits)) return false;
    word = static_cast<Word>(bits);
    return true;
}

// The task-progress callback registered at the open: one status line per
// report ("Stat:OK!, Task:   7, Func:R5R Ctr: 2, State:RUN  55.5%"). Runs on
// the adapter's event thread; `data` is the interpreter.
void TaskProgressCallback(int32_t code, const void* details, void* data);

// The three-letter word of a task state (RUN, SUS, DNE, BAD, UNK, ???).
const char* TaskStateWord(uint32_t state);

// Room FormatSize needs: up to 16 whole digits, a point, two decimals, the
// unit, "B" and the terminator.
constexpr size_t kSizeTextRoom = 24;
// The size as text ("512 B", "1.50MB", "12.3GB", "160GB"; without decimals
// "1MB"), cut to `size` bytes; returns `out`.
char* FormatSize(uint64_t bytes, char* out, size_t size, int decimals);

// The six-character word of a container type code.
const char* ContainerTypeWord(uint32_t type);
void PrintContainerType(CTreskCmdCLI& cli, uint32_t type);

// Whether the container list shows its boot columns on this host.
bool HostShowsBootColumns();

// One revision line of the controller reports; nothing for an empty
// revision.
void PrintVersionLine(CTreskCmdCLI& cli, const char* label, const ORV_VERSION& version);
// The firmware's line: its build only, and only for a release with a build.
void PrintFirmwareBuildLine(CTreskCmdCLI& cli, const char* label, const ORV_VERSION& version);

// The line printer of the library's diagnostic dumps; `data` is the
// interpreter.
int PrintTextLine(const char* text, void* data);

}  // namespace ubo
