// What other hands leave beside an event store under /var/lock, and the
// appends that go on past it: shared by the tests of the emulated seam and of
// the real one, each with the directory that stands for /var/lock.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/ubocli/drovan/lock_watch.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace besidetest {

inline ubo::drovan::StorShMem::Record numbered(uint32_t n) {
    ubo::drovan::StorShMem::Record r{};
    r[0] = 4;
    std::memcpy(r.data() + 6, &n, 4);
    return r;
}

// A user other than the one the test runs as, to own a planted file.
inline uid_t anotherUser() {
    return ::geteuid() == 65534 ? 65533 : 65534;
}

inline std::string contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<uint32_t> numbers(const std::string& path) {
    const std::string bytes = contents(path);
    std::vector<uint32_t> out;
    for (size_t at = 0; at + 520 <= bytes.size(); at += 520) {
        uint32_t n;
        std::memcpy(&n, bytes.data() + at + 6, 4);
        out.push_back(n);
    }
    return out;
}

// The entries of a directory whose names begin with `stem`, the store at
// `except` left out: each one's kind, inode, owner and mode, and what it
// holds (a file's size and a hash of its bytes, a link's target, a
// directory's names).
inline std::map<std::string, std::string> everythingIn(const std::string& dir,
                                                       const std::string& except,
                                                       const std::string& stem = "") {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string path = e.path().string();
        const std::string name = e.path().filename().string();
        if (path == except || !name.starts_with(stem)) continue;
        struct ::stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_ino) + " " + std::to_string(st.st_uid) + " " +
                           std::to_string(st.st_mode) + " ";
        if (S_ISREG(st.st_mode)) {
            const std::string bytes = contents(path);
            what += std::to_string(bytes.size()) + " " +
                    std::to_string(std::hash<std::string>()(bytes));
        } else if (S_ISLNK(st.st_mode)) {
            what += std::filesystem::read_symlink(path).string();
        } else if (S_ISDIR(st.st_mode)) {
            for (const auto& inner : std::filesystem::directory_iterator(path))
                what += inner.path().filename().string() + "/";
        }
        out[name] = what;
    }
    return out;
}

// A file of these records, cut short by `partial` bytes of one more, made
// with this mode.
inline void putRecords(const std::string& path, const std::vector<uint32_t>& records, mode_t mode,
                       int partial = 0) {
    {
        std::ofstream f(path, std::ios::binary);
        for (uint32_t n : records) f.write(reinterpret_cast<const char*>(numbered(n).data()), 520);
        f.write(std::string(static_cast<size_t>(partial), 'x').data(), partial);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// A store key no earlier round of the process used: what a round left is
// said under names of its own, as in a process of its own.
inline int freshKey() {
    static int rounds = 0;
    return 512 + rounds++;
}

// Whatever stands at <store>.new, the name every write once took, and a full
// set of kept files (.kept, .kept.1 to .kept.99): two appends, through two
// objects of the store as a rebuilt tree makes them, are both recorded;
// nothing beside the store is touched but a spent file of a write there (this
// user's, for its owner alone, of whole records the store holds: what an
// earlier version's killed writer left), which is removed, and what stands at
// <store>.new otherwise is named, once, after the store's lock is let go.
// `lockDir` is the host directory behind /var/lock. Where the test cannot
// give a file away, `foreignAt` is set to its path as the program names it,
// and the seam shows that file as another user's; `watch` sees the seam's
// locks.
inline void appendsGoOnPastWhatOthersLeft(const std::string& lockDir, std::string& foreignAt,
                                          LockWatch& watch) {
    using ubo::drovan::StorShMem;
    struct Row {
        const char* suffix;
        const char* what;
        std::function<void(const std::string& store, const std::string& program)> plant;
        bool removed = false;
    };
    const auto ours = [](std::vector<uint32_t> records, mode_t mode, int partial = 0) {
        return [=](const std::string& store, const std::string&) {
            putRecords(store + ".new", records, mode, partial);
        };
    };
    const Row rows[] = {
        {"-60-evt", "another user's file",
         [&](const std::string& store, const std::string& program) {
             putRecords(store + ".new", {130}, 0644);
             if (::chown((store + ".new").c_str(), anotherUser(), anotherUser()) != 0)
                 foreignAt = program + ".new";
         }},
        {"-61-evt", "a link to a file of the user's",
         [](const std::string& store, const std::string&) {
             std::ofstream(store + ".victim") << "precious\n";
             std::filesystem::create_symlink(store + ".victim", store + ".new");
         }},
        {"-62-evt", "a FIFO",
         [](const std::string& store, const std::string&) {
             ASSERT_EQ(::mkfifo((store + ".new").c_str(), 0600), 0);
         }},
        {"-63-evt", "a directory",
         [](const std::string& store, const std::string&) {
             std::filesystem::create_directory(store + ".new");
             std::ofstream(store + ".new/inside") << "inside\n";
         }},
        {"-64-evt", "a file of the user's with a record the store lacks, every kept name taken",
         [](const std::string& store, const std::string&) {
             putRecords(store + ".new", {1, 2, 130}, 0600);
             for (int n = 0; n < 100; ++n)
                 putRecords(store + ".kept" + (n == 0 ? "" : "." + std::to_string(n)),
                            {static_cast<uint32_t>(200 + n)}, 0600);
         }},
        {"-65-evt", "a write's own, of records the store holds", ours({1, 2}, 0600), true},
        {"-66-evt", "a file of the user's made another way", ours({1}, 0644)},
        {"-67-evt", "a file of the user's with a record cut short", ours({1}, 0600, 100)},
    };
    const int key = freshKey();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        foreignAt.clear();
        const std::string name = "StorShMem-" + std::to_string(key) + row.suffix;
        const std::string program = "/var/lock/" + name;
        const std::string store = lockDir + "/" + name;
        StorShMem first(key, row.suffix);
        ASSERT_TRUE(first.append(numbered(1).data()));
        ASSERT_TRUE(first.append(numbered(2).data()));
        row.plant(store, program);
        auto expected = everythingIn(lockDir, store, name);
        if (row.removed) expected.erase(name + ".new");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(first.append(numbered(3).data()));
        StorShMem second(key, row.suffix);
        EXPECT_TRUE(second.append(numbered(4).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  row.removed ? ""
                              : "ss/save:: " + program + ": the file found at " + program +
                                    ".new is left there\n");
        EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3, 4}));
        EXPECT_EQ(everythingIn(lockDir, store, name), expected);
        EXPECT_EQ(watch.saidWhileLocked(), 0) << "said while the store's lock was held";
    }
    foreignAt.clear();
}

// What writers killed before they ended left at names of their own beside a
// store: the next append removes this user's regular file whose every record
// is in the store, moves any other regular file of this user's with one name
// (a writer killed before its exchange leaves the store with its new records
// there) to the first free kept name, and leaves anything else; each is named
// once, after the store's lock is let go. Where every kept name is taken,
// this user's files stay as well and are named there.
inline void leftoversOfDeadWritersAreClearedOrNamed(const std::string& lockDir,
                                                    std::string& foreignAt, LockWatch& watch) {
    using ubo::drovan::StorShMem;
    enum Fate { kRemoved, kKept, kLeft };
    struct Row {
        const char* what;
        Fate fate;
        std::function<void(const std::string& at, const std::string& program)> plant;
    };
    const auto ours = [](std::vector<uint32_t> records, int partial = 0) {
        return [=](const std::string& at, const std::string&) {
            putRecords(at, records, 0600, partial);
        };
    };
    const Row rows[] = {
        {"this user's, every record in the store", kRemoved, ours({1, 2})},
        {"this user's, the store and a record it lacks", kKept, ours({1, 2, 130})},
        {"this user's, its last record cut short", kKept, ours({1, 2}, 100)},
        {"another user's, every record in the store", kLeft,
         [&](const std::string& at, const std::string& program) {
             putRecords(at, {1, 2}, 0600);
             if (::chown(at.c_str(), anotherUser(), anotherUser()) != 0) foreignAt = program;
         }},
        {"a link to this user's file of records in the store", kLeft,
         [](const std::string& at, const std::string&) {
             const std::string target = at.substr(0, at.find(".new.")) + ".victim";
             putRecords(target, {1, 2}, 0600);
             std::filesystem::create_symlink(target, at);
         }},
        {"a second name of the store itself", kLeft,
         [](const std::string& at, const std::string&) {
             const std::string store = at.substr(0, at.find(".new."));
             ASSERT_EQ(::link(store.c_str(), at.c_str()), 0);
         }},
    };
    const int key = freshKey();
    for (const bool keptTaken : {false, true}) {
        SCOPED_TRACE(keptTaken ? "every kept name taken" : "kept names free");
        const char* suffix = keptTaken ? "-69-evt" : "-68-evt";
        const std::string name = "StorShMem-" + std::to_string(key) + suffix;
        const std::string program = "/var/lock/" + name;
        const std::string store = lockDir + "/" + name;
        const std::string dead = ".new." + std::to_string(::getpid() + 1) + ".";
        StorShMem first(key, suffix);
        ASSERT_TRUE(first.append(numbered(1).data()));
        ASSERT_TRUE(first.append(numbered(2).data()));
        if (keptTaken)
            for (int n = 0; n < 100; ++n)
                putRecords(store + ".kept" + (n == 0 ? "" : "." + std::to_string(n)),
                           {static_cast<uint32_t>(200 + n)}, 0600);
        foreignAt.clear();
        std::vector<std::string> leftovers;
        for (size_t n = 0; n < std::size(rows); ++n) {
            leftovers.push_back(dead + std::to_string(n + 1) + ".00000000deadbeef");
            rows[n].plant(store + leftovers[n], program + leftovers[n]);
        }
        // A name not of a write's shape (another store's, whose name begins
        // as this one's) is not looked at.
        putRecords(store + ".new.x", {1, 2}, 0600);
        auto expected = everythingIn(lockDir, store, name);
        std::string said;
        int kept = 0;
        for (size_t n = 0; n < std::size(rows); ++n) {
            const std::string at = name + leftovers[n];
            const Fate fate = rows[n].fate == kKept && keptTaken ? kLeft : rows[n].fate;
            if (fate == kLeft) {
                said += "ss/save:: " + program + ": the file found at " + program + leftovers[n] +
                        " is left there\n";
                continue;
            }
            if (fate == kKept) {
                const std::string keptAs = ".kept" + (kept == 0 ? "" : "." + std::to_string(kept));
                ++kept;
                said += "ss/save:: " + program + ": the file found at " + program + leftovers[n] +
                        " is left at " + program + keptAs + "\n";
                expected[name + keptAs] = expected[at];
            }
            expected.erase(at);
        }
        testing::internal::CaptureStderr();
        EXPECT_TRUE(first.append(numbered(3).data()));
        StorShMem second(key, suffix);
        EXPECT_TRUE(second.append(numbered(4).data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
        EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3, 4}));
        EXPECT_EQ(everythingIn(lockDir, store, name), expected);
        EXPECT_EQ(watch.saidWhileLocked(), 0) << "said while the store's lock was held";
    }
    foreignAt.clear();
}

// A few hundred files of another user at names of a write's shape and at
// <store>.new, which every process names once: each names the first ten and
// counts the rest, and only once it has let the store's lock go. So an
// appender whose standard error is a pipe nobody reads (here one already
// full) blocks there holding nothing, and another process's append finishes:
// its bound is generous, it fails only on a hang. No record is lost and
// nothing planted is touched.
inline void aStandardErrorNobodyReadsHoldsUpNoOtherAppend(const std::string& lockDir, std::string&,
                                                          LockWatch& watch) {
    using ubo::drovan::StorShMem;
    const int key = freshKey();
    const char* suffix = "-73-evt";
    const std::string name = "StorShMem-" + std::to_string(key) + suffix;
    const std::string program = "/var/lock/" + name;
    const std::string store = lockDir + "/" + name;
    StorShMem first(key, suffix);
    ASSERT_TRUE(first.append(numbered(1).data()));
    std::vector<std::string> planted{".new"};
    for (int n = 1; n <= 300; ++n)
        planted.push_back(".new." + std::to_string(::getpid() + 1) + "." + std::to_string(n) +
                          ".00000000deadbeef");
    for (const std::string& at : planted) {
        ASSERT_EQ(::mkfifo((store + at).c_str(), 0600), 0);
        // Another user's where the test may give it away; no FIFO is a store
        // of this user's either way.
        (void)!::chown((store + at).c_str(), anotherUser(), anotherUser());
    }
    std::sort(planted.begin() + 1, planted.end());
    std::string said;
    for (size_t n = 0; n < 10; ++n)
        said += "ss/save:: " + program + ": the file found at " + program + planted[n] +
                " is left there\n";
    said += "ss/save:: " + program + ": 291 more files found beside it are left there\n";
    const auto before = everythingIn(lockDir, store, name);

    // The first appender's standard error: a pipe already full, not read
    // until the second append is over.
    int err[2], ready[2];
    ASSERT_EQ(::pipe(err), 0);
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::fcntl(err[1], F_SETFL, O_NONBLOCK), 0);
    const std::string chunk(4096, 'f');
    size_t filled = 0;
    for (ssize_t w; (w = ::write(err[1], chunk.data(), chunk.size())) > 0;) filled += w;
    for (ssize_t w; (w = ::write(err[1], chunk.data(), 1)) > 0;) filled += w;
    ASSERT_EQ(::fcntl(err[1], F_SETFL, 0), 0);
    // No thread runs in this program yet: the child takes over no lock
    // another thread holds.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        ::close(ready[0]);
        watch.locked = [w = ready[1]] { (void)!::write(w, "L", 1); };
        StorShMem s(key, suffix);
        _exit(s.append(numbered(2).data()) ? 0 : 1);
    }
    ::close(err[1]);
    ::close(ready[1]);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the first appender never held the store's lock";
    ::close(ready[0]);

    // It holds the lock, or has held it: the second append, bounded. Past
    // the bound the first appender is killed, which lets its lock go.
    std::mutex mu;
    std::condition_variable over;
    bool done = false, hung = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> hold(mu);
        if (!over.wait_for(hold, std::chrono::minutes(1), [&] { return done; })) {
            hung = true;
            ::kill(child, SIGKILL);
        }
    });
    testing::internal::CaptureStderr();
    StorShMem second(key, suffix);
    const bool kept = second.append(numbered(3).data());
    const std::string secondSaid = testing::internal::GetCapturedStderr();
    {
        const std::lock_guard<std::mutex> hold(mu);
        done = true;
    }
    over.notify_one();
    guard.join();
    EXPECT_FALSE(hung) << "the second append waited on the lock the first appender held while it "
                          "wrote to its standard error";
    EXPECT_TRUE(kept);
    EXPECT_EQ(secondSaid, said);
    EXPECT_EQ(watch.saidWhileLocked(), 0) << "said while the store's lock was held";

    // The first appender says the same once its standard error is read.
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out.substr(std::min(filled, out.size())), said);
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(everythingIn(lockDir, store, name), before);
}

}  // namespace besidetest
