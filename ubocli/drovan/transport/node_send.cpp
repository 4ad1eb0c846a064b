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
        FailedRequests::note(result_);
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
            FailedRequests::note(result_);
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
        FailedRequests::note(result_);
        return result_;
    }
    const int rc = os.drovanRequest(fd, buffer_, static_cast<uint32_t>(bufferLength_));
    os.close(fd);
    tracef(kTraceCommand, "LinuxCommand: ioctl result = %d\n", rc);
    result_ = ReturnStructure(rc == 0 ? kRcSuccess : kRcIoctlFailed);
    FailedRequests::note(result_);
    return result_;
}

namespace {

thread_local FailedRequests* t_failed = nullptr;
thread_local int t_detailReads = 0;
thread_local int t_presenceReads = 0;

// Sense keys and codes of an answer that nothing is at the address or that
// the request is not offered there (ILLEGAL REQUEST), or that the target
// does not respond to selection (NOT READY, code 0x05).
constexpr uint8_t kKeyNotReady = 2, kKeyIllegalRequest = 5, kCodeNoSelection = 0x05;

bool nothingThere(uint8_t senseKey, uint8_t senseCode) {
    return senseKey == kKeyIllegalRequest ||
           (senseKey == kKeyNotReady && senseCode == kCodeNoSelection);
}

}  // namespace

FailedRequests::FailedRequests(bool shield) : outer_(t_failed), shield_(shield) {
    t_failed = this;
}

FailedRequests::~FailedRequests() {
    t_failed = outer_;
}

void FailedRequests::noteFrom(FailedRequests* scope, const ReturnStructure& result, bool sent) {
    const int32_t code = result.GetReturnCode();
    const bool failed = code == kRcNoNode || code == kRcIoctlFailed || code == kRcBadStatus;
    for (FailedRequests* s = scope; s != nullptr; s = s->outer_) {
        if (sent) ++s->sent_;
        if (failed && !s->any_) {
            s->any_ = true;
            s->first_ = result;
            s->firstAt_ = s->sent_ - 1;
        }
        if (s->shield_) break;
    }
}

bool FailedRequests::firstUnanswered() const {
    if (firstAt_ != 0) return false;
    if (first_.GetReturnCode() != kRcBadStatus) return true;
    return nothingThere(static_cast<uint8_t>(first_.getSenseKey()),
                        static_cast<uint8_t>(first_.getSenseCode()));
}

void FailedRequests::note(const ReturnStructure& result) {
    noteFrom(t_failed, result, true);
}

void FailedRequests::noteAnswer(const ReturnStructure& result, uint8_t senseKey,
                                uint8_t senseCode) {
    if (t_detailReads > 0 || result.GetReturnCode() != kRcBadStatus) return;
    if (t_presenceReads > 0 && nothingThere(senseKey, senseCode)) return;
    noteFrom(t_failed, result, false);
}

DetailRead::DetailRead() {
    ++t_detailReads;
}

DetailRead::~DetailRead() {
    --t_detailReads;
}

PresenceRead::PresenceRead() {
    ++t_presenceReads;
}

PresenceRead::~PresenceRead() {
    --t_presenceReads;
}

void FailedRequests::passOut() const {
    if (any_ && shield_) noteFrom(outer_, first_, false);
}

}  // namespace ubo::drovan
