#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/support/fork_alone.h"
#include "tests/ubocli/os/debug_log_fixture.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/adapter_lock.h"

namespace {

using namespace ubo;
namespace fs = std::filesystem;

// A child process that takes an adapter read-write and holds it until killed.
class Holder {
  public:
    explicit Holder(const char* adapter) {
        int p[2];
        if (::pipe(p) != 0) return;
        pid_ = ubotest::forkAlone();
        if (pid_ == 0) {
            ::close(p[0]);
            // A process of its own: it holds nothing of its parent's.
            AdapterLockList().head = nullptr;
            char answer = static_cast<char>(
                '0' + TakeAdapter(AdapterLockList(), adapter, ORV_ACC_READ_WRITE));
            (void)!::write(p[1], &answer, 1);
            for (;;) ::pause();
        }
        ::close(p[1]);
        if (::read(p[0], &answer_, 1) != 1) answer_ = '?';
        ::close(p[0]);
    }
    ~Holder() { kill(); }
    char answer() const { return answer_; }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    char answer_ = '?';
};

class AdapterLockTest : public ubotest::SandboxTest {
  protected:
    void TearDown() override {
        for (const char* a : {"ubo0", "ubo1"}) ReleaseAdapter(AdapterLockList(), a);
    }
    std::string lockFile(const char* adapter = "ubo0") const {
        return inSandbox(std::string("/var/lock/.") + adapter + "lock");
    }
    static ORV_STATUS takeStatus(const char* adapter) {
        try {
            return TakeAdapter(AdapterLockList(), adapter, ORV_ACC_READ_WRITE) == 1
                       ? ORV_STS_OK
                       : ORV_STS_OPENED_READ_WRITE;
        } catch (ORV_STATUS s) {
            return s;
        }
    }
};

TEST_F(AdapterLockTest, OneProcessHoldsAnAdapterUntilItDies) {
    Holder first("ubo0");
    ASSERT_EQ(first.answer(), '1');

    struct ::stat st {};
    ASSERT_EQ(::lstat(lockFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ubotest::readHostFile(lockFile()), "/var/lock/.ubo0lock");

    // The holder's write lock covers byte 0.
    int fd = ::open(lockFile().c_str(), O_RDWR);
    struct ::flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_GETLK, &fl), 0);
    EXPECT_EQ(fl.l_type, F_WRLCK);
    EXPECT_EQ(fl.l_start, 0);
    ::close(fd);

    EXPECT_EQ(takeStatus("ubo0"), ORV_STS_OPENED_READ_WRITE);
    EXPECT_EQ(QuerryAdapter(AdapterLockList(), "ubo0"), ORV_AVL_READ_ONLY);
    EXPECT_EQ(QuerryAdapter(AdapterLockList(), "ubo1"), ORV_AVL_READ_WRITE);
    // Other access types take nothing.
    EXPECT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_ONLY), 1);

    first.kill();
    EXPECT_EQ(takeStatus("ubo0"), ORV_STS_OK);
    EXPECT_EQ(QuerryAdapter(AdapterLockList(), "ubo0"), ORV_AVL_READ_WRITE);
    Holder second("ubo0");
    EXPECT_EQ(second.answer(), '0');
}

TEST_F(AdapterLockTest, TwoOpensInOneProcessShareOneLock) {
    ASSERT_EQ(takeStatus("ubo0"), ORV_STS_OK);
    ASSERT_EQ(takeStatus("ubo0"), ORV_STS_OK);
    ReleaseAdapter(AdapterLockList(), "ubo0");
    Holder other("ubo0");
    EXPECT_EQ(other.answer(), '1');
}

TEST_F(AdapterLockTest, AReadOnlyOpenNeverTouchesTheLockFile) {
    EXPECT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_ONLY), 1);
    EXPECT_FALSE(fs::exists(lockFile()));
}

// What may stand at the lock path instead of a lock file of ours.
TEST_F(AdapterLockTest, ALockPathThatIsNotAPlainFileOfOursIsRefused) {
    ubotest::FastClockSeam clock;
    std::string target = inSandbox("/etc/passwd-like");
    struct Case {
        const char* name;
        void (*plant)(const std::string& path, const std::string& target);
    } cases[] = {
        {"symbolic link",
         [](const std::string& p, const std::string& t) { fs::create_symlink(t, p); }},
        {"second name of another file",
         [](const std::string& p, const std::string& t) { fs::create_hard_link(t, p); }},
    };
    for (const Case& c : cases) {
        { std::ofstream(target) << "keep"; }
        fs::remove(lockFile());
        c.plant(lockFile(), target);
        EXPECT_EQ(takeStatus("ubo0"), ORV_STS_UX_LOCK_OPEN_FAILED) << c.name;
        EXPECT_EQ(ubotest::readHostFile(target), "keep") << c.name;
        // Refused at once: waiting would not change it.
        EXPECT_EQ(clock.virtualMs(), 0u) << c.name;
    }
}

TEST_F(AdapterLockTest, AnAdapterNameThatIsNotAPlainWordMakesNoPath) {
    for (const char* name : {"../x", "", "ubo0/..", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        EXPECT_EQ(takeStatus(name), ORV_STS_UX_LOCK_OPEN_FAILED) << name;
    }
    EXPECT_TRUE(fs::is_empty(inSandbox("/var/lock")));
}

TEST_F(AdapterLockTest, AMissingLockDirectoryCannotBeCreatedInto) {
    fs::remove_all(inSandbox("/var/lock"));
    EXPECT_EQ(takeStatus("ubo0"), ORV_STS_UX_LOCK_CREATE_FAILED);
}

// The lock layer's debug lines, read back from the log (this thread's lines only).
class AdapterLockLogTest : public ubotest::DebugLogTest {
  protected:
    void TearDown() override {
        for (const char* a : {"ubo0", "ubo1"}) ReleaseAdapter(AdapterLockList(), a);
        DebugLogTest::TearDown();
    }
    std::vector<std::string> lockLines() const {
        std::vector<std::string> out;
        std::string text = logText(), p = prefix("LOCK");
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find('\n', i);
            if (j == std::string::npos) j = text.size();
            if (text.compare(i, p.size(), p) == 0)
                out.push_back(text.substr(i + p.size(), j - i - p.size()));
            i = j + 1;
        }
        return out;
    }
    static size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
        size_t n = 0;
        for (const std::string& l : lines) n += l.compare(0, start.size(), start) == 0;
        return n;
    }
};

// Two adapters taken, one of them again, both released: the list's walks,
// additions and removals each leave their lines.
TEST_F(AdapterLockLogTest, TheListOperationsTraceTheirWork) {
    enable("-L4", "-MALL");
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 1);
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo1", ORV_ACC_READ_WRITE), 1);
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 1);
    ReleaseAdapter(AdapterLockList(), "ubo1");
    ReleaseAdapter(AdapterLockList(), "ubo0");
    std::vector<std::string> lines = lockLines();
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    struct Row {
        const char* start;
        size_t count;
    } rows[] = {
        // Before each take and in each add and removal but the first add.
        {"-> findAdapterInList (", 6},
        {"-- findAdapterInList, nMatch = 0 ('/var/lock/.ubo0lock', '/var/lock/.ubo0lock')", 2},
        {"-- findAdapterInList, nMatch = 0 ('/var/lock/.ubo1lock', '/var/lock/.ubo1lock')", 1},
        {"<- findAdapterInList, (P=0x", 6},
        {"-> addAdapter (", 2},
        {"<- addAdapter (", 2},
        {"-> getLastAdapter, (TOP=0x", 1},
        {"<- getLastAdapter (", 1},
        {"-> delAdapter (", 2},
        {"<- delAdapter (", 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(countStarting(lines, r.start), r.count) << r.start << "\n" << all;
    // ubo1 follows ubo0 in the list; the second take of ubo0 finds it first.
    EXPECT_EQ(countStarting(lines, "<- findAdapterInList, (P=0x0), (T=0x0),  found = FALSE"), 3u)
        << all;
    for (const std::string& l : lines) {
        if (l.compare(0, 19, "<- getLastAdapter (") == 0) {
            EXPECT_NE(l.find(":/var/lock/.ubo0lock), (FD="), std::string::npos) << l;
        }
    }
}

// A lock request another process refuses shows the description before and
// after the call.
TEST_F(AdapterLockLogTest, ARefusedLockRequestDumpsItsDescriptionAfterTheCall) {
    Holder holder("ubo0");
    ASSERT_EQ(holder.answer(), '1');
    CLock lock("ubo0");
    OpenLock(lock, "ubo0");
    enable("-L4", "-MALL");
    EXPECT_EQ(fcntlLock(lock, F_SETLK, F_WRLCK), ORV_AVL_READ_ONLY);
    std::vector<std::string> lines = lockLines();
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    std::string dump = "-- fcntlLock: psd=" + std::to_string(::getpid()) +
                       ", cmd=F_SETLK, l_type=F_WRLCK, l_whence=SEEK_SET, l_start=0, l_len=1, ";
    EXPECT_EQ(countStarting(lines, dump), 2u) << all;
    ASSERT_GE(lines.size(), 4u) << all;
    EXPECT_EQ(lines[2].compare(0, dump.size(), dump), 0) << all;
    EXPECT_EQ(lines[3].compare(0, 24, "-- fcntlLock: fcntlLock "), 0) << all;
}

}  // namespace
