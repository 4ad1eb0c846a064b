#include "ubocli/drovan/transport/stor_shmem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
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

// Holds a store's lock for one operation when it can be had, and lets go of
// it however the operation ends.
class StoreHold {
  public:
    explicit StoreHold(Locker& lock) : lock_(lock), held_(lock.lock()), error_(held_ ? 0 : errno) {}
    ~StoreHold() {
        if (held_) lock_.unlock();
    }
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;
    bool held() const { return held_; }
    int error() const { return error_; }

  private:
    Locker& lock_;
    bool held_;
    int error_;
};

// The temporary file that replaces a store: closed on every way out, and
// removed unless it took the store's place.
class NewFile {
  public:
    explicit NewFile(std::string path) : path_(std::move(path)) {}
    ~NewFile() {
        const int err = errno;
        if (fd_ >= 0) sys::os().close(fd_);
        if (made_ && !placed_) sys::os().unlink(path_.c_str());
        errno = err;
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool open() {
        fd_ = sys::os().open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0600);
        made_ = fd_ >= 0;
        return made_;
    }
    int descriptor() const { return fd_; }
    // Closes the file and renames it over `target`: 0, or the errno.
    int replace(const std::string& target) {
        const int fd = fd_;
        fd_ = -1;
        if (sys::os().close(fd) != 0) return errno;
        if (sys::os().rename(path_.c_str(), target.c_str()) != 0) return errno;
        placed_ = true;
        return 0;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false;
    bool placed_ = false;
};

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

void StorShMem::push(std::deque<Record>& records, const Record& r) const {
    records.push_back(r);
    if (static_cast<int>(records.size()) >= limit_) records.pop_front();
}

void StorShMem::load() {
    sys::OsSeam& os = sys::os();
    // Never waits on what stands at the path: a FIFO opens at once and is
    // then refused, as anything else that is not our own regular file.
    const int fd = os.open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<uint8_t> bytes;
    const bool good = ours(fd) && readAll(fd, bytes);
    os.close(fd);
    if (!good) return;
    records_.clear();
    Record r;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        std::memcpy(r.data(), bytes.data() + at, kRecordSize);
        push(records_, r);
    }
}

int StorShMem::write(const std::deque<Record>& records) const {
    sys::OsSeam& os = sys::os();
    struct ::stat st {};
    // Something at the path that is not our own regular file stays as it is.
    if (os.lstat(path_.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != os.getuid()))
        return EPERM;
    const std::string temp = tempPath();
    if (os.lstat(temp.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != os.getuid()) return EPERM;
        os.unlink(temp.c_str());
    }
    NewFile file(temp);
    if (!file.open()) return errno;
    for (const Record& r : records)
        if (!writeAll(file.descriptor(), r.data(), r.size())) return errno;
    return file.replace(path_);
}

void StorShMem::reportLost(size_t count, const char* what, int err) const {
    std::fprintf(stderr, "ss/save:: %s: %zu record%s not recorded: %s%s\n", path_.c_str(), count,
                 count == 1 ? "" : "s", what, std::strerror(err));
}

int StorShMem::getCount() {
    const StoreHold hold(*locker_);
    load();
    return static_cast<int>(records_.size());
}

void StorShMem::getRecord(int index, uint8_t* destination) {
    std::memset(destination, 0, kRecordSize);
    const StoreHold hold(*locker_);
    if (index >= 0 && index < static_cast<int>(records_.size()))
        std::memcpy(destination, records_[static_cast<size_t>(index)].data(), kRecordSize);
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
    // The lock is released, and the temporary file closed and removed, on
    // every way out, a producer that throws included.
    const StoreHold hold(*locker_);
    load();
    std::vector<Record> added;
    produce(records_, added);
    if (added.empty()) return true;
    // Without the lock another process could load the same records and
    // save over this one's: nothing is written.
    int err = hold.held() ? 0 : hold.error();
    if (err == 0) {
        std::deque<Record> next = records_;
        for (const Record& r : added) push(next, r);
        err = write(next);
        // The copy in memory stays that of the file.
        if (err == 0) records_ = std::move(next);
    }
    if (err != 0) reportLost(added.size(), hold.held() ? "" : "not locked: ", err);
    return err == 0;
}

}  // namespace ubo::drovan
