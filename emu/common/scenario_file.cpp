// The scenario file of a sandbox: its form, its lock and its write-back.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "emu/common/sandbox.h"
#include "emu/common/write_back_seam.h"

namespace emucommon {

namespace {

// What is wrong with a file that is not a regular one, in one line.
std::string notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISLNK(mode)) return "a symbolic link, not a regular file";
    return "not a regular file";
}

// Why `name` in `dir` could not be opened: a link names itself as one.
std::string openProblem(int dir, const std::string& name, int err) {
    struct ::stat st {};
    if (err == ELOOP && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return notRegular(st.st_mode);
    return std::strerror(err);
}

std::string tooLargeWhy() {
    return "larger than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB";
}

int64_t nanoseconds(const struct ::timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What a scenario's text is known by between its reading and a write-back.
size_t digestOf(const std::string& text) {
    return std::hash<std::string_view>{}(text);
}

const char kChanged[] = "it changed since it was read and is not written over";
const char kMoved[] = "its directory was moved or replaced and it is not written over";

// Reads a regular file of at most kMaxScenarioBytes; never waits on a FIFO
// nor follows a link.
ScenarioFile::Read readBounded(int dir, const std::string& name, std::string& out,
                               std::string& why) {
    struct ::stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return ScenarioFile::Read::Missing;
        why = std::strerror(errno);
        return ScenarioFile::Read::Refused;
    }
    int fd = S_ISREG(st.st_mode)
                 ? ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                 : -1;
    if (fd < 0) {
        why = S_ISREG(st.st_mode) ? openProblem(dir, name, errno) : notRegular(st.st_mode);
        return ScenarioFile::Read::Refused;
    }
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) <= kMaxScenarioBytes;
    if (!ok) why = S_ISREG(st.st_mode) ? tooLargeWhy() : notRegular(st.st_mode);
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
            why = tooLargeWhy();
            ok = false;
        }
    }
    ::close(fd);
    return ok ? ScenarioFile::Read::Ok : ScenarioFile::Read::Refused;
}

// Writes `text` to a new file `tmp` in `dir` with the mode and owner of
// `target` there (a file of its own when there is none), whose inode and
// time of writing go to `own`; false with errno set, and no file left.
bool writeTemporary(int dir, const std::string& tmp, const std::string& target,
                    const std::string& text, Own& own) {
    int fd =
        ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct ::stat old {
    }, now{};
    bool ok = ::fstat(fd, &now) == 0;
    if (ok && ::fstatat(dir, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        ok = ((old.st_uid == now.st_uid && old.st_gid == now.st_gid) ||
              ::fchown(fd, old.st_uid, old.st_gid) == 0) &&
             ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (ok && errno != ENOENT) {
        ok = false;
    }
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // An inode number is given again once its file is gone: with the time
    // it was written, it tells this text from a file that got it later.
    if (ok) {
        ok = ::fstat(fd, &now) == 0;
        own = {now.st_ino,
               static_cast<int64_t>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec};
    }
    int e = errno;
    if (::close(fd) != 0 && ok) {
        e = errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dir, tmp.c_str(), 0);
        errno = e;
    }
    return ok;
}

int renameWith(int dir, const std::string& from, const std::string& to, unsigned flags) {
    return ::renameat2(dir, from.c_str(), dir, to.c_str(), flags);
}

int& renameErrorAfterExchange() {
    static int err = 0;
    return err;
}

// A rename made once the exchange brought out a file that is not the one
// read (the swap back, the move to a name of its own).
int renameAfterExchange(int dir, const std::string& from, const std::string& to, unsigned flags) {
    if (renameErrorAfterExchange()) {
        errno = renameErrorAfterExchange();
        return -1;
    }
    return renameWith(dir, from, to, flags);
}

// Renames `from` to `to` only where nothing is at `to`; false with errno set.
bool renameToNewName(int dir, const std::string& from, const std::string& to) {
    if (renameWith(dir, from, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: the look just made stands.
    struct ::stat st {};
    if (::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0;
}

// Whether `name` in `dir` is the file a write-back wrote (`own`).
bool isOwn(int dir, const std::string& name, const Own& own) {
    struct ::stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == own.ino &&
           static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == own.written;
}

void removeOwn(int dir, const std::string& name, const Own& own) {
    if (isOwn(dir, name, own)) ::unlinkat(dir, name.c_str(), 0);
}

bool flockOf(int fd, int how) {
    int rc;
    while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

bool processGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::function<void()>& beforeRenameHook() {
    static auto* hook = new std::function<void()>();  // still there at exit
    return *hook;
}

// Another's file at the name `tmp` the exchange of a write-back in `dir` (the
// sandbox `root`) brought it out at: moved to a name of its own beside it
// when it can be, else left there, which the clean-up never takes for a
// write-back's own (the name carries another inode); its full path.
std::string keepAside(int dir, const std::string& root, const std::string& tmp) {
    const std::string base = "scenario.json." + std::to_string(::getpid()) + ".kept";
    for (int n = 0; n < 100; ++n) {
        const std::string name = n == 0 ? base : base + "." + std::to_string(n);
        if (renameAfterExchange(dir, tmp, name, RENAME_NOREPLACE) == 0) return root + "/" + name;
        if (errno != EEXIST) break;
    }
    return root + "/" + tmp;
}

// Whether the directory locked (`dir`) is the one at the sandbox's path: one
// moved aside, with a copy put in its place, would take another writer's
// change while this one went to the directory moved away.
bool directoryIsAtItsPath(int dir, const std::string& root) {
    struct ::stat held {
    }, named{};
    return dir < 0 || (::fstat(dir, &held) == 0 && ::stat(root.c_str(), &named) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino);
}

std::function<void()>& beforeSwapBackHook() {
    static auto* hook = new std::function<void()>();  // still there at exit
    return *hook;
}

}  // namespace

void ScenarioFile::setBeforeRenameForTest(std::function<void()> hook) {
    beforeRenameHook() = std::move(hook);
}

void setBeforeSwapBackForTest(std::function<void()> hook) {
    beforeSwapBackHook() = std::move(hook);
}

void setRenameErrorAfterExchangeForTest(int err) {
    renameErrorAfterExchange() = err;
}

void ScenarioFile::setRoot(const std::string& root, const char* saveErrorVar) {
    saveErrorVar_ = saveErrorVar;
    if (lockFd_ >= 0) ::close(lockFd_);
    if (rootFd_ >= 0) ::close(rootFd_);
    lockFd_ = rootFd_ = -1;
    locked_ = false;
    root_ = root;
    file_ = root + "/scenario.json";
    lockPath_ = root + "/.scenario.lock";
    seenGen_ = 0;
    seenStamp_ = {};
    had_ = false;
}

ScenarioFile::At ScenarioFile::at(const char* leaf) const {
    if (rootFd_ >= 0) return {rootFd_, leaf};
    return {AT_FDCWD, root_ + "/" + leaf};
}

bool ScenarioFile::hadScenario() {
    return had_ || readGeneration() > 0;
}

bool ScenarioFile::lock(const std::function<void(const std::string&)>& warn, bool wait) {
    if (lockPid_ != ::getpid()) {  // a forked child needs a lock of its own
        if (lockFd_ >= 0) ::close(lockFd_);
        if (rootFd_ >= 0) ::close(rootFd_);
        lockFd_ = rootFd_ = -1;
        lockPid_ = ::getpid();
    }
    locked_ = false;
    const int how = LOCK_EX | (wait ? 0 : LOCK_NB);
    // The directory at the sandbox's path: one moved aside since it was
    // opened is no longer what another process locks, so it is opened again.
    for (;;) {
        if (rootFd_ < 0 && !openDirectory(warn)) return false;
        if (!flockOf(rootFd_, how)) {
            warn("cannot lock " + root_ + ": " + std::strerror(errno));
            return false;
        }
        struct ::stat held {
        }, named{};
        if (::fstat(rootFd_, &held) == 0 && ::stat(root_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            break;
        ::close(rootFd_);  // releases the flock of the directory no longer there
        rootFd_ = -1;
    }
    // The lock file, which counts the write-backs: the one at its path now.
    // Nobody else writes while the directory is held; its flock keeps out a
    // program that takes only that one.
    if (lockFd_ >= 0 && !heldLockIsAtItsPath()) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if ((lockFd_ < 0 && !openLock(warn)) || !flockOf(lockFd_, how)) {
        if (lockFd_ >= 0) warn("cannot lock " + lockPath_ + ": " + std::strerror(errno));
        ::flock(rootFd_, LOCK_UN);
        return false;
    }
    locked_ = true;
    return true;
}

bool ScenarioFile::heldLockIsAtItsPath() const {
    struct ::stat held {
    }, named{};
    const At lock = at(".scenario.lock");
    return lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 &&
           ::fstatat(lock.dir, lock.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool ScenarioFile::openDirectory(const std::function<void(const std::string&)>& warn) {
    rootFd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) warn("cannot open " + root_ + ": " + std::strerror(errno));
    return rootFd_ >= 0;
}

bool ScenarioFile::openLock(const std::function<void(const std::string&)>& warn) {
    const At lock = at(".scenario.lock");
    lockFd_ = ::openat(lock.dir, lock.name.c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    std::string why = lockFd_ < 0 ? openProblem(lock.dir, lock.name, errno) : "";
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
    if (locked_) {
        ::flock(lockFd_, LOCK_UN);
        ::flock(rootFd_, LOCK_UN);
    }
    locked_ = false;
}

bool ScenarioFile::changedSinceSeen() {
    return readGeneration() != seenGen_ || stampOf(at("scenario.json")) != seenStamp_;
}

ScenarioFile::Read ScenarioFile::read(std::string& text, std::string& why) {
    if (locked_) removeStaleTemporaries();
    const At file = at("scenario.json");
    // Stamped before it is read: an edit made while it is read leaves the
    // stamp behind the text, so the next request reads the file again.
    const uint64_t gen = readGeneration();
    const Stamp stamp = stampOf(file);
    Read r = readBounded(file.dir, file.name, text, why);
    markSeen(gen, stamp, text);
    had_ = had_ || r == Read::Ok;
    return r;
}

bool ScenarioFile::write(const std::string& text, std::string& why) {
    struct ::stat st {};
    const At file = at("scenario.json");
    int err = injectedSaveError(saveErrorVar_);
    if (!err && !locked_) err = ENOLCK;  // another process could be writing it
    if (!err && text.size() > kMaxScenarioBytes) err = EFBIG;
    if (!err && ::fstatat(file.dir, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode)) {
        why = notRegular(st.st_mode);
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    const std::string tmp = file.name + "." + pid + ".tmp";
    Own own;
    if (!err && !writeTemporary(file.dir, tmp, file.name, text, own)) err = errno;
    if (err) {
        why = std::strerror(err);
        return false;
    }
    // Exchanged from a name that carries its inode and time of writing: whatever the exchange
    // brings out there is told apart from this text, and the clean-up of
    // write-backs that died never takes it for one's own.
    const std::string swap = file.name + "." + pid + "." + std::to_string(own.ino) + "." +
                             std::to_string(own.written) + ".tmp";
    if (!renameToNewName(file.dir, tmp, swap)) {
        why = errno == EEXIST
                  ? "another's file is left at " + root_ + "/" + swap + " and is not written over"
                  : std::strerror(errno);
        ::unlinkat(file.dir, tmp.c_str(), 0);
        return false;
    }
    if (!replaceWith(swap, own, why)) {
        removeOwn(file.dir, swap, own);  // another's file left there stays
        return false;
    }
    bumpGeneration();
    seenStamp_ = stampOf(file);
    seenDigest_ = digestOf(text);
    had_ = true;
    return true;
}

// Under the lock no other emulator writes; what is checked here is another
// hand's doing (an editor, a program that takes no lock): the scenario the
// rename replaces must be the one read, found at the moment of the rename,
// in the directory at the sandbox's path.
bool ScenarioFile::replaceWith(const std::string& tmp, const Own& own, std::string& why) {
    const At file = at("scenario.json");
    why = staleness();
    if (!why.empty()) return false;
    if (beforeRenameHook()) beforeRenameHook()();
    const bool hadFile = seenStamp_ != Stamp{};
    // Only where there still is no file, or in place of one still there,
    // which comes out at the temporary name to be looked at.
    if (renameWith(file.dir, tmp, file.name, hadFile ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0)
        return afterExchange(tmp, own, hadFile, why);
    if (errno == EEXIST || (errno == ENOENT && stampOf(file) == Stamp{})) {
        why = kChanged;  // put there meanwhile, or removed meanwhile
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        why = std::strerror(errno);
        return false;
    }
    // A file system without these renames: the check just made stands.
    if (::renameat(file.dir, tmp.c_str(), file.dir, file.name.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// The directory is looked at again once the rename is made: one moved aside
// (and a copy put in its place) since the check before it took this text
// where no other process looks.
bool ScenarioFile::afterExchange(const std::string& tmp, const Own& own, bool hadFile,
                                 std::string& why) {
    const At file = at("scenario.json");
    const bool moved = !directoryIsAtItsPath(rootFd_, root_);
    if (!hadFile) {
        if (!moved) return true;
        // Taken back where nothing has come in its place (the caller
        // removes it when it is this text).
        renameWith(file.dir, file.name, tmp, RENAME_NOREPLACE);
        why = kMoved;
        return false;
    }
    if (!moved && broughtOutIsSeen(tmp)) {
        ::unlinkat(file.dir, tmp.c_str(), 0);
        return true;
    }
    // Another's file came out, or the directory is no longer the sandbox's:
    // what came out goes back, and this text is dropped.
    if (beforeSwapBackHook()) beforeSwapBackHook()();
    if (renameAfterExchange(file.dir, tmp, file.name, RENAME_EXCHANGE) == 0) {
        why = moved ? kMoved : kChanged;
        return false;
    }
    // What came out stays, never removed: at a name of its own when it can.
    const std::string problem = std::strerror(errno);
    const std::string left = keepAside(file.dir, root_, tmp);
    if (!moved && isOwn(file.dir, file.name, own)) {
        // This text is the scenario now: the next request builds on it.
        why =
            "written; the file found in its place had changed since it was read and could not "
            "be put back (" +
            problem + "): it is left at " + left;
        return true;
    }
    why = std::string(moved ? kMoved : kChanged) +
          "; the file found in its place could not be put back (" + problem + ") and is left at " +
          left;
    return false;
}

std::string ScenarioFile::staleness() {
    if (!directoryIsAtItsPath(rootFd_, root_)) return kMoved;
    if (changedSinceSeen()) return kChanged;
    if (!heldLockIsAtItsPath())
        return "its lock was removed or replaced and it is not written over";
    return {};
}

void ScenarioFile::markSeen(uint64_t gen, const Stamp& stamp, const std::string& text) {
    seenGen_ = gen;
    seenStamp_ = stamp;
    seenDigest_ = digestOf(text);
}

bool ScenarioFile::broughtOutIsSeen(const std::string& tmp) const {
    const int dir = at("scenario.json").dir;
    Stamp out = stampOf({dir, tmp});
    out.ctimeNs = seenStamp_.ctimeNs;
    std::string text, why;
    return out == seenStamp_ && readBounded(dir, tmp, text, why) == Read::Ok &&
           digestOf(text) == seenDigest_;
}

// Every write-back happens under the lock: one we hold it for is finished or
// was killed part way. Only those of a process that is gone are removed.
void ScenarioFile::removeStaleTemporaries() {
    int fd = rootFd_ >= 0 ? ::openat(rootFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return;
    }
    const std::string prefix = "scenario.json.", suffix = ".tmp";
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix))
            continue;
        // <pid>, as the temporary is written, or <pid>.<inode>.<written>, the
        // name it is exchanged from, where only the file of that inode written
        // then is its own.
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const size_t dot = middle.find('.');
        const size_t dot2 = dot == std::string::npos ? dot : middle.find('.', dot + 1);
        const std::string digits = middle.substr(0, dot);
        const std::string inode =
            dot == std::string::npos ? "0" : middle.substr(dot + 1, dot2 - dot - 1);
        const std::string written = dot2 == std::string::npos ? "0" : middle.substr(dot2 + 1);
        const auto number = [](const std::string& s, size_t most) {
            return !s.empty() && s.size() <= most &&
                   s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!number(digits, 9) || !number(inode, 20) || !number(written, 19) ||
            (dot == std::string::npos) != (dot2 == std::string::npos))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid != ::getpid() && !processGone(pid)) continue;
        if (dot == std::string::npos)
            ::unlinkat(::dirfd(d), e->d_name, 0);
        else
            removeOwn(::dirfd(d), name,
                      {static_cast<ino_t>(std::strtoull(inode.c_str(), nullptr, 10)),
                       static_cast<int64_t>(std::strtoll(written.c_str(), nullptr, 10))});
    }
    ::closedir(d);
}

ScenarioFile::Stamp ScenarioFile::stampOf(const At& file) {
    struct ::stat st {};
    if (::fstatat(file.dir, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
            st.st_uid, st.st_gid, st.st_mode};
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
