// The files through which several processes of the program share Drovan
// events and take turns: flock'ed lock files and small record stores, both
// under /var/lock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace ubo::drovan {

class Locker {
  public:
    virtual void lock() = 0;
    virtual void unlock() = 0;

  protected:
    ~Locker() = default;
};

// An exclusive flock on /var/lock/.StorLock-<key><suffix>. The file is
// opened without following a link and used only when it is a regular file
// of this user (created 0600 when missing); otherwise the locker has no
// descriptor, the failure is reported, and its callers go on unlocked.
class LinuxLocker final : public Locker {
  public:
    LinuxLocker(int key, const char* suffix);
    ~LinuxLocker();
    LinuxLocker(const LinuxLocker&) = delete;
    LinuxLocker& operator=(const LinuxLocker&) = delete;

    void lock() override;
    void unlock() override;
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// A file of 520-byte records, oldest first, at /var/lock/StorShMem-<key>
// <suffix>; at most 99 are kept. Every operation runs under the store's own
// lock file. The file is replaced through a temporary file and a rename, so
// a crash never leaves it half written; a file at the path that is not a
// regular file of this user is neither read nor replaced.
class StorShMem {
  public:
    static constexpr int kRecordSize = 520;
    using Record = std::array<uint8_t, kRecordSize>;

    StorShMem(int key, const char* suffix);
    ~StorShMem();
    StorShMem(const StorShMem&) = delete;
    StorShMem& operator=(const StorShMem&) = delete;

    int getCount();
    // Record index of the copy the last getCount loaded; zeros outside it.
    void getRecord(int index, uint8_t* destination);
    void append(const uint8_t* record);
    // Loads, lets fill build the new record from the current ones (the next
    // sequence number, say), appends and saves, all under one hold of the
    // lock, so that two processes never hand out the same number.
    void appendWith(const std::function<void(const std::deque<Record>&, Record&)>& fill);
    const std::string& path() const { return path_; }

  private:
    void load();
    void save();
    void push(const Record& r);

    int limit_ = 100;
    std::string path_;
    LinuxLocker* locker_;
    std::deque<Record> records_;
};

}  // namespace ubo::drovan
