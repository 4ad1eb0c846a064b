// The Drovan request (ioctl 0xAAAA) under the emulator's session: recorded,
// answered by the Drovan adapter's command set, written back when it changed
// the machine.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emu/ubo/core.h"
#include "emu/ubo/drovan.h"

namespace uboemu {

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
    bool changed = false;
    int rc = 0;
    int saved = 0;
    // A state the command cannot read fails this request; it never throws
    // out into the program.
    try {
        drovanemu::wearDevices(s.sc().drovanDoc(a), changed);
        drovanemu::advanceTasks(s.sc().drovanDoc(a), core.nowMs(), changed);
        rc = drovanemu::handleCommand(s.sc().drovanDoc(a), static_cast<uint8_t*>(buffer), length,
                                      changed);
        saved = errno;
        if (changed) {
            s.sc().recompile();
            core.markDirty();
        }
    } catch (const std::exception& e) {
        core.abandon(std::string("drovan request: ") + e.what());
        rc = -1;
        saved = EIO;
    }
    if (core.trace)
        std::fprintf(stderr, "ubo-emu: drovan host %d opcode 0x%02X -> %s\n", a.host,
                     length > 60 ? static_cast<uint8_t*>(buffer)[60] : 0,
                     rc == 0 ? "ok" : std::strerror(saved));
    errno = saved;
    return rc;
}

}  // namespace uboemu
