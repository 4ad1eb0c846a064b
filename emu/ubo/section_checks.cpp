// Load-time checks of an adapter's sections beyond its configuration: what
// the library set (`settings`), the NVRAM and its history, what the cluster
// messages left, the boot parameters, the soft errors, the profiler's
// record, the cache statistics and the service replies. The requests read
// these fields as they stand, and several add to them, so a scenario that
// gives one a request could not read as the firmware reports it is refused
// as a whole when it is loaded. Each field holds what the emulator writes
// there, so what it writes back loads again.
#include <cstring>
#include <string>

#include "emu/common/field_reads.h"
#include "emu/ubo/config_model.h"

namespace uboemu {

using namespace emucommon;

namespace {

constexpr int64_t kHighestWord = UINT32_MAX;
constexpr size_t kNvSlotBytes = 8;

// The 32-bit words of the object at these keys.
void wordFields(const Json& obj, const std::string& w, std::initializer_list<const char*> keys) {
    for (const char* k : keys) integer(obj, k, w, 0, 0, kHighestWord);
}

// A list whose entries are numbers within lo..hi.
void numbers(const Json& obj, const char* key, const std::string& w, int64_t lo, int64_t hi) {
    const Json& list = arrayOrEmpty(obj, key, w);
    for (size_t i = 0; i < list.size(); ++i) integer(list[i], at(at(w, key), i), lo, hi);
}

// A list whose entries are texts.
void texts(const Json& obj, const char* key, const std::string& w) {
    const Json& list = arrayOrEmpty(obj, key, w);
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].is_string()) fail(at(at(w, key), i), "expected a text");
}

// A list whose entries are objects, each checked by `entry` at its path.
template <class F>
void objects(const Json& obj, const char* key, const std::string& w, F entry) {
    const Json& list = arrayOrEmpty(obj, key, w);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string we = at(at(w, key), i);
        if (!list[i].is_object()) fail(we, "expected an object");
        entry(list[i], we);
    }
}

// Whether `key` is `prefix` and a 32-bit number as a request names it
// ("nv3", "value17"): decimal digits, no leading zero.
bool numberedKey(const std::string& key, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (key.size() <= n || key.size() > n + 10 || key.compare(0, n, prefix) != 0) return false;
    const std::string digits = key.substr(n);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return (digits.size() == 1 || digits[0] != '0') && std::stoull(digits) <= UINT32_MAX;
}

// An NVRAM override slot: its 8 bytes (the parameter index, 0xFF when free,
// and the value at byte 4), as SET_NV_PARAM writes it.
void nvSlot(const Json& settings, const char* key, const std::string& w) {
    const char* expected = "expected an array of 8 bytes";
    const Json* slot = fieldValue(settings, key, w, FieldKind::Array, expected);
    if (slot == nullptr) return;
    if (!slot->is_array() || slot->size() != kNvSlotBytes) fail(at(w, key), expected);
    for (size_t i = 0; i < kNvSlotBytes; ++i) integer((*slot)[i], at(at(w, key), i), 0, 255);
}

// What the library set: the words the requests answer, count up or keep,
// the parameter values (`value<id>`) and the NVRAM slots (`nv<slot>`), and
// the bus resets, a list each reset adds to.
void checkSettings(const Json& adapter, const std::string& where) {
    const Json& s = objectOrEmpty(adapter, "settings", where);
    const std::string w = at(where, "settings");
    wordFields(
        s, w,
        {"break_points", "failover_option", "moderation_timer", "moderation_count", "serial"});
    integer(s, "profiling", w, 0, 0, 1);  // 1 while the profiler runs
    arrayOrEmpty(s, "bus_resets", w);
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (numberedKey(it.key(), "value")) integer(s, it.key().c_str(), w, 0, 0, kHighestWord);
        if (numberedKey(it.key(), "nv")) nvSlot(s, it.key().c_str(), w);
    }
}

// The NVRAM's state and battery (texts: one the firmware does not name is
// answered as such), its sizes and whether it is busy (true, false or a
// number); the history's entries and text, and the words of its counts.
void checkNvram(const Json& adapter, const std::string& where) {
    const Json& nv = objectOrEmpty(adapter, "nvram", where);
    const std::string w = at(where, "nvram");
    text(nv, "state", w);
    text(nv, "battery", w);
    wordFields(nv, w, {"size", "size2"});
    if (const Json* busy =
            fieldValue(nv, "busy", w, FieldKind::Word, "expected true, false or an integer");
        busy != nullptr && !busy->is_boolean())
        word64(*busy, at(w, "busy"));

    const Json& log = objectOrEmpty(adapter, "nvlog", where);
    const std::string wl = at(where, "nvlog");
    texts(log, "current", wl);
    texts(log, "last", wl);
    text(log, "text", wl);
    wordFields(log, wl, {"start", "total", "piece"});
}

// What the cluster messages left: the notifications' count and last code,
// the host names received and the last one's device, the sets held.
void checkCluster(const Json& adapter, const std::string& where) {
    const Json& c = objectOrEmpty(adapter, "cluster", where);
    const std::string w = at(where, "cluster");
    wordFields(c, w, {"notifications", "last_notification"});
    texts(c, "host_names", w);
    text(c, "host_name_device", w);
    texts(c, "arbitrated", w);
}

// The named boot parameters: a parameter's name fills a record that a NUL
// would end, its id and value are words; the count of NVRAM slots.
void checkBootParameters(const Json& adapter, const std::string& where) {
    const Json& b = objectOrEmpty(adapter, "boot_parameters", where);
    const std::string w = at(where, "boot_parameters");
    wordFields(b, w, {"slots"});
    for (const char* table : {"common", "platform"})
        objects(b, table, w, [](const Json& p, const std::string& wp) {
            textWithoutNul(p, "name", wp);
            wordFields(p, wp, {"id", "value"});
        });
}

// The soft-error service: its mode and the count a list reply claims
// (words), and each drive's bus, target, lun and flags (bytes, in either
// reading of their bits) and key (a word).
void checkSoftErrors(const Json& adapter, const std::string& where) {
    const Json& s = objectOrEmpty(adapter, "soft_errors", where);
    const std::string w = at(where, "soft_errors");
    wordFields(s, w, {"mode", "reply_count"});
    objects(s, "drives", w, [](const Json& d, const std::string& wd) {
        for (const char* k : {"bus", "target", "lun", "flags"}) integer(d, k, wd, 0, -128, 255);
        wordFields(d, wd, {"key"});
    });
}

// The cache statistics: the container numbers whose data sits in the cache,
// the header words, the global and per-container words (32 bits in either
// reading), and the sizes SET_CACHE_SIZE keeps.
void checkCache(const Json& adapter, const std::string& where) {
    const Json& c = objectOrEmpty(adapter, "cache", where);
    const std::string w = at(where, "cache");
    numbers(c, "dirty", w, 0, 4095);
    numbers(c, "header", w, 0, kHighestWord);
    numbers(c, "global", w, INT32_MIN, kHighestWord);
    const Json& areas = arrayOrEmpty(c, "containers", w);
    for (size_t n = 0; n < areas.size(); ++n) {
        const std::string wa = at(at(w, "containers"), n);
        if (!areas[n].is_array()) fail(wa, "expected an array");
        for (size_t i = 0; i < areas[n].size(); ++i)
            integer(areas[n][i], at(wa, i), INT32_MIN, kHighestWord);
    }
    wordFields(c, w, {"read_size", "write_size"});
}

}  // namespace

void checkSections(const Json& adapter, const std::string& where) {
    checkSettings(adapter, where);
    checkNvram(adapter, where);
    checkCluster(adapter, where);
    checkBootParameters(adapter, where);
    checkSoftErrors(adapter, where);
    checkCache(adapter, where);
    // The profiler's record, and the words two service requests answer (by
    // their codes) when the adapter gives them.
    wordFields(objectOrEmpty(adapter, "profile", where), at(where, "profile"),
               {"count", "size", "address"});
    if (const Json& r = objectOrEmpty(adapter, "service_replies", where); !r.empty())
        wordFields(r, at(where, "service_replies"), {"108", "109"});
}

}  // namespace uboemu
