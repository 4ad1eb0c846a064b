// The emulated OS seam: /dev driver nodes, /proc and /sys go to the
// emulator; every other absolute path goes into the sandbox directory that
// stands for "/"; relative paths stay as they are. usleep only counts.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "emu/vk/emulator.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk::sys {

namespace {

class EmuSeam final : public OsSeam {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::open(p.c_str(), flags, mode);
        vkemu::OpenResult r;
        if (vkemu::emuOpen(p, flags, r) != 0) return -1;
        // A real descriptor holds the number, so emulated and real ones never collide.
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        std::lock_guard<std::mutex> g(mu_);
        int access = flags & O_ACCMODE;
        files_[fd] = File{std::move(r), 0, p, access != O_RDONLY, access == O_WRONLY};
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
        if (f.r.kind == vkemu::OpenResult::Kind::Device) return fail(EINVAL);
        if (S_ISDIR(f.r.st.st_mode)) return fail(EISDIR);
        if (f.writeOnly) return fail(EBADF);
        size_t left = f.pos < f.r.text.size() ? f.r.text.size() - f.pos : 0;
        size_t n = count < left ? count : left;
        if (n) std::memcpy(buf, f.r.text.data() + f.pos, n);
        f.pos += n;
        return static_cast<ssize_t>(n);
    }

    // A kernel file opened for writing takes each write as one request.
    ssize_t write(int fd, const void* buf, size_t count) override {
        std::string path;
        {
            std::lock_guard<std::mutex> g(mu_);
            auto it = files_.find(fd);
            if (it == files_.end()) return ::write(fd, buf, count);
            const File& f = it->second;
            if (f.r.kind == vkemu::OpenResult::Kind::Device) return fail(EINVAL);
            if (!f.writable) return fail(EBADF);
            path = f.path;
        }
        return vkemu::emuWrite(path, buf, count);
    }

    int ioctl(int fd, unsigned long request, void* arg) override {
        uint32_t major = 0, minor = 0;
        {
            std::lock_guard<std::mutex> g(mu_);
            auto it = files_.find(fd);
            if (it == files_.end()) return ::ioctl(fd, request, arg);
            if (it->second.r.kind != vkemu::OpenResult::Kind::Device) return fail(ENOTTY);
            major = it->second.r.major;
            minor = it->second.r.minor;
        }
        return vkemu::emuIoctl(major, minor, request, arg);
    }

    int mknod(const char* path, mode_t mode, dev_t dev) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::mknod(p.c_str(), mode, dev);
        return vkemu::emuMknod(p, mode, dev);
    }

    int unlink(const char* path) override {
        std::string p;
        if (!place(path, p)) return p.empty() ? fail(EFAULT) : ::unlink(p.c_str());
        return vkemu::emuUnlink(p);
    }

    int stat(const char* path, struct ::stat* st) override {
        std::string p;
        if (!place(path, p))
            return p.empty() ? fail(EFAULT) : asHostUser(::stat(p.c_str(), st), st);
        return vkemu::emuStat(p, st, true);
    }

    int lstat(const char* path, struct ::stat* st) override {
        std::string p;
        if (!place(path, p))
            return p.empty() ? fail(EFAULT) : asHostUser(::lstat(p.c_str(), st), st);
        return vkemu::emuStat(p, st, false);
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
    // the emulated host runs it as.
    static int asHostUser(int rc, struct ::stat* st) {
        if (rc == 0 && st->st_uid == ::geteuid()) st->st_uid = vkemu::hostInfo().uid;
        return rc;
    }

    int readDir(const char* path, std::vector<std::string>& names) override {
        names.clear();
        std::string p;
        if (place(path, p)) return vkemu::emuReadDir(p, names);
        if (p.empty()) return fail(EFAULT);
        DIR* d = ::opendir(p.c_str());
        if (!d) return -1;
        while (struct dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        ::closedir(d);
        return 0;
    }

    int uname(struct ::utsname* out) override {
        vkemu::HostInfo h = vkemu::hostInfo();
        std::memset(out, 0, sizeof *out);
        copy(out->sysname, sizeof out->sysname, h.sysname);
        copy(out->nodename, sizeof out->nodename, h.nodename);
        copy(out->release, sizeof out->release, h.release);
        copy(out->version, sizeof out->version, h.version);
        copy(out->machine, sizeof out->machine, h.machine);
        return 0;
    }

    uid_t getuid() override { return vkemu::hostInfo().uid; }

    int gethostname(char* name, size_t len) override {
        std::string n = vkemu::hostInfo().nodename;
        if (len <= n.size()) return fail(ENAMETOOLONG);
        std::memcpy(name, n.c_str(), n.size() + 1);
        return 0;
    }

    time_t time() override {
        vkemu::HostInfo h = vkemu::hostInfo();
        return h.fixedTime ? static_cast<time_t>(*h.fixedTime) : ::time(nullptr);
    }

    // The emulated host's zone is a fixed offset from UTC without daylight saving.
    bool localtime(time_t t, struct ::tm* out) override {
        long offset = vkemu::hostInfo().utcOffset;
        time_t shifted = t + offset;
        if (!::gmtime_r(&shifted, out)) return false;
        out->tm_isdst = 0;
        out->tm_gmtoff = offset;
        out->tm_zone = "EMU";
        return true;
    }

    void usleep(unsigned microseconds) override { vkemu::noteUsleep(microseconds); }

  private:
    struct File {
        vkemu::OpenResult r;
        size_t pos = 0;
        std::string path;       // the emulated path, for writes
        bool writable = false;  // opened for writing
        bool writeOnly = false;
    };

    static int fail(int e) {
        errno = e;
        return -1;
    }

    static void copy(char* field, size_t size, const std::string& text) {
        size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(field, text.data(), n);
        field[n] = '\0';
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
        std::string n = vkemu::normalisePath(path);
        if (vkemu::routedPath(n)) {
            out = std::move(n);
            return true;
        }
        if (n.compare(0, 5, "/dev/") == 0) {  // /dev/null and the like: the real ones
            out = std::move(n);
            return false;
        }
        out = vkemu::sandboxRoot() + (n == "/" ? std::string() : n);
        return false;
    }

    std::mutex mu_;
    std::unordered_map<int, File> files_;
};

}  // namespace

OsSeam& platformSeam() {
    // Never destroyed: usable until exit. A machine that cannot be read
    // stops the program before it looks for controllers.
    static EmuSeam* seam = (vkemu::requireScenario(), new EmuSeam());
    return *seam;
}

}  // namespace vk::sys
