#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/ubocli/drovan/emulated/drovan_fixture.h"
#include "tests/ubocli/drovan/emulated/lock_refusing_seam.h"
#include "tests/ubocli/drovan/emulated/lock_waiters.h"
#include "tests/ubocli/drovan/emulated/store_fault_seam.h"
#include "ubocli/drovan/transport/stor_shmem.h"
#include "ubocli/os/os_seam.h"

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

// Whether a temporary file of a write to the store at `path` is left beside
// it.
bool tempLeft(const std::string& path) {
    const std::filesystem::path store(path);
    if (!std::filesystem::is_directory(store.parent_path())) return false;
    const std::string stem = store.filename().string() + ".new";
    for (const auto& e : std::filesystem::directory_iterator(store.parent_path()))
        if (e.path().filename().string().starts_with(stem)) return true;
    return false;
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
    EXPECT_FALSE(tempLeft(lockDir() + "/StorShMem-512-0-orv"));
}

// The emulated host may run the program as a user other than the one who
// runs the emulator (root, say, while rehearsing as anyone): the files the
// program makes are that user's, so the store it wrote is read back and
// appended to, and so are the adapter lock files it makes.
TEST_F(Stores, AStoreIsReadBackWhenTheHostRunsAsAnotherUser) {
    const uid_t host = ::geteuid() == 0 ? 1000 : 0;
    load(R"({"host": {"uid": )" + std::to_string(host) + "}}");
    ASSERT_EQ(ubo::sys::os().getuid(), host);
    StorShMem store(512, "-49-evt");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.append(recordOf(1).data()));
    EXPECT_TRUE(store.append(recordOf(2).data()));
    EXPECT_EQ(store.getCount(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    uint8_t r[520];
    store.getRecord(1, r);
    EXPECT_EQ(numberOf(r), 2u);
}

// Installed setuid and run by another user, the program makes its stores as
// the user it acts as: they are its own, read back and appended to.
TEST_F(Stores, AStoreIsReadBackWhenTheProgramRunsSetuid) {
    ubotest::StoreFaultSeam seam;
    seam.realUidShift = 1;
    ASSERT_NE(ubo::sys::os().getuid(), ubo::sys::os().geteuid());
    StorShMem store(512, "-36-evt");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.append(recordOf(1).data()));
    EXPECT_TRUE(store.append(recordOf(2).data()));
    EXPECT_EQ(store.getCount(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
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
        // Without its lock the store writes nothing, and each append says
        // what it lost.
        StorShMem store(512, "-4-orv");
        EXPECT_FALSE(store.append(recordOf(1).data()));
        EXPECT_FALSE(store.append(recordOf(2).data()));
        EXPECT_EQ(store.getCount(), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ll/open:"), std::string::npos);
    EXPECT_EQ(err.find("flock:"), std::string::npos);  // no lock is tried without a file
    EXPECT_EQ(countOf(err,
                      "ss/save:: /var/lock/StorShMem-512-4-orv: 1 record not recorded: "
                      "not locked: "),
              2u);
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

// What stands at the store's path or in the way of its write: the poll with
// nothing to store says nothing; records that cannot be kept are still made
// (a device's events are answered whatever becomes of them) and are said to
// be lost, once for each append, with how many; nothing is kept in memory
// that the file does not hold, and nothing waits on a file of another kind.
TEST_F(Stores, WhatCannotBeWrittenIsReportedWithItsCountAndNothingElse) {
    struct Case {
        const char* suffix;
        const char* what;
        std::function<void(const std::string&, ubotest::StoreFaultSeam&)> plant;
        bool heldOne;  // a record was there before the fault
        const char* why;
        bool unread = false;  // the read says it too
    };
    const Case cases[] = {
        {"-10-orv", "a directory at the store's path",
         [](const std::string& path, ubotest::StoreFaultSeam&) {
             std::filesystem::create_directories(path);
         },
         false, "Operation not permitted", true},
        {"-11-orv", "no room for the temporary file",
         [](const std::string&, ubotest::StoreFaultSeam& seam) { seam.newFileError = ENOSPC; },
         true, "No space left on device"},
        {"-12-orv", "a FIFO at the store's path",
         [](const std::string& path, ubotest::StoreFaultSeam&) {
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         false, "Operation not permitted", true},
        {"-13-orv", "a store the rename may not replace",
         [](const std::string&, ubotest::StoreFaultSeam& seam) {
             seam.renameRefusedTo = "/StorShMem-512-13-orv";
             seam.renameError = EPERM;
         },
         true, "Operation not permitted"},
        {"-14-orv", "a read-only /var/lock",
         [](const std::string&, ubotest::StoreFaultSeam& seam) { seam.readOnly = true; }, true,
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ubotest::StoreFaultSeam seam;
        const std::string name = std::string("StorShMem-512") + c.suffix;
        const std::string path = lockDir() + "/" + name;
        StorShMem store(512, c.suffix);
        if (c.heldOne) {
            ASSERT_TRUE(store.append(recordOf(1).data()));
        }
        c.plant(path, seam);
        const std::filesystem::file_status before = std::filesystem::symlink_status(path);
        const std::string head = "ss/save:: /var/lock/" + name + ": ";
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.getCount(), c.heldOne ? 1 : 0);
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            c.unread ? "ss/load:: /var/lock/" + name + ": records not read: " + c.why + "\n" : "");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.appendAll([](const std::deque<Record>&, std::vector<Record>&) {}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a poll with nothing to store";
        testing::internal::CaptureStderr();
        bool asked = false;
        EXPECT_FALSE(store.appendAll([&](const std::deque<Record>&, std::vector<Record>& added) {
            asked = true;
            added.push_back(recordOf(2));
            added.push_back(recordOf(3));
        }));
        EXPECT_FALSE(store.append(recordOf(4).data()));
        EXPECT_TRUE(asked);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  head + "2 records not recorded: " + c.why + "\n" + head +
                      "1 record not recorded: " + c.why + "\n");
        EXPECT_EQ(store.getCount(), c.heldOne ? 1 : 0);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before.type());
        if (c.heldOne) {
            EXPECT_EQ(fileSize(name), 520u);
        }
        EXPECT_FALSE(tempLeft(path));
        EXPECT_EQ(seam.wouldBlock.load(), 0) << "an open waited on a file of another kind";
        EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
    }
}

std::string bytesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint32_t> numbersIn(const std::string& path) {
    const std::string bytes = bytesOf(path);
    std::vector<uint32_t> out;
    for (size_t at = 0; at + 520 <= bytes.size(); at += 520)
        out.push_back(numberOf(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return out;
}

// A store of these records written at `path` (through a file of its own, so
// that it is a file other than any there before).
void putStore(const std::string& path, std::initializer_list<uint32_t> numbers) {
    const std::string made = path + ".put";
    {
        std::ofstream f(made, std::ios::binary);
        for (uint32_t n : numbers) {
            const Record r = recordOf(n);
            f.write(reinterpret_cast<const char*>(r.data()), 520);
        }
    }
    std::filesystem::rename(made, path);
}

// A write replaces only the file its load read, or puts the store where the
// load found nothing usable and there is still nothing: a store put at the
// path between the load and the write (put back after a FIFO or a directory
// stood there, or in the place of the one read, also once the write has made
// its temporary file, or at the very rename) keeps its records, a store taken
// away stays away, and the records of the append are said to be lost.
TEST_F(Stores, AWriteReplacesOnlyTheFileItsLoadRead) {
    // When the outside hand acts: between the load and the write, once the
    // write has made its temporary file, or right before the rename.
    enum class When { Load, NewFile, Rename };
    struct Case {
        const char* suffix;
        const char* what;
        std::function<void(const std::string&, StorShMem&)> before;  // what load finds
        std::function<void(const std::string&)> between;
        bool kept;  // the append reaches the file
        When when = When::Load;
        bool noRenameFlags = false;  // a file system without exchange
    };
    const auto fifo = [](const std::string& path, StorShMem&) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    const auto directory = [](const std::string& path, StorShMem&) {
        std::filesystem::create_directories(path);
    };
    const auto held = [](const std::string&, StorShMem& store) {
        ASSERT_TRUE(store.append(recordOf(1).data()));
    };
    const auto nothing = [](const std::string&, StorShMem&) {};
    const auto putBack = [](const std::string& path) {
        std::filesystem::remove(path);
        putStore(path, {130, 131, 132});
    };
    const auto takeAway = [](const std::string& path) { std::filesystem::remove(path); };
    const auto untouched = [](const std::string&) {};
    const Case cases[] = {
        {"-20-evt", "nothing, then a store", nothing, putBack, false},
        {"-21-evt", "a FIFO, then the store put back", fifo, putBack, false},
        {"-22-evt", "a directory, then the store put back", directory, putBack, false},
        {"-23-evt", "the store, then another in its place", held, putBack, false},
        {"-24-evt", "the store, then nothing", held, takeAway, false},
        {"-25-evt", "a FIFO, then still nothing", fifo, takeAway, true},
        {"-26-evt", "the store, untouched", held, untouched, true},
        {"-30-evt", "the store, then another in its place once the write has begun", held, putBack,
         false, When::NewFile},
        {"-31-evt", "nothing, then a store once the write has begun", nothing, putBack, false,
         When::NewFile},
        {"-33-evt", "the store, then another in its place at the rename", held, putBack, false,
         When::Rename},
        {"-34-evt", "the store, then nothing at the rename", held, takeAway, false, When::Rename},
        {"-35-evt", "nothing, then a store at the rename", nothing, putBack, false, When::Rename},
        {"-37-evt", "the store, untouched up to the rename", held, untouched, true, When::Rename},
        {"-38-evt", "nothing, still nothing at the rename", nothing, untouched, true, When::Rename},
        {"-39-evt", "the store, untouched, where renames take no flags", held, untouched, true,
         When::Rename, true},
        {"-40-evt", "nothing, still nothing, where renames take no flags", nothing, untouched, true,
         When::Rename, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ubotest::StoreFaultSeam seam;
        seam.noRenameFlags = c.noRenameFlags;
        const std::string name = std::string("StorShMem-512") + c.suffix;
        const std::string path = lockDir() + "/" + name;
        std::filesystem::create_directories(lockDir());
        StorShMem store(512, c.suffix);
        c.before(path, store);
        std::string between;
        bool ran = false;
        std::function<void()>& hook = c.when == When::Load      ? seam.beforeWrite
                                      : c.when == When::NewFile ? seam.beforeNewFile
                                                                : seam.beforeRename;
        hook = [&] {
            c.between(path);
            between = bytesOf(path);
            ran = true;
        };
        testing::internal::CaptureStderr();
        const bool kept =
            store.appendAll([](const std::deque<Record>& current, std::vector<Record>& added) {
                const uint32_t next = current.empty() ? 133 : numberOf(current.back().data()) + 1;
                added.push_back(recordOf(next));
                added.push_back(recordOf(next + 1));
            });
        // What the load could not read it says on a line of its own.
        std::istringstream lines(testing::internal::GetCapturedStderr());
        std::string err;
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("ss/load:: ")) err += line + "\n";
        EXPECT_EQ(kept, c.kept);
        ASSERT_TRUE(ran) << "the outside hand had no turn";
        EXPECT_FALSE(tempLeft(path));
        if (c.kept) {
            EXPECT_EQ(err, "");
            EXPECT_GT(fileSize(name), between.size());
            // Numbered on from what was there, and last.
            const uint32_t next = between.size() < 520
                                      ? 133
                                      : numberOf(reinterpret_cast<const uint8_t*>(between.data()) +
                                                 between.size() - 520) +
                                            1;
            const int n = store.getCount();
            ASSERT_GE(n, 2);
            uint8_t r[520];
            store.getRecord(n - 1, r);
            EXPECT_EQ(numberOf(r), next + 1);
            continue;
        }
        EXPECT_EQ(err, "ss/save:: /var/lock/" + name +
                           ": 2 records not recorded: not the store that was read\n");
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_TRUE(bytesOf(path) == between) << "the store at the path was written over";
            ASSERT_EQ(store.getCount(), 3);
            uint8_t r[520];
            store.getRecord(0, r);
            EXPECT_EQ(numberOf(r), 130u);
        } else {
            EXPECT_EQ(std::filesystem::symlink_status(path).type(),
                      std::filesystem::file_type::not_found);
        }
    }
}

// The other store that an exchange brought out and that cannot go back is
// moved to a name of its own, which no later append clears, and said; the
// new records are in the store. A second one takes the next such name.
TEST_F(Stores, AnotherStoreThatCannotGoBackIsLeftAndSaid) {
    ubotest::StoreFaultSeam seam;
    const std::string path = lockDir() + "/StorShMem-512-41-evt";
    StorShMem store(512, "-41-evt");
    ASSERT_TRUE(store.append(recordOf(1).data()));
    for (const char* kept : {".kept", ".kept.1"}) {
        SCOPED_TRACE(kept);
        seam.beforeRename = [&] {
            std::filesystem::remove(path);
            putStore(path, {130, 131, 132});
        };
        seam.exchangesLeft = 1;
        const size_t before = std::filesystem::file_size(path);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.append(recordOf(2).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("ss/save:: /var/lock/StorShMem-512-41-evt: the file found there is "
                              "left at /var/lock/StorShMem-512-41-evt") +
                      kept + ": Input/output error\n");
        EXPECT_FALSE(tempLeft(path));
        EXPECT_EQ(std::filesystem::file_size(path), before + 520);
        // The next append leaves it where it is.
        seam.exchangesLeft = -1;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.append(recordOf(9).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(numbersIn(path + kept), (std::vector<uint32_t>{130, 131, 132}));
        EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
    }
}

// A store given another mode or owner after the write last looked at it,
// right before the exchange, is not the store read: it is put back as it is
// and the records are said to be lost.
TEST_F(Stores, AStoreGivenAnotherModeOrOwnerAtTheExchangeIsNotReplaced) {
    const struct {
        const char* suffix;
        const char* what;
        std::function<int(const std::string&)> change;
    } cases[] = {
        {"-47-evt", "another mode", [](const std::string& p) { return ::chmod(p.c_str(), 0640); }},
        {"-48-evt", "another owner",
         [](const std::string& p) { return ::chown(p.c_str(), ::getuid() + 1, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ubotest::StoreFaultSeam seam;
        const std::string path = lockDir() + "/StorShMem-512" + c.suffix;
        StorShMem store(512, c.suffix);
        ASSERT_TRUE(store.append(recordOf(1).data()));
        struct ::stat changed {};
        bool given = false;
        seam.beforeRename = [&] {
            given = c.change(path) == 0;
            ::lstat(path.c_str(), &changed);
        };
        testing::internal::CaptureStderr();
        const bool kept = store.append(recordOf(2).data());
        const std::string err = testing::internal::GetCapturedStderr();
        if (!given) {
            std::cerr << "skipped: " << c.what << " cannot be given here\n";
            continue;
        }
        EXPECT_FALSE(kept);
        EXPECT_EQ(err, std::string("ss/save:: /var/lock/StorShMem-512") + c.suffix +
                           ": 1 record not recorded: not the store that was read\n");
        EXPECT_EQ(numbersIn(path), std::vector<uint32_t>{1});
        struct ::stat now {};
        ASSERT_EQ(::lstat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, changed.st_ino);
        EXPECT_EQ(now.st_mode, changed.st_mode);
        EXPECT_EQ(now.st_uid, changed.st_uid);
        EXPECT_FALSE(tempLeft(path));
    }
}

// A store of `count` records numbered from `first`, behind `leading` bytes
// of zeros (a hole) and followed by `partial` bytes of a record cut short.
void writeStore(const std::string& path, off_t leading, uint32_t first, int count, int partial) {
    { std::ofstream f(path, std::ios::binary | std::ios::trunc); }
    ASSERT_EQ(::truncate(path.c_str(), leading), 0);
    std::ofstream f(path, std::ios::binary | std::ios::app);
    for (int i = 0; i < count; ++i) {
        const Record r = recordOf(first + static_cast<uint32_t>(i));
        f.write(reinterpret_cast<const char*>(r.data()), 520);
    }
    f.write(std::string(static_cast<size_t>(partial), 'x').data(), partial);
}

// A store of more than 99 records loads as its newest 99 (a partial record at
// the end ignored), as reading every record and pushing each in turn would
// keep, and the next append writes back 99, the new one last. Only those 99
// are read, from the file's end, however long it is (here up to 1 GiB).
TEST_F(Stores, ALongerStoreLoadsAsItsNewestNinetyNine) {
    constexpr size_t kLargestStore = 99 * 520;
    const struct {
        const char* suffix;
        off_t leading;
        uint32_t first;
        int count;
        int partial;
    } cases[] = {
        {"-27-evt", 0, 1, 100, 0},
        {"-28-evt", 0, 1, 150, 300},
        {"-29-evt", 0, 1, 99, 519},
        // 1 GiB: 2,064,888 whole records and 64 bytes; the newest 99 numbered.
        {"-32-evt", off_t{2064888 - 99} * 520, 1000, 99, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        ubotest::StoreFaultSeam seam;
        const std::string name = std::string("StorShMem-512") + c.suffix;
        const std::string path = lockDir() + "/" + name;
        std::filesystem::create_directories(lockDir());
        writeStore(path, c.leading, c.first, c.count, c.partial);
        const uint32_t last = c.first + static_cast<uint32_t>(c.count) - 1;
        StorShMem store(512, c.suffix);
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.getCount(), 99);
        EXPECT_LE(seam.bytesRead.load(), kLargestStore);
        uint8_t r[520];
        store.getRecord(0, r);
        EXPECT_EQ(numberOf(r), last - 98);
        store.getRecord(98, r);
        EXPECT_EQ(numberOf(r), last);
        seam.bytesRead = 0;
        EXPECT_TRUE(store.append(recordOf(last + 1).data()));
        EXPECT_LE(seam.bytesRead.load(), kLargestStore);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::vector<uint32_t> expected;
        for (uint32_t n = last - 97; n <= last + 1; ++n) expected.push_back(n);
        EXPECT_EQ(numbersIn(path), expected);
        EXPECT_EQ(fileSize(name), kLargestStore);
    }
}

// What stands at the store's path and is no store to read is said on the
// read, once while it lasts, with why; the write then says the same reason
// and leaves it as it is. A store of our own that cannot be read says why,
// not that it is another store. Once it can be read again, it is.
TEST_F(Stores, WhatIsNotTheStoreIsSaidOnTheRead) {
    struct Case {
        const char* suffix;
        const char* what;
        std::function<void(const std::string&, ubotest::StoreFaultSeam&)> plant;
        std::function<void(const std::string&, ubotest::StoreFaultSeam&)> mend;
        const char* why;
    };
    const auto store = [](const std::string& path, ubotest::StoreFaultSeam&) {
        putStore(path, {7, 8});
    };
    const auto replaceByStore = [](const std::string& path, ubotest::StoreFaultSeam&) {
        std::filesystem::remove(path);
        putStore(path, {7, 8});
    };
    const Case cases[] = {
        {"-50-evt", "a directory",
         [](const std::string& path, ubotest::StoreFaultSeam&) {
             std::filesystem::create_directories(path);
         },
         replaceByStore, "Operation not permitted"},
        {"-51-evt", "a FIFO",
         [](const std::string& path, ubotest::StoreFaultSeam&) {
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         replaceByStore, "Operation not permitted"},
        {"-52-evt", "a link to a store",
         [](const std::string& path, ubotest::StoreFaultSeam&) {
             putStore(path + ".real", {7, 8});
             std::filesystem::create_symlink(path + ".real", path);
         },
         replaceByStore, "Operation not permitted"},
        {"-53-evt", "another user's store",
         [&](const std::string& path, ubotest::StoreFaultSeam& seam) {
             store(path, seam);
             seam.uidShift = 1;
         },
         [](const std::string&, ubotest::StoreFaultSeam& seam) { seam.uidShift = 0; },
         "Operation not permitted"},
        {"-54-evt", "a store of ours this process may not open",
         [&](const std::string& path, ubotest::StoreFaultSeam& seam) {
             store(path, seam);
             seam.openRefusedAt = "/StorShMem-512-54-evt";
             seam.openError = EACCES;
         },
         [](const std::string&, ubotest::StoreFaultSeam& seam) { seam.openError = 0; },
         "Permission denied"},
        {"-55-evt", "a store of ours whose read fails",
         [&](const std::string& path, ubotest::StoreFaultSeam& seam) {
             store(path, seam);
             seam.readError = EIO;
         },
         [](const std::string&, ubotest::StoreFaultSeam& seam) { seam.readError = 0; },
         "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ubotest::StoreFaultSeam seam;
        const std::string name = std::string("StorShMem-512") + c.suffix;
        const std::string path = lockDir() + "/" + name;
        std::filesystem::create_directories(lockDir());
        StorShMem s(512, c.suffix);
        c.plant(path, seam);
        const auto type = std::filesystem::symlink_status(path).type();
        const std::string bytes = type == std::filesystem::file_type::regular ? bytesOf(path) : "";
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.getCount(), 0);
        EXPECT_EQ(s.getCount(), 0);
        EXPECT_FALSE(s.append(recordOf(9).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ss/load:: /var/lock/" + name + ": records not read: " + c.why + "\n" +
                      "ss/save:: /var/lock/" + name + ": 1 record not recorded: " + c.why + "\n");
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
        EXPECT_EQ(type == std::filesystem::file_type::regular ? bytesOf(path) : "", bytes);
        EXPECT_FALSE(tempLeft(path));
        c.mend(path, seam);
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.getCount(), 2);
        EXPECT_TRUE(s.append(recordOf(9).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(numbersIn(path), (std::vector<uint32_t>{7, 8, 9}));
        EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
    }
}

// A lock that is refused (ENOLCK) while the store is in use: the records
// are still made but none is written, so no other process's append is
// written over; each append says how many it lost.
TEST_F(Stores, AStoreWhoseLockIsRefusedWritesNothingAndSaysWhatItLost) {
    ubotest::LockRefusingSeam seam("/.StorLock-512-8-orv");
    StorShMem store(512, "-8-orv");
    ASSERT_TRUE(store.append(recordOf(1).data()));
    seam.refuse = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.append(recordOf(2).data()));
    // Numbered from what the file holds, read without the lock.
    std::vector<uint32_t> seen;
    EXPECT_FALSE(
        store.appendAll([&](const std::deque<Record>& current, std::vector<Record>& added) {
            for (const Record& r : current) seen.push_back(numberOf(r.data()));
            added.push_back(recordOf(3));
            added.push_back(recordOf(4));
        }));
    EXPECT_TRUE(store.appendAll([](const std::deque<Record>&, std::vector<Record>&) {}));
    EXPECT_EQ(seen, std::vector<uint32_t>{1});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "flock:LOCK_EX:"), 3u);
    const std::string head = "ss/save:: /var/lock/StorShMem-512-8-orv: ";
    EXPECT_EQ(countOf(err, head), 2u) << err;
    EXPECT_EQ(countOf(err, head + "1 record not recorded: not locked: No locks available\n"), 1u);
    EXPECT_EQ(countOf(err, head + "2 records not recorded: not locked: No locks available\n"), 1u);
    EXPECT_EQ(fileSize("StorShMem-512-8-orv"), 520u);
    seam.refuse = false;
    EXPECT_EQ(store.getCount(), 1);
}

size_t openDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// A producer that throws leaves the store as it found it: its lock free for
// every other holder, no descriptor open, no temporary file, and none of
// its records kept.
TEST_F(Stores, AThrowingProducerLeavesTheLockFreeAndNoDescriptorOpen) {
    StorShMem store(512, "-9-evt");
    ASSERT_TRUE(store.append(recordOf(1).data()));
    const size_t open = openDescriptors();
    EXPECT_THROW(store.appendAll([](const std::deque<Record>&, std::vector<Record>& added) {
        added.push_back(recordOf(2));
        throw std::runtime_error("producer failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(openDescriptors(), open);
    EXPECT_FALSE(tempLeft(lockDir() + "/StorShMem-512-9-evt"));
    // Another holder (another open of the lock file) has the lock at once.
    const int other = ::open((lockDir() + "/.StorLock-512-9-evt").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the store's lock was left held";
    ::flock(other, LOCK_UN);
    ::close(other);
    EXPECT_EQ(store.getCount(), 1);
    ASSERT_TRUE(store.append(recordOf(3).data()));
    uint8_t r[520];
    store.getRecord(1, r);
    EXPECT_EQ(numberOf(r), 3u);
}

}  // namespace
}  // namespace drovantest
