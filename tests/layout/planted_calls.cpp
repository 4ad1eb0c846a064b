// Calls of the system the OS-layer check must find, each in another
// spelling. This object is built for the check's own test and linked into
// nothing.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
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

}  // namespace planted
