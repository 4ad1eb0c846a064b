// Load-time checks of how a Drovan adapter's drives are used by its arrays,
// singles and spares.
#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "emu/common/json_fields.h"
#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

namespace {

// The blocks of a drive an entry of "arrays" takes: an array's member its
// region (from "start", "blocks" or the drive's capacity); a single or a
// spare the whole drive. A member that has failed or is missing holds no
// part of its drive.
struct Use {
    size_t entry = 0, member = 0;
    int64_t first = 0, end = 0;
};

bool leftTheDrive(const Json& member) {
    const Json* s = member.is_object() && member.contains("state") ? &member["state"] : nullptr;
    if (s == nullptr) return false;
    if (s->is_string()) return *s == "failed" || *s == "missing";
    int64_t n = 0;
    return emucommon::wholeNumber(*s, n) && (n == 1 || n == 2);
}

}  // namespace

void checkDriveUse(const Json& a) {
    const Json& list = a.value("arrays", Json::array());
    std::map<std::pair<int64_t, int64_t>, std::vector<Use>> uses;  // by channel and id
    for (size_t i = 0; i < list.size(); ++i) {
        const Raid r = raidOf(list[i]);
        const Json& ms = list[i].value("members", Json::array());
        if (!ms.is_array()) continue;
        for (size_t m = 0; m < ms.size(); ++m) {
            if (leftTheDrive(ms[m])) continue;
            const int64_t channel = num(ms[m], "channel", 0), id = num(ms[m], "id", -1);
            Use u{i, m, 0, std::numeric_limits<int64_t>::max()};
            if (isArrayKind(r)) {
                const Json* d = findDevice(a, static_cast<int>(channel), static_cast<int>(id));
                u.first = num(ms[m], "start", 0);
                u.end = u.first +
                        std::max<int64_t>(
                            1, num(ms[m], "blocks", d != nullptr ? num(*d, "capacity", 0) : 0));
            }
            std::vector<Use>& on = uses[{channel, id}];
            for (const Use& o : on)
                if (u.first < o.end && o.first < u.end)
                    throw std::runtime_error("arrays[" + std::to_string(i) + "].members[" +
                                             std::to_string(m) + "]: device " + std::to_string(id) +
                                             " on channel " + std::to_string(channel) +
                                             " is already used by arrays[" +
                                             std::to_string(o.entry) + "]");
            on.push_back(u);
        }
    }
}

}  // namespace drovanemu
