#include "ubocli/drovan/transport/stor_shmem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "ubocli/os/os_seam.h"
#include "ubocli/os/process.h"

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

// A store is trusted only in a regular file of the user this process acts
// as, who owns the stores it writes (setuid, not the user who runs it).
bool ours(const struct ::stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == sys::os().geteuid();
}

// Reads the file behind fd from where it stands up to its end, or until
// it has given `most` bytes: 0, or the errno of a failed read.
int readUpTo(int fd, size_t most, std::vector<uint8_t>& out) {
    out.resize(most);
    size_t got = 0;
    while (got < most) {
        const ssize_t n = sys::os().read(fd, out.data() + got, most - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return 0;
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

// What the stores of this process have found in their way, and the names
// their temporary files take. Shared by every store of the process and by
// its threads; never destroyed, so that a store still in use at exit finds
// it whole.
class Beside {
  public:
    static Beside& process() {
        static Beside* beside = new Beside;
        return *beside;
    }
    // Whether what stands at `at`, as lstat saw it, is to be named now: true
    // the first time in this process, and it counts as named from then on.
    bool nameOnce(const std::string& at, const struct ::stat& st) {
        const std::lock_guard<std::mutex> hold(mu_);
        return said_.emplace(at, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino))
            .second;
    }
    // Whether what stands at `at`, as lstat saw it, was named already.
    bool said(const std::string& at, const struct ::stat& st) {
        const std::lock_guard<std::mutex> hold(mu_);
        return said_.count(
                   {at, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}) != 0;
    }
    // Marks what stands at `at` as said already, where the write that left
    // it there named it in its own words.
    void saidAlready(const std::string& at, const struct ::stat& st) {
        const std::lock_guard<std::mutex> hold(mu_);
        said_.emplace(at, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    }
    // A name beside the store that no other write takes: the process's id,
    // a count of its own, and a number nobody can foretell, so that no other
    // hand makes the file first except by chance.
    std::string newName(const std::string& store) {
        uint64_t made;
        {
            const std::lock_guard<std::mutex> hold(mu_);
            made = ++made_;
        }
        char tail[64];
        std::snprintf(tail, sizeof tail, ".new.%d.%llu.%016llx", static_cast<int>(sys::processId()),
                      static_cast<unsigned long long>(made),
                      static_cast<unsigned long long>(sys::unforeseenNumber()));
        const std::lock_guard<std::mutex> hold(mu_);
        inUse_.insert(store + tail);
        return store + tail;
    }
    // A name newName gave that its write no longer uses.
    void done(const std::string& name) {
        const std::lock_guard<std::mutex> hold(mu_);
        inUse_.erase(name);
    }
    // A name a write of this process is using now (another thread's, on a
    // store object of its own or shared).
    bool inUse(const std::string& name) {
        const std::lock_guard<std::mutex> hold(mu_);
        return inUse_.count(name) != 0;
    }

  private:
    std::mutex mu_;
    std::set<std::tuple<std::string, uint64_t, uint64_t>> said_;
    std::set<std::string> inUse_;
    uint64_t made_ = 0;
};

}  // namespace

// What one operation of a store has to say on standard error, said only once
// the operation has let the store's lock go: a process whose standard error
// nobody reads then blocks there holding nothing another waits for. Of the
// files found beside the store and left there, the first ten are named and
// the rest counted on one line.
class StoreNotes {
  public:
    explicit StoreNotes(const std::string& store) : store_(store) {}
    ~StoreNotes() {
        const int err = errno;
        for (size_t n = 0; n < lines_.size(); ++n) {
            if (n == moreAt_ && more_ > 0)
                std::fprintf(
                    stderr, "ss/save:: %s: %zu more file%s found beside it %s left there\n",
                    store_.c_str(), more_, more_ == 1 ? "" : "s", more_ == 1 ? "is" : "are");
            else
                std::fputs(lines_[n].c_str(), stderr);
        }
        errno = err;
    }
    StoreNotes(const StoreNotes&) = delete;
    StoreNotes& operator=(const StoreNotes&) = delete;

    const std::string& store() const { return store_; }
    // A line to say as it is.
    void line(std::string text) { lines_.push_back(std::move(text)); }
    // A file found at `at` and left there.
    void leftThere(const std::string& at) {
        if (named_ < kNamed) {
            ++named_;
            line("ss/save:: " + store_ + ": the file found at " + at + " is left there\n");
            return;
        }
        // Counted where the eleventh would have been named.
        if (more_++ == 0) {
            moreAt_ = lines_.size();
            lines_.emplace_back();
        }
    }

  private:
    static constexpr size_t kNamed = 10;
    const std::string& store_;
    std::vector<std::string> lines_;
    size_t named_ = 0;
    size_t more_ = 0;
    size_t moreAt_ = 0;  // the line that counts them
};

namespace {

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

namespace {

// The tail a write gives its file after "<store>.new.": its process's id, its
// count and 16 hex digits. A name of another shape (another store's, whose
// name begins as this one's) is no leftover of a write of this store.
bool isWriteTail(const std::string& tail) {
    const size_t a = tail.find('.');
    const size_t b = a == std::string::npos ? a : tail.find('.', a + 1);
    if (b == std::string::npos) return false;
    auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string random = tail.substr(b + 1);
    return digits(tail.substr(0, a)) && digits(tail.substr(a + 1, b - a - 1)) &&
           random.size() == 16 && random.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void StorShMem::clearLeftovers(StoreNotes& notes) const {
    sys::OsSeam& os = sys::os();
    // <store>.new, the one name every write once took: what an earlier
    // version's write left there is removed when spent, never moved.
    bool keep = false;
    clearLeftover(path_ + ".new", keep, notes);
    const size_t slash = path_.rfind('/');
    const std::string dir = path_.substr(0, slash + 1);
    const std::string stem = path_.substr(slash + 1) + ".new.";
    std::vector<sys::DirEntry> entries;
    if (os.readDir(dir.c_str(), entries) != 0) return;
    std::vector<std::string> names;
    for (const sys::DirEntry& e : entries)
        if (e.name.starts_with(stem) && isWriteTail(e.name.substr(stem.size())))
            names.push_back(e.name);
    std::sort(names.begin(), names.end());
    keep = true;
    for (const std::string& name : names) {
        const std::string at = dir + name;
        // A write of this process at work on it now.
        if (Beside::process().inUse(at)) continue;
        clearLeftover(at, keep, notes);
    }
}

void StorShMem::clearLeftover(const std::string& at, bool& keep, StoreNotes& notes) const {
    sys::OsSeam& os = sys::os();
    struct ::stat st {};
    if (os.lstat(at.c_str(), &st) != 0) return;
    // Named once: it is not read again on every append.
    if (Beside::process().said(at, st)) return;
    // A write's file has one name; one with more (a link to the store, say)
    // is some other file, never removed nor moved.
    if (ours(st) && st.st_nlink == 1) {
        const bool spent = spentTemp(at, st);
        // Still the file looked at (an outside hand may act meanwhile).
        struct ::stat now {};
        const bool same =
            os.lstat(at.c_str(), &now) == 0 && sameContents(seenAs(now), seenAs(st)) &&
            now.st_ctim.tv_sec == st.st_ctim.tv_sec && now.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
        if (same && spent && os.unlink(at.c_str()) == 0) return;
        std::string kept;
        const int err = same && !spent && keep ? keepAside(at, kept) : -1;
        if (err == 0) {
            notes.line("ss/save:: " + path_ + ": the file found at " + at + " is left at " + kept +
                       "\n");
            return;
        }
        // Every kept name is taken: the rest of the sweep does not try them.
        if (err == EEXIST) keep = false;
    }
    if (Beside::process().nameOnce(at, st)) notes.leftThere(at);
}

bool StorShMem::spentTemp(const std::string& temp, const struct ::stat& st) const {
    sys::OsSeam& os = sys::os();
    // As a write makes it: our own regular file, for its owner alone, of
    // whole records, no more than a store holds.
    if ((st.st_mode & 07777 & ~0600) != 0 || st.st_size % kRecordSize != 0 ||
        st.st_size > kLargestFile)
        return false;
    const int fd = os.open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct ::stat opened {};
    std::vector<uint8_t> bytes;
    const bool read = os.fstat(fd, &opened) == 0 && ours(opened) &&
                      sameContents(seenAs(opened), seenAs(st)) &&
                      readUpTo(fd, static_cast<size_t>(st.st_size), bytes) == 0 &&
                      static_cast<int64_t>(bytes.size()) == st.st_size;
    os.close(fd);
    if (!read) return false;
    // Every record in it is in the store.
    for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
        const auto same = [&](const Record& r) {
            return std::memcmp(r.data(), bytes.data() + at, kRecordSize) == 0;
        };
        if (std::none_of(records_.begin(), records_.end(), same)) return false;
    }
    return true;
}

int StorShMem::keepAside(const std::string& temp, std::string& kept) const {
    sys::OsSeam& os = sys::os();
    int err = EEXIST;
    for (int n = 0; n < kKeptNames && err == EEXIST; ++n) {
        kept = path_ + ".kept" + (n == 0 ? "" : "." + std::to_string(n));
        err = os.renameWith(temp.c_str(), kept.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (err == EINVAL || err == ENOSYS) {
            // No such rename here: the name is looked at first, under the
            // store's lock.
            struct ::stat st {};
            if (os.lstat(kept.c_str(), &st) == 0)
                err = EEXIST;
            else if (errno != ENOENT)
                err = errno;
            else
                err = os.rename(temp.c_str(), kept.c_str()) == 0 ? 0 : errno;
        }
    }
    return err;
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
