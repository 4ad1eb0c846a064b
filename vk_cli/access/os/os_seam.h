// The one narrow interface through which the access library (and the shell
// above it) reaches the operating system. Every system call, device node and
// /proc or /sys file goes through here, so that another implementation can
// stand behind it. Calls follow the C library's conventions: -1 and errno on
// failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vk::sys {

class OsSeam {
  public:
    virtual ~OsSeam() = default;

    virtual int open(const char* path, int flags, mode_t mode = 0) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t read(int fd, void* buf, size_t count) = 0;
    virtual ssize_t write(int fd, const void* buf, size_t count) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int mknod(const char* path, mode_t mode, dev_t dev) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int stat(const char* path, struct ::stat* st) = 0;
    virtual int lstat(const char* path, struct ::stat* st) = 0;
    virtual int fstat(int fd, struct ::stat* st) = 0;
    // Names of the entries of a directory, without "." and "..".
    virtual int readDir(const char* path, std::vector<std::string>& names) = 0;
    virtual int uname(struct ::utsname* out) = 0;
    virtual uid_t getuid() = 0;
    virtual int gethostname(char* name, size_t len) = 0;
    virtual time_t time() = 0;
    // Broken-down local time of t, with tm_gmtoff set.
    virtual bool localtime(time_t t, struct ::tm* out) = 0;
    // Waits the whole time asked, any unsigned number of microseconds, also
    // when a signal comes in between.
    virtual void usleep(unsigned microseconds) = 0;
};

// The seam in force. The program links exactly one implementation of
// platformSeam(); tests may put a fake in front of it.
OsSeam& os();
OsSeam& platformSeam();
// Replaces the seam in force (null restores the platform one); returns the old one.
OsSeam* setOsSeam(OsSeam* seam);

// Convenience helpers built on the seam.
// Reads a whole small file; false when it cannot be opened or read.
bool readFile(const char* path, std::string& out, size_t limit = 1 << 20);
// Writes text to an existing file in one write call; false on failure.
bool writeFile(const char* path, const std::string& text);

}  // namespace vk::sys
