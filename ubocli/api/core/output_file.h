// Files the library writes at a path its caller names (flash-image sets,
// dumps): made without following a link planted at the name, created
// exclusively unless the caller allows overwriting, and then emptied only
// when the name holds a regular file. No check-then-create race.
#pragma once

#include <sys/types.h>

namespace ubo {

enum class OutputFile { Opened, Exists, Failed };

// Opens `path` for writing into `fd` (closed by the caller).
OutputFile CreateOutputFile(const char* path, bool overwrite, mode_t mode, int& fd);

// Writes all `n` bytes; false on a failed or short write.
bool WriteAll(int fd, const void* data, size_t n);

}  // namespace ubo
