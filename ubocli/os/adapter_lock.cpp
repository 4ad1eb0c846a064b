#include "ubocli/os/adapter_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/debug_dump.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/debug_texts.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

constexpr uint32_t kIdWrap = 10000;
constexpr uint32_t kOpenPollMs = 50;
constexpr uint32_t kOpenAttempts = 2400;  // 120 s
constexpr mode_t kLockMask = 077;
constexpr mode_t kLockMode = 0600;

uint32_t g_nextLockId = 0;

// A name that can only make a file directly under the lock directory.
bool plainAdapterName(const char* adapter) {
    size_t n = adapter ? std::strlen(adapter) : 0;
    if (n == 0 || std::strlen(kLockDirectory) + 2 + n + 4 >= kLockPathSize) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(adapter[i]);
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

void formatPath(CLock& lock, const char* adapter) {
    lock.path[0] = '\0';
    if (plainAdapterName(adapter))
        std::snprintf(lock.path, sizeof lock.path, "%s/.%slock", kLockDirectory, adapter);
}

[[noreturn]] void throwWithDetail(uint32_t format, uint32_t tmpl, int err, const char* line,
                                  ORV_STATUS status) {
    const ORV_STATUS answer = LockFileFailure(format, tmpl, err, status);
    OrvUxDbgPrint(kDbgThrow, 2, "%s", line);
    throw answer;
}

// The lock file must be what it claims: a regular file of ours with one
// name, so that nobody can point the lock at another file. Ours is the
// effective user's, who owns the files this process makes: a program
// installed setuid makes them as its owner, not as the user who runs it.
bool soundLockFile(int fd) {
    struct ::stat st {};
    if (sys::os().fstat(fd, &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_uid == sys::os().geteuid() && st.st_nlink == 1;
}

// One open of the lock file, read-write, never through a link.
int openOnce(const char* path) {
    mode_t old = ::umask(kLockMask);
    int fd = sys::os().open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    ::umask(old);
    return fd;
}

}  // namespace

CLock::CLock(const char* adapter) : id(g_nextLockId) {
    g_nextLockId = (g_nextLockId + 1) % kIdWrap;
    OrvUxDbgPrint(kDbgLock, 4, "-> CLock\n");
    formatPath(*this, adapter);
    OrvUxDbgPrint(kDbgLock, 4, "<- CLock (%d:%s), (FD=%d)\n", static_cast<int>(id), path, fd);
}

CLock::~CLock() {
    OrvUxDbgPrint(kDbgLock, 4, "-> ~CLock (%d:%s), (FD=%d)\n", static_cast<int>(id), path, fd);
    try {
        CloseLock(*this);
    } catch (ORV_STATUS) {
        // The descriptor is gone either way.
    }
    OrvUxDbgPrint(kDbgLock, 4, "<- ~CLock (%d:%s), (FD=%d)\n", static_cast<int>(id), path, fd);
}

int32_t CreateLock(CLock& lock) {
    OrvUxDbgPrint(kDbgLock, 4, "-> CreateLock (%d:%s) %s\n", static_cast<int>(lock.id), lock.path,
                  "Entering {");
    mode_t old = ::umask(kLockMask);
    int fd =
        sys::os().open(lock.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockMode);
    int err = errno;
    ::umask(old);
    if (fd < 0) {
        // Another process created it in the meantime: the next open finds it.
        if (err == EEXIST) return 1;
        throwWithDetail(kMsgLockCreateFormat, kMsgLockCreateTemplate, err,
                        "-- CreateLock: throw ORV_STS_UX_LOCK_CREATE_FAILED\n",
                        ORV_STS_UX_LOCK_CREATE_FAILED);
    }
    OrvUxDbgPrint(kDbgLock, 4, "-- CreateLock (%d:%s): just created lock file\n",
                  static_cast<int>(lock.id), lock.path);
    sys::os().lseek(fd, 0, SEEK_SET);
    // Other tools read the holder's lock file: its content is its own path.
    sys::os().write(fd, lock.path, std::strlen(lock.path));
    sys::os().close(fd);
    OrvUxDbgPrint(kDbgLock, 2, "<- CreateLock (%d:%s): %s\n", static_cast<int>(lock.id), lock.path,
                  "} Exiting");
    return 1;
}

ORV_STATUS LockFileFailure(uint32_t format, uint32_t tmpl, int err, ORV_STATUS status) {
    FormatCatalogMessage(format, tmpl, err, errnoText(err));
    return err == EACCES ? ORV_STS_UX_AUTH_REQUIRED : status;
}

int32_t OpenLock(CLock& lock, const char* adapter) {
    if (lock.fd < 0) formatPath(lock, adapter);
    OrvUxDbgPrint(kDbgLock, 4, "-> OpenLock (%d:%s) for Adapter '%s'\n", static_cast<int>(lock.id),
                  lock.path, adapter ? adapter : "");
    int fd = -1, err = EINVAL;
    for (uint32_t attempt = 0; lock.path[0] != '\0' && attempt < kOpenAttempts; ++attempt) {
        fd = openOnce(lock.path);
        if (fd < 0 && errno == ENOENT) {
            CreateLock(lock);
            fd = openOnce(lock.path);
        }
        err = errno;
        if (fd >= 0 && !soundLockFile(fd)) {
            sys::os().close(fd);
            fd = -1;
            err = EPERM;
        }
        // A link or a file that is not ours does not go away by waiting.
        if (fd >= 0 || err == EACCES || err == ELOOP || err == EPERM) break;
        sys::os().sleepMs(kOpenPollMs);
    }
    if (fd < 0)
        throwWithDetail(kMsgLockOpenFormat, kMsgLockOpenTemplate, err,
                        "-- OpenLock: throw ORV_STS_UX_LOCK_OPEN_FAILED\n",
                        ORV_STS_UX_LOCK_OPEN_FAILED);
    lock.fd = fd;
    OrvUxDbgPrint(kDbgLock, 2, "<- OpenLock (%d:%s): (FD=%d)\n", static_cast<int>(lock.id),
                  lock.path, lock.fd);
    return 1;
}

void CloseLock(CLock& lock) {
    if (lock.fd < 0) {
        OrvUxDbgPrint(kDbgLock, 4, "-- CloseLock (%d:%s): already closed\n",
                      static_cast<int>(lock.id), lock.path);
        return;
    }
    OrvUxDbgPrint(kDbgLock, 2, "-> CloseLock (%d:%s)\n", static_cast<int>(lock.id), lock.path);
    int rc = sys::os().close(lock.fd);
    int err = errno;
    lock.fd = -1;
    if (rc != 0)
        throwWithDetail(kMsgLockCloseFormat, kMsgLockCloseTemplate, err,
                        "-- CloseLock: throw ORV_STS_UX_LOCK_CLOSE_FAILED\n",
                        ORV_STS_UX_LOCK_CLOSE_FAILED);
    OrvUxDbgPrint(kDbgLock, 4, "<- CloseLock (%d:%s)\n", static_cast<int>(lock.id), lock.path);
}

namespace {

// One fcntl call on byte 0 of the lock file. `refused` tells whether the
// system turned the call down because another process holds a conflicting
// lock: a write-lock request answers ORV_AVL_READ_ONLY both when it set the
// lock and when it was refused, so only this tells the two apart.
int32_t lockRequest(CLock& lock, int cmd, int type, bool& refused) {
    OrvUxDbgPrint(kDbgLock, 4, "-> fcntlLock (%d:%s), (FD=%d), cmd=%s, type=%s\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, FcntlCmdText(cmd),
                  FcntlLockTypeText(type));
    refused = false;
    int32_t avl = ORV_AVL_UNKNOWN;
    if (lock.fd >= 0) {
        struct ::flock fl {};
        fl.l_type = static_cast<short>(type);
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        fl.l_pid = 0;
        DbgDumpFlock(kDbgLock, 4, "fcntlLock", cmd, fl);
        int rc = sys::os().fcntlLock(lock.fd, cmd, &fl);
        int err = errno;
        // What the call left in the description, refused or not.
        DbgDumpFlock(kDbgLock, 4, "fcntlLock", cmd, fl);
        if (rc == 0) {
            avl = fl.l_type == F_UNLCK ? ORV_AVL_READ_WRITE : ORV_AVL_READ_ONLY;
            OrvUxDbgPrint(kDbgLock, 4, "-- fcntlLock (%d:%s), (FD=%d), (AVL=%s)\n",
                          static_cast<int>(lock.id), lock.path, lock.fd, AvailabilityText(avl));
        } else {
            refused = err == EAGAIN || err == EACCES;
            if (refused) avl = ORV_AVL_READ_ONLY;
            // Every refused call leaves its errno, also the one that throws.
            OrvUxDbgPrint(
                kDbgLock, 4, "-- fcntlLock: fcntlLock (%d:%s), (FD=%d), (AVL=%s), fcntl errno=%d\n",
                static_cast<int>(lock.id), lock.path, lock.fd, AvailabilityText(avl), err);
            if (!refused)
                throwWithDetail(kMsgLockFcntlFormat, kMsgLockFcntlTemplate, err,
                                "-- fcntlLock: throw ORV_STS_UX_LOCK_FCNTL_FAILED\n",
                                ORV_STS_UX_LOCK_FCNTL_FAILED);
        }
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- fcntlLock (%d:%s), (FD=%d), (AVL=%s)\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, AvailabilityText(avl));
    return avl;
}

}  // namespace

int32_t fcntlLock(CLock& lock, int cmd, int type) {
    bool refused = false;
    return lockRequest(lock, cmd, type, refused);
}

int32_t QuerryLock(CLock& lock, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> QuerryLock: (%d:%s), (FD=%d) for Adapter '%s'\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, adapter ? adapter : "");
    int32_t avl;
    if (lock.fd >= 0) {
        OrvUxDbgPrint(kDbgLock, 4, "-- QuerryLock: (%d:%s) already open\n",
                      static_cast<int>(lock.id), lock.path);
        avl = fcntlLock(lock, F_GETLK, F_WRLCK);
    } else {
        OpenLock(lock, adapter);
        OrvUxDbgPrint(kDbgLock, 4, "-- QuerryLock: (%d:%s) pased open\n", static_cast<int>(lock.id),
                      lock.path);
        try {
            avl = fcntlLock(lock, F_GETLK, F_WRLCK);
        } catch (ORV_STATUS) {
            CloseLock(lock);
            throw;
        }
        CloseLock(lock);
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- QuerryLock: (%d:%s), (AVL=%s)\n", static_cast<int>(lock.id),
                  lock.path, AvailabilityText(avl));
    return avl;
}

bool TakeLock(CLock& lock, const char* adapter) {
    OrvUxDbgPrint(kDbgLock, 4, "-> TakeLock: (%d:%s), (FD=%d) for Adapter '%s'\n",
                  static_cast<int>(lock.id), lock.path, lock.fd, adapter ? adapter : "");
    int32_t avl = QuerryLock(lock, adapter);
    bool taken = false;
    if (avl == ORV_AVL_READ_WRITE) {
        OpenLock(lock, adapter);
        OrvUxDbgPrint(kDbgLock, 4, "-- TakeLock: (%d:%s), passed open\n", static_cast<int>(lock.id),
                      lock.path);
        // The request without waiting decides: another process may have set
        // its lock since the query, and then the request is refused.
        bool refused = false;
        avl = lockRequest(lock, F_SETLK, F_WRLCK, refused);
        taken = !refused && avl == ORV_AVL_READ_ONLY;
    }
    OrvUxDbgPrint(kDbgLock, 2, "<- TakeLock: (%d:%s), (AVL=%s)\n", static_cast<int>(lock.id),
                  lock.path, AvailabilityText(avl));
    return taken;
}

bool ReleaseLock(CLock& lock) {
    OrvUxDbgPrint(kDbgLock, 2, "-> ReleaseLock: (%d:%s), (FD=%d)\n", static_cast<int>(lock.id),
                  lock.path, lock.fd);
    bool released = fcntlLock(lock, F_SETLK, F_UNLCK) == ORV_AVL_READ_WRITE;
    CloseLock(lock);
    OrvUxDbgPrint(kDbgLock, 4, "<- ReleaseLock: (%d:%s), (FD=%d)\n", static_cast<int>(lock.id),
                  lock.path, lock.fd);
    return released;
}

}  // namespace ubo
