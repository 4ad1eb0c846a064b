#include "ubocli/drovan/transport/stor_shmem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace {

constexpr const char* kLockDir = "/var/lock/";
// Lock files are shared by every process that may open them, whoever made
// them: each is opened read-only and only its flock lock matters.
constexpr mode_t kLockMode = 0770;
// Made when a lock file cannot be opened, before the one more try.
constexpr const char* kTempDir = "/tmp";
constexpr mode_t kTempDirMode = 0700;

std::string name(const char* stem, int key, const char* suffix) {
    return std::string(kLockDir) + stem + std::to_string(key) + (suffix ? suffix : "");
}

bool regular(int fd) {
    struct ::stat st {};
    return sys::os().fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A store's descriptor is trusted only for a regular file of this user.
bool ours(int fd) {
    struct ::stat st {};
    return sys::os().fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == sys::os().getuid();
}

// Reads the whole file behind fd.
bool readAll(int fd, std::vector<uint8_t>& out) {
    uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = sys::os().read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), chunk, chunk + n);
    }
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = sys::os().write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;  // a write that stores nothing would never end
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

LinuxLocker::LinuxLocker(int key, const char* suffix) : path_(name(".StorLock-", key, suffix)) {
    sys::OsSeam& os = sys::os();
    // A link is never followed, and nothing but a regular file is locked (a
    // FIFO planted there cannot hold the open).
    constexpr int kFlags = O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    fd_ = os.open(path_.c_str(), kFlags, kLockMode);
    if (fd_ < 0) {
        os.mkdir(kTempDir, kTempDirMode);
        fd_ = os.open(path_.c_str(), kFlags, kLockMode);
    }
    if (fd_ < 0) {
        openError_ = errno;
        std::perror("ll/open:");
        return;
    }
    if (!regular(fd_)) {
        std::fprintf(stderr, "ll/open:: %s: not a regular file\n", path_.c_str());
        os.close(fd_);
        fd_ = -1;
        openError_ = EPERM;
    }
}

LinuxLocker::~LinuxLocker() {
    if (fd_ >= 0) sys::os().close(fd_);
}

bool LinuxLocker::lock() {
    if (fd_ < 0) {
        // Said once, when the file could not be opened.
        lockError_ = openError_;
        errno = openError_;
        return false;
    }
    int rc;
    while ((rc = sys::os().flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return true;
    lockError_ = errno;
    std::perror("flock:LOCK_EX:");
    errno = lockError_;
    return false;
}

void LinuxLocker::unlock() {
    if (fd_ >= 0 && sys::os().flock(fd_, LOCK_UN) != 0) std::perror("flock:LOCK_UN:");
}

ReturnStructure LinuxLocker::notLocked() const {
    ReturnStructure r(kRcNotLocked);
    r.SetAPIReturnCode(fd_ < 0 ? kLockNotOpened : kLockNotTaken);
    r.SetSignedReturnValue(lockError_);
    return r;
}

StorShMem::StorShMem(int key, const char* suffix)
    : path_(name("StorShMem-", key, suffix)), locker_(new LinuxLocker(key, suffix)) {}

StorShMem::~StorShMem() {
    delete locker_;
}

void StorShMem::push(const Record& r) {
    records_.push_back(r);
    if (static_cast<int>(records_.size()) >= limit_) records_.pop_front();
}

void StorShMem::load() {
    sys::OsSeam& os = sys::os();
    const int fd = os.open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<uint8_t> bytes;
    const bool good = ours(fd) && readAll(fd, bytes);
    os.close(fd);
    if (!good) return;
    records_.clear();
    Record r;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        std::memcpy(r.data(), bytes.data() + at, kRecordSize);
        push(r);
    }
}

int StorShMem::openNew(int& fd) {
    sys::OsSeam& os = sys::os();
    fd = -1;
    struct ::stat st {};
    // Something at the path that is not our own regular file stays as it is.
    if (os.lstat(path_.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != os.getuid()))
        return EPERM;
    const std::string temp = tempPath();
    if (os.lstat(temp.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != os.getuid()) return EPERM;
        os.unlink(temp.c_str());
    }
    fd = os.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd < 0 ? errno : 0;
}

int StorShMem::save(int fd) {
    sys::OsSeam& os = sys::os();
    const std::string temp = tempPath();
    int err = 0;
    for (const Record& r : records_)
        if (err == 0 && !writeAll(fd, r.data(), r.size())) err = errno;
    if (os.close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && os.rename(temp.c_str(), path_.c_str()) != 0) err = errno;
    if (err != 0) os.unlink(temp.c_str());
    return err;
}

void StorShMem::discardNew(int fd) {
    sys::os().close(fd);
    sys::os().unlink(tempPath().c_str());
}

void StorShMem::reportFailedWrite(const char* what, int err) const {
    // Once per store file and process: a store is written on every event.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> hold(mutex);
    if (!reported.insert(path_).second) return;
    std::fprintf(stderr, "ss/save:: %s: %s%s\n", path_.c_str(), what, std::strerror(err));
}

int StorShMem::getCount() {
    const bool held = locker_->lock();
    load();
    const int n = static_cast<int>(records_.size());
    if (held) locker_->unlock();
    return n;
}

void StorShMem::getRecord(int index, uint8_t* destination) {
    std::memset(destination, 0, kRecordSize);
    const bool held = locker_->lock();
    if (index >= 0 && index < static_cast<int>(records_.size()))
        std::memcpy(destination, records_[static_cast<size_t>(index)].data(), kRecordSize);
    if (held) locker_->unlock();
}

bool StorShMem::append(const uint8_t* record) {
    return appendWith([record](const std::deque<Record>&, Record& r) {
        std::memcpy(r.data(), record, kRecordSize);
    });
}

bool StorShMem::appendWith(const std::function<void(const std::deque<Record>&, Record&)>& fill) {
    return appendAll([&fill](const std::deque<Record>& current, std::vector<Record>& added) {
        added.emplace_back();
        fill(current, added.back());
    });
}

bool StorShMem::appendAll(const Produce& produce) {
    // Without the lock another process could load the same records and
    // save over this one's: nothing is appended.
    if (!locker_->lock()) {
        reportFailedWrite("not locked: ", errno);
        return false;
    }
    load();
    // Nor when the store cannot be written: produce is not asked for what
    // would be lost. Only a write that fails after this (a full disk) loses
    // what produce made.
    int fd = -1;
    int err = openNew(fd);
    if (err == 0) {
        std::vector<Record> added;
        produce(records_, added);
        for (const Record& r : added) push(r);
        if (added.empty())
            discardNew(fd);
        else
            err = save(fd);
    }
    locker_->unlock();
    if (err != 0) reportFailedWrite("", err);
    return err == 0;
}

}  // namespace ubo::drovan
