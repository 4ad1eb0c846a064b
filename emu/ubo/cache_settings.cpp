// The controller's cache settings: a container's read and write cache
// (CACHE_SET, kept as its `read_cache` and `write_cache`, which its
// partition entries carry at bytes 137 and 136), flushing a container's
// cached data (FLUSH_CACHE), the adapter-wide cache sizes (SET_CACHE_SIZE),
// and the header and per-container words of the statistics: the adapter's
// `cache.header` lists header words 0 to 19; each container's entry gives
// its settings as read flags (word 4) and write flags (word 5).
#include <string>

#include "emu/common/json_fields.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kSettingReplyOk = 218, kReplySet = 264, kSettingNoContainer = 219;
constexpr size_t kSettingHeaderBytes = 80, kSettingEntryBytes = 92, kHeaderWords = 20;
constexpr size_t kSettingsNumber = 0, kSettingsRead = 4, kSettingsWrite = 8;

Json* containerOf(Json& adapter, uint32_t number) {
    for (Json& k : containersDoc(adapter))
        if (k.contains("type") &&
            emucommon::numberOr(k, "number", -1) == static_cast<int64_t>(number))
            return &k;
    return nullptr;
}

void cacheSet(CtCommand& c) {
    const uint32_t number = rd32(c.in + kSettingsNumber);
    if (currentModel(c)->container(number) == nullptr) {
        c.reply = kSettingNoContainer;
        return;
    }
    Json* k = containerOf(editDoc(c), number);
    (*k)["read_cache"] = rd32(c.in + kSettingsRead) & 0xFF;
    (*k)["write_cache"] = rd32(c.in + kSettingsWrite) & 0xFF;
    c.reply = kReplySet;
}

void flushCache(CtCommand& c) {
    c.reply = currentModel(c)->container(c.p1) != nullptr ? kSettingReplyOk : kSettingNoContainer;
}

void setCacheSize(CtCommand& c) {
    Json& cache = editDoc(c)["cache"];
    cache["read_size"] = c.p1;
    cache["write_size"] = c.p2;
    c.reply = kSettingReplyOk;
}

constexpr CtHandler kSettings[] = {
    {111, "CACHE_SET", cacheSet},
    {129, "FLUSH_CACHE", flushCache},
    {135, "SET_CACHE_SIZE", setCacheSize},
};

}  // namespace

void cacheStatisticsWords(const Json& adapter, std::vector<uint8_t>& result) {
    if (result.size() < kSettingHeaderBytes) return;
    auto cache = adapter.find("cache");
    if (cache != adapter.end() && cache->is_object() && cache->contains("header")) {
        const Json& h = (*cache)["header"];
        for (size_t i = 0; i < h.size() && i < kHeaderWords; ++i)
            wr32(result.data() + 4 * i,
                 static_cast<uint32_t>(emucommon::integer(h[i], "cache.header[]", 0, UINT32_MAX)));
    }
    if (!adapter.contains("containers") || !adapter["containers"].is_array()) return;
    for (const Json& k : adapter["containers"]) {
        if (!k.contains("type")) continue;
        const size_t at =
            kSettingHeaderBytes + kSettingEntryBytes * emucommon::numberOr(k, "number", 0);
        if (at + kSettingEntryBytes > result.size()) continue;
        wr32(result.data() + at + 16, emucommon::numberOr(k, "read_cache", 0));
        wr32(result.data() + at + 20, emucommon::numberOr(k, "write_cache", 0));
    }
}

std::span<const CtHandler> cacheSettingCommands() {
    return kSettings;
}

}  // namespace uboemu
