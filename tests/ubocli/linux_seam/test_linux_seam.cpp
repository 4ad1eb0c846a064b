// The real OS seam: plain system calls, and the three requests whose records
// carry an address, which only a 32-bit process may send.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ubocli/linux_seam/watched_waits.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wait_slices.h"
#include "ubocli/os/wire/orv_driver.h"

namespace {

using ubo::sys::os;

TEST(LinuxSeam, AddressRecordsAreRefusedOnA64BitHost) {
    if (sizeof(void*) == 4) GTEST_SKIP() << "a 32-bit host sends them";
    uint8_t fib[512];
    uint8_t block[64 + 52] = {};
    int token = 0;
    // A descriptor that does not exist: the refusal comes before any use of it.
    errno = 0;
    EXPECT_EQ(os().getNextAdapterFib(-1, 1, 0, fib), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    errno = 0;
    EXPECT_EQ(os().sendRawSrb(-1, block, nullptr, 0), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    errno = 0;
    EXPECT_EQ(os().deleteDisk(-1, 3, &token), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    std::vector<uint8_t> drovan(656 + 16);
    errno = 0;
    EXPECT_EQ(os().drovanRequest(-1, drovan.data(), static_cast<uint32_t>(drovan.size())), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    // Everything else goes to the system.
    uint8_t rec[48] = {};
    errno = 0;
    EXPECT_EQ(os().ioctl(-1, ORVCTL_QUERY_DISK, rec), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(LinuxSeam, FilesLocksAndDirectories) {
    std::string dir =
        std::filesystem::temp_directory_path().string() + "/ubo-seam-" + std::to_string(::getpid());
    std::filesystem::create_directory(dir);
    std::string path = dir + "/lock";
    int fd = os().open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(os().write(fd, "abc", 3), 3);
    EXPECT_EQ(os().lseek(fd, 0, SEEK_SET), 0);
    char buf[4] = {};
    EXPECT_EQ(os().read(fd, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(os().ftruncate(fd, 1), 0);
    struct ::flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    EXPECT_EQ(os().fcntlLock(fd, F_SETLK, &fl), 0);
    EXPECT_EQ(os().flock(fd, LOCK_EX | LOCK_NB), 0);
    struct ::stat st {};
    EXPECT_EQ(os().fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 1);
    os().close(fd);
    std::vector<ubo::sys::DirEntry> entries;
    ASSERT_EQ(os().readDir(dir.c_str(), entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "lock");
    EXPECT_NE(entries[0].ino, 0u);
    EXPECT_EQ(os().unlink(path.c_str()), 0);
    std::filesystem::remove(dir);
}

// The renames a store is put in place with: an exchange that leaves the
// file replaced at the other name, one that finds nothing at the target and
// changes nothing, and a rename that never replaces.
TEST(LinuxSeam, RenamesThatExchangeOrKeepWhatIsThere) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/ubo-renames-" +
                            std::to_string(::getpid());
    std::filesystem::create_directory(dir);
    const std::string a = dir + "/a", b = dir + "/b", gone = dir + "/gone";
    const auto text = [](const std::string& path) {
        std::ifstream f(path);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    std::ofstream(a) << "new";
    std::ofstream(b) << "old";
    const int rc = os().renameWith(a.c_str(), b.c_str(), RENAME_EXCHANGE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no exchange on this file system";
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(text(b), "new");
    EXPECT_EQ(text(a), "old");
    errno = 0;
    EXPECT_EQ(os().renameWith(a.c_str(), gone.c_str(), RENAME_EXCHANGE), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(text(a), "old");
    errno = 0;
    EXPECT_EQ(os().renameWith(a.c_str(), b.c_str(), RENAME_NOREPLACE), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(text(b), "new");
    EXPECT_EQ(os().renameWith(a.c_str(), gone.c_str(), RENAME_NOREPLACE), 0);
    EXPECT_EQ(text(gone), "old");
    EXPECT_FALSE(std::filesystem::exists(a));
    std::filesystem::remove_all(dir);
}

TEST(LinuxSeam, ClockAndSleep) {
    ubo::sys::SystemTime t;
    // The system's clock read just before and just after bounds it.
    timespec earliest{}, latest{};
    ::clock_gettime(CLOCK_REALTIME, &earliest);
    os().systemTime(t);
    ::clock_gettime(CLOCK_REALTIME, &latest);
    EXPECT_GE(t.seconds, earliest.tv_sec);
    EXPECT_LE(t.seconds, latest.tv_sec);
    EXPECT_LT(t.milliseconds, 1000u);
    uint64_t before = os().monotonicMs();
    auto start = std::chrono::steady_clock::now();
    os().sleepMs(60);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_GE(os().monotonicMs() - before, 60u);
    struct ::tm tm {};
    EXPECT_TRUE(os().localtime(0, &tm));
    char host[256];
    EXPECT_EQ(os().gethostname(host, sizeof host), 0);
    EXPECT_EQ(os().getuid(), ::getuid());
}

// The seam's sleep as the system sees it: the polls it makes, watched on a
// monotonic clock of the test's own. Every wait of the whole 32-bit range is
// made of poll timeouts from 1 to INT_MAX (a negative one would wait for
// ever), and a wait that a signal ends early is taken up again with the time
// left, so the sleep lasts exactly as long as asked.
TEST(LinuxSeam, SleepsOfTheWholeRangeWaitInPollSlices) {
    constexpr uint32_t kTaskcountMost = 4294967u * 1000u;  // config taskcount 4294967
    const uint32_t asked[] = {0u,
                              1u,
                              60u,
                              static_cast<uint32_t>(INT_MAX),
                              static_cast<uint32_t>(INT_MAX) + 1u,
                              2147484u * 1000u,  // config taskcount 2147484
                              kTaskcountMost,
                              UINT32_MAX};
    for (const bool interrupted : {false, true}) {
        for (const uint32_t ms : asked) {
            SCOPED_TRACE(testing::Message() << ms << (interrupted ? " ms, signals" : " ms"));
            // The clock need not start at 0.
            WatchedWaits waits(1000, interrupted);
            os().sleepMs(ms);
            EXPECT_EQ(waits.nowMs, uint64_t{1000} + ms);
            for (int slice : waits.timeouts) {
                EXPECT_GE(slice, 1);
                EXPECT_LE(slice, INT_MAX);
            }
            if (!interrupted) {
                EXPECT_EQ(waits.timeouts.size(), (ms + uint64_t{INT_MAX} - 1) / INT_MAX);
            }
        }
    }
    EXPECT_EQ(ubo::sys::waitSliceMs(UINT32_MAX), INT_MAX);
    EXPECT_EQ(ubo::sys::waitSliceMs(uint64_t{INT_MAX} + 1), INT_MAX);
    EXPECT_EQ(ubo::sys::waitSliceMs(INT_MAX), INT_MAX);
    EXPECT_EQ(ubo::sys::waitSliceMs(5), 5);
}

// The terminal calls on a pseudo-terminal of the test's own, and a signal
// sent to this process.
TEST(LinuxSeam, TerminalAndSignals) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);

    struct ::winsize set {};
    set.ws_row = 37;
    set.ws_col = 101;
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &set), 0);
    struct ::winsize size {};
    EXPECT_EQ(os().terminalSize(slave, &size), 0);
    EXPECT_EQ(size.ws_row, 37);
    EXPECT_EQ(size.ws_col, 101);

    struct ::termios modes {};
    ASSERT_EQ(os().terminalModes(slave, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(os().setTerminalModes(slave, &modes), 0);
    struct ::termios now {};
    ASSERT_EQ(::tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);

    // Raw: what is written to the terminal arrives as it is.
    EXPECT_EQ(os().waitForInput(master, 0), 0);
    EXPECT_EQ(os().writeTerminal(slave, "a\nb", 3), 3);
    EXPECT_EQ(os().waitForInput(master, 10000), 1);
    char got[4] = {};
    EXPECT_EQ(::read(master, got, 3), 3);
    EXPECT_STREQ(got, "a\nb");
    EXPECT_EQ(os().terminalSize(-1, &size), -1);
    ::close(slave);
    ::close(master);

    // The signal reaches this process's handler (at once when nothing
    // defers it; a sanitizer may hold it until its next call of the system).
    static volatile sig_atomic_t caught = 0;
    struct sigaction sa {
    }, old{};
    sa.sa_handler = [](int) { caught = 1; };
    ASSERT_EQ(::sigaction(SIGUSR2, &sa, &old), 0);
    EXPECT_EQ(os().signalSelf(SIGUSR2), 0);
    for (int i = 0; caught == 0 && i < 10000; ++i) os().sleepMs(1);
    EXPECT_EQ(caught, 1);
    ::sigaction(SIGUSR2, &old, nullptr);
}

}  // namespace
