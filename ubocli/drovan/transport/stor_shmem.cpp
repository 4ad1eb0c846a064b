#include "ubocli/drovan/transport/stor_shmem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "ubocli/drovan/transport/stor_shmem_beside.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/process.h"

namespace ubo::drovan {

using store_files::Beside;
using store_files::ours;
using store_files::readUpTo;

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

// Reads the newest whole records of a file of `size` bytes, as many as a
// store keeps: what a read of every record, each pushed in turn, would keep,
// without reading the rest. A partial record at the end is left out.
int readNewest(int fd, int64_t size, std::vector<uint8_t>& out) {
    constexpr int64_t kKept = StorShMem::kLimit - 1;
    const int64_t whole = size / StorShMem::kRecordSize;
    const int64_t skipped = whole > kKept ? whole - kKept : 0;
    if (skipped > 0 &&
        sys::os().lseek(fd, static_cast<off_t>(skipped * StorShMem::kRecordSize), SEEK_SET) < 0)
        return errno;
    return readUpTo(fd, static_cast<size_t>((whole - skipped) * StorShMem::kRecordSize), out);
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

// The temporary file that replaces a store, made under a name of its own
// beside it: closed on every way out, and removed unless it took the
// store's place, when the name still holds it.
class NewFile {
  public:
    explicit NewFile(StoreNotes& notes) : notes_(notes), store_(notes.store()) {}
    ~NewFile() {
        const int err = errno;
        if (fd_ >= 0) {
            made_ = made_ && sys::os().fstat(fd_, &known_) == 0;
            sys::os().close(fd_);
        }
        if (made_ && !placed_) removeOwn();
        if (!path_.empty()) Beside::process().done(path_);
        errno = err;
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file, for its owner alone, only where nothing stands and
    // never through a link. A name found taken is said and passed over:
    // 0, or the errno.
    int open() {
        sys::OsSeam& os = sys::os();
        for (int tries = 0; tries < kNames; ++tries) {
            path_ = Beside::process().newName(store_);
            fd_ =
                os.open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                made_ = true;
                return 0;
            }
            const int err = errno;
            Beside::process().done(path_);
            if (err != EEXIST) return err;
            struct ::stat st {};
            if (os.lstat(path_.c_str(), &st) == 0 && Beside::process().nameOnce(path_, st))
                notes_.leftThere(path_);
        }
        return EEXIST;
    }
    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }
    // Closes the file, written: 0, or the errno. What it is then (its
    // inode, size and times) tells it from any file at its name later.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        made_ = made_ && sys::os().fstat(fd, &known_) == 0;  // else never known, never removed
        return sys::os().close(fd) != 0 ? errno : 0;
    }
    // Renames the closed file to `target` with renameat2's flags (0: a
    // plain rename over it): 0, or the errno. With RENAME_EXCHANGE, what
    // stood at `target` is at this file's name afterwards.
    int replace(const std::string& target, unsigned flags) {
        const int rc = flags == 0 ? sys::os().rename(path_.c_str(), target.c_str())
                                  : sys::os().renameWith(path_.c_str(), target.c_str(), flags);
        if (rc != 0) return errno;
        placed_ = true;
        return 0;
    }
    // Exchanges back what an exchange with `target` put at this file's
    // name: 0, this file is there again (and removed with this object); or
    // the errno, and the other file stays at this name.
    int takeBack(const std::string& target) {
        if (sys::os().renameWith(path_.c_str(), target.c_str(), RENAME_EXCHANGE) != 0) return errno;
        placed_ = false;
        return 0;
    }

  private:
    // A name is found taken only where another hand guessed it (or by
    // chance): the next tries pass it over.
    static constexpr int kNames = 100;

    // Removes the file at this name when it is still the one made here, as
    // it was written (an inode freed and given to a new file is not the
    // same); anything another hand put there instead is left and said.
    void removeOwn() const {
        sys::OsSeam& os = sys::os();
        struct ::stat st {};
        if (os.lstat(path_.c_str(), &st) != 0) return;
        const bool same = st.st_dev == known_.st_dev && st.st_ino == known_.st_ino &&
                          st.st_size == known_.st_size && st.st_uid == known_.st_uid &&
                          st.st_mode == known_.st_mode &&
                          st.st_mtim.tv_sec == known_.st_mtim.tv_sec &&
                          st.st_mtim.tv_nsec == known_.st_mtim.tv_nsec;
        if (same)
            os.unlink(path_.c_str());
        else if (Beside::process().nameOnce(path_, st))
            notes_.leftThere(path_);
    }

    StoreNotes& notes_;
    const std::string& store_;
    std::string path_;
    int fd_ = -1;
    bool made_ = false;
    bool placed_ = false;
    struct ::stat known_ {};
};

// What a lock file says waits, as a store's notes do, until the thread holds
// no lock of the library: a lock file is opened and taken inside the library
// lock, and a file planted at its name must not make a thread blocked on its
// standard error hold that lock.
void sayLater(std::string text) {
    const int err = errno;
    store_files::held_locks::say(std::move(text));
    errno = err;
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
        sayLater(std::string("ll/open:: ") + std::strerror(openError_) + "\n");
        return;
    }
    if (!regular(fd_)) {
        sayLater("ll/open:: " + path_ + ": not a regular file\n");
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
    if (rc == 0) {
        store_files::held_locks::taken();
        return true;
    }
    lockError_ = errno;
    sayLater(std::string("flock:LOCK_EX:: ") + std::strerror(lockError_) + "\n");
    errno = lockError_;
    return false;
}

void LinuxLocker::unlock() {
    if (fd_ >= 0 && sys::os().flock(fd_, LOCK_UN) != 0)
        sayLater(std::string("flock:LOCK_UN:: ") + std::strerror(errno) + "\n");
    store_files::held_locks::released();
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
    if (static_cast<int>(records.size()) >= kLimit) records.pop_front();
}

StorShMem::Seen StorShMem::seenAs(const struct ::stat& st) {
    const auto ns = [](const struct ::timespec& t) {
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    Seen seen;
    seen.present = true;
    seen.device = static_cast<uint64_t>(st.st_dev);
    seen.inode = static_cast<uint64_t>(st.st_ino);
    seen.size = static_cast<int64_t>(st.st_size);
    seen.changed = ns(st.st_ctim);
    seen.modified = ns(st.st_mtim);
    seen.owner = static_cast<uint32_t>(st.st_uid);
    seen.mode = static_cast<uint32_t>(st.st_mode);
    return seen;
}

bool StorShMem::sameContents(const Seen& a, const Seen& b) {
    return a.present && b.present && a.device == b.device && a.inode == b.inode &&
           a.size == b.size && a.modified == b.modified && a.owner == b.owner && a.mode == b.mode;
}

void StorShMem::reportUnread(int err, StoreNotes& notes) {
    if (err == unreadSaid_) return;
    unreadSaid_ = err;
    notes.line("ss/load:: " + path_ + ": records not read: " + std::strerror(err) + "\n");
}

StorShMem::Seen StorShMem::load(StoreNotes& notes) {
    sys::OsSeam& os = sys::os();
    // Never waits on what stands at the path: a FIFO opens at once and is
    // then refused, as anything else that is not our own regular file.
    const int fd = os.open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct ::stat st {};
    Seen seen;
    if (fd < 0) {
        const int err = errno;
        if (err != ENOENT) {
            if (os.lstat(path_.c_str(), &st) == 0) {
                // A link, a socket, or a file of ours this process may not
                // read.
                seen = seenAs(st);
                seen.error = ours(st) ? err : EPERM;
            } else if (errno != ENOENT) {
                seen.error = err;
            }
        }
    } else {
        std::vector<uint8_t> bytes;
        if (os.fstat(fd, &st) != 0) {
            seen.error = errno;
        } else {
            seen = seenAs(st);
            seen.error = ours(st) ? readNewest(fd, seen.size, bytes) : EPERM;
        }
        os.close(fd);
        if (seen.error == 0) {
            seen.file = true;
            records_.clear();
            Record r;
            for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
                std::memcpy(r.data(), bytes.data() + at, kRecordSize);
                push(records_, r);
            }
        }
    }
    // Nothing at the path is a store not made yet; anything else that was
    // not read is said.
    if (seen.error != 0)
        reportUnread(seen.error, notes);
    else
        unreadSaid_ = 0;
    return seen;
}

int StorShMem::stillSeen(const Seen& seen) const {
    sys::OsSeam& os = sys::os();
    struct ::stat st {};
    if (os.lstat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) return errno;
        // The store read is gone: what took it away is not written over.
        return seen.file ? kNotTheStoreRead : 0;
    }
    // Something at the path that is not a store of ours stays as it is.
    if (!ours(st)) return EPERM;
    // A store put there since the load (one put back, say) keeps its
    // records.
    const Seen now = seenAs(st);
    if (!sameContents(now, seen) || now.changed != seen.changed) return kNotTheStoreRead;
    // A file load could not read is not written over either.
    return seen.error;
}

int StorShMem::write(const std::deque<Record>& records, const Seen& seen, StoreNotes& notes) const {
    sys::OsSeam& os = sys::os();
    if (const int err = stillSeen(seen)) return err;
    clearLeftovers(notes);
    NewFile file(notes);
    if (const int err = file.open()) return err;
    for (const Record& r : records)
        if (!writeAll(file.descriptor(), r.data(), r.size())) return errno;
    if (const int err = file.close()) return err;
    // Every writer of the library waits on the store's lock, held here, so
    // only a process outside it can change the path from here on: it is
    // looked at once more, and the rename itself takes the place only of
    // what the load saw.
    if (const int err = stillSeen(seen)) return err;
    if (!seen.file) {
        // Nothing usable was there: the store goes only where there is
        // still nothing.
        const int err = file.replace(path_, RENAME_NOREPLACE);
        if (err == EEXIST) return kNotTheStoreRead;
        if (err != EINVAL && err != ENOSYS) return err;
        return file.replace(path_, 0);  // no such rename here: the check just made stands
    }
    // The store read is exchanged with the new one and looked at where the
    // new one was; anything else that came out goes back.
    if (const int err = file.replace(path_, RENAME_EXCHANGE)) {
        if (err == ENOENT) return kNotTheStoreRead;  // taken away: it stays away
        if (err != EINVAL && err != ENOSYS) return err;
        return file.replace(path_, 0);
    }
    const std::string& temp = file.path();
    struct ::stat st {};
    if (os.lstat(temp.c_str(), &st) == 0 && sameContents(seenAs(st), seen)) {
        os.unlink(temp.c_str());
        return 0;
    }
    const int err = file.takeBack(path_);
    if (err == 0) return kNotTheStoreRead;
    // The file that came out could not go back: it is moved aside, never
    // removed (left where it came out, a name no write takes again, when no
    // name is free or the move fails), and said; the records are in the
    // store.
    std::string kept;
    if (keepAside(temp, kept) != 0) {
        kept = temp;
        if (os.lstat(temp.c_str(), &st) == 0) Beside::process().saidAlready(temp, st);
    }
    notes.line("ss/save:: " + path_ + ": the file found there is left at " + kept + ": " +
               std::strerror(err) + "\n");
    return 0;
}

void StorShMem::reportLost(size_t count, const char* what, int err, StoreNotes& notes) const {
    notes.line("ss/save:: " + path_ + ": " + std::to_string(count) + " record" +
               (count == 1 ? "" : "s") + " not recorded: " + what +
               (err == kNotTheStoreRead ? "not the store that was read" : std::strerror(err)) +
               "\n");
}

int StorShMem::getCount() {
    // Said once the lock is let go: the hold ends before the notes.
    StoreNotes notes(path_);
    const StoreHold hold(*locker_);
    load(notes);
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
    // every way out, a producer that throws included; what the operation
    // has to say is said after that.
    StoreNotes notes(path_);
    const StoreHold hold(*locker_);
    const Seen seen = load(notes);
    std::vector<Record> added;
    produce(records_, added);
    if (added.empty()) return true;
    // Without the lock another process could load the same records and
    // save over this one's: nothing is written.
    int err = hold.held() ? 0 : hold.error();
    if (err == 0) {
        std::deque<Record> next = records_;
        for (const Record& r : added) push(next, r);
        err = write(next, seen, notes);
        // The copy in memory stays that of the file.
        if (err == 0) records_ = std::move(next);
    }
    if (err != 0) reportLost(added.size(), hold.held() ? "" : "not locked: ", err, notes);
    return err == 0;
}

}  // namespace ubo::drovan
