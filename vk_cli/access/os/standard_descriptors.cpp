#include "vk_cli/access/os/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vk::sys {

void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) ::_exit(1);
        if (opened != fd) {
            if (::dup2(opened, fd) < 0) ::_exit(1);
            ::close(opened);
        }
    }
}

}  // namespace vk::sys

namespace {

// Before the discovery of the controllers and every other static
// initialiser of the program, which open files.
__attribute__((constructor(101))) void openClosedStandardDescriptorsFirst() {
    vk::sys::openClosedStandardDescriptors();
}

}  // namespace
