// The Drovan request (ioctl 0xAAAA) under the emulator's session: recorded,
// answered by the Drovan adapter's command set, written back when it changed
// the machine.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "emu/ubo/core.h"
#include "emu/ubo/drovan.h"
#include "emu/ubo/drovan_internal.h"

namespace uboemu {

namespace {

// Check condition, medium error, write error: the adapter could not keep
// the change the command made.
constexpr uint16_t kGood = 0, kDrovanCheckCondition = 2;
constexpr uint8_t kMediumError = 3, kWriteError = 0x0C;
constexpr size_t kDrovanSenseBytes = 48;

void refuseUnsaved(uint8_t* buffer) {
    using namespace drovanemu;
    put16(buffer + hdr::kStatus, kDrovanCheckCondition);
    uint8_t* sense = buffer + hdr::kSense;
    std::memset(sense, 0, kDrovanSenseBytes);
    sense[0] = 0xF0;
    sense[2] = kMediumError;
    sense[12] = kWriteError;
}

// The request's target path as the trace shows it (" to 00 01 20"): two
// requests of one operation code to different drives or arrays are told
// apart. The path's length word comes first, its bytes four on.
std::string targetText(const uint8_t* buffer, uint32_t length) {
    using drovanemu::hdr::kPath;
    constexpr size_t kPathBytes = 4, kMaxPath = 48;
    if (length < kPath + kPathBytes) return {};
    const size_t n =
        std::min<size_t>({drovanemu::le16(buffer + kPath), kMaxPath, length - kPath - kPathBytes});
    std::string out = " to";
    char hex[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", buffer[kPath + kPathBytes + i]);
        out += hex;
    }
    return out;
}

}  // namespace

int emuDrovanRequest(int drovan, void* buffer, uint32_t length) {
    Core& core = Core::get();
    Core::Session s(core);
    const std::vector<DrovanAdapter>& all = s.sc().drovanAdapters();
    if (drovan < 0 || static_cast<size_t>(drovan) >= all.size()) {
        errno = ENODEV;  // the adapter went away behind an open node
        return -1;
    }
    const DrovanAdapter a = all[static_cast<size_t>(drovan)];
    core.record(a.host, drovanemu::kIoctl, buffer, buffer ? length : 0);
    if (!buffer) {
        errno = EFAULT;
        return -1;
    }
    // What the time did (worn drives, tasks moved on) is kept when it cannot
    // be saved; the command's own change is saved before it is answered.
    bool moved = false, changed = false, skipped = false;
    int rc = 0;
    int saved = 0;
    // A state the command cannot read fails this request; it never throws
    // out into the program.
    try {
        drovanemu::wearDevices(s.sc().drovanDoc(a), moved);
        drovanemu::advanceTasks(s.sc().drovanDoc(a), core.nowMs(), moved);
        rc = drovanemu::handleCommand(s.sc().drovanDoc(a), static_cast<uint8_t*>(buffer), length,
                                      changed, skipped);
        core.spent({false, skipped});
        saved = errno;
        if (changed || moved) {
            s.sc().recompile();
            core.markDirty();
        }
    } catch (const std::exception& e) {
        core.abandon(std::string("drovan request: ") + e.what());
        rc = -1;
        saved = EIO;
        changed = false;
    }
    // A command that failed anyway keeps its own answer.
    uint8_t* b = static_cast<uint8_t*>(buffer);
    if (changed && !core.saveChange() && rc == 0 &&
        drovanemu::le16(b + drovanemu::hdr::kStatus) == kGood)
        refuseUnsaved(b);
    if (core.trace)
        std::fprintf(stderr, "ubo-emu: drovan host %d opcode 0x%02X%s%s -> %s\n", a.host,
                     length > drovanemu::hdr::kCdb ? b[drovanemu::hdr::kCdb] : 0,
                     core.traceBytes ? targetText(b, length).c_str() : "",
                     core.traceBytes && ::syscall(SYS_gettid) == ::getpid() ? " main" : "",
                     rc == 0 ? "ok" : std::strerror(saved));
    errno = saved;
    return rc;
}

}  // namespace uboemu
