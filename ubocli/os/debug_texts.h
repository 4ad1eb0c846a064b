// Symbolic names of the codes that the OS layer exchanges with the driver
// and the system, for the debug log. Texts of fixed tables are constants;
// the texts that are built (FibDetailText) live in a buffer of the calling
// thread, valid until that thread calls the routine again.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "ubocli/os/wire/orv_fib.h"

namespace ubo {

const char* AccessTypeText(int32_t accessType);
const char* AvailabilityText(int32_t availability);
const char* CtrUsageText(int32_t usage);
const char* FcntlCmdText(int32_t cmd);
const char* FcntlLockTypeText(int32_t type);
const char* SeekWhenceText(int32_t whence);
// The name of a FIB command (the header's Command, unsigned 16-bit).
const char* FibCommandText(uint32_t command);
// The StructType byte (low 8 bits).
const char* FibStructTypeText(uint32_t structType);
// What a container-command FIB carries: its container command, the name
// server, or an unknown form; empty for other FIBs.
const char* FibDetailText(const ORV_FIB& fib);
// The name of a container command (data word 1 of a container FIB), or null.
const char* CtCommandName(int32_t code);

// Texts into the caller's buffer (which it returns).
constexpr size_t kFileModeTextSize = 32;
constexpr size_t kTimeTextSize = 32;
char* FileModeText(char* buffer, mode_t mode);  // " 0x%08lx tgu ld rwxrwxrwx"
char* TimeText(char* buffer, time_t t);         // the 24-character calendar text
char* UnknownText(char* buffer);

}  // namespace ubo
