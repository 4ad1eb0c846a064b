// Whether a process waits in the kernel for the flock of a file: what lets a
// test see a second process held up behind a lock without timing it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ubotest {

// Whether process `pid` waits for a lock on the host file `path`:
// /proc/locks lists each waiter as
// "1: -> FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF".
inline bool waitsForLock(pid_t pid, const std::string& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream in(line);
        std::string number, arrow, kind, advisory, mode, who, file;
        in >> number >> arrow >> kind >> advisory >> mode >> who >> file;
        if (arrow == "->" && who == std::to_string(pid) && file.size() > inode.size() &&
            file.compare(file.size() - inode.size(), inode.size(), inode) == 0)
            return true;
    }
    return false;
}

}  // namespace ubotest
