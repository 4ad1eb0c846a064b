// The controller's cache: its statistics (CACHE_STAT) and the discarding of
// a container's cached data (TOSS_CACHE). Scenario (adapter): "cache":
// {"dirty": [container numbers whose data sits in the cache]}; a number may
// name a container that no longer exists.
#include <algorithm>

#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplyOk = 218;
constexpr size_t kHeaderBytes = 80, kEntryBytes = 92;

std::vector<uint32_t> dirtyContainers(const Json& adapter) {
    std::vector<uint32_t> out;
    auto cache = adapter.find("cache");
    if (cache == adapter.end() || !cache->is_object() || !cache->contains("dirty")) return out;
    for (const Json& n : (*cache)["dirty"])
        out.push_back(static_cast<uint32_t>(emucommon::integer(n, "cache.dirty[]", 0, 4095)));
    return out;
}

// The statistics words the scenario gives: "cache": {"global": [20 words],
// "containers": [[23 words] per container, container 0 first]}; the rest
// stay 0.
void overlayWords(const Json& adapter, std::vector<uint8_t>& out) {
    auto cache = adapter.find("cache");
    if (cache == adapter.end() || !cache->is_object()) return;
    auto put = [&](size_t at, const Json& words, size_t limit) {
        if (!words.is_array()) return;
        for (size_t i = 0; i < words.size() && i < limit && at + 4 * i + 4 <= out.size(); ++i)
            wr32(out.data() + at + 4 * i, static_cast<uint32_t>(emucommon::integer(
                                              words[i], "cache words", INT32_MIN, UINT32_MAX)));
    };
    if (cache->contains("global")) put(0, (*cache)["global"], kHeaderBytes / 4);
    if (cache->contains("containers") && (*cache)["containers"].is_array()) {
        const Json& areas = (*cache)["containers"];
        for (size_t n = 0; n < areas.size(); ++n)
            put(kHeaderBytes + kEntryBytes * n, areas[n], kEntryBytes / 4);
    }
}

void cacheStat(CtCommand& c) {
    const uint32_t numbers =
        static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "container_count", 64));
    c.result.assign(std::max<size_t>(c.outLength, kHeaderBytes + kEntryBytes * numbers), 0);
    cacheStatisticsWords(c.f.adapter(), c.result);
    for (uint32_t n : dirtyContainers(c.f.adapter())) {
        if (n < numbers) wr32(c.result.data() + kHeaderBytes + kEntryBytes * n + 8, 1);
    }
    overlayWords(c.f.adapter(), c.result);
    c.reply = kReplyOk;
}

void tossCache(CtCommand& c) {
    std::vector<uint32_t> dirty = dirtyContainers(c.f.adapter());
    if (std::erase(dirty, c.p1) > 0) {
        c.f.req.sc.adapterDoc(c.f.req.adapter)["cache"]["dirty"] = dirty;
        c.f.req.changed = true;
    }
    c.reply = kReplyOk;
}

constexpr CtHandler kCache[] = {
    {112, "CACHE_STAT", cacheStat},
    {132, "TOSS_CACHE", tossCache},
};

}  // namespace

std::span<const CtHandler> cacheCommands() {
    return kCache;
}

}  // namespace uboemu
