// The emulated OS seam of ubocli: /dev driver nodes, /proc and /sys go to
// the family-B emulator; every other absolute path goes into the sandbox
// directory that stands for "/"; relative paths stay as they are. Sleeps run
// on the emulator's virtual clock.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "emu/ubo/emulator.h"
#include "ubocli/os/os_seam.h"

namespace ubo::sys {

namespace {

// The sleeps that are polls of a wait for another thread: those of the
// semaphores and mutexes, the close's wait for the identify threads, and a
// resume's wait for the event thread to report the Drovan rescan (and for
// the adapter to end its pause).
constexpr uint32_t kThreadPollsMs[] = {50, 400, 2500};

bool waitsForAThread(uint32_t milliseconds) {
    for (uint32_t poll : kThreadPollsMs)
        if (poll == milliseconds) return true;
    return false;
}

class UboEmuSeam final : public OsSeam {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::open(p.c_str(), flags, mode);
        uboemu::OpenResult r;
        if (uboemu::emuOpen(p, flags, r) != 0) return -1;
        // A real descriptor holds the number, so emulated and real ones never collide.
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        std::lock_guard<std::mutex> g(mu_);
        files_[fd] = File{std::move(r), 0, (flags & O_ACCMODE) == O_WRONLY};
        return fd;
    }

    int close(int fd) override {
        {
            std::lock_guard<std::mutex> g(mu_);
            files_.erase(fd);
        }
        return ::close(fd);
    }

    ssize_t read(int fd, void* buf, size_t count) override {
        std::lock_guard<std::mutex> g(mu_);
        auto it = files_.find(fd);
        if (it == files_.end()) return ::read(fd, buf, count);
        File& f = it->second;
        if (f.r.kind == uboemu::OpenResult::Kind::Device) return fail(EINVAL);
        if (S_ISDIR(f.r.st.st_mode)) return fail(EISDIR);
        if (f.writeOnly) return fail(EBADF);
        size_t left = f.pos < f.r.text.size() ? f.r.text.size() - f.pos : 0;
        size_t n = count < left ? count : left;
        if (n) std::memcpy(buf, f.r.text.data() + f.pos, n);
        f.pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(int fd, const void* buf, size_t count) override {
        std::string path;
        {
            std::lock_guard<std::mutex> g(mu_);
            auto it = files_.find(fd);
            if (it == files_.end()) return ::write(fd, buf, count);
            // Only a kernel file opened for writing takes writes.
            if (!it->second.writeOnly || it->second.r.path.empty()) return fail(EBADF);
            path = it->second.r.path;
        }
        return uboemu::emuWrite(path, buf, count);
    }

    off_t lseek(int fd, off_t offset, int whence) override {
        std::lock_guard<std::mutex> g(mu_);
        auto it = files_.find(fd);
        if (it == files_.end()) return ::lseek(fd, offset, whence);
        File& f = it->second;
        off_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<off_t>(f.pos)
                     : whence == SEEK_END ? static_cast<off_t>(f.r.text.size())
                                          : -1;
        if (base < 0 || base + offset < 0) return fail(EINVAL);
        f.pos = static_cast<size_t>(base + offset);
        return static_cast<off_t>(f.pos);
    }

    int ftruncate(int fd, off_t length) override {
        if (emulated(fd)) return fail(EINVAL);
        return ::ftruncate(fd, length);
    }

    int stat(const char* path, struct ::stat* st) override {
        std::string p;
        if (!place(path, p))
            return p.empty() ? fail(EFAULT) : asHostUser(::stat(p.c_str(), st), st);
        return uboemu::emuStat(p, st, true);
    }

    int lstat(const char* path, struct ::stat* st) override {
        std::string p;
        if (!place(path, p))
            return p.empty() ? fail(EFAULT) : asHostUser(::lstat(p.c_str(), st), st);
        return uboemu::emuStat(p, st, false);
    }

    int fstat(int fd, struct ::stat* st) override {
        {
            std::lock_guard<std::mutex> g(mu_);
            auto it = files_.find(fd);
            if (it != files_.end()) {
                *st = it->second.r.st;
                return 0;
            }
        }
        return asHostUser(::fstat(fd, st), st);
    }

    // The real files the program makes belong, for the program, to the user
    // the emulated host runs it as (getuid and geteuid).
    static int asHostUser(int rc, struct ::stat* st) {
        if (rc == 0 && st->st_uid == ::geteuid()) st->st_uid = uboemu::hostInfo().uid;
        return rc;
    }

    int unlink(const char* path) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::unlink(p.c_str());
        return uboemu::emuUnlink(p);
    }

    // Within the sandbox only: the kernel's trees take no renames.
    int rename(const char* from, const char* to) override {
        std::string a, b;
        const bool routedFrom = place(from, a), routedTo = place(to, b);
        if (a.empty() || b.empty()) return fail(EFAULT);
        if (routedFrom || routedTo) return fail(EXDEV);
        return ::rename(a.c_str(), b.c_str());
    }

    int renameWith(const char* from, const char* to, unsigned flags) override {
        std::string a, b;
        const bool routedFrom = place(from, a), routedTo = place(to, b);
        if (a.empty() || b.empty()) return fail(EFAULT);
        if (routedFrom || routedTo) return fail(EXDEV);
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), flags);
    }

    // Within the sandbox only: the kernel's trees take no new directories.
    int mkdir(const char* path, mode_t mode) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::mkdir(p.c_str(), mode);
        return fail(EROFS);
    }

    int mknod(const char* path, mode_t mode, dev_t dev) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::mknod(p.c_str(), mode, dev);
        return uboemu::emuMknod(p, mode, dev);
    }

    int readDir(const char* path, std::vector<DirEntry>& entries) override {
        entries.clear();
        std::string p;
        if (place(path, p)) {
            std::vector<std::string> names;
            if (uboemu::emuReadDir(p, names) != 0) return -1;
            for (std::string& n : names) entries.push_back({std::move(n)});
            return 0;
        }
        if (p.empty()) return fail(EFAULT);
        DIR* d = ::opendir(p.c_str());
        if (!d) return -1;
        while (struct dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            entries.push_back({e->d_name, static_cast<uint64_t>(e->d_ino),
                               static_cast<int64_t>(e->d_off), e->d_reclen, e->d_type});
        }
        ::closedir(d);
        return 0;
    }

    void sync() override { uboemu::noteSync(); }

    int fcntlLock(int fd, int cmd, struct ::flock* lock) override {
        if (emulated(fd)) return fail(EINVAL);
        return ::fcntl(fd, cmd, lock);
    }

    int flock(int fd, int operation) override {
        if (emulated(fd)) return fail(EINVAL);
        return ::flock(fd, operation);
    }

    int ioctl(int fd, unsigned long request, void* arg) override {
        int host = deviceHost(fd);
        return host < 0 ? -1 : uboemu::emuIoctl(host, static_cast<uint32_t>(request), arg);
    }

    int ioctlValue(int fd, unsigned long request, unsigned long value) override {
        int host = deviceHost(fd);
        return host < 0 ? -1 : uboemu::emuIoctlValue(host, static_cast<uint32_t>(request), value);
    }

    int getNextAdapterFib(int fd, uint32_t channel, uint32_t wait, void* fib) override {
        int host = deviceHost(fd);
        return host < 0 ? -1 : uboemu::emuGetNextAdapterFib(host, channel, wait, fib);
    }

    int sendRawSrb(int fd, void* block, void* data, uint32_t dataLength) override {
        int host = deviceHost(fd);
        return host < 0 ? -1 : uboemu::emuSendRawSrb(host, block, data, dataLength);
    }

    uint32_t mapHostBuffer(void* buffer, size_t length) override {
        return uboemu::mapHostBuffer(buffer, length);
    }
    void unmapHostBuffer(uint32_t address) override { uboemu::unmapHostBuffer(address); }

    int deleteDisk(int fd, uint32_t container, const void* token) override {
        int host = deviceHost(fd);
        return host < 0 ? -1 : uboemu::emuDeleteDisk(host, container, token);
    }

    // The data area is found right behind the header; the address field in
    // the header is not read.
    int drovanRequest(int fd, void* buffer, uint32_t length) override {
        int drovan = -1;
        {
            std::lock_guard<std::mutex> g(mu_);
            auto it = files_.find(fd);
            if (it == files_.end()) return fail(fcntl(fd, F_GETFD) < 0 ? EBADF : ENOTTY);
            if (it->second.r.kind != uboemu::OpenResult::Kind::Drovan) return fail(ENOTTY);
            drovan = it->second.r.drovan;
        }
        return uboemu::emuDrovanRequest(drovan, buffer, length);
    }

    int gethostname(char* name, size_t len) override {
        std::string n = uboemu::hostInfo().hostname;
        if (len <= n.size()) return fail(ENAMETOOLONG);
        std::memcpy(name, n.c_str(), n.size() + 1);
        return 0;
    }

    // The emulated host runs the program as one user, real and effective.
    uid_t getuid() override { return uboemu::hostInfo().uid; }
    uid_t geteuid() override { return uboemu::hostInfo().uid; }

    void systemTime(SystemTime& out) override {
        int64_t ms = uboemu::emuNowMs();
        out.seconds = ms / 1000;
        out.milliseconds = static_cast<uint32_t>(ms % 1000);
    }

    // The emulated host's zone is a fixed offset from UTC without daylight saving.
    bool localtime(time_t t, struct ::tm* out) override {
        long offset = uboemu::hostInfo().utcOffset;
        time_t shifted = t + offset;
        if (!::gmtime_r(&shifted, out)) return false;
        out->tm_isdst = 0;
        out->tm_gmtoff = offset;
        out->tm_zone = "EMU";
        return true;
    }

    uint64_t monotonicMs() override {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t real =
            static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
        return real + static_cast<uint64_t>(uboemu::virtualOffsetMs());
    }

    // The virtual clock runs far ahead of real time, so a wait for another
    // thread (an adapter-event thread reporting in) could run out before a
    // loaded machine even schedules that thread. The polls of such waits
    // therefore first let the program's other threads settle: each waits,
    // for at most the real time it stands for, while any of them is running
    // or ready to run. Other pauses (the steps of the event threads, the
    // pacing of commands) move the clock at once, so the order in which
    // threads see a task progress stays as it was.
    void sleepMs(uint32_t milliseconds) override {
        if (waitsForAThread(milliseconds)) awaitOtherThreadsIdle(milliseconds);
        uboemu::noteSleep(milliseconds);
    }

    // The emulated program still runs on a real terminal: these go to it.
    ssize_t writeTerminal(int fd, const void* buf, size_t count) override {
        return ::write(fd, buf, count);
    }
    int terminalModes(int fd, struct ::termios* modes) override { return ::tcgetattr(fd, modes); }
    int setTerminalModes(int fd, const struct ::termios* modes) override {
        return ::tcsetattr(fd, TCSANOW, modes);
    }
    int terminalSize(int fd, struct ::winsize* size) override {
        return ::ioctl(fd, TIOCGWINSZ, size);
    }
    int waitForInput(int fd, int milliseconds) override {
        struct pollfd in {};
        in.fd = fd;
        in.events = POLLIN;
        return ::poll(&in, 1, milliseconds);
    }
    int signalSelf(int signal) override { return ::kill(::getpid(), signal); }

  private:
    static uint64_t realNowMs() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 +
               static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    }

    // Whether a thread of this process other than the caller is running,
    // ready to run, or in an uninterruptible wait (a disk write).
    static bool otherThreadBusy() {
        DIR* d = ::opendir("/proc/self/task");
        if (!d) return false;
        const long self = ::gettid();
        bool busy = false;
        while (struct dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
            char path[300], stat[512];
            std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", e->d_name);
            int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;  // the thread has just ended
            ssize_t n = ::read(fd, stat, sizeof stat - 1);
            ::close(fd);
            if (n <= 0) continue;
            stat[n] = '\0';
            // The state follows the name in parentheses, which may hold spaces.
            const char* close = std::strrchr(stat, ')');
            if (close && close[1] == ' ' && (close[2] == 'R' || close[2] == 'D')) {
                busy = true;
                break;
            }
        }
        ::closedir(d);
        return busy;
    }

    static void awaitOtherThreadsIdle(uint32_t milliseconds) {
        const uint64_t until = realNowMs() + milliseconds;
        while (otherThreadBusy() && realNowMs() < until) {
            timespec ts{0, 200000};
            nanosleep(&ts, nullptr);
        }
    }

    struct File {
        uboemu::OpenResult r;
        size_t pos = 0;
        bool writeOnly = false;
    };

    static int fail(int e) {
        errno = e;
        return -1;
    }

    bool emulated(int fd) {
        std::lock_guard<std::mutex> g(mu_);
        return files_.count(fd) != 0;
    }

    // The adapter behind an emulated device descriptor, or -1 with errno
    // as the system would set it for another descriptor.
    int deviceHost(int fd) {
        std::lock_guard<std::mutex> g(mu_);
        auto it = files_.find(fd);
        if (it == files_.end()) return fail(fcntl(fd, F_GETFD) < 0 ? EBADF : ENOTTY);
        if (it->second.r.kind != uboemu::OpenResult::Kind::Device) return fail(ENOTTY);
        return it->second.r.host;
    }

    // An absolute path that normalising would leave as it is: no empty, "."
    // or ".." part and no trailing slash. The library names its nodes and
    // /proc files this way on every request, so they skip the rebuild.
    static bool alreadyNormal(const char* path) {
        for (const char* p = path; *p != '\0';) {
            const char* part = ++p;  // past the '/'
            while (*p != '\0' && *p != '/') ++p;
            const size_t n = static_cast<size_t>(p - part);
            if (n == 0 || (part[0] == '.' && (n == 1 || (n == 2 && part[1] == '.')))) return false;
        }
        return true;
    }

    // true: an emulated path (normalised in out). false: the host path to use
    // in out (sandbox-mapped, or relative as given); empty out for a null path.
    static bool place(const char* path, std::string& out) {
        out.clear();
        if (!path) return false;
        if (path[0] != '/') {
            out = path;
            return false;
        }
        std::string n = alreadyNormal(path) ? std::string(path) : uboemu::normalisePath(path);
        if (uboemu::routedPath(n)) {
            out = std::move(n);
            return true;
        }
        if (n.compare(0, 5, "/dev/") == 0) {  // /dev/null and the like: the real ones
            out = std::move(n);
            return false;
        }
        out = uboemu::sandboxRoot() + (n == "/" ? std::string() : n);
        return false;
    }

    std::mutex mu_;
    std::unordered_map<int, File> files_;
};

}  // namespace

OsSeam& platformSeam() {
    // Never destroyed: usable until exit. A machine that cannot be read
    // stops the program before it looks for adapters.
    static UboEmuSeam* seam = (uboemu::requireScenario(), new UboEmuSeam());
    return *seam;
}

}  // namespace ubo::sys
