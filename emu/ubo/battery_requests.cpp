// The controller's NVRAM and battery backup unit: the file-system FIB's
// NVRAM request (state, start of a reconditioning), the battery records of
// VM_Ioctl (status, next reconditioning, extended record, the parameter a
// replaced battery needs) and the online self-diagnostic FIB.
//
// Scenario (adapter): "nvram": {"state": "enabled", "battery": "normal",
// "size": 131072, "size2": 0, "busy": false} and "battery": {"present",
// "good", "reconditioning", "charging", "temperature", "voltage", "current",
// "designed", "full", "remaining", "last_recondition", "next_recondition",
// "tab_status", "tab_control", "romb_status", "romb_control", "dram_current",
// "max_temperature", "hot", "extended" (the firmware reports the extended
// record; "extended_valid": false makes it answer an invalid one),
// "parameter" (written by the library)}. A battery field left out is one the
// firmware does not report. "diagnostic": "refused" makes the
// self-diagnostic refuse to start.
#include <string>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// The NVRAM request of the file-system FIB.
constexpr uint32_t kNvramRequest = 30;
constexpr uint32_t kNvramReadState = 1, kNvramRecondition = 10;
// Reply offsets (data area).
constexpr size_t kNvStatus = 0, kNvCommandStatus = 4, kNvState = 8, kNvBattery = 12, kNvSize2 = 428,
                 kNvSize = 432;

// The firmware's words for the NVRAM state and the battery.
uint32_t nvramStateWord(const std::string& s) {
    if (s == "disabled") return 0;
    if (s == "error") return 2;
    if (s == "not_checked") return 3;
    if (s == "enabled") return 1;
    return 9;  // a word the firmware does not document
}
uint32_t batteryWord(const std::string& s) {
    if (s == "low") return 1;
    if (s == "normal") return 2;
    if (s == "reconditioning") return 3;
    return 0;  // none or dead
}

const Json& section(const Json& adapter, const char* name) {
    static const Json empty = Json::object();
    auto it = adapter.find(name);
    return it != adapter.end() && it->is_object() ? *it : empty;
}

std::string batteryText(const Json& s, const char* key, const char* def) {
    auto it = s.find(key);
    return it != s.end() && it->is_string() ? it->get<std::string>() : def;
}

int64_t number(const Json& s, const char* key, int64_t def) {
    auto it = s.find(key);
    if (it == s.end()) return def;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return static_cast<int64_t>(emucommon::word64(*it, std::string("battery.") + key));
}

bool has(const Json& s, const char* key) {
    return s.contains(key);
}

void wr16(uint8_t* p, int64_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

// The 24-byte status record; its validity bits name what the battery
// description holds.
void statusRecord(const Json& b, uint8_t* r) {
    std::memset(r, 0, 24);
    uint16_t v = 0;
    if (number(b, "extended", 0) != 0) v |= 0x2000;
    if (has(b, "present")) v |= 0x1, r[0] = number(b, "present", 0) ? 1 : 0;
    if (has(b, "good")) v |= 0x2, r[1] = number(b, "good", 0) ? 1 : 0;
    if (has(b, "reconditioning")) v |= 0x4, r[2] = number(b, "reconditioning", 0) ? 1 : 0;
    if (has(b, "next_recondition")) v |= 0x8;
    if (has(b, "voltage")) v |= 0x40, wr16(r + 10, number(b, "voltage", 0));
    if (has(b, "last_recondition"))
        v |= 0x10, wr32(r + 4, static_cast<uint32_t>(number(b, "last_recondition", 0)));
    if (has(b, "temperature")) v |= 0x20, wr16(r + 8, number(b, "temperature", 0));
    if (has(b, "current")) v |= 0x80, wr16(r + 12, number(b, "current", 0));
    if (has(b, "designed")) v |= 0x100, wr16(r + 14, number(b, "designed", 0));
    if (has(b, "full")) v |= 0x200, wr16(r + 16, number(b, "full", 0));
    if (has(b, "remaining")) v |= 0x400, wr16(r + 18, number(b, "remaining", 0));
    if (has(b, "tab_status")) v |= 0x800, r[20] = static_cast<uint8_t>(number(b, "tab_status", 0));
    if (has(b, "tab_control"))
        v |= 0x1000, r[21] = static_cast<uint8_t>(number(b, "tab_control", 0));
    wr16(r + 22, v);
}

// The 56-byte extended record.
void extendedRecord(const Json& b, uint8_t* r) {
    std::memset(r, 0, 56);
    if (number(b, "extended_valid", 1) == 0) return;
    uint32_t f = 0x1, s = 0;
    if (number(b, "present", 0)) s |= 0x1;
    if (number(b, "available", number(b, "present", 0))) s |= 0x2;
    if (number(b, "charging", 0)) s |= 0x4;
    if (number(b, "good", 0)) s |= 0x8;
    if (has(b, "hot")) f |= 0x1000, s |= number(b, "hot", 0) ? 0x20 : 0;
    if (has(b, "hot_disabled")) f |= 0x2000, s |= number(b, "hot_disabled", 0) ? 0x40 : 0;
    if (has(b, "reconditioning")) {
        f |= 0x20;
        if (number(b, "reconditioning", 0)) s |= 0x10;
        wr32(r + 16, static_cast<uint32_t>(number(b, "next_recondition", 0)));
        wr32(r + 20, static_cast<uint32_t>(number(b, "last_recondition", 0)));
    }
    if (has(b, "dram_current")) f |= 0x80, wr16(r + 4, number(b, "dram_current", 0));
    if (has(b, "remaining")) f |= 0x2, wr16(r + 6, number(b, "remaining", 0));
    if (has(b, "full")) f |= 0x4, wr16(r + 8, number(b, "full", 0));
    if (has(b, "designed")) f |= 0x8, wr16(r + 10, number(b, "designed", 0));
    if (has(b, "current")) f |= 0x10, wr16(r + 12, number(b, "current", 0));
    if (has(b, "temperature")) f |= 0x800, wr16(r + 24, number(b, "temperature", 0));
    if (has(b, "tab_status")) {
        f |= 0x100;
        r[32] = static_cast<uint8_t>(number(b, "tab_status", 0));
        r[33] = static_cast<uint8_t>(number(b, "tab_control", 0));
    }
    if (has(b, "romb_status")) {
        f |= 0x200;
        r[34] = static_cast<uint8_t>(number(b, "romb_status", 0));
        r[35] = static_cast<uint8_t>(number(b, "romb_control", 0));
    }
    if (has(b, "voltage")) f |= 0x4000, wr16(r + 38, number(b, "voltage", 0));
    if (has(b, "max_temperature")) {
        f |= 0x8000;
        wr16(r + 36, number(b, "max_temperature", 0));
        for (int i = 0; i < 4; ++i) wr16(r + 40 + 2 * i, 0x100 + i);  // cold starts
    }
    if (has(b, "gas_gauge")) {
        f |= 0x10000;
        for (int i = 0; i < 4; ++i) wr16(r + 48 + 2 * i, number(b, "gas_gauge", 0) + i);
    }
    wr32(r, f);
    wr32(r + 28, s);
}

}  // namespace

// FIB 300: the NVRAM request. The firmware answers its state, or starts a
// battery reconditioning (refused while "busy").
int fileSystemRequest(FibRequest& f) {
    const Json& nv = section(f.adapter(), "nvram");
    const uint32_t request = f.word(0), command = f.word(1);
    std::memset(f.data, 0, kNvSize + 4);
    if (request != kNvramRequest || (command != kNvramReadState && command != kNvramRecondition)) {
        f.setWord(kNvStatus / 4, 1);
        return 0;
    }
    if (command == kNvramRecondition) {
        if (number(nv, "busy", 0) != 0) {
            f.setWord(kNvCommandStatus / 4, 1);
            return 0;
        }
        Json& doc = f.req.sc.adapterDoc(f.req.adapter);
        doc["nvram"]["battery"] = "reconditioning";
        f.req.changed = true;
        return 0;
    }
    f.setWord(kNvState / 4, nvramStateWord(batteryText(nv, "state", "enabled")));
    f.setWord(kNvBattery / 4, batteryWord(batteryText(nv, "battery", "normal")));
    f.setWord(kNvSize2 / 4, static_cast<uint32_t>(number(nv, "size2", 0)));
    f.setWord(kNvSize / 4, static_cast<uint32_t>(number(nv, "size", 0x20000)));
    return 0;
}

// FIB 800: the online self-diagnostic starts (first data byte 0) or not.
int onlineDiagnostic(FibRequest& f) {
    std::memset(f.data, 0, 4);
    const Json& a = f.adapter();
    auto it = a.find("diagnostic");
    f.data[0] = it != a.end() && it->is_string() && it->get<std::string>() == "refused" ? 1 : 0;
    return 0;
}

// The battery's VM_Ioctl sub-commands; false for any other. The firmware
// knows them only under SCSI method 3.
bool batteryRequest(FibRequest& f) {
    constexpr size_t kMethod = 2, kSubCommand = 4, kPayload = 20;
    constexpr uint32_t kStatus = 0x30000, kNextRecond = 0xA0000, kExtended = 0x700000,
                       kParameter = 0xF0000;
    const uint32_t sub = f.word(kSubCommand);
    if (sub != kStatus && sub != kNextRecond && sub != kExtended && sub != kParameter) return false;
    const Json& b = section(f.adapter(), "battery");
    uint8_t* payload = f.data + kPayload;
    bool ok = f.word(kMethod) == 3 && f.adapter().contains("battery");
    if (ok && sub == kStatus) statusRecord(b, payload);
    if (ok && sub == kExtended) extendedRecord(b, payload);
    if (ok && sub == kNextRecond) {
        ok = has(b, "next_recondition");
        wr32(payload, static_cast<uint32_t>(number(b, "next_recondition", 0)));
    }
    if (ok && sub == kParameter) {
        uint16_t value = rd16(payload);
        f.req.sc.adapterDoc(f.req.adapter)["battery"]["parameter"] = value;
        f.req.changed = true;
    }
    f.setWord(0, ok ? 0 : 1);
    return true;
}

}  // namespace uboemu
