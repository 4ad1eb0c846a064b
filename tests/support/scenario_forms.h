// What can stand at a sandbox's scenario file or its lock instead of the
// regular file the emulators keep there, for the tests of both families.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

}  // namespace scenarioforms
