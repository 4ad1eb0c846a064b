// What can stand at a sandbox's scenario file or its lock instead of the
// regular file the emulators keep there, for the tests of both families.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenarioforms {

// Puts something else at `path`; a regular file there before is kept as
// `path`.real, which a link then names.
struct Form {
    const char* name;
    void (*make)(const std::string& path);
    const char* problem;  // how a load refuses it
};

inline void keepAside(const std::string& path) {
    std::rename(path.c_str(), (path + ".real").c_str());
}

inline const Form kScenarioForms[] = {
    {"a link to the file",
     [](const std::string& p) {
         keepAside(p);
         ::symlink((p + ".real").c_str(), p.c_str());
     },
     "scenario.json: a symbolic link, not a regular file"},
    {"a dangling link",
     [](const std::string& p) {
         ::unlink(p.c_str());
         ::symlink((p + ".gone").c_str(), p.c_str());
     },
     "scenario.json: a symbolic link, not a regular file"},
    {"a link to /dev/zero",
     [](const std::string& p) {
         ::unlink(p.c_str());
         ::symlink("/dev/zero", p.c_str());
     },
     "scenario.json: a symbolic link, not a regular file"},
    {"a FIFO",
     [](const std::string& p) {
         ::unlink(p.c_str());
         ::mkfifo(p.c_str(), 0600);
     },
     "scenario.json: not a regular file"},
    {"a file past the size bound",
     [](const std::string& p) {
         if (::truncate(p.c_str(), (off_t{64} << 20) + 1) != 0) std::perror(p.c_str());
     },
     "scenario.json: larger than 64 MiB"},
};

inline const Form kLockForms[] = {
    {"a directory",
     [](const std::string& p) {
         ::unlink(p.c_str());
         ::mkdir(p.c_str(), 0700);
     },
     ".scenario.lock: Is a directory"},
    {"a link to the lock",
     [](const std::string& p) {
         keepAside(p);
         ::symlink((p + ".real").c_str(), p.c_str());
     },
     ".scenario.lock: a symbolic link, not a regular file"},
};

// What another hand may do to a scenario's owner or mode alone, its text
// and time of writing left as they were, and how to see that it was done.
// Only root can give a file away.
struct Retouch {
    const char* what;
    bool asRoot;
    void (*make)(const std::string& path);
    bool (*done)(const struct ::stat& st);
};

inline const Retouch kOwnerAndModeChanges[] = {
    {"its mode changed", false,
     [](const std::string& p) { EXPECT_EQ(::chmod(p.c_str(), 0640), 0); },
     [](const struct ::stat& st) { return (st.st_mode & 07777) == 0640; }},
    {"its owner changed", true,
     [](const std::string& p) { EXPECT_EQ(::chown(p.c_str(), 4321, 4322), 0); },
     [](const struct ::stat& st) { return st.st_uid == 4321 && st.st_gid == 4322; }},
    {"its group changed", true,
     [](const std::string& p) { EXPECT_EQ(::chown(p.c_str(), static_cast<uid_t>(-1), 4323), 0); },
     [](const struct ::stat& st) { return st.st_gid == 4323; }},
};

// Rewrites the file at `path` in place (the same file) with `text` of its
// size and sets its times back to what they were: only its change time and
// its bytes tell.
inline void rewriteKeepingSizeAndTime(const std::string& path, const std::string& text) {
    struct ::stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(static_cast<off_t>(text.size()), st.st_size);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f.write(text.data(), static_cast<std::streamsize>(text.size())));
    }
    const struct ::timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sets the time of writing of the file at `path` a second on, its text
// left as it was.
inline void moveTimeOfWriting(const std::string& path) {
    struct ::stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct ::timespec times[2] = {st.st_atim, st.st_mtim};
    ++times[1].tv_sec;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Returns once the clock file systems stamp changes with has passed the
// change time of `path`, so that a change made now moves it, however
// coarse that clock.
inline void passChangeTime(const std::string& path) {
    struct ::stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const auto ns = [](const struct ::timespec& t) {
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    struct ::timespec now {};
    do {
        ::sched_yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (ns(now) <= ns(st.st_ctim));
}

// The files a write-back left beside the scenario at `dir`.
inline std::vector<std::string> leftBeside(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("scenario.json.", 0) == 0) out.push_back(name);
    }
    return out;
}

// What stands at `path`, to see that nothing replaced it: its type and, for
// a link, what it names.
inline std::string formOf(const std::string& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    if (!S_ISLNK(st.st_mode)) return std::to_string(st.st_mode & S_IFMT);
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts each unusable form in turn at `path`, the scenario of a running
// emulator (text that is no JSON, no file at all, and every form above), and runs
// `whileUnusable`; then checks that what stood there was left as it was
// (and the file a link named), and puts the text back.
template <class Fn>
void eachUnusableScenario(const std::string& path, Fn whileUnusable) {
    std::vector<Form> forms = {
        {"text that is no JSON", [](const std::string& p) { std::ofstream(p) << "{"; }, ""},
        {"the file removed", [](const std::string& p) { ::unlink(p.c_str()); }, ""}};
    forms.insert(forms.end(), std::begin(kScenarioForms), std::end(kScenarioForms));
    const std::string good = readText(path);
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        f.make(path);
        const std::string form = formOf(path);
        whileUnusable();
        EXPECT_EQ(formOf(path), form);
        std::filesystem::remove(path);
        if (std::filesystem::exists(path + ".real")) {
            EXPECT_TRUE(readText(path + ".real") == good) << "the linked file was written";
            std::filesystem::remove(path + ".real");
        }
        std::ofstream(path) << good;
    }
}

// A sandbox of its own for each form of kScenarioForms, its scenario made
// from `text`: `loadError(dir)` loads it and answers the error it threw,
// `change()` then tries a change; what stood there must be left as it was.
template <class Load, class Change>
void eachRefusedScenario(const std::string& text, Load loadError, Change change) {
    for (const Form& f : kScenarioForms) {
        SCOPED_TRACE(f.name);
        std::string dir = std::filesystem::temp_directory_path().string() + "/scenario-XXXXXX";
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        const std::string path = dir + "/scenario.json";
        std::ofstream(path) << text;
        f.make(path);
        const std::string form = formOf(path);
        EXPECT_EQ(loadError(dir), dir + "/" + f.problem);
        change();
        EXPECT_EQ(formOf(path), form);
        if (std::filesystem::exists(path + ".real")) {
            EXPECT_TRUE(readText(path + ".real") == text) << "the linked file was written";
        }
        std::filesystem::remove_all(dir);
    }
}

// Puts each form of kLockForms at the lock of sandbox `root` and runs
// `withoutLock()`, which starts the emulator again and tries a change; the
// warning names the lock, and the scenario is not written. The lock is then
// removed, to be made again.
template <class Fn>
void eachLockThatCannotBeHad(const std::string& root, Fn withoutLock) {
    const std::string lock = root + "/.scenario.lock", file = root + "/scenario.json";
    for (const Form& f : kLockForms) {
        SCOPED_TRACE(f.name);
        f.make(lock);
        const std::string before = readText(file);
        ::testing::internal::CaptureStderr();
        withoutLock();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(root + "/" + f.problem), std::string::npos) << err;
        EXPECT_TRUE(readText(file) == before) << "the scenario was written";
        std::filesystem::remove(lock);
        std::filesystem::remove(lock + ".real");
    }
}

}  // namespace scenarioforms
