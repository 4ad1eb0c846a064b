// What stands beside an event store under /var/lock, and what one operation
// of a store says of it: shared by the store (stor_shmem.cpp) and its sweep of
// what writes left there (stor_shmem_beside.cpp), and by nothing else.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ubocli/os/process.h"

namespace ubo::drovan {

namespace store_files {

// A store is trusted only in a regular file of the user this process acts
// as, who owns the stores it writes (setuid, not the user who runs it).
bool ours(const struct ::stat& st);
// Reads the file behind fd from where it stands up to its end, or until
// it has given `most` bytes: 0, or the errno of a failed read.
int readUpTo(int fd, size_t most, std::vector<uint8_t>& out);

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

// The locks of the library (a store's own, and the library lock taken
// around store operations) that the calling thread holds: what its stores
// have to say waits until it lets the last of them go, so that a thread
// blocked on a standard error nobody reads holds nothing another process
// waits for.
namespace held_locks {
// A lock taken by this thread.
void taken();
// A lock this thread held let go: when it was the last, what waited is said.
void released();
// Says text now, or once this thread holds no lock.
void say(std::string text);
}  // namespace held_locks

}  // namespace store_files

// What one operation of a store has to say on standard error, said only once
// the operation has let the store's lock go and its thread every other lock
// of the library (see held_locks): a process whose standard error nobody
// reads then blocks there holding nothing another waits for. Of the files
// found beside the store and left there, the first ten are named and
// the rest counted on one line.
class StoreNotes {
  public:
    explicit StoreNotes(const std::string& store) : store_(store) {}
    // Says it all.
    ~StoreNotes();
    StoreNotes(const StoreNotes&) = delete;
    StoreNotes& operator=(const StoreNotes&) = delete;

    const std::string& store() const { return store_; }
    // A line to say as it is.
    void line(std::string text) { lines_.push_back(std::move(text)); }
    // A file found at `at` and left there.
    void leftThere(const std::string& at);

  private:
    static constexpr size_t kNamed = 10;
    const std::string& store_;
    std::vector<std::string> lines_;
    size_t named_ = 0;
    size_t more_ = 0;
    size_t moreAt_ = 0;  // the line that counts them
};

}  // namespace ubo::drovan
