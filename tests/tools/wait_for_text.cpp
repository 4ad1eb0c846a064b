// wait_for_text FILE TEXT [COUNT]
//
// Blocks until FILE holds TEXT at least COUNT times (default 1), for a
// transcript that drives a program in the background and must let it reach
// a point (its prompt, a report of its event thread) before it goes on. It
// wakes on every change of the file's directory (inotify), so it neither
// sleeps nor depends on how fast the machine is; the two minutes it waits
// at most only guard against a hang, and running out of them fails with
// the file as it stands.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kHangGuardMs = 120000;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long occurrences(const std::string& haystack, const std::string& needle) {
    long n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++n;
    return n;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || std::string(argv[2]).empty()) {
        std::fprintf(stderr, "usage: wait_for_text FILE TEXT [COUNT]\n");
        return 2;
    }
    const std::string path = argv[1], text = argv[2];
    const long count = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
    int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, directoryOf(path).c_str(),
                                    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) < 0) {
        std::perror("wait_for_text: inotify");
        return 2;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    // The watch stands before the first look, so no change can fall between.
    while (occurrences(contents(path), text) < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            std::printf("no %ld of '%s' in %s:\n%s", count, text.c_str(), path.c_str(),
                        contents(path).c_str());
            return 1;
        }
        char events[4096];
        if (read(fd, events, sizeof events) < 0) {
            std::perror("wait_for_text: read");
            return 2;
        }
    }
    close(fd);
    return 0;
}
