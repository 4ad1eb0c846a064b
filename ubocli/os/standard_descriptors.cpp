#include "ubocli/os/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ubo {

void faux_OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken: this one, as the lower ones are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) ::_exit(1);
        if (opened != fd) {
            if (::dup2(opened, fd) < 0) ::_exit(1);
            ::close(opened);
        }
    }
}

}  // namespace ubo
