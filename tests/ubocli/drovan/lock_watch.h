// What a test's seam sees of the flock calls on lock files: a hook run once
// a lock is taken, and whether anything went to standard error while one was
// held (seen where standard error is a regular file, as while gtest captures
// it).
#pragma once

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace besidetest {

class LockWatch {
  public:
    // Run after every exclusive flock taken.
    std::function<void()> locked;

    // Called by the seam with each flock's operation and its result.
    void flocked(int op, int rc) {
        if (rc == 0 && (op & LOCK_EX)) {
            heldAt_ = stderrSize();
            if (locked) locked();
        } else if (op & LOCK_UN) {
            const long at = heldAt_.exchange(-1);
            if (at >= 0 && stderrSize() != at) ++saidWhileLocked_;
        }
    }
    // How many holds of a lock saw something written to standard error.
    int saidWhileLocked() const { return saidWhileLocked_; }

  private:
    static long stderrSize() {
        struct ::stat st {};
        return ::fstat(2, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : -1;
    }
    std::atomic<long> heldAt_{-1};
    std::atomic<int> saidWhileLocked_{0};
};

}  // namespace besidetest
