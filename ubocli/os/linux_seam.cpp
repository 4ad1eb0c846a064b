// The real seam: plain system calls, nothing else.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ubocli/os/os_seam.h"
#include "ubocli/os/wait_slices.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo::sys {

namespace {

// The driver reads the address fields of its records as 32-bit values, so a
// request that carries an address can only be sent from a 32-bit process.
constexpr bool kAddressesFit = sizeof(void*) == sizeof(orv_u32);

// Keeps only the low 32 bits of the pointer, which is exact only when kAddressesFit holds; each
// caller in this file checks kAddressesFit before calling it.
orv_u32 address32(const void* p) {
    return static_cast<orv_u32>(reinterpret_cast<uintptr_t>(p));
}

// The Drovan drivers' one request: a bare number, the header's size and
// where in it the driver reads the data area's address.
constexpr unsigned long kDrovanIoctl = 0xAAAA;
// drovanRequest writes the data area's 32-bit address at offset kDrovanDataAddress. For a
// 1000-byte buffer, the data area starts at buffer + 656 and is 344 bytes long, and its address
// goes into bytes 88 to 91.
constexpr uint32_t kDrovanHeader = 656;
constexpr size_t kDrovanDataAddress = 88;

// Fails in the C library's way (-1 with errno set), so callers handle a host that cannot send
// address records like any other failed call.
int refuseAddressRecord() {
    errno = EOPNOTSUPP;
    return -1;
}

class LinuxSeam final : public OsSeam {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        return ::open(path, flags, mode);
    }
    int close(int fd) override { return ::close(fd); }
    ssize_t read(int fd, void* buf, size_t count) override { return ::read(fd, buf, count); }
    ssize_t write(int fd, const void* buf, size_t count) override {
        return ::write(fd, buf, count);
    }
    off_t lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
    int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
    int stat(const char* path, struct ::stat* st) override { return ::stat(path, st); }
    int lstat(const char* path, struct ::stat* st) override { return ::lstat(path, st); }
    int fstat(int fd, struct ::stat* st) override { return ::fstat(fd, st); }
    int unlink(const char* path) override { return ::unlink(path); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int renameWith(const char* from, const char* to, unsigned flags) override {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    }
    int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
    int mknod(const char* path, mode_t mode, dev_t dev) override {
        return ::mknod(path, mode, dev);
    }
    // The vector is cleared first, so a directory that cannot be opened leaves it empty as well as
    // returning -1.
    int readDir(const char* path, std::vector<DirEntry>& entries) override {
        entries.clear();
        DIR* d = ::opendir(path);
        if (!d) return -1;
        while (struct dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            // The name is copied into a std::string because readdir's record may be overwritten by
            // the next readdir call and is freed by closedir.
            entries.push_back({e->d_name, static_cast<uint64_t>(e->d_ino),
                               static_cast<int64_t>(e->d_off), e->d_reclen, e->d_type});
        }
        ::closedir(d);
        return 0;
    }
    void sync() override { ::sync(); }
    int fcntlLock(int fd, int cmd, struct ::flock* lock) override { return ::fcntl(fd, cmd, lock); }
    int flock(int fd, int operation) override { return ::flock(fd, operation); }

    int ioctl(int fd, unsigned long request, void* arg) override {
        return ::ioctl(fd, request, arg);
    }
    int ioctlValue(int fd, unsigned long request, unsigned long value) override {
        return ::ioctl(fd, request, value);
    }

    // The record carries the 32-bit address of the caller's 512-byte buffer; the driver writes the
    // FIB into that buffer.
    int getNextAdapterFib(int fd, uint32_t channel, uint32_t wait, void* fib) override {
        if (!kAddressesFit) return refuseAddressRecord();
        ORV_GET_NEXT_ADAPTER_FIB rec{channel, wait, address32(fib)};
        return ::ioctl(fd, ORVCTL_GET_NEXT_ADAPTER_FIB, &rec);
    }
    int sendRawSrb(int fd, void* block, void* data, uint32_t dataLength) override {
        if (!kAddressesFit) return refuseAddressRecord();
        auto* srb = static_cast<ORV_RAW_SRB*>(block);
        // A count above ORV_RAW_SRB_NO_DATA_SIZE marks a request with a data phase, and only then
        // does the scatter-gather entry get the buffer's address and length. A no-data request is
        // sent with those fields left as they are.
        if (srb->count > ORV_RAW_SRB_NO_DATA_SIZE) {
            srb->sgAddress = address32(data);
            srb->sgLength = dataLength;
        }
        return ::ioctl(fd, ORVCTL_SEND_RAW_SRB, block);
    }
    int deleteDisk(int fd, uint32_t container, const void* token) override {
        if (!kAddressesFit) return refuseAddressRecord();
        ORV_DELETE_DISK rec{0, container, address32(token)};
        return ::ioctl(fd, ORVCTL_DELETE_DISK, &rec);
    }
    // On a 32-bit host the buffer's own address can be written straight into a FIB, so there is
    // nothing to map, and unmapHostBuffer has nothing to undo. A return of 0 tells the caller that
    // this host cannot name the buffer.
    uint32_t mapHostBuffer(void* buffer, size_t /*length*/) override {
        return kAddressesFit ? address32(buffer) : 0;
    }
    void unmapHostBuffer(uint32_t /*address*/) override {}
    int drovanRequest(int fd, void* buffer, uint32_t length) override {
        if (!kAddressesFit) return refuseAddressRecord();
        // The address field and the start of the data area both depend on the full header being
        // present. With a length of exactly 656, the data area is empty, but its address is still
        // written.
        if (length < kDrovanHeader) {
            errno = EINVAL;
            return -1;
        }
        auto* header = static_cast<unsigned char*>(buffer);
        const orv_u32 data = address32(header + kDrovanHeader);
        // memcpy stores the address into the byte buffer without an aligned or typed store at
        // offset 88.
        std::memcpy(header + kDrovanDataAddress, &data, sizeof data);
        return ::ioctl(fd, kDrovanIoctl, buffer);
    }

    int gethostname(char* name, size_t len) override { return ::gethostname(name, len); }
    uid_t getuid() override { return ::getuid(); }
    uid_t geteuid() override { return ::geteuid(); }
    void systemTime(SystemTime& out) override {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        out.seconds = ts.tv_sec;
        // The nanoseconds are truncated to whole milliseconds; for example, 999,999,999 ns becomes
        // 999.
        out.milliseconds = static_cast<uint32_t>(ts.tv_nsec / 1000000);
    }
    bool localtime(time_t t, struct ::tm* out) override {
        // localtime_r fills the caller's tm rather than the shared static buffer that localtime
        // uses, so concurrent calls do not overwrite each other.
        return ::localtime_r(&t, out) != nullptr;
    }
    uint64_t monotonicMs() override {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        // For example, 5 s and 250,000,000 ns give 5250; CLOCK_MONOTONIC does not follow changes
        // to the wall clock.
        return static_cast<uint64_t>(ts.tv_sec) * 1000 +
               static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    }
    // The time left is measured on monotonicMs, and each slice is a poll on no descriptors, which
    // simply blocks for that many milliseconds.
    void sleepMs(uint32_t milliseconds) override {
        // poll restarts with the time left when a signal interrupts it.
        waitInSlices(
            milliseconds, [this] { return monotonicMs(); },
            [](int slice) { ::poll(nullptr, 0, slice); });
    }

    ssize_t writeTerminal(int fd, const void* buf, size_t count) override {
        return ::write(fd, buf, count);
    }
    int terminalModes(int fd, struct ::termios* modes) override { return ::tcgetattr(fd, modes); }
    int setTerminalModes(int fd, const struct ::termios* modes) override {
        return ::tcsetattr(fd, TCSANOW, modes);
    }
    int terminalSize(int fd, struct ::winsize* size) override {
        return ::ioctl(fd, TIOCGWINSZ, size);
    }
    // revents is not examined, so a hang-up on fd also yields 1; this is how the end of input is
    // reported as "there".
    int waitForInput(int fd, int milliseconds) override {
        struct pollfd in {};
        in.fd = fd;
        in.events = POLLIN;
        return ::poll(&in, 1, milliseconds);
    }
    // kill on the process's own pid sends the signal to the process as a whole rather than only to
    // the calling thread.
    int signalSelf(int signal) override { return ::kill(::getpid(), signal); }
};

}  // namespace

// The function-local static is initialised once, on first use, even when several threads call this
// function at the same time.
OsSeam& platformSeam() {
    static LinuxSeam* seam = new LinuxSeam();  // never destroyed: usable until exit
    return *seam;
}

}  // namespace ubo::sys
