// What other hands leave beside an event store under /var/lock, and the
// appends that go on past it: shared by the tests of the emulated seam and of
// the real one, each with the directory that stands for /var/lock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
// nothing beside the store is touched, and what stands at <store>.new is
// named, once. `lockDir` is the host directory behind /var/lock. Where the
// test cannot give a file away, `foreignAt` is set to its path as the
// program names it, and the seam shows that file as another user's.
inline void appendsGoOnPastWhatOthersLeft(const std::string& lockDir, std::string& foreignAt) {
    using ubo::drovan::StorShMem;
    struct Row {
        const char* suffix;
        const char* what;
        std::function<void(const std::string& store, const std::string& program)> plant;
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
        {"-65-evt", "a write's own, of records the store holds", ours({1, 2}, 0600)},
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
        const auto before = everythingIn(lockDir, store, name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(first.append(numbered(3).data()));
        StorShMem second(key, row.suffix);
        EXPECT_TRUE(second.append(numbered(4).data()));
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            "ss/save:: " + program + ": the file found at " + program + ".new is left there\n");
        EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3, 4}));
        EXPECT_EQ(everythingIn(lockDir, store, name), before);
    }
    foreignAt.clear();
}

// What writers killed before they ended left at names of their own beside a
// store: the next append removes this user's regular file whose every record
// is in the store, and leaves anything else, naming it once.
inline void leftoversOfDeadWritersAreClearedOrNamed(const std::string& lockDir,
                                                    std::string& foreignAt) {
    using ubo::drovan::StorShMem;
    struct Row {
        const char* what;
        bool removed;
        std::function<void(const std::string& at, const std::string& program)> plant;
    };
    const auto ours = [](std::vector<uint32_t> records, mode_t mode) {
        return [=](const std::string& at, const std::string&) { putRecords(at, records, mode); };
    };
    const Row rows[] = {
        {"this user's, every record in the store", true, ours({1, 2}, 0600)},
        {"this user's, with a record the store lacks", false, ours({1, 2, 130}, 0600)},
        {"another user's, every record in the store", false,
         [&](const std::string& at, const std::string& program) {
             putRecords(at, {1, 2}, 0600);
             if (::chown(at.c_str(), anotherUser(), anotherUser()) != 0) foreignAt = program;
         }},
        {"a link to this user's file of records in the store", false,
         [](const std::string& at, const std::string&) {
             const std::string target = at.substr(0, at.find(".new.")) + ".victim";
             putRecords(target, {1, 2}, 0600);
             std::filesystem::create_symlink(target, at);
         }},
        {"a second name of the store itself", false,
         [](const std::string& at, const std::string&) {
             const std::string store = at.substr(0, at.find(".new."));
             ASSERT_EQ(::link(store.c_str(), at.c_str()), 0);
         }},
    };
    const int key = freshKey();
    const std::string name = "StorShMem-" + std::to_string(key) + "-68-evt";
    const std::string program = "/var/lock/" + name;
    const std::string store = lockDir + "/" + name;
    const std::string dead = ".new." + std::to_string(::getpid() + 1) + ".";
    StorShMem first(key, "-68-evt");
    ASSERT_TRUE(first.append(numbered(1).data()));
    ASSERT_TRUE(first.append(numbered(2).data()));
    foreignAt.clear();
    std::string said;
    for (size_t n = 0; n < std::size(rows); ++n) {
        const std::string leftover = dead + std::to_string(n + 1) + ".00000000deadbeef";
        rows[n].plant(store + leftover, program + leftover);
        if (!rows[n].removed)
            said += "ss/save:: " + program + ": the file found at " + program + leftover +
                    " is left there\n";
    }
    // A name not of a write's shape (another store's, whose name begins as
    // this one's) is not looked at.
    putRecords(store + ".new.x", {1, 2}, 0600);
    auto expected = everythingIn(lockDir, store, name);
    for (size_t n = 0; n < std::size(rows); ++n)
        if (rows[n].removed)
            expected.erase(name + dead + std::to_string(n + 1) + ".00000000deadbeef");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first.append(numbered(3).data()));
    StorShMem second(key, "-68-evt");
    EXPECT_TRUE(second.append(numbered(4).data()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(everythingIn(lockDir, store, name), expected);
    foreignAt.clear();
}

}  // namespace besidetest
