// Container commands of the adapter's maintenance: pausing and releasing
// all host I/O.
//
// PAUSE_IO (65, reply 173) pauses for p1 seconds of the emulated clock
// (0x7FFFFFFF: until released) and sends the paused event. RELEASE_IO (66,
// reply 174, or 175 with `info.release_changes_config`) ends the pause and
// sends the resumed event; with `info.release_delay_ms` the adapter goes on
// answering "paused" for that long after the release.
#include "emu/ubo/core.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kPauseNoLimit = 0x7FFFFFFF;
constexpr uint32_t kEventPaused = 9, kEventResumed = 10;

Json& changedInfo(CtCommand& c) {
    c.f.req.changed = true;
    return c.f.req.sc.adapterDoc(c.f.req.adapter)["info"];
}

void maintPauseIo(CtCommand& c) {
    Json& i = changedInfo(c);
    i["paused"] = true;
    if (c.p1 == kPauseNoLimit)
        i.erase("paused_until_ms");
    else
        i["paused_until_ms"] = c.f.req.nowMs + int64_t{c.p1} * 1000;
    postAdapterEventOfType(c.f.req.adapter.host, kEventPaused);
    c.reply = 173;
}

void maintReleaseIo(CtCommand& c) {
    int64_t delay = adapterField(c.f.adapter(), "info", "release_delay_ms", 0);
    bool changes = adapterField(c.f.adapter(), "info", "release_changes_config", 0) != 0;
    Json& i = changedInfo(c);
    if (delay > 0) {
        i["paused_until_ms"] = c.f.req.nowMs + delay;
    } else {
        i["paused"] = false;
        i.erase("paused_until_ms");
        postAdapterEventOfType(c.f.req.adapter.host, kEventResumed);
    }
    c.reply = changes ? 175 : 174;
}

constexpr CtHandler kMaintCommands[] = {
    {65, "PAUSE_IO", maintPauseIo},
    {66, "RELEASE_IO", maintReleaseIo},
};

}  // namespace

std::span<const CtHandler> maintenanceCommands() {
    return kMaintCommands;
}

}  // namespace uboemu
