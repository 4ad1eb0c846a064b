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

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

class CTreskCmdCLI;
class CParamValue;

// 1 for status 1; otherwise "Command Error: <status text>" and 0.
int ReportApiStatus(ORV_STATUS status, CTreskCmdCLI& cli);

// Whether an integer given for a 32-bit word (a count, an id, a number) fits
// it, read as signed or as unsigned; an absent value or one of another type
// fits. Otherwise "Command Error: <Bad parameter, expecting to find
// integer.>" and false: the word's low bits would be some other count or
// id than the one typed.
bool IntegerFitsWord(CTreskCmdCLI& cli, CParamValue* value);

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
