// The scenario file of a sandbox: its form, its lock and its write-back.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "emu/common/sandbox.h"

namespace emucommon {

namespace {

// What is wrong with a file that is not a regular one, in one line.
std::string notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISLNK(mode)) return "a symbolic link, not a regular file";
    return "not a regular file";
}

// Why `path` could not be opened: a link names itself as one.
std::string openProblem(const std::string& path, int err) {
    struct ::stat st {};
    if (err == ELOOP && ::lstat(path.c_str(), &st) == 0) return notRegular(st.st_mode);
    return std::strerror(err);
}

std::string tooLarge() {
    return "larger than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB";
}

// Reads a regular file of at most kMaxScenarioBytes; never waits on a FIFO
// nor follows a link.
ScenarioFile::Read readBounded(const std::string& path, std::string& out, std::string& why) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return ScenarioFile::Read::Missing;
        why = std::strerror(errno);
        return ScenarioFile::Read::Refused;
    }
    int fd = S_ISREG(st.st_mode)
                 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                 : -1;
    if (fd < 0) {
        why = S_ISREG(st.st_mode) ? openProblem(path, errno) : notRegular(st.st_mode);
        return ScenarioFile::Read::Refused;
    }
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) <= kMaxScenarioBytes;
    if (!ok) why = S_ISREG(st.st_mode) ? tooLarge() : notRegular(st.st_mode);
    out.clear();
    if (ok) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) why = std::strerror(errno);
            ok = n == 0;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > kMaxScenarioBytes) {  // it grew while read
            why = tooLarge();
            ok = false;
        }
    }
    ::close(fd);
    return ok ? ScenarioFile::Read::Ok : ScenarioFile::Read::Refused;
}

bool processGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void ScenarioFile::setRoot(const std::string& root, const char* saveErrorVar) {
    saveErrorVar_ = saveErrorVar;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    locked_ = false;
    root_ = root;
    file_ = root + "/scenario.json";
    lockPath_ = root + "/.scenario.lock";
    seenGen_ = 0;
    seenStamp_ = {};
    had_ = false;
}

bool ScenarioFile::hadScenario() {
    return had_ || readGeneration() > 0;
}

bool ScenarioFile::lock(const std::function<void(const std::string&)>& warn) {
    if (lockFd_ >= 0 && lockPid_ != ::getpid()) {  // a forked child needs a lock of its own
        ::close(lockFd_);
        lockFd_ = -1;
    }
    locked_ = false;
    // The lock is the file at its path: one removed or replaced since it was
    // opened is no longer what another process locks, so it is opened again.
    for (;;) {
        if (lockFd_ < 0 && !openLock(warn)) return false;
        int rc;
        while ((rc = ::flock(lockFd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            warn("cannot lock " + lockPath_ + ": " + std::strerror(errno));
            return false;
        }
        if (heldLockIsAtItsPath()) break;
        ::close(lockFd_);  // releases the flock of the file no longer there
        lockFd_ = -1;
    }
    locked_ = true;
    return true;
}

bool ScenarioFile::heldLockIsAtItsPath() const {
    struct ::stat held {
    }, named{};
    return lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 &&
           ::lstat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool ScenarioFile::openLock(const std::function<void(const std::string&)>& warn) {
    lockFd_ =
        ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    lockPid_ = ::getpid();
    std::string why = lockFd_ < 0 ? openProblem(lockPath_, errno) : "";
    struct ::stat st {};
    if (lockFd_ >= 0 && ::fstat(lockFd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        why = notRegular(st.st_mode);
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (lockFd_ < 0) warn("cannot open " + lockPath_ + ": " + why);
    return lockFd_ >= 0;
}

void ScenarioFile::unlock() {
    if (locked_) ::flock(lockFd_, LOCK_UN);
    locked_ = false;
}

bool ScenarioFile::changedSinceSeen() {
    return readGeneration() != seenGen_ || stampOf(file_) != seenStamp_;
}

ScenarioFile::Read ScenarioFile::read(std::string& text, std::string& why) {
    if (locked_) removeStaleTemporaries();
    Read r = readBounded(file_, text, why);
    markSeen();
    had_ = had_ || r == Read::Ok;
    return r;
}

bool ScenarioFile::write(const std::string& text, std::string& why) {
    struct ::stat st {};
    int err = injectedSaveError(saveErrorVar_);
    if (!err && !locked_) err = ENOLCK;  // another process could be writing it
    if (!err && text.size() > kMaxScenarioBytes) err = EFBIG;
    if (!err && ::lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = notRegular(st.st_mode);
        return false;
    }
    std::string stale;
    const auto stillOurs = [&] {
        stale = staleness();
        return stale.empty();
    };
    if (!err && !writeAtomically(file_, text, stillOurs)) err = errno;
    if (!stale.empty()) {
        why = stale;
        return false;
    }
    if (err) {
        why = std::strerror(err);
        return false;
    }
    bumpGeneration();
    seenStamp_ = stampOf(file_);
    had_ = true;
    return true;
}

std::string ScenarioFile::staleness() {
    if (changedSinceSeen()) return "it changed since it was read and is not written over";
    if (!heldLockIsAtItsPath())
        return "its lock was removed or replaced and it is not written over";
    return {};
}

void ScenarioFile::markSeen() {
    seenGen_ = readGeneration();
    seenStamp_ = stampOf(file_);
}

// Every write-back happens under the lock: one we hold it for is finished or
// was killed part way. Only those of a process that is gone are removed.
void ScenarioFile::removeStaleTemporaries() {
    DIR* d = ::opendir(root_.c_str());
    if (!d) return;
    const std::string prefix = "scenario.json.", suffix = ".tmp";
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix))
            continue;
        std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || processGone(pid)) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

ScenarioFile::Stamp ScenarioFile::stampOf(const std::string& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

uint64_t ScenarioFile::readGeneration() {
    uint8_t b[8] = {};
    if (lockFd_ < 0 || ::pread(lockFd_, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return 0;
    uint64_t g = 0;
    for (int i = 0; i < 8; ++i) g |= static_cast<uint64_t>(b[i]) << (8 * i);
    return g;
}

void ScenarioFile::bumpGeneration() {
    uint64_t g = readGeneration() + 1;
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(g >> (8 * i));
    if (lockFd_ >= 0 && ::pwrite(lockFd_, b, sizeof b, 0) == static_cast<ssize_t>(sizeof b))
        seenGen_ = g;
}

void PendingSkips::holdForExit(void (*atExit)()) {
    pid_ = ::getpid();
    if (!hookSet_) std::atexit(atExit);
    hookSet_ = true;
}

void PendingSkips::writeAtExit(ScenarioFile& file,
                               const std::function<void(const std::string&)>& warn,
                               const std::function<void()>& persist) {
    if (!pending_ || pid_ != ::getpid()) return;
    if (file.lock(warn) && !file.changedSinceSeen()) persist();
    pending_ = false;
    file.unlock();
}

}  // namespace emucommon
