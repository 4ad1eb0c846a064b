// The emulated seam with a lock file whose flock can be refused: what
// another program's hold never does, the way ENOLCK or a lost NFS lock does.
#pragma once

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "tests/ubocli/os/fast_clock_seam.h"

namespace ubotest {

class LockRefusingSeam : public FastClockSeam {
  public:
    // `suffix` ends the path of the lock file to refuse (".StorLock-512").
    explicit LockRefusingSeam(std::string suffix) : suffix_(std::move(suffix)) {}

    int open(const char* p, int f, mode_t m) override {
        const int fd = FastClockSeam::open(p, f, m);
        if (fd >= 0 && std::string(p).ends_with(suffix_)) lockFd_ = fd;
        return fd;
    }
    int flock(int fd, int op) override {
        if (refuse && fd == lockFd_ && (op & LOCK_EX)) {
            errno = ENOLCK;
            return -1;
        }
        return FastClockSeam::flock(fd, op);
    }
    // While set, every exclusive flock of the file fails.
    std::atomic<bool> refuse{false};

  private:
    std::string suffix_;
    std::atomic<int> lockFd_{-1};
};

}  // namespace ubotest
