// The emulated seam with a faster clock: a sleep only moves a virtual clock
// and yields, so that waits of minutes take milliseconds. Installed for the
// life of the object.
#pragma once

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "ubocli/os/os_seam.h"

namespace ubotest {

class FastClockSeam : public ubo::sys::OsSeam {
  public:
    FastClockSeam() : real_(ubo::sys::platformSeam()) { prev_ = ubo::sys::setOsSeam(this); }
    ~FastClockSeam() override { ubo::sys::setOsSeam(prev_); }

    uint64_t virtualMs() const { return virtualMs_.load(); }

    void sleepMs(uint32_t ms) override {
        virtualMs_ += ms;
        if (onSleep) onSleep(virtualMs_.load());
        sched_yield();
    }
    // Runs on the sleeping thread after each step of the virtual clock, with
    // the new virtual time: a test acts at an exact virtual moment this way,
    // however slowly the machine runs.
    std::function<void(uint64_t)> onSleep;
    uint64_t monotonicMs() override { return virtualMs_.load(); }
    ssize_t writeTerminal(int fd, const void* b, size_t n) override {
        return real_.writeTerminal(fd, b, n);
    }
    int terminalModes(int fd, struct ::termios* m) override { return real_.terminalModes(fd, m); }
    int setTerminalModes(int fd, const struct ::termios* m) override {
        return real_.setTerminalModes(fd, m);
    }
    int terminalSize(int fd, struct ::winsize* s) override { return real_.terminalSize(fd, s); }
    int waitForInput(int fd, int ms) override { return real_.waitForInput(fd, ms); }
    int signalSelf(int signal) override { return real_.signalSelf(signal); }

    int open(const char* p, int f, mode_t m) override { return real_.open(p, f, m); }
    int close(int fd) override { return real_.close(fd); }
    ssize_t read(int fd, void* b, size_t n) override { return real_.read(fd, b, n); }
    ssize_t write(int fd, const void* b, size_t n) override { return real_.write(fd, b, n); }
    off_t lseek(int fd, off_t o, int w) override { return real_.lseek(fd, o, w); }
    int ftruncate(int fd, off_t l) override { return real_.ftruncate(fd, l); }
    int stat(const char* p, struct ::stat* s) override { return real_.stat(p, s); }
    int lstat(const char* p, struct ::stat* s) override { return real_.lstat(p, s); }
    int fstat(int fd, struct ::stat* s) override { return real_.fstat(fd, s); }
    int unlink(const char* p) override { return real_.unlink(p); }
    int rename(const char* a, const char* b) override { return real_.rename(a, b); }
    int renameWith(const char* a, const char* b, unsigned f) override {
        return real_.renameWith(a, b, f);
    }
    int mkdir(const char* p, mode_t m) override { return real_.mkdir(p, m); }
    int mknod(const char* p, mode_t m, dev_t d) override { return real_.mknod(p, m, d); }
    int readDir(const char* p, std::vector<ubo::sys::DirEntry>& e) override {
        return real_.readDir(p, e);
    }
    void sync() override { real_.sync(); }
    int fcntlLock(int fd, int c, struct ::flock* l) override { return real_.fcntlLock(fd, c, l); }
    int flock(int fd, int op) override { return real_.flock(fd, op); }
    int ioctl(int fd, unsigned long r, void* a) override { return real_.ioctl(fd, r, a); }
    int ioctlValue(int fd, unsigned long r, unsigned long v) override {
        return real_.ioctlValue(fd, r, v);
    }
    int getNextAdapterFib(int fd, uint32_t c, uint32_t w, void* f) override {
        return real_.getNextAdapterFib(fd, c, w, f);
    }
    int sendRawSrb(int fd, void* b, void* d, uint32_t l) override {
        return real_.sendRawSrb(fd, b, d, l);
    }
    int deleteDisk(int fd, uint32_t c, const void* t) override {
        return real_.deleteDisk(fd, c, t);
    }
    int drovanRequest(int fd, void* b, uint32_t n) override {
        return real_.drovanRequest(fd, b, n);
    }
    uint32_t mapHostBuffer(void* b, size_t n) override { return real_.mapHostBuffer(b, n); }
    void unmapHostBuffer(uint32_t a) override { real_.unmapHostBuffer(a); }
    int gethostname(char* n, size_t l) override { return real_.gethostname(n, l); }
    uid_t getuid() override { return real_.getuid(); }
    uid_t geteuid() override { return real_.geteuid(); }
    void systemTime(ubo::sys::SystemTime& o) override { real_.systemTime(o); }
    bool localtime(time_t t, struct ::tm* o) override { return real_.localtime(t, o); }

  private:
    ubo::sys::OsSeam& real_;
    ubo::sys::OsSeam* prev_ = nullptr;
    std::atomic<uint64_t> virtualMs_{0};
};

// Waits, yielding, until `done` holds. The other threads move the virtual
// clock at whatever pace the machine allows, so only a hung test meets the
// guard: false after a minute of real time.
template <class F>
bool waitUntil(F done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (done()) return true;
        sched_yield();
    }
    return done();
}

}  // namespace ubotest
