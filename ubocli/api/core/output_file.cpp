#include "ubocli/api/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "ubocli/os/os_seam.h"

namespace ubo {

// The path is the user's and may lie where others can write: a link planted
// there is never followed, and only a regular file is ever truncated.
OutputFile CreateOutputFile(const char* path, bool overwrite, mode_t mode, int& fd) {
    constexpr int kCommon = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    fd = sys::os().open(path, kCommon | O_CREAT | O_EXCL, mode);
    if (fd >= 0) return OutputFile::Opened;
    if (errno != EEXIST) return OutputFile::Failed;
    if (!overwrite) return OutputFile::Exists;
    fd = sys::os().open(path, kCommon);
    if (fd < 0) return OutputFile::Failed;
    struct ::stat st {};
    if (sys::os().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || sys::os().ftruncate(fd, 0) != 0) {
        sys::os().close(fd);
        fd = -1;
        return OutputFile::Failed;
    }
    return OutputFile::Opened;
}

bool WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t w = sys::os().write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace ubo
