// The adapter's soft-error service inside VM_Ioctl (sub-command 85): a
// 240-byte record answered in place. Operation 5 reads the mode, 6 sets it
// (0 to 2), 7 lists the drives that reported soft errors: with count 0 it
// answers the total, otherwise up to 28 entries of 8 bytes (bus, target,
// lun, flags, 32-bit key) whose key is at least the request's start key,
// in key order.
//
// Scenario: `soft_errors` of the adapter: `mode`, `drives` (each with bus,
// target, lun, flags, key; a drive's key defaults to its position) and, as
// a fault, `reply_count`: the count every list reply claims, whatever it
// holds.
#include <algorithm>
#include <string>
#include <vector>

#include "emu/common/json_fields.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr uint32_t kSubCommand = 85;
constexpr size_t kSoftErrorPayload = 20;
constexpr size_t kOperation = 0, kCount = 4, kKey = 8, kStatus = 12, kEntries = 16, kEntry = 8;
constexpr uint32_t kEntriesMax = 28;
constexpr uint32_t kGetMode = 5, kSetMode = 6, kSoftErrorList = 7;
constexpr uint32_t kSoftErrorOk = 0, kRefused = 2, kListOk = 3;

struct Drive {
    int64_t bus, target, lun, flags;
    uint32_t key;
};

std::vector<Drive> drives(const Json& s) {
    std::vector<Drive> out;
    if (!s.contains("drives") || !s["drives"].is_array()) return out;
    uint32_t position = 0;
    for (const Json& d : s["drives"]) {
        auto field = [&](const char* k, int64_t def) {
            return emucommon::integer(d.value(k, Json(def)), std::string("soft error ") + k, -128,
                                      255);
        };
        out.push_back({field("bus", 0), field("target", 0), field("lun", 0), field("flags", 1),
                       static_cast<uint32_t>(emucommon::integer(d.value("key", Json(position)),
                                                                "soft error key", 0, UINT32_MAX))});
        ++position;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Drive& a, const Drive& b) { return a.key < b.key; });
    return out;
}

void list(const Json& s, uint8_t* p) {
    std::vector<Drive> all = drives(s);
    uint32_t wanted = rd32(p + kCount);
    if (wanted == 0) {
        wr32(p + kCount, static_cast<uint32_t>(all.size()));
        wr32(p + kStatus, kSoftErrorOk);
        return;
    }
    uint32_t from = rd32(p + kKey), n = 0;
    for (const Drive& d : all) {
        if (d.key < from || n == std::min(wanted, kEntriesMax)) continue;
        uint8_t* e = p + kEntries + n * kEntry;
        e[0] = static_cast<uint8_t>(d.bus);
        e[1] = static_cast<uint8_t>(d.target);
        e[2] = static_cast<uint8_t>(d.lun);
        e[3] = static_cast<uint8_t>(d.flags);
        wr32(e + 4, d.key);
        ++n;
    }
    if (s.contains("reply_count"))
        n = static_cast<uint32_t>(
            emucommon::integer(s["reply_count"], "soft error reply_count", 0, UINT32_MAX));
    wr32(p + kCount, n);
    wr32(p + kStatus, kListOk);
}

}  // namespace

bool softErrorIoctl(FibRequest& f) {
    constexpr size_t kSubCommandWord = 4;
    if (f.word(kSubCommandWord) != kSubCommand) return false;
    uint8_t* p = f.data + kSoftErrorPayload;
    const Json empty = Json::object();
    const Json& a = f.adapter();
    const Json& s = a.contains("soft_errors") ? a["soft_errors"] : empty;
    switch (rd32(p + kOperation)) {
        case kGetMode:
            wr32(p + kCount, static_cast<uint32_t>(emucommon::integer(
                                 s.value("mode", Json(0)), "soft error mode", 0, UINT32_MAX)));
            wr32(p + kStatus, kSoftErrorOk);
            break;
        case kSetMode: {
            uint32_t mode = rd32(p + kCount);
            if (mode > 2) {
                wr32(p + kStatus, kRefused);
                break;
            }
            f.req.changed = true;
            f.req.sc.adapterDoc(f.req.adapter)["soft_errors"]["mode"] = mode;
            wr32(p + kStatus, kSoftErrorOk);
            break;
        }
        case kSoftErrorList:
            list(s, p);
            break;
        default:
            wr32(p + kStatus, kRefused);
    }
    f.setWord(0, 0);
    return true;
}

}  // namespace uboemu
