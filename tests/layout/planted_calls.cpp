// Calls of the system the OS-layer check must find, each in another
// spelling. This object is built for the check's own test and linked into
// nothing.
#include <dlfcn.h>
#include <pwd.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace planted {

void Calls(char* buffer) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // an inline library sleep
    if (std::getenv("PLANTED") != nullptr) buffer[0] = 0;       // std:: spelling
    if (::read(0, buffer, 1) < 0) buffer[0] = 0;                // :: spelling
    std::signal(SIGPIPE, SIG_IGN);
    buffer[1] = static_cast<char>(time(nullptr));  // bare, a common word
    buffer[2] = static_cast<char>(syscall(SYS_getpid));
    std::ifstream file(buffer);  // a stream that opens a file
    buffer[3] = static_cast<char>(file.get());
    buffer[4] = static_cast<char>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Calls that a list of the system calls' names misses: a directory's
// listing, the process's quick ends, the file system's and the user
// database's queries, a limit of the system and a symbol looked up at run
// time.
void MoreCalls(char* buffer) {
    for (const auto& entry : std::filesystem::directory_iterator(buffer))
        buffer[0] = entry.path().c_str()[0];
    struct statvfs fs;
    if (statvfs(buffer, &fs) == 0) buffer[1] = 0;
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(0, &pw, buffer, 64, &found) == 0) buffer[2] = 0;
    buffer[3] = static_cast<char>(sysconf(_SC_PAGESIZE));
    if (dlsym(RTLD_DEFAULT, buffer) != nullptr) buffer[4] = 0;
    if (buffer[5] != 0) std::quick_exit(1);
    _exit(1);
}

// A kept call (exit, once for this file) called a second time.
void End() {
    std::exit(0);
}

void EndAgain() {
    std::exit(1);
}

}  // namespace planted
