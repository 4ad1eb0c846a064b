// The one system-facing step of a Drovan command: find the adapter's device
// node, repair it when it is missing or names another device, and hand the
// buffer to the driver.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/linux_command.h"
#include "ubocli/drovan/transport/node_table.h"
#include "ubocli/os/os_seam.h"

namespace ubo::drovan {

namespace {

// Opens the node read-write; a missing node is created once (mode 0600) and
// opened again.
int openNode(const QuonNodeRecord& node) {
    sys::OsSeam& os = sys::os();
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    int fd = os.open(node.nodePath, flags);
    if (fd >= 0) return fd;
    tracef(kTraceCommand, "Failed to open node: %s\n", node.nodePath);
    if (errno != ENOENT && errno != ENXIO && errno != ENODEV) return -1;
    os.mknod(node.nodePath, S_IFCHR | 0600, makedev(node.major, node.minor));
    return os.open(node.nodePath, flags);
}

}  // namespace

ReturnStructure LinuxCommand::sendReceive() {
    result_.clear();
    QuonNodeRecord node;
    if (!QuonNodes::getNode(nodeKey_, &node)) {
        result_ = ReturnStructure(kRcNoNode);
        UnreachedRequests::note(result_);
        return result_;
    }
    sys::OsSeam& os = sys::os();
    struct ::stat st {};
    // The path itself is examined, never what a link at it points to; only a
    // character device is ever removed, and anything else there is refused.
    if (os.lstat(node.nodePath, &st) == 0) {
        if (!S_ISCHR(st.st_mode)) {
            tracef(kTraceCommand, "LinuxCommand: failed to open %s\n", node.nodePath);
            result_ = ReturnStructure(kRcNoNode);
            UnreachedRequests::note(result_);
            return result_;
        }
        if (major(st.st_rdev) != node.major || minor(st.st_rdev) != node.minor) {
            if (os.unlink(node.nodePath) != 0)
                tracef(kTraceCommand, "Failed to unlink node: %s\n", node.nodePath);
        }
    }
    const int fd = openNode(node);
    if (fd < 0) {
        tracef(kTraceCommand, "LinuxCommand: failed to open %s\n", node.nodePath);
        result_ = ReturnStructure(kRcNoNode);
        UnreachedRequests::note(result_);
        return result_;
    }
    const int rc = os.drovanRequest(fd, buffer_, static_cast<uint32_t>(bufferLength_));
    os.close(fd);
    tracef(kTraceCommand, "LinuxCommand: ioctl result = %d\n", rc);
    result_ = ReturnStructure(rc == 0 ? kRcSuccess : kRcIoctlFailed);
    UnreachedRequests::note(result_);
    return result_;
}

namespace {
thread_local UnreachedRequests* t_unreached = nullptr;
}  // namespace

UnreachedRequests::UnreachedRequests(bool shield) : outer_(t_unreached), shield_(shield) {
    t_unreached = this;
}

UnreachedRequests::~UnreachedRequests() {
    t_unreached = outer_;
}

void UnreachedRequests::noteFrom(UnreachedRequests* scope, const ReturnStructure& result) {
    const int32_t code = result.GetReturnCode();
    const bool unreached = code == kRcNoNode || code == kRcIoctlFailed;
    for (UnreachedRequests* s = scope; s != nullptr; s = s->outer_) {
        if (unreached && !s->any_) {
            s->any_ = true;
            s->first_ = result;
            s->firstAt_ = s->sent_;
        }
        ++s->sent_;
        if (s->shield_) break;
    }
}

void UnreachedRequests::note(const ReturnStructure& result) {
    noteFrom(t_unreached, result);
}

void UnreachedRequests::passOut() const {
    if (any_ && shield_) noteFrom(outer_, first_);
}

}  // namespace ubo::drovan
