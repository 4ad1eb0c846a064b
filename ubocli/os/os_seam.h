// The one narrow interface through which the storage API library and the
// command-line program above it reach the operating system: files and
// device nodes, the driver's requests, /proc and /sys, the host's identity,
// the clock, sleeping, file locks and the terminal. Threads, mutexes,
// semaphores and signal handlers stay the system's own. Calls follow the C library's conventions:
// -1 and errno on failure.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace ubo::sys {

// The current time with its millisecond part.
struct SystemTime {
    int64_t seconds = 0;  // since the epoch
    uint32_t milliseconds = 0;
};

// One directory entry as readdir gives it.
struct DirEntry {
    std::string name;
    uint64_t ino = 0;
    int64_t off = 0;
    uint16_t reclen = 0;
    unsigned char type = 0;  // DT_ value
};

class OsSeam {
  public:
    virtual ~OsSeam() = default;

    // Files and device nodes.
    virtual int open(const char* path, int flags, mode_t mode = 0) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t read(int fd, void* buf, size_t count) = 0;
    virtual ssize_t write(int fd, const void* buf, size_t count) = 0;
    virtual off_t lseek(int fd, off_t offset, int whence) = 0;
    virtual int ftruncate(int fd, off_t length) = 0;
    virtual int stat(const char* path, struct ::stat* st) = 0;
    virtual int lstat(const char* path, struct ::stat* st) = 0;
    virtual int fstat(int fd, struct ::stat* st) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    // rename with renameat2's flags (RENAME_EXCHANGE, RENAME_NOREPLACE);
    // EINVAL or ENOSYS where the file system or the kernel has none.
    virtual int renameWith(const char* from, const char* to, unsigned flags) = 0;
    virtual int mkdir(const char* path, mode_t mode) = 0;
    virtual int mknod(const char* path, mode_t mode, dev_t dev) = 0;
    // The entries of a directory, without "." and "..".
    virtual int readDir(const char* path, std::vector<DirEntry>& entries) = 0;
    virtual void sync() = 0;

    // File locks: fcntl record locks (F_GETLK, F_SETLK, F_SETLKW) and flock.
    virtual int fcntlLock(int fd, int cmd, struct ::flock* lock) = 0;
    virtual int flock(int fd, int operation) = 0;

    // Driver requests whose record holds no address: the record is passed
    // as it is (`arg` points at it). `ioctlValue` passes a number instead.
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int ioctlValue(int fd, unsigned long request, unsigned long value) = 0;

    // Driver requests whose record holds an address. The seam builds the
    // record; only a 32-bit host can send it, since a 64-bit kernel's driver
    // would not read it as sent.
    // Next adapter-initiated FIB of an event channel into `fib` (512 bytes).
    virtual int getNextAdapterFib(int fd, uint32_t channel, uint32_t wait, void* fib) = 0;
    // Raw SCSI request: `block` holds the request (its count field, 56 or 64,
    // gives its size) followed by the 52-byte reply; `data` is the data
    // phase's buffer (null without one).
    virtual int sendRawSrb(int fd, void* block, void* data, uint32_t dataLength) = 0;
    // Tells the driver that a container is gone; `token` is the removal token.
    virtual int deleteDisk(int fd, uint32_t container, const void* token) = 0;
    // A Drovan command (ioctl 0xAAAA): `buffer` holds the 656-byte request
    // header and the data area right behind it, `length` bytes in all; the
    // header's data address field names that area.
    virtual int drovanRequest(int fd, void* buffer, uint32_t length) = 0;
    // Host memory that a FIB names by a 32-bit address (the disk-set list
    // of more than 16 sets): the address to write into the FIB, 0 when this
    // host cannot name it; released after the exchange.
    virtual uint32_t mapHostBuffer(void* buffer, size_t length) = 0;
    virtual void unmapHostBuffer(uint32_t address) = 0;

    // The host.
    virtual int gethostname(char* name, size_t len) = 0;
    // The user who runs the program, and the user it acts as: the owner of
    // the files it makes. They differ in a program installed setuid.
    virtual uid_t getuid() = 0;
    virtual uid_t geteuid() = 0;

    // Clock and sleep. Waits of the library go through here, so that a test
    // can run them on a virtual clock.
    virtual void systemTime(SystemTime& out) = 0;
    // Broken-down local time of t, with tm_gmtoff set.
    virtual bool localtime(time_t t, struct ::tm* out) = 0;
    // Milliseconds of a clock that never goes back.
    virtual uint64_t monotonicMs() = 0;
    // Blocks the calling thread (a poll on no descriptors) for the whole
    // time asked, up to 2^32 - 1 ms, also when a signal comes in between.
    virtual void sleepMs(uint32_t milliseconds) = 0;

    // The terminal the program runs on, whatever the seam: the emulated
    // programs draw on a real one too. The first three are safe in a
    // signal handler, where a fatal signal restores the terminal with them.
    virtual ssize_t writeTerminal(int fd, const void* buf, size_t count) = 0;
    virtual int terminalModes(int fd, struct ::termios* modes) = 0;
    // Takes effect at once (TCSANOW).
    virtual int setTerminalModes(int fd, const struct ::termios* modes) = 0;
    virtual int terminalSize(int fd, struct ::winsize* size) = 0;
    // Waits up to `milliseconds` for input on fd: 1 input (or its end) is
    // there, 0 none came, -1 failed.
    virtual int waitForInput(int fd, int milliseconds) = 0;
    // Sends a signal to this process (the line editor's Ctrl-C).
    virtual int signalSelf(int signal) = 0;
};

// The seam in force. A program links exactly one platformSeam(); tests may
// put a fake in front of it.
OsSeam& os();
OsSeam& platformSeam();
// Replaces the seam in force (null restores the platform one); returns the
// previous one.
OsSeam* setOsSeam(OsSeam* seam);

// Reads a whole small file (a /proc or /sys file); false when it cannot be
// opened or read.
bool readFile(const char* path, std::string& out, size_t limit = 1 << 20);

}  // namespace ubo::sys
