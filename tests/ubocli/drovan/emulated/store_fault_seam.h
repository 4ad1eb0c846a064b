// The emulated seam with the faults an event store meets under /var/lock:
// a refused lock (see LockRefusingSeam), a rename onto the store that is
// refused (an immutable file), a read-only directory, and the opens that the
// kernel would hold for ever (a FIFO opened without O_NONBLOCK and no one at
// its other end), which are counted and answered EINTR instead of hanging
// the test; an open or a read of a store that fails; a temporary file that
// cannot be made; another user; the bytes read; the locks taken (lockWatch);
// and hooks between a store's
// load and its write, at the name of its temporary file and right before the
// rename that puts it in place.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/ubocli/drovan/emulated/lock_refusing_seam.h"
#include "tests/ubocli/drovan/lock_watch.h"

namespace ubotest {

class StoreFaultSeam : public LockRefusingSeam {
  public:
    explicit StoreFaultSeam(std::string lockSuffix = "/.StorLock-none")
        : LockRefusingSeam(std::move(lockSuffix)) {}

    int open(const char* p, int f, mode_t m) override {
        if ((f & O_CREAT) && isTemp(p)) {
            lastNewFile = p;
            runOnce(beforeNewFile);
            if (atNewName) {
                const std::function<void(const std::string&)> run = std::move(atNewName);
                atNewName = nullptr;
                run(p);
            }
            if (newFileError != 0) {
                errno = newFileError;
                return -1;
            }
        }
        if (openError != 0 && !(f & O_CREAT) && std::string(p).ends_with(openRefusedAt)) {
            errno = openError;
            return -1;
        }
        struct ::stat st {};
        const bool exists = FastClockSeam::lstat(p, &st) == 0;
        if (exists && S_ISFIFO(st.st_mode) && !(f & O_NONBLOCK)) {
            ++wouldBlock;
            errno = EINTR;
            return -1;
        }
        if (readOnly && underLockDir(p) && ((f & (O_WRONLY | O_RDWR | O_TRUNC)) || !exists)) {
            errno = EROFS;
            return -1;
        }
        return LockRefusingSeam::open(p, f, m);
    }
    int lstat(const char* p, struct ::stat* st) override {
        if (isStore(p)) runOnce(beforeWrite);
        const int rc = LockRefusingSeam::lstat(p, st);
        if (rc == 0 && !foreignAt.empty() && foreignAt == p) st->st_uid = getuid() + 1;
        return rc;
    }
    int rename(const char* from, const char* to) override {
        if (const int err = renameFault(from, to)) {
            errno = err;
            return -1;
        }
        return FastClockSeam::rename(from, to);
    }
    int renameWith(const char* from, const char* to, unsigned flags) override {
        if (const int err = renameFault(from, to)) {
            errno = err;
            return -1;
        }
        if (noRenameFlags) {
            errno = EINVAL;
            return -1;
        }
        if ((flags & RENAME_EXCHANGE) && exchangesLeft >= 0 && exchangesLeft-- == 0) {
            errno = EIO;
            return -1;
        }
        return FastClockSeam::renameWith(from, to, flags);
    }
    int flock(int fd, int op) override {
        const int rc = LockRefusingSeam::flock(fd, op);
        lockWatch.flocked(op, rc);
        return rc;
    }
    ssize_t read(int fd, void* b, size_t n) override {
        if (readError != 0) {
            errno = readError;
            return -1;
        }
        const ssize_t got = FastClockSeam::read(fd, b, n);
        if (got > 0) bytesRead += static_cast<size_t>(got);
        return got;
    }
    uid_t getuid() override { return FastClockSeam::getuid() + uidShift + realUidShift; }
    uid_t geteuid() override { return FastClockSeam::geteuid() + uidShift; }
    int unlink(const char* p) override {
        if (readOnly && underLockDir(p)) {
            errno = EROFS;
            return -1;
        }
        return FastClockSeam::unlink(p);
    }

    // Hooks for an outside hand at a store's path, each run once: between a
    // store's load and its write (when the write first looks at the path),
    // and when the write makes its temporary file, after that first look.
    std::function<void()> beforeWrite;
    std::function<void()> beforeNewFile;
    // Run once right before a rename onto a store's path.
    std::function<void()> beforeRename;
    // Run once with the name a write means to make its temporary file at,
    // right before it is made there.
    std::function<void(const std::string&)> atNewName;
    // The name of the last temporary file a write made or meant to make.
    std::string lastNewFile;
    // While not 0, every temporary file a write makes fails with it.
    std::atomic<int> newFileError{0};
    // A path whose lstat shows it as another user's (where the test cannot
    // give a file away).
    std::string foreignAt;
    // The locks taken and what was said while one was held.
    besidetest::LockWatch lockWatch;
    // While not 0, an open of a path that ends with openRefusedAt fails with
    // it; every read fails with readError.
    std::atomic<int> openError{0};
    std::string openRefusedAt;
    std::atomic<int> readError{0};
    // Bytes every read has given.
    std::atomic<size_t> bytesRead{0};
    // Added to the user id: every file of this user looks another's.
    uid_t uidShift = 0;
    // Added to the real user id alone: a program installed setuid, run by
    // another user, acts as the owner of the files it makes.
    uid_t realUidShift = 0;
    // While set, renames with flags fail as where the file system has none.
    std::atomic<bool> noRenameFlags{false};
    // While not negative, the exchanges still let through before one fails
    // with EIO.
    std::atomic<int> exchangesLeft{-1};
    // Opens the kernel would have held.
    std::atomic<int> wouldBlock{0};
    // While set, /var/lock takes no change, as on a read-only file system.
    std::atomic<bool> readOnly{false};
    // While not 0, a rename onto a path that ends with renameRefusedTo fails
    // with it.
    std::atomic<int> renameError{0};
    std::string renameRefusedTo;

  private:
    int renameFault(const char* from, const char* to) {
        if (readOnly && (underLockDir(from) || underLockDir(to))) return EROFS;
        if (renameError != 0 && std::string(to).ends_with(renameRefusedTo)) return renameError;
        if (isStore(to)) runOnce(beforeRename);
        return 0;
    }
    // A store's own path, not a name beside it (.new..., .kept...).
    static bool isStore(const char* p) {
        const std::string path(p);
        const std::string dir = "/var/lock/StorShMem-";
        return path.starts_with(dir) && path.find('.', dir.size()) == std::string::npos;
    }
    // A temporary file of a store's write.
    static bool isTemp(const char* p) {
        const std::string path(p);
        return path.starts_with("/var/lock/StorShMem-") && path.find(".new") != std::string::npos;
    }
    static void runOnce(std::function<void()>& hook) {
        if (!hook) return;
        const std::function<void()> run = std::move(hook);
        hook = nullptr;
        run();
    }
    static bool underLockDir(const char* p) { return std::string(p).starts_with("/var/lock/"); }
};

}  // namespace ubotest
