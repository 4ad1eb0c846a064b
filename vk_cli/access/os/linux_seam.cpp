// The real seam: plain system calls, nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/wait_time.h"

namespace vk::sys {

namespace {

// Each override calls the system call of the same name and returns its result, leaving errno as
// that call set it.
class LinuxSeam final : public OsSeam {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        // mode is used only when flags ask for the file to be created.
        return ::open(path, flags, mode);
    }
    int close(int fd) override { return ::close(fd); }
    ssize_t read(int fd, void* buf, size_t count) override { return ::read(fd, buf, count); }
    ssize_t write(int fd, const void* buf, size_t count) override {
        return ::write(fd, buf, count);
    }
    int ioctl(int fd, unsigned long request, void* arg) override {
        return ::ioctl(fd, request, arg);
    }
    int mknod(const char* path, mode_t mode, dev_t dev) override {
        return ::mknod(path, mode, dev);
    }
    int unlink(const char* path) override { return ::unlink(path); }
    int stat(const char* path, struct ::stat* st) override { return ::stat(path, st); }
    int lstat(const char* path, struct ::stat* st) override { return ::lstat(path, st); }
    int fstat(int fd, struct ::stat* st) override { return ::fstat(fd, st); }
    int readDir(const char* path, std::vector<std::string>& names) override {
        // Cleared first, so a caller reusing one vector for a second directory never keeps names
        // from the first, even when opendir fails.
        names.clear();
        DIR* d = ::opendir(path);
        if (!d) return -1;
        while (struct dirent* e = ::readdir(d)) {
            // Only "." and ".." are dropped; other names beginning with a dot still reach the
            // caller.
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        ::closedir(d);
        return 0;
    }
    int uname(struct ::utsname* out) override { return ::uname(out); }
    uid_t getuid() override { return ::getuid(); }
    int gethostname(char* name, size_t len) override { return ::gethostname(name, len); }
    time_t time() override { return ::time(nullptr); }
    bool localtime(time_t t, struct ::tm* out) override {
        // localtime_r writes into the caller's tm instead of shared static storage.
        return ::localtime_r(&t, out) != nullptr;
    }
    void usleep(unsigned microseconds) override {
        // nanosleep leaves the time still to wait when a signal ends it.
        timespec left = waitTimespec(microseconds);
        // Any error other than EINTR ends the wait early.
        while (::nanosleep(&left, &left) == -1 && errno == EINTR) {
        }
    }
};

}  // namespace

OsSeam& platformSeam() {
    // A function-local static is built on the first call, and C++ makes that construction happen
    // once even when threads race to it.
    static LinuxSeam seam;
    return seam;
}

}  // namespace vk::sys
