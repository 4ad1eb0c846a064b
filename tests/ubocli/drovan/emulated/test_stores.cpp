#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ubocli/drovan/emulated/drovan_fixture.h"
#include "tests/ubocli/drovan/emulated/lock_refusing_seam.h"
#include "tests/ubocli/drovan/emulated/lock_waiters.h"
#include "ubocli/drovan/transport/stor_shmem.h"

using namespace ubo::drovan;

namespace drovantest {
namespace {

using Record = StorShMem::Record;

Record recordOf(uint32_t n) {
    Record r{};
    r[0] = 4;
    std::memcpy(r.data() + 6, &n, 4);
    return r;
}

uint32_t numberOf(const uint8_t* r) {
    uint32_t n;
    std::memcpy(&n, r + 6, 4);
    return n;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Stores : public ubotest::SandboxTest {
  protected:
    std::string lockDir() const { return inSandbox("/var/lock"); }
    size_t fileSize(const std::string& name) const {
        return std::filesystem::file_size(lockDir() + "/" + name);
    }
};

TEST_F(Stores, FirstAppendCreatesTheFileAndItsLock) {
    StorShMem store(512, "-0-orv");
    const Record r = recordOf(1);
    store.append(r.data());
    EXPECT_EQ(fileSize("StorShMem-512-0-orv"), 520u);
    EXPECT_TRUE(std::filesystem::is_regular_file(lockDir() + "/.StorLock-512-0-orv"));
    // Made for every process that may share it: 0770, less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct ::stat st {};
    ASSERT_EQ(::stat((lockDir() + "/.StorLock-512-0-orv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0770u & ~mask);
    EXPECT_FALSE(std::filesystem::exists(lockDir() + "/StorShMem-512-0-orv.new"));
}

TEST_F(Stores, KeepsTheNewestNinetyNine) {
    StorShMem store(512, "-1-evt");
    for (uint32_t i = 1; i <= 100; ++i) store.append(recordOf(i).data());
    EXPECT_EQ(fileSize("StorShMem-512-1-evt"), 99u * 520);
    ASSERT_EQ(store.getCount(), 99);
    uint8_t r[520];
    store.getRecord(0, r);
    EXPECT_EQ(numberOf(r), 2u);
    store.getRecord(98, r);
    EXPECT_EQ(numberOf(r), 100u);
    for (int bad : {-1, 99}) {
        std::memset(r, 0xEE, sizeof r);
        store.getRecord(bad, r);
        EXPECT_EQ(std::count(r, r + 520, 0), 520);
    }
}

TEST_F(Stores, PartialRecordAtTheEndIsIgnored) {
    std::filesystem::create_directories(lockDir());
    {
        std::ofstream f(lockDir() + "/StorShMem-512-2-orv", std::ios::binary);
        const Record r = recordOf(7);
        f.write(reinterpret_cast<const char*>(r.data()), 520);
        f.write(std::string(480, 'x').data(), 480);
    }
    StorShMem store(512, "-2-orv");
    EXPECT_EQ(store.getCount(), 1);
    store.append(recordOf(8).data());
    EXPECT_EQ(fileSize("StorShMem-512-2-orv"), 1040u);
}

TEST_F(Stores, NextNumberAndAppendUnderOneHold) {
    // Two processes number their records from what the store holds; none
    // may hand out a number twice.
    auto appendNext = [](StorShMem& s) {
        s.appendWith([](const std::deque<Record>& current, Record& r) {
            const uint32_t next = current.empty() ? 1 : numberOf(current.back().data()) + 1;
            r = recordOf(next);
        });
    };
    // No thread runs in this program: the child takes over no lock another
    // thread holds.
    const pid_t child = fork();
    if (child == 0) {
        StorShMem s(512, "-3-evt");
        for (int i = 0; i < 40; ++i) appendNext(s);
        _exit(0);
    }
    StorShMem s(512, "-3-evt");
    for (int i = 0; i < 40; ++i) appendNext(s);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(s.getCount(), 80);
    uint8_t r[520];
    for (int i = 0; i < 80; ++i) {
        s.getRecord(i, r);
        EXPECT_EQ(numberOf(r), static_cast<uint32_t>(i + 1));
    }
}

TEST_F(Stores, SecondProcessBlocksOnTheLibraryLockUntilTheFirstUnlocks) {
    LinuxLocker lock(512, nullptr);
    ASSERT_GE(lock.descriptor(), 0);
    lock.lock();
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    // No thread runs in this program: the child takes over no lock another
    // thread holds.
    const pid_t child = fork();
    if (child == 0) {
        close(locked[0]);
        LinuxLocker second(512, nullptr);
        second.lock();
        (void)!write(locked[1], "L", 1);
        second.unlock();
        _exit(second.descriptor() >= 0 ? 0 : 1);
    }
    close(locked[1]);
    // The second process is seen waiting for the lock, and never holds it
    // while the first does.
    fcntl(locked[0], F_SETFL, O_NONBLOCK);
    char c = 0;
    ssize_t got = -1;
    while (!ubotest::waitsForLock(child, lockDir() + "/.StorLock-512")) {
        got = read(locked[0], &c, 1);
        if (got >= 0 || errno != EAGAIN) break;
        const timespec pause{0, 100000};
        nanosleep(&pause, nullptr);
    }
    EXPECT_EQ(got, -1) << "the second process went on without the lock";
    // It has the lock only once the first lets go.
    lock.unlock();
    fcntl(locked[0], F_SETFL, 0);
    EXPECT_EQ(read(locked[0], &c, 1), 1);
    EXPECT_EQ(c, 'L');
    close(locked[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Stores, LinksPlantedAtTheLockAndStorePathsAreRefused) {
    std::filesystem::create_directories(lockDir());
    const std::string victim = inSandbox("/etc/victim");
    std::filesystem::create_directories(inSandbox("/etc"));
    { std::ofstream(victim) << "precious\n"; }
    std::filesystem::create_symlink(victim, lockDir() + "/.StorLock-512-4-orv");
    std::filesystem::create_symlink(victim, lockDir() + "/StorShMem-512-4-orv");
    std::filesystem::create_symlink(inSandbox("/etc/absent"), lockDir() + "/.StorLock-512");
    testing::internal::CaptureStderr();
    {
        LinuxLocker library(512, nullptr);
        EXPECT_EQ(library.descriptor(), -1);
        EXPECT_FALSE(library.lock());
        // Without its lock the store appends nothing, and says so once.
        StorShMem store(512, "-4-orv");
        EXPECT_FALSE(store.append(recordOf(1).data()));
        EXPECT_FALSE(store.append(recordOf(2).data()));
        EXPECT_EQ(store.getCount(), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ll/open:"), std::string::npos);
    EXPECT_EQ(err.find("flock:"), std::string::npos);  // no lock is tried without a file
    EXPECT_EQ(countOf(err, "ss/save:: /var/lock/StorShMem-512-4-orv: not locked: "), 1u);
    EXPECT_EQ(ubotest::readHostFile(victim), "precious\n");
    EXPECT_TRUE(std::filesystem::is_symlink(lockDir() + "/StorShMem-512-4-orv"));
    EXPECT_FALSE(std::filesystem::exists(inSandbox("/etc/absent")));
}

TEST_F(Stores, ALockFileOfAnotherUserIsShared) {
    std::filesystem::create_directories(lockDir());
    const std::string path = lockDir() + "/.StorLock-512-6-orv";
    { std::ofstream(path) << ""; }
    if (::chown(path.c_str(), ::getuid() + 1, ::getgid()) != 0)
        GTEST_SKIP() << "no other owner can be given here";
    LinuxLocker locker(512, "-6-orv");
    EXPECT_GE(locker.descriptor(), 0);
}

TEST_F(Stores, ALockFileThatCannotBeOpenedMakesTmpAndTriesOnceMore) {
    std::filesystem::remove_all(lockDir());
    std::filesystem::remove_all(inSandbox("/tmp"));
    testing::internal::CaptureStderr();
    {
        LinuxLocker locker(512, "-7-orv");
        EXPECT_EQ(locker.descriptor(), -1);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ll/open:"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(inSandbox("/tmp")));
}

TEST_F(Stores, AFileOfAnotherKindAtTheStorePathIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(lockDir() + "/StorShMem-512-5-orv");
    StorShMem store(512, "-5-orv");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.append(recordOf(1).data()));
    EXPECT_FALSE(store.append(recordOf(2).data()));
    // The write that failed is said once.
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(),
                      "ss/save:: /var/lock/StorShMem-512-5-orv: Operation not permitted"),
              1u);
    EXPECT_TRUE(std::filesystem::is_directory(lockDir() + "/StorShMem-512-5-orv"));
    // What the records would be made of is not even asked for (a device's
    // events would be lost), and nothing is kept in memory either.
    bool asked = false;
    EXPECT_FALSE(store.appendAll([&](const std::deque<Record>&, std::vector<Record>& added) {
        asked = true;
        added.push_back(recordOf(3));
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(store.getCount(), 0);
}

// A lock that is refused (ENOLCK) while the store is in use: the appends
// wait for no one and change nothing, so no other process's append is
// written over.
TEST_F(Stores, AStoreWhoseLockIsRefusedAppendsNothing) {
    ubotest::LockRefusingSeam seam("/.StorLock-512-8-orv");
    StorShMem store(512, "-8-orv");
    ASSERT_TRUE(store.append(recordOf(1).data()));
    seam.refuse = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.append(recordOf(2).data()));
    EXPECT_FALSE(store.append(recordOf(3).data()));
    // What the records would be made of is not even asked for.
    bool asked = false;
    EXPECT_FALSE(store.appendAll([&](const std::deque<Record>&, std::vector<Record>& added) {
        asked = true;
        added.push_back(recordOf(4));
    }));
    EXPECT_FALSE(asked);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "flock:LOCK_EX:"), 3u);
    EXPECT_EQ(
        countOf(err, "ss/save:: /var/lock/StorShMem-512-8-orv: not locked: No locks available"),
        1u);
    EXPECT_EQ(fileSize("StorShMem-512-8-orv"), 520u);
    seam.refuse = false;
    EXPECT_EQ(store.getCount(), 1);
}

}  // namespace
}  // namespace drovantest
