// vk_cli: one command from the arguments, a command file (-f file) or the
// interactive shell. Errors that reach here go to standard error, status 1;
// status 1 too when a command line reported a failure that its output covers
// and went on (shell_status.cpp), and when the output could not be written
// (a reader that went away ends the output, never a change that started:
// every command runs to its end).
#include <sys/utsname.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/process.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kWrongArchitecture = 94;  // "Invalid OS architecture for the application."
constexpr int kFailedToInstantiate = 21;
constexpr int kSyntaxError = 2;

void printError(VK_Exception& e) {
    std::cerr << e.getMessage() << "\n\n" << std::flush;
}

bool hostAccepted() {
    struct utsname names = {};
    if (vk::sys::os().uname(&names) != 0) return true;
    return hostArchitectureAccepted(names.machine, vk::os_build_arch());
}

int run(int argc, char** argv) {
    try {
        g_shell = new Shell();
    } catch (const std::bad_alloc&) {
        throw VK_Exception(kFailedToInstantiate);
    }
    Shell::requireRoot();
    if (argc == 1) {
        g_shell->setInteractive(true);
        g_shell->runInteractive();
    } else if (argc == 3 && std::string(argv[1]).compare(0, 2, "-f") == 0) {
        g_shell->runCommandFile(argv[2]);
    } else if (argc < 1) {
        throw VK_Exception(kSyntaxError);
    } else {
        std::string line;
        for (int i = 1; i < argc; ++i) line += std::string(argv[i]) + " ";
        Shell::normalizeCommandLine(line);
        std::stringstream prepared(Shell::prepareWords(line));
        g_shell->runCommand(prepared);
    }
    return 0;
}

void dropShell() {
    delete g_shell;
    g_shell = nullptr;
}

// Whether everything written to standard output reached it.
bool outputWritten() {
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && !std::cout.bad() && !std::ferror(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed output shows as failed writes, not as the end of the process.
    vk::sys::ignoreBrokenPipe();
    if (!hostAccepted()) {
        VK_Exception e(kWrongArchitecture);
        printError(e);
        return 1;
    }
    try {
        run(argc, argv);
    } catch (VK_Exception& e) {
        dropShell();
        printError(e);
        return 1;
    } catch (const std::exception& e) {
        dropShell();
        std::cerr << "std::exception: " << e.what() << std::endl;
        return 1;
    } catch (...) {
        dropShell();
        std::cerr << "Error: Unexpected exception was caught!" << std::endl;
        return 1;
    }
    dropShell();
    // A line that reported a failure it covers and went on still failed, and
    // so did a run whose output could not all be written.
    const bool written = outputWritten();
    return written && !anyCommandFailed() ? 0 : 1;
}
