#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/ubocli/drovan/emulated/drovan_fixture.h"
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
    EXPECT_EQ(std::filesystem::status(lockDir() + "/.StorLock-512-0-orv").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        LinuxLocker lock(512, nullptr);
        lock.lock();
        (void)!write(ready[1], "L", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)!write(done[1], "U", 1);
        lock.unlock();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    LinuxLocker lock(512, nullptr);
    ASSERT_GE(lock.descriptor(), 0);
    const auto start = std::chrono::steady_clock::now();
    lock.lock();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The first process's "unlocking" note is already there: we got the
    // lock only after it let go.
    fcntl(done[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(done[0], &c, 1), 1);
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    lock.unlock();
    int status = 0;
    waitpid(child, &status, 0);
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
        StorShMem store(512, "-4-orv");
        store.append(recordOf(1).data());
        EXPECT_EQ(store.getCount(), 1);  // the copy in memory still works
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ll/open:"), std::string::npos);
    EXPECT_NE(err.find("flock:LOCK_EX:"), std::string::npos);
    EXPECT_EQ(ubotest::readHostFile(victim), "precious\n");
    EXPECT_TRUE(std::filesystem::is_symlink(lockDir() + "/StorShMem-512-4-orv"));
    EXPECT_FALSE(std::filesystem::exists(inSandbox("/etc/absent")));
}

TEST_F(Stores, AFileOfAnotherKindAtTheStorePathIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(lockDir() + "/StorShMem-512-5-orv");
    StorShMem store(512, "-5-orv");
    store.append(recordOf(1).data());
    EXPECT_TRUE(std::filesystem::is_directory(lockDir() + "/StorShMem-512-5-orv"));
    EXPECT_EQ(store.getCount(), 1);
}

}  // namespace
}  // namespace drovantest
