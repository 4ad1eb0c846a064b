/*
 * Keeps the seam in force in an atomic override slot that os() reads on every call, falling back
 * to platformSeam(); setOsSeam swaps the slot. readFile reads through whichever seam is in force.
 */
#include "ubocli/os/os_seam.h"

#include <atomic>

namespace ubo::sys {

namespace {
std::atomic<OsSeam*>& overrideSlot() {
    static std::atomic<OsSeam*> slot{nullptr};
    return slot;
}
}  // namespace

OsSeam& os() {
    OsSeam* s = overrideSlot().load();
    return s ? *s : platformSeam();
}

OsSeam* setOsSeam(OsSeam* seam) {
    OsSeam* old = overrideSlot().exchange(seam);
    return old ? old : &platformSeam();
}

bool readFile(const char* path, std::string& out, size_t limit) {
    out.clear();
    int fd = os().open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    bool ok = true;
    // The limit is checked before each read. With a limit of 5000, two 4096-byte reads bring in
    // 8192 bytes, which are then cut back to 5000.
    while (out.size() < limit) {
        ssize_t n = os().read(fd, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    if (out.size() > limit) out.resize(limit);
    os().close(fd);
    return ok;
}

}  // namespace ubo::sys
