#include "emu/common/run_server.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace emucommon {

namespace {

constexpr size_t kMaxRequest = size_t{256} << 10;
constexpr int kDescriptors = 3;

void complain(const std::string& what) {
    std::fprintf(stderr, "run server: %s\n", what.c_str());
}

// A fork copies only the calling thread: a thread started before main()
// would be missing from every child.
bool singleThreaded() {
    DIR* d = ::opendir("/proc/self/task");
    if (d == nullptr) return false;
    int threads = 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++threads;
    ::closedir(d);
    return threads == 1;
}

bool sendText(int sock, const std::string& text) {
    while (::send(sock, text.data(), text.size(), MSG_NOSIGNAL) < 0)
        if (errno != EINTR) return false;
    return true;
}

struct Request {
    std::vector<char> bytes;
    int fds[kDescriptors] = {-1, -1, -1};
    std::vector<char*> argv;
    std::vector<char*> env;  // "NAME=VALUE" to set, "NAME" to unset
};

void closeAll(const Request& r) {
    for (int fd : r.fds)
        if (fd >= 0) ::close(fd);
}

// Splits the packet into its fields; false (with the reason) when it is
// not a request.
bool parse(Request& r, size_t size, std::string& why) {
    std::vector<char*> fields;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
        if (r.bytes[i] == '\0') {
            fields.push_back(&r.bytes[start]);
            start = i + 1;
        }
    if (start != size || fields.empty()) {
        why = "a request is NUL-terminated fields";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long argc = std::strtoul(fields[0], &end, 10);
    if (errno != 0 || *end != '\0' || argc == 0 || argc >= fields.size()) {
        why = "a request starts with its number of arguments, at least one";
        return false;
    }
    r.argv.assign(fields.begin() + 1, fields.begin() + 1 + static_cast<long>(argc));
    r.argv.push_back(nullptr);
    r.env.assign(fields.begin() + 1 + static_cast<long>(argc), fields.end());
    return true;
}

// Reads one request: 0 when the client is gone, -1 on a failure (said).
int receive(int sock, Request& r) {
    // One buffer for every request: each run's child starts from the
    // server's memory, and every page the server touches anew is copied
    // again in each child.
    if (r.bytes.size() != kMaxRequest) r.bytes.assign(kMaxRequest, '\0');
    for (int& fd : r.fds) fd = -1;
    r.argv.clear();
    r.env.clear();
    iovec iov{r.bytes.data(), r.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kDescriptors)];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    while ((n = ::recvmsg(sock, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (n < 0) {
        complain(std::string("cannot read a request: ") + std::strerror(errno));
        return -1;
    }
    int got = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (got < kDescriptors)
                r.fds[got] = fd;
            else
                ::close(fd);
            ++got;
        }
    }
    if (n == 0 && got == 0) return 0;
    std::string why;
    if (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC))
        why = "a request larger than " + std::to_string(kMaxRequest) + " bytes";
    else if (got != kDescriptors)
        why = "a request carries standard input, output and error";
    else
        parse(r, static_cast<size_t>(n), why);
    if (!why.empty()) {
        closeAll(r);
        complain(why);
        return -1;
    }
    return 1;
}

// The run's arguments, for main() (see startProgram), and the request they
// point into.
std::vector<char*>* g_served = nullptr;
std::vector<char>* g_servedBytes = nullptr;

// In the child: the run's descriptors and environment; the program's start
// goes on from here.
void becomeTheRun(int sock, Request& r) {
    ::close(sock);
    for (int i = 0; i < kDescriptors; ++i)
        if (::dup2(r.fds[i], i) < 0) ::_exit(127);
    for (int fd : r.fds)
        if (fd > 2) ::close(fd);
    for (char* entry : r.env) {
        char* eq = std::strchr(entry, '=');
        if (eq == nullptr) {
            ::unsetenv(entry);
        } else {
            *eq = '\0';
            ::setenv(entry, eq + 1, 1);
        }
    }
    // Kept to the end of the process, as a program's arguments are.
    g_served = new std::vector<char*>(r.argv);
    g_servedBytes = new std::vector<char>(std::move(r.bytes));
}

}  // namespace

int serveRuns(const char* fdText, bool emulatorStarted) {
    char* end = nullptr;
    errno = 0;
    const long sock = std::strtol(fdText, &end, 10);
    struct ::stat st {};
    if (errno != 0 || end == fdText || *end != '\0' || sock < 0 || sock > 65535 ||
        ::fstat(static_cast<int>(sock), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        complain(std::string("not a socket: ") + fdText);
        return 2;
    }
    if (emulatorStarted) {
        complain("the emulator read its settings before the program started");
        return 2;
    }
    if (!singleThreaded()) {
        complain("a thread was started before the program: a child would lack it");
        return 2;
    }
    const int s = static_cast<int>(sock);
    Request r;
    for (;;) {
        const int got = receive(s, r);
        if (got <= 0) return got == 0 ? 0 : 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            becomeTheRun(s, r);
            return -1;
        }
        const int forkErrno = errno;
        closeAll(r);
        if (pid < 0) {
            complain(std::string("cannot start a run: ") + std::strerror(forkErrno));
            return 1;
        }
        if (!sendText(s, "pid " + std::to_string(pid))) return 1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return 1;
        const std::string ended = WIFSIGNALED(status)
                                      ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit " + std::to_string(WEXITSTATUS(status));
        if (!sendText(s, ended)) return 1;
    }
}

void serveBeforeStart(const char* variable, bool (*emulatorStarted)()) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return;
    const std::string fd = value;
    ::unsetenv(variable);
    const int status = serveRuns(fd.c_str(), emulatorStarted());
    // A run goes on with the program's start; the server ends here, in the
    // middle of it, without the exit handlers of a program that never ran.
    if (status >= 0) ::_exit(status);
}

int startProgram(int argc, char** argv, ProgramMain programMain) {
    if (g_served == nullptr) return programMain(argc, argv);
    return programMain(static_cast<int>(g_served->size() - 1), g_served->data());
}

}  // namespace emucommon
