// The adapter's settings, logs and debugging controls as container
// commands: the configuration commit, the serial number, the profile, the
// parameters and their NVRAM copies, the NVRAM history log and the
// core-dump controls. Values the library sets are kept in the adapter's
// "settings" section.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "emu/ubo/config_model.h"
#include "emu/ubo/core.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kSettingsReplyOk = 218, kReplyNvParam = 192, kReplyLogEntry = 150,
                   kReplyNoLogEntry = 151;
constexpr uint32_t kLogDataSelector = 151;
constexpr size_t kCurrentEntryBytes = 101, kLastRunEntryBytes = 61;
constexpr size_t kPieceBytes = 432;  // the most one reply carries

Json& settings(CtCommand& c) {
    c.f.req.changed = true;
    return c.f.req.sc.adapterDoc(c.f.req.adapter)["settings"];
}

int64_t setting(CtCommand& c, const char* key, int64_t def) {
    return adapterField(c.f.adapter(), "settings", key, def);
}

void commitConfig(CtCommand& c) {
    ConfigModel m = buildModel(c.f.adapter(), c.f.req.adapter.host, "adapter");
    c.f.req.changed = true;
    c.f.req.sc.adapterDoc(c.f.req.adapter)["config_age"] = m.age + 1;
    c.reply = kSettingsReplyOk;
}

void setSerial(CtCommand& c) {
    settings(c)["serial"] = rd32(c.in);
}

void resetSerial(CtCommand& c) {
    c.result.assign(8, 0);
    wr32(c.result.data(), static_cast<uint32_t>(serialNumber(c.f.adapter(), c.f.req.adapter.host)));
}

// The profile record: "profile": {"count", "size", "address"} of the
// adapter; the data lies in the adapter's memory at "address".
void profile(CtCommand& c) {
    c.result.assign(24, 0);
    wr32(c.result.data(), 1);
    const char* keys[] = {"count", "size", "address"};
    for (int i = 0; i < 3; ++i)
        wr32(c.result.data() + 4 * (i + 1),
             static_cast<uint32_t>(adapterField(c.f.adapter(), "profile", keys[i], 0)));
}

void setValue(CtCommand& c) {
    settings(c)["value" + std::to_string(c.p1)] = c.p2;
}

// Boot parameters: "boot_parameters": {"common": [{"name", "id", "value"}],
// "platform": [...], "slots": n}. Parameter i of the common table has index
// i, of the platform table 0x80 | i; a parameter record is its name (100
// bytes, zero-padded) with the id in reply word 2. The NVRAM slots (8 bytes
// each: the parameter index, 0xFF when free, and the value at byte 4) live
// in the settings as "nv<slot>".
constexpr uint32_t kPlatform = 0x80;
constexpr size_t kParamRecord = 100, kNvSlot = 8;
constexpr int64_t kDefaultSlots = 8;

const Json* bootTable(CtCommand& c, bool platform) {
    const Json& a = c.f.adapter();
    if (!a.contains("boot_parameters") || !a["boot_parameters"].is_object()) return nullptr;
    const Json& b = a["boot_parameters"];
    const char* key = platform ? "platform" : "common";
    return b.contains(key) && b[key].is_array() ? &b[key] : nullptr;
}

const Json* bootParameter(CtCommand& c, uint32_t index) {
    const Json* t = bootTable(c, (index & kPlatform) != 0);
    uint32_t j = index & ~kPlatform;
    return t != nullptr && j < t->size() && (*t)[j].is_object() ? &(*t)[j] : nullptr;
}

uint32_t settingField(const Json& j, const char* key) {
    return static_cast<uint32_t>(emucommon::numberOr(j, key, 0));
}

void getValue(CtCommand& c) {
    for (bool platform : {false, true}) {
        const Json* t = bootTable(c, platform);
        for (size_t i = 0; t != nullptr && i < t->size(); ++i) {
            if ((*t)[i].is_object() && settingField((*t)[i], "id") == c.p1) {
                c.word3 = settingField((*t)[i], "value");
                return;
            }
        }
    }
    c.word3 = static_cast<uint32_t>(setting(c, ("value" + std::to_string(c.p1)).c_str(), 0));
}

uint32_t slotCount(CtCommand& c) {
    const Json& a = c.f.adapter();
    if (a.contains("boot_parameters"))
        return static_cast<uint32_t>(
            emucommon::numberOr(a["boot_parameters"], "slots", kDefaultSlots));
    return kDefaultSlots;
}

void nvParamSize(CtCommand& c) {
    c.reply = slotCount(c);
}
void commonParamSize(CtCommand& c) {
    const Json* t = bootTable(c, false);
    c.reply = t ? static_cast<uint32_t>(t->size()) : 0;
}
void platformParamSize(CtCommand& c) {
    const Json* t = bootTable(c, true);
    c.reply = t ? static_cast<uint32_t>(t->size()) : 0;
}

void getParam(CtCommand& c) {
    c.result.assign(kParamRecord, 0);
    const Json* p = bootParameter(c, c.p1);
    if (p == nullptr) return;
    std::string name = p->contains("name") && (*p)["name"].is_string()
                           ? (*p)["name"].get<std::string>()
                           : std::string();
    std::memcpy(c.result.data(), name.data(), std::min(name.size(), kParamRecord));
    c.reply = settingField(*p, "id");
}

// A slot beyond the table is not acknowledged.
void setNvParam(CtCommand& c) {
    if (c.p1 >= slotCount(c)) return;
    settings(c)["nv" + std::to_string(c.p1)] = std::vector<uint8_t>(c.in, c.in + kNvSlot);
    c.reply = kReplyNvParam;
}

void getNvParam(CtCommand& c) {
    c.result.assign(kNvSlot, 0);
    c.result[0] = 0xFF;  // free
    const Json& a = c.f.adapter();
    std::string key = "nv" + std::to_string(c.p1);
    if (a.contains("settings") && a["settings"].contains(key) && a["settings"][key].is_array() &&
        a["settings"][key].size() == kNvSlot)
        for (size_t i = 0; i < kNvSlot; ++i)
            if (int64_t v = 0; emucommon::wholeNumber(a["settings"][key][i], v))
                c.result[i] = static_cast<uint8_t>(v);
}

// The NVRAM history: "nvlog": {"current": [texts], "last": [texts]}.
std::vector<std::string> logEntries(CtCommand& c, const char* run) {
    std::vector<std::string> out;
    const Json& a = c.f.adapter();
    if (a.contains("nvlog") && a["nvlog"].contains(run))
        for (const Json& t : a["nvlog"][run])
            if (t.is_string()) out.push_back(t.get<std::string>());
    return out;
}

// The history as one text: "nvlog.text" when given, else the entries of
// the current run, each ending a line.
std::string logText(CtCommand& c) {
    const Json& a = c.f.adapter();
    if (a.contains("nvlog") && a["nvlog"].contains("text") && a["nvlog"]["text"].is_string())
        return a["nvlog"]["text"].get<std::string>();
    std::string text;
    for (const std::string& t : logEntries(c, "current")) text += t + "\n";
    return text;
}

// Where the next piece of the history text starts, by adapter; asking for
// the counts starts the text again.
size_t& logCursor(CtCommand& c) {
    static std::map<std::string, size_t> cursors;
    return cursors[Core::get().root() + "#" + std::to_string(c.f.req.adapter.host)];
}

// Word 3 is the ring's start index ("nvlog.start"), or the number of
// entries of the last run.
void logCounts(CtCommand& c) {
    std::vector<std::string> cur = logEntries(c, "current");
    c.reply = static_cast<uint32_t>(cur.size());
    c.word3 = static_cast<uint32_t>(
        adapterField(c.f.adapter(), "nvlog", "start", logEntries(c, "last").size()));
    c.word4 = static_cast<uint32_t>(
        adapterField(c.f.adapter(), "nvlog", "total", static_cast<int64_t>(logText(c).size())));
    logCursor(c) = 0;
}

// GET_NVLOG_ENTRY: an entry of the current (101 bytes) or the last run (61
// bytes); p1 151 asks for the history as one text instead.
void logEntry(CtCommand& c) {
    std::string text;
    if (c.p1 == kLogDataSelector) {
        // The text in pieces: each request takes up where the last ended, and
        // word 4 tells the length handed out. A firmware with pieces of its
        // own ("nvlog.piece") hands out that much whatever length p3 asks.
        std::string all = logText(c);
        size_t& at = logCursor(c);
        const auto own = static_cast<size_t>(adapterField(c.f.adapter(), "nvlog", "piece", 0));
        const size_t want = std::min<size_t>(own != 0 ? own : c.p3, kPieceBytes);
        if (at < all.size()) text = all.substr(at, want);
        at += text.size();
        c.word4 = static_cast<uint32_t>(text.size());
    } else {
        std::vector<std::string> e =
            logEntries(c, c.outLength == kLastRunEntryBytes ? "last" : "current");
        if (c.p1 >= e.size()) {
            c.reply = kReplyNoLogEntry;
            return;
        }
        text = e[c.p1];
    }
    size_t n = c.p1 == kLogDataSelector            ? std::max<size_t>(c.outLength, text.size())
               : c.outLength == kLastRunEntryBytes ? kLastRunEntryBytes
                                                   : kCurrentEntryBytes;
    c.result.assign(n, 0);
    std::memcpy(c.result.data(), text.data(), std::min(text.size(), n));
    c.reply = kReplyLogEntry;
}

void ok(CtCommand& c) {
    c.reply = kSettingsReplyOk;
}
void plain(CtCommand& c) {
    c.reply = 0;
}

void traceStop(CtCommand& c) {
    c.result.assign(c.in, c.in + 16);
    c.reply = 0;
}

// The core's size in bytes: "info.core_size" (128 KiB).
void coreSize(CtCommand& c) {
    c.reply = static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "core_size", 0x20000));
}

constexpr CtHandler kSettingTable[] = {
    {55, "SET", setValue},
    {56, "GET", getValue},
    {57, "GET_NVLOG_ENTRY", logEntry},
    {74, "GET_NV_PARAM", getNvParam},
    {75, "GET_PARAM", getParam},
    {76, "NV_PARAM_SIZE", nvParamSize},
    {77, "COMMON_PARAM_SIZE", commonParamSize},
    {78, "PLATFORM_PARAM_SIZE", platformParamSize},
    {79, "SET_NV_PARAM", setNvParam},
    {113, "TRACE_START", ok},
    {114, "TRACE_STOP", traceStop},
    {117, "FORCE_CORE_DUMP", ok},
    {70, "GET_TASK_COUNT", taskCount},
    {118, "SET_SERIAL_NUMBER", setSerial},
    {119, "RESET_SERIAL_NUMBER", resetSerial},
    {121, "CLEAR_VALID_DUMP_FLAG", plain},
    {123, "GET_CORE_SIZE", coreSize},
    {125, "STOP_DUMPS", ok},
    {126, "PANIC_ON_TAKE_A_BREAK", plain},
    {152, "COMMIT_CONFIG", commitConfig},
    {159, "GET_PROFILE_STRUCT", profile},
    {189, "GET_NVLOG_INFO", logCounts},
};

}  // namespace

// The debugger's break point: counted, and the adapter carries on.
int takeABreakPoint(FibRequest& f) {
    f.req.changed = true;
    Json& info = f.req.sc.adapterDoc(f.req.adapter)["settings"];
    if (info.is_null()) info = Json::object();  // the adapter's first setting
    // A 32-bit count, given as a number or as text.
    info["break_points"] = static_cast<uint32_t>(emucommon::numberOr(info, "break_points", 0) + 1);
    return 0;
}

std::span<const CtHandler> settingCommands() {
    return kSettingTable;
}

}  // namespace uboemu
