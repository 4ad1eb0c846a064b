#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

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

// The emulated seam with the lock requests in the test's hands: the query
// may be made to answer "free" whatever the file's state, and the write-lock
// request to fail with a chosen errno. The descriptors of lock files that
// stand open are kept, to see what a take leaves open.
class LockSeam : public ubotest::FastClockSeam {
  public:
    bool queryAnswersFree = false;
    int setErrno = 0;  // 0: the write-lock request goes to the system
    std::set<int> lockFds;

    int open(const char* p, int f, mode_t m) override {
        int fd = FastClockSeam::open(p, f, m);
        if (fd >= 0 && std::strncmp(p, "/var/lock/", 10) == 0) lockFds.insert(fd);
        return fd;
    }
    int close(int fd) override {
        lockFds.erase(fd);
        return FastClockSeam::close(fd);
    }
    int fcntlLock(int fd, int cmd, struct ::flock* l) override {
        if (cmd == F_GETLK && queryAnswersFree) {
            l->l_type = F_UNLCK;
            return 0;
        }
        if (cmd == F_SETLK && l->l_type == F_WRLCK && setErrno != 0) {
            errno = setErrno;
            return -1;
        }
        return FastClockSeam::fcntlLock(fd, cmd, l);
    }
};

// Gives back every share of the test adapters' locks this process holds.
void releaseAll() {
    for (const char* a : {"ubo0", "ubo1"}) {
        CLock probe(a);
        while (findAdapterInList(AdapterLockList(), probe, nullptr) != nullptr)
            ReleaseAdapter(AdapterLockList(), a);
    }
}

class AdapterLockTest : public ubotest::SandboxTest {
  protected:
    void TearDown() override { releaseAll(); }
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

// Two read-write opens in one process share one lock, which stays until
// both have given it back: the first release leaves the other its lock.
TEST_F(AdapterLockTest, TheLockStaysUntilTheLastHolderOfTheProcessGivesItBack) {
    ASSERT_EQ(takeStatus("ubo0"), ORV_STS_OK);
    ASSERT_EQ(takeStatus("ubo0"), ORV_STS_OK);
    ReleaseAdapter(AdapterLockList(), "ubo0");
    EXPECT_EQ(Holder("ubo0").answer(), '0');
    EXPECT_EQ(QuerryAdapter(AdapterLockList(), "ubo0"), ORV_AVL_READ_WRITE);
    ReleaseAdapter(AdapterLockList(), "ubo0");
    EXPECT_EQ(AdapterLockList().head, nullptr);
    EXPECT_EQ(Holder("ubo0").answer(), '1');
}

// The write-lock request's own outcome decides the take, whatever the
// query said before it: a refused request is no lock.
TEST_F(AdapterLockTest, TheSetRequestsOutcomeDecidesTheTake) {
    struct Row {
        const char* name;
        int setErrno;
        ORV_STATUS status;
        bool held;
    } rows[] = {
        {"set", 0, ORV_STS_OK, true},
        {"EAGAIN", EAGAIN, ORV_STS_OPENED_READ_WRITE, false},
        {"EACCES", EACCES, ORV_STS_OPENED_READ_WRITE, false},
        {"EINVAL", EINVAL, ORV_STS_UX_LOCK_FCNTL_FAILED, false},
    };
    for (const Row& r : rows) {
        LockSeam seam;
        seam.setErrno = r.setErrno;
        EXPECT_EQ(takeStatus("ubo0"), r.status) << r.name;
        EXPECT_EQ(AdapterLockList().head != nullptr, r.held) << r.name;
        // A lock not taken leaves no lock file open.
        EXPECT_EQ(seam.lockFds.size(), r.held ? 1u : 0u) << r.name;
        releaseAll();
        EXPECT_TRUE(seam.lockFds.empty()) << r.name;
    }
}

// Another process sets its lock between this process's query and its
// request: the query said "free", the request is refused, and the take fails.
TEST_F(AdapterLockTest, AProcessThatLocksBetweenTheQueryAndTheRequestKeepsTheAdapter) {
    Holder holder("ubo0");
    ASSERT_EQ(holder.answer(), '1');
    LockSeam seam;
    seam.queryAnswersFree = true;
    EXPECT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 0);
    EXPECT_EQ(AdapterLockList().head, nullptr);
    EXPECT_TRUE(seam.lockFds.empty());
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
        releaseAll();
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

// Two adapters taken, one of them again, each release given: the list's
// walks, additions and removals each leave their lines.
TEST_F(AdapterLockLogTest, TheListOperationsTraceTheirWork) {
    enable("-L4", "-MALL");
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 1);
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo1", ORV_ACC_READ_WRITE), 1);
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 1);
    ReleaseAdapter(AdapterLockList(), "ubo1");
    ReleaseAdapter(AdapterLockList(), "ubo0");
    ReleaseAdapter(AdapterLockList(), "ubo0");
    std::vector<std::string> lines = lockLines();
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    struct Row {
        const char* start;
        size_t count;
    } rows[] = {
        // Before each take and each release, in each add but the first and
        // in each removal.
        {"-> findAdapterInList (", 9},
        {"-- findAdapterInList, nMatch = 0 ('/var/lock/.ubo0lock', '/var/lock/.ubo0lock')", 4},
        {"-- findAdapterInList, nMatch = 0 ('/var/lock/.ubo1lock', '/var/lock/.ubo1lock')", 2},
        {"<- findAdapterInList, (P=0x", 9},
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

// A request refused for another reason than a conflicting lock leaves its
// errno line before it throws.
TEST_F(AdapterLockLogTest, ARequestThatThrowsLeavesItsErrnoFirst) {
    LockSeam seam;
    seam.setErrno = EINVAL;
    CLock lock("ubo0");
    OpenLock(lock, "ubo0");
    enable("-L4", "-MALL");
    EXPECT_THROW(fcntlLock(lock, F_SETLK, F_WRLCK), ORV_STATUS);
    std::string text = logText();
    size_t errnoLine =
        text.find(":/var/lock/.ubo0lock), (FD=" + std::to_string(lock.fd) +
                  "), (AVL=ORV_AVL_UNKNOWN), fcntl errno=" + std::to_string(EINVAL) + "\n");
    size_t throwLine = text.find("-- fcntlLock: throw ORV_STS_UX_LOCK_FCNTL_FAILED\n");
    ASSERT_NE(errnoLine, std::string::npos) << text;
    ASSERT_NE(throwLine, std::string::npos) << text;
    EXPECT_LT(errnoLine, throwLine) << text;
}

// The last release closes the lock file, then unlinks the entry.
TEST_F(AdapterLockLogTest, TheReleaseClosesTheFileBeforeTheEntryLeavesTheList) {
    ASSERT_EQ(TakeAdapter(AdapterLockList(), "ubo0", ORV_ACC_READ_WRITE), 1);
    enable("-L4", "-MALL");
    ReleaseAdapter(AdapterLockList(), "ubo0");
    std::vector<std::string> lines = lockLines();
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    auto at = [&](const std::string& start) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, start.size(), start) == 0) return i;
        return lines.size();
    };
    ASSERT_LT(at("-> CloseLock ("), lines.size()) << all;
    ASSERT_LT(at("-> delAdapter ("), lines.size()) << all;
    EXPECT_LT(at("<- CloseLock ("), at("-> delAdapter (")) << all;
}

}  // namespace
