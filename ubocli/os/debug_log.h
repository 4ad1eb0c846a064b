// The library's debug log: trace lines filtered by a level (1 most important
// .. 5 most detailed) and a 64-bit category, each appended with the process
// id, the thread id and the category name to a file that is opened and
// closed again for every line. Off until option words switch it on.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_status.h"

namespace ubo {

// A category is one bit of 64; bits 0-31 are the low word.
using DbgCategory = uint64_t;

constexpr DbgCategory kDbgDebug = 1ull << 8;
constexpr DbgCategory kDbgThrow = 1ull << 9;
constexpr DbgCategory kDbgAif = 1ull << 20;
constexpr DbgCategory kDbgDriver = 1ull << 21;
constexpr DbgCategory kDbgFib = 1ull << 22;
constexpr DbgCategory kDbgIoctl = 1ull << 23;
constexpr DbgCategory kDbgSnmp = 1ull << 24;
constexpr DbgCategory kDbgLock = 1ull << 32;
constexpr DbgCategory kDbgMutex = 1ull << 33;
constexpr DbgCategory kDbgSema = 1ull << 34;
constexpr DbgCategory kDbgSignal = 1ull << 35;
constexpr DbgCategory kDbgThread = 1ull << 36;
constexpr DbgCategory kDbgLater = 1ull << 44;
constexpr DbgCategory kDbgMisc = 1ull << 45;
constexpr DbgCategory kDbgMissed = 1ull << 46;
constexpr DbgCategory kDbgTerm = 1ull << 47;
constexpr DbgCategory kDbgText = 1ull << 48;

// The groups of the "-M" option.
constexpr DbgCategory kDbgGroupAdapter =
    kDbgDebug | kDbgThrow | kDbgAif | kDbgDriver | kDbgFib | kDbgIoctl | kDbgSnmp;
constexpr DbgCategory kDbgGroupInfra =
    kDbgDebug | kDbgThrow | kDbgLock | kDbgMutex | kDbgSema | kDbgSignal | kDbgThread;
constexpr DbgCategory kDbgGroupOther =
    kDbgDebug | kDbgThrow | kDbgLater | kDbgMisc | kDbgMissed | kDbgTerm | kDbgText;
constexpr DbgCategory kDbgGroupAll = kDbgGroupAdapter | kDbgGroupInfra | kDbgGroupOther;

constexpr const char* kDbgDefaultFile = "/var/log/dbg.api";
constexpr int32_t kDbgMaxLevel = 5;

// Writes one line when its level and category pass the filters. A MISSED or
// LATER line takes two texts, the source module and the routine name.
void OrvUxDbgPrint(DbgCategory category, int32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One option word of the command line, upper-cased in place first: "-L<n>"
// (0..5), "-F<path>", "-M<group>" (ALL, ADAPTER, INFRA, OTHER). 1 accepted.
int32_t OrvUxDbgParseOption(char* word);

void OrvUxDbgSetLevel(int32_t level);
int32_t OrvUxDbgGetLevel();
void OrvUxDbgSetCategory(DbgCategory category);
DbgCategory OrvUxDbgClearCategory(DbgCategory category);
DbgCategory OrvUxDbgGetMask();
bool OrvUxDbgCategoryEnabled(DbgCategory category);
void OrvUxDbgMaskAll();
void OrvUxDbgMaskAdapter();
void OrvUxDbgMaskInfra();
void OrvUxDbgMaskOther();
// The category's name, "????" for a value that is not exactly one category.
const char* OrvUxDbgCategoryName(DbgCategory category);

// Stores the path lower-cased (cut to 255 characters).
void OrvUxDbgSetFileName(const char* path);
// The stored name; the default when none was set.
const char* OrvUxDbgGetFileName();

// Opens the file unless it is open: "a+" appends, "w" empties it. The file
// is opened without following a symbolic link, created with mode 0600, and
// must be a regular file. The descriptor, or -1 with errno.
int OrvUxDbgFileOpen(const char* mode);
void OrvUxDbgFileClose();
bool OrvUxDbgFileIsOpen();
bool OrvUxDbgFileIsClosed();
int OrvUxDbgGetFile();

// 6 when the log is off (level 0) or the file is open now; 1 when the file
// can be opened; 502 when it cannot.
ORV_STATUS OrvUxDbgFileInUse();
// Empties the file at start-up: OrvUxDbgFileInUse's answer when not 1, else
// 1, or 502 when the file cannot be emptied.
ORV_STATUS OrvUxDbgFileOpenEmptyClose();

// Back to the state at load (level 0, no category, no name, file closed).
void OrvUxDbgResetForTest();

}  // namespace ubo
