// The adapter's settings, logs and debugging controls as container
// commands: the configuration commit, the serial number, the profile, the
// parameters and their NVRAM copies, the NVRAM history log and the
// core-dump controls. Values the library sets are kept in the adapter's
// "settings" section.
#include <algorithm>
#include <cstring>
#include <string>

#include "emu/ubo/config_model.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplyOk = 218, kReplyNvParam = 192, kReplyLogEntry = 150,
                   kReplyNoLogEntry = 151;
constexpr uint32_t kLogDataSelector = 151;
constexpr size_t kCurrentEntryBytes = 101, kLastRunEntryBytes = 61;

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
    c.reply = kReplyOk;
}

void setSerial(CtCommand& c) {
    settings(c)["serial"] = rd32(c.in);
}

void resetSerial(CtCommand& c) {
    c.result.assign(8, 0);
    wr32(c.result.data(), static_cast<uint32_t>(serialNumber(c.f.adapter(), c.f.req.adapter.host)));
}

void profile(CtCommand& c) {
    c.result.assign(24, 0);
    wr32(c.result.data(), 1);
}

void setValue(CtCommand& c) {
    settings(c)["value" + std::to_string(c.p1)] = c.p2;
}

void getValue(CtCommand& c) {
    c.word3 = static_cast<uint32_t>(setting(c, ("value" + std::to_string(c.p1)).c_str(), 0));
}

void nvParamSize(CtCommand& c) {
    c.reply = 8;
}
void paramSize(CtCommand& c) {
    c.reply = 100;
}

void getParam(CtCommand& c) {
    c.result.assign(100, 0);
    wr32(c.result.data(), c.p1);
    c.reply = 100;
}

void setNvParam(CtCommand& c) {
    settings(c)["nv" + std::to_string(c.p1)] = rd32(c.in);
    c.reply = kReplyNvParam;
}

void getNvParam(CtCommand& c) {
    c.result.assign(8, 0);
    wr32(c.result.data(),
         static_cast<uint32_t>(setting(c, ("nv" + std::to_string(c.p1)).c_str(), 0)));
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

void logCounts(CtCommand& c) {
    std::vector<std::string> cur = logEntries(c, "current");
    c.reply = static_cast<uint32_t>(cur.size());
    c.word3 = static_cast<uint32_t>(logEntries(c, "last").size());
    size_t bytes = 0;
    for (const std::string& t : cur) bytes += t.size() + 1;
    c.word4 = static_cast<uint32_t>(bytes);
}

// GET_NVLOG_ENTRY: an entry of the current (101 bytes) or the last run (61
// bytes); p1 151 asks for the history as one text instead.
void logEntry(CtCommand& c) {
    std::string text;
    if (c.p1 == kLogDataSelector) {
        for (const std::string& t : logEntries(c, "current")) text += t + "\n";
    } else {
        std::vector<std::string> e =
            logEntries(c, c.outLength == kLastRunEntryBytes ? "last" : "current");
        if (c.p1 >= e.size()) {
            c.reply = kReplyNoLogEntry;
            return;
        }
        text = e[c.p1];
    }
    size_t n = c.p1 == kLogDataSelector            ? c.outLength
               : c.outLength == kLastRunEntryBytes ? kLastRunEntryBytes
                                                   : kCurrentEntryBytes;
    c.result.assign(n, 0);
    std::memcpy(c.result.data(), text.data(), std::min(text.size(), n));
    c.reply = kReplyLogEntry;
}

void ok(CtCommand& c) {
    c.reply = kReplyOk;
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

constexpr CtHandler kSettings[] = {
    {55, "SET", setValue},
    {56, "GET", getValue},
    {57, "GET_NVLOG_ENTRY", logEntry},
    {74, "GET_NV_PARAM", getNvParam},
    {75, "GET_PARAM", getParam},
    {76, "NV_PARAM_SIZE", nvParamSize},
    {77, "COMMON_PARAM_SIZE", paramSize},
    {78, "PLATFORM_PARAM_SIZE", paramSize},
    {79, "SET_NV_PARAM", setNvParam},
    {113, "TRACE_START", ok},
    {114, "TRACE_STOP", traceStop},
    {117, "FORCE_CORE_DUMP", ok},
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
    info["break_points"] = info.value("break_points", 0) + 1;
    return 0;
}

std::span<const CtHandler> settingCommands() {
    return kSettings;
}

}  // namespace uboemu
