// What a test's seam sees of the flock calls on lock files: a hook run once
// a lock is taken, how many locks the calling thread holds (a store's lock
// nests in the library lock), and whether anything went to standard error
// while a thread held one (seen where standard error is a regular file, as
// while gtest captures it).
#pragma once

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace besidetest {

class LockWatch {
  public:
    // Run after every exclusive flock taken.
    std::function<void()> locked;

    // Called by the seam with each flock's operation and its result.
    void flocked(int op, int rc) {
        if (rc == 0 && (op & LOCK_EX)) {
            {
                const std::lock_guard<std::mutex> hold(mu_);
                Held& h = held_[std::this_thread::get_id()];
                if (h.count++ == 0) h.at = stderrSize();
            }
            if (locked) locked();
        } else if (op & LOCK_UN) {
            const std::lock_guard<std::mutex> hold(mu_);
            const auto h = held_.find(std::this_thread::get_id());
            if (h == held_.end()) return;
            // Something said between the first lock taken and the last let go.
            if (--h->second.count == 0) {
                if (h->second.at >= 0 && stderrSize() != h->second.at) ++saidWhileLocked_;
                held_.erase(h);
            }
        }
    }
    // How many holds of a lock saw something written to standard error.
    int saidWhileLocked() const { return saidWhileLocked_; }
    // How many locks the calling thread holds.
    int heldHere() {
        const std::lock_guard<std::mutex> hold(mu_);
        const auto h = held_.find(std::this_thread::get_id());
        return h == held_.end() ? 0 : h->second.count;
    }

  private:
    struct Held {
        int count = 0;
        long at = -1;  // standard error's size when the first was taken
    };
    static long stderrSize() {
        struct ::stat st {};
        return ::fstat(2, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : -1;
    }
    std::mutex mu_;
    std::map<std::thread::id, Held> held_;
    std::atomic<int> saidWhileLocked_{0};
};

}  // namespace besidetest
