// A second process for a test, forked only while the test's own thread is
// the process's only one. A child takes over every lock as it stood at the
// fork: one held by another thread at that moment (the allocator's, a mutex
// of the emulator's) stays held in the child for good, and the child hangs
// the first time it takes it. Closing an adapter is not enough: its event
// thread is detached, and after saying it is done it still runs its way
// out, through the allocator, for a while.
#pragma once

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace ubotest {

// ThreadSanitizer keeps a thread of its own running beside the program's.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif
#else
constexpr int kSanitizerThreads = 0;
#endif

// The threads of this process, as the kernel counts them now.
inline int threadCount() {
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

// fork() once every other thread has ended. A thread that is leaving ends
// soon, however slowly the machine runs it; one that never ends is the
// test's own fault, named on standard error while the wait goes on.
inline pid_t forkAlone() {
    const int alone = 1 + kSanitizerThreads;
    for (long polls = 1; threadCount() > alone; ++polls) {
        if (polls % 20000 == 0)
            std::fprintf(stderr, "forkAlone: still waiting for %d other threads to end\n",
                         threadCount() - alone);
        const timespec pause{0, 100000};
        ::nanosleep(&pause, nullptr);
    }
    return ::fork();
}

}  // namespace ubotest
