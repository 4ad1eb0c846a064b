// The files through which several processes of the program share Drovan
// events and take turns: flock'ed lock files and small record stores, both
// under /var/lock.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ubocli/drovan/model/return_structure.h"

namespace ubo::drovan {

// What one operation of a store has to say, said once it lets the lock go.
class StoreNotes;

class Locker {
  public:
    // False when the lock cannot be had: the caller then holds nothing and
    // must not call unlock, nor change what the lock guards.
    virtual bool lock() = 0;
    virtual void unlock() = 0;

  protected:
    ~Locker() = default;
};

// An exclusive flock on /var/lock/.StorLock-<key><suffix>. The file is
// opened without following a link and used only when it is a regular file
// (created 0770 less the umask when missing); otherwise the locker has no
// descriptor, the failure is reported once, and every lock() fails. What
// a store has to say waits while the thread holds any such lock, until it
// lets the last one go.
class LinuxLocker final : public Locker {
  public:
    LinuxLocker(int key, const char* suffix);
    ~LinuxLocker();
    LinuxLocker(const LinuxLocker&) = delete;
    LinuxLocker& operator=(const LinuxLocker&) = delete;

    bool lock() override;
    void unlock() override;
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }
    // The answer of an operation whose lock() failed (kRcNotLocked).
    ReturnStructure notLocked() const;

  private:
    int fd_ = -1;
    int openError_ = 0;  // why the file could not be used
    int lockError_ = 0;  // why the last lock() failed
    std::string path_;
};

// A file of 520-byte records, oldest first, at /var/lock/StorShMem-<key>
// <suffix>; at most 99 are kept. A load reads only the newest 99 whole
// records, from the file's end, whatever its length (a partial record at
// the end is ignored), so a longer file is cut to them by the next write.
// Every change runs under the store's own lock file. The file is replaced
// through a temporary file and a rename, so a crash never leaves it half
// written; a file at the path that is not a regular file of this user, or
// that cannot be read, is neither read nor replaced, and nothing waits on it
// (a FIFO is refused at once); the read says so, once while it lasts. A
// write replaces only the file the load before it read, or puts the store
// where that load found nothing usable and there is still nothing; anything
// else that stands at the path by then, up to the rename itself, is left as
// it is. Each write makes its temporary file under a name of its own,
// <store>.new.<pid>.<count>.<random>, only where nothing stands, so nothing
// another hand leaves beside the store is in its way. Nothing found beside
// the store is removed, only the write's own file while it still holds what
// the write put there or the store it replaced, and what a write that never
// ended left at a name of its own, or at <store>.new (the one name all
// writes once shared), when it is this user's regular file whose every
// record is in the store. Any other file of this user's at a name of a
// write's own (what a writer killed before its exchange leaves), and a store
// that an exchange brought out and that cannot go back, is moved aside as
// <store>.kept (or .kept.1 and on) and said; where no such name is free it
// stays. Anything else there, at a name a write meant to take, or at
// <store>.new is left as it is and said once in the process. Nothing is said
// while the lock is held: an operation says what it found once it has let
// the lock go, naming at most ten files it left and counting the rest.
class StorShMem {
  public:
    static constexpr int kRecordSize = 520;
    using Record = std::array<uint8_t, kRecordSize>;
    // A store holds one record less than this: the one that reaches it
    // pushes out the oldest.
    static constexpr int kLimit = 100;
    // The largest file a store is written as (records only, no header), and
    // the most a load reads.
    static constexpr long kLargestFile = static_cast<long>(kLimit - 1) * kRecordSize;

    StorShMem(int key, const char* suffix);
    ~StorShMem();
    StorShMem(const StorShMem&) = delete;
    StorShMem& operator=(const StorShMem&) = delete;

    // Reads go on without the lock when it cannot be had: the file is only
    // ever replaced whole, so a reader never sees half of a write.
    int getCount();
    // Record index of the copy the last getCount loaded; zeros outside it.
    void getRecord(int index, uint8_t* destination);
    bool append(const uint8_t* record);
    // Loads, lets fill build the new record from the current ones (the next
    // sequence number, say), appends and saves, all under one hold of the
    // lock, so that two processes never hand out the same number.
    bool appendWith(const std::function<void(const std::deque<Record>&, Record&)>& fill);
    // As appendWith for any number of records. produce runs once on every
    // call, with the lock held when it can be had (else on what the file
    // held when read without it), so that what it takes from elsewhere (the
    // events a device hands out once, say) is always taken and can be acted
    // on. The records are written only under the lock. True when they reached
    // the file, or when there were none: a call that makes nothing writes and
    // reports nothing. Records that could not be kept are reported on
    // standard error, once for the call, with how many and why; the copy in
    // memory stays that of the file. The lock and the temporary file are let
    // go on every way out, a produce that throws included.
    using Produce = std::function<void(const std::deque<Record>&, std::vector<Record>&)>;
    bool appendAll(const Produce& produce);
    const std::string& path() const { return path_; }

  private:
    // What a load found at the path, as it was then (an inode freed and
    // given to a new file, or a file changed since, is not the same): the
    // store it read, something it could not read and why, or nothing.
    struct Seen {
        bool file = false;     // a store was read
        bool present = false;  // something stood at the path (the fields below)
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t changed = 0;   // ctime, in nanoseconds
        int64_t modified = 0;  // mtime, in nanoseconds
        uint32_t owner = 0;
        uint32_t mode = 0;  // type and permissions
        int error = 0;      // why what stood there was not read
    };
    // A write refused because the path no longer names what load saw.
    static constexpr int kNotTheStoreRead = -1;

    static Seen seenAs(const struct ::stat& st);
    // The same file, its contents, owner and mode unchanged; the ctime is
    // left out, since a rename changes it.
    static bool sameContents(const Seen& a, const Seen& b);
    Seen load(StoreNotes& notes);
    // Says once, while it lasts, why the store at the path was not read.
    void reportUnread(int err, StoreNotes& notes);
    // 0 when the path still names what load saw (see Seen); else the
    // reason the store may not be replaced: EPERM (not our own regular
    // file), why load could not read the file still there, kNotTheStoreRead,
    // or the errno of lstat.
    int stillSeen(const Seen& seen) const;
    // Puts these records in the place of the file load saw through a
    // temporary file: 0, or the errno of the failure (EPERM: the path is
    // not our own regular file), or kNotTheStoreRead.
    int write(const std::deque<Record>& records, const Seen& seen, StoreNotes& notes) const;
    // Under the store's lock, where no write that takes it is under way:
    // what a write that never ended (a process killed) left at <store>.new
    // (an earlier version's) or at <store>.new.* is removed when it is our
    // own regular file with one name whose every record is in the store
    // (spentTemp); any other such file of ours at <store>.new.* is moved
    // aside (keepAside) and said. Anything else found there, looked at
    // without following a link, is left and said once in the process. The
    // names this process's own writes are using are passed over.
    void clearLeftovers(StoreNotes& notes) const;
    // One of those names. While `keep` holds, a file of ours not spent is
    // moved aside; it is cleared once every kept name is found taken.
    void clearLeftover(const std::string& at, bool& keep, StoreNotes& notes) const;
    bool spentTemp(const std::string& temp, const struct ::stat& st) const;
    // Moves the file at temp to a name of its own beside the store, which
    // nothing in this library clears: <store>.kept, or .kept.1 and on when
    // that is taken. 0 and the name, or the errno.
    int keepAside(const std::string& temp, std::string& kept) const;
    static constexpr int kKeptNames = 100;
    void push(std::deque<Record>& records, const Record& r) const;
    void reportLost(size_t count, const char* what, int err, StoreNotes& notes) const;

    std::string path_;
    LinuxLocker* locker_;
    std::deque<Record> records_;
    int unreadSaid_ = 0;  // the reason last said by reportUnread, 0 once read
};

}  // namespace ubo::drovan
