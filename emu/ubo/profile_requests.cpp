// The firmware's profiler and interrupt-moderation FIBs. Starting and
// stopping the profiler is counted in the adapter's "settings" ("profiling"
// 1 while it runs); the moderation timer and count are kept there too
// ("moderation_timer", "moderation_count") and read back by FIB 128.
#include <cerrno>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

Json& profileSettings(FibRequest& f) {
    f.req.changed = true;
    return f.req.sc.adapterDoc(f.req.adapter)["settings"];
}

int64_t profileSetting(FibRequest& f, const char* key) {
    return adapterField(f.adapter(), "settings", key, 0);
}

}  // namespace

int startProfile(FibRequest& f) {
    profileSettings(f)["profiling"] = 1;
    return 0;
}

int termProfile(FibRequest& f) {
    profileSettings(f)["profiling"] = 0;
    return 0;
}

int setInterruptTimer(FibRequest& f) {
    if (f.size < 4) return (errno = EINVAL, -1);
    profileSettings(f)["moderation_timer"] = f.word(0);
    return 0;
}

int setInterruptCount(FibRequest& f) {
    if (f.size < 4) return (errno = EINVAL, -1);
    profileSettings(f)["moderation_count"] = f.word(0);
    return 0;
}

int getInterruptStatus(FibRequest& f) {
    std::memset(f.data, 0, 12);
    f.setWord(1, static_cast<uint32_t>(profileSetting(f, "moderation_timer")));
    f.setWord(2, static_cast<uint32_t>(profileSetting(f, "moderation_count")));
    return 0;
}

}  // namespace uboemu
