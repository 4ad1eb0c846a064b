// The start-up guard of the standard descriptors: each closed one of 0, 1
// and 2 is opened on /dev/null for reading and writing, an open one is left
// as it is, and nothing else stays open.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/fork_alone.h"
#include "ubocli/os/standard_descriptors.h"

namespace {

int openCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In a child: closes the descriptors of `closed` (a bit each), runs the
// guard and answers a letter per descriptor: 'n' opened on /dev/null for
// reading and writing, 'k' kept as it was, 'x' anything else; then 'c' when
// no other descriptor was left open.
std::string runGuard(unsigned closed) {
    int p[2];
    if (::pipe(p) != 0) return "pipe";
    const pid_t pid = ubotest::forkAlone();
    if (pid == 0) {
        ::close(p[0]);
        struct stat before[3] = {}, null = {};
        for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
        ::stat("/dev/null", &null);
        for (int fd = 0; fd <= 2; ++fd)
            if (closed & (1u << fd)) ::close(fd);
        const int count = openCount();
        ubo::faux_OpenClosedStandardDescriptors();
        std::string said;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat now = {};
            const bool open = ::fstat(fd, &now) == 0;
            if (closed & (1u << fd))
                said += open && sameFile(now, null) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR
                            ? 'n'
                            : 'x';
            else
                said += open && sameFile(now, before[fd]) ? 'k' : 'x';
        }
        int reopened = 0;
        for (int fd = 0; fd <= 2; ++fd) reopened += (closed >> fd) & 1u;
        if (openCount() == count + reopened) said += 'c';
        (void)!::write(p[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(p[1]);
    std::string said;
    char buf[16];
    ssize_t n;
    while ((n = ::read(p[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "!";
    return said;
}

TEST(StandardDescriptors, ClosedOnesOpenOnDevNullTheOthersStay) {
    const struct {
        unsigned closed;
        const char* said;
    } cases[] = {
        {0, "kkkc"}, {1, "nkkc"}, {2, "knkc"}, {4, "kknc"}, {5, "nknc"}, {6, "knnc"}, {7, "nnnc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        EXPECT_EQ(runGuard(c.closed), c.said);
    }
}

}  // namespace
