#include "ubocli/api/core/api_trace.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ubocli/os/os_seam.h"

namespace ubo {

void WriteApiTraceLine(const char* name, const char* direction) {
    // One open that neither creates the file nor follows a link planted in
    // its place; the trace is simply off when it fails.
    int fd = sys::os().open(kApiTraceFile, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    sys::SystemTime now;
    sys::os().systemTime(now);
    struct ::tm tm {};
    sys::os().localtime(static_cast<time_t>(now.seconds), &tm);
    char line[kApiTraceNameSize + 32];
    int n = std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03d %s %s\n", tm.tm_hour, tm.tm_min,
                          tm.tm_sec, static_cast<int>(now.milliseconds), name, direction);
    if (n > 0) sys::os().write(fd, line, std::strlen(line));
    sys::os().close(fd);
}

CApiTrace::CApiTrace(const char* name) {
    std::snprintf(name_, sizeof name_, "%s", name ? name : "");
    WriteApiTraceLine(name_, "In");
}

CApiTrace::~CApiTrace() {
    WriteApiTraceLine(name_, "Out");
}

}  // namespace ubo
