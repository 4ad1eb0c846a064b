// The short messages of the firmware's cluster service (ClusterCommand
// sub-commands 2, 19, 256 and 768): a partner's change notification, the
// list of disk sets to bring online, the name of the host that runs the
// management software, and arbitration for a disk set. What they leave
// behind is kept in the adapter's "cluster" section.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/config_model.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr size_t kMessagePayload = 8;
constexpr uint32_t kMessageOk = 1, kMessageNotFound = 7, kFwBadRequest = 9;
constexpr uint32_t kNotify = 2, kAttachList = 19, kHostName = 256, kArbitration = 768;
constexpr size_t kAttachCreators = 128, kAttachCount = 256, kAttachMax = 16;
constexpr size_t kHostNameDevice = 64, kHostNameBytes = 64, kHostNamesKept = 8;
constexpr uint32_t kArbitrate = 1, kRelease = 2;

std::string fixedText(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p),
                       strnlen(reinterpret_cast<const char*>(p), n));
}

Json& cluster(FibRequest& f) {
    Json& a = f.req.sc.adapterDoc(f.req.adapter);
    if (!a.contains("cluster") || !a["cluster"].is_object()) a["cluster"] = Json::object();
    f.req.changed = true;
    return a["cluster"];
}

// Index of the set with this stamp and creator, or -1.
uint32_t attachList(FibRequest& f, const uint8_t* p) {
    uint32_t n = rd32(p + kAttachCount);
    if (n > kAttachMax) return kFwBadRequest;
    ConfigModel m = buildModel(f.adapter(), f.req.adapter.host, "adapter");
    std::vector<int> sets;
    for (uint32_t i = 0; i < n; ++i) {
        int s = findSet(m, rd64(p + 8 * i), rd64(p + kAttachCreators + 8 * i));
        if (s < 0) return kMessageNotFound;
        sets.push_back(s);
    }
    Json& doc = f.req.sc.adapterDoc(f.req.adapter);
    for (int s : sets) doc["disk_sets"][static_cast<size_t>(s)]["attached"] = true;
    f.req.changed = true;
    return kMessageOk;
}

// One holder per set: an arbitration the set already has is refused, a
// release of a set nobody holds (or an unknown operation) finds nothing.
uint32_t arbitration(FibRequest& f, const uint8_t* p) {
    char key[40];
    std::snprintf(key, sizeof key, "%016llx:%016llx", static_cast<unsigned long long>(rd64(p)),
                  static_cast<unsigned long long>(rd64(p + 8)));
    uint32_t op = rd32(p + 16);
    Json& held = cluster(f)["arbitrated"];
    if (!held.is_array()) held = Json::array();
    auto it = std::find(held.begin(), held.end(), Json(key));
    if (op == kArbitrate) {
        if (it != held.end()) return kFwBadRequest;
        held.push_back(key);
        return kMessageOk;
    }
    if (op == kRelease) {
        if (it == held.end()) return kMessageNotFound;
        held.erase(it);
        return kMessageOk;
    }
    return kMessageNotFound;  // no such operation
}

}  // namespace

bool clusterMessage(FibRequest& f) {
    uint32_t sub = f.word(0);
    const uint8_t* p = f.data + kMessagePayload;
    uint32_t status = kMessageOk;
    switch (sub) {
        case kNotify: {
            Json& c = cluster(f);
            // A 32-bit count, given as a number or as text.
            c["notifications"] =
                static_cast<uint32_t>(emucommon::numberOr(c, "notifications", 0) + 1);
            c["last_notification"] = rd32(p);
            break;
        }
        case kAttachList:
            status = attachList(f, p);
            break;
        case kHostName: {
            Json& c = cluster(f);
            // The names received, the latest last (the last few kept).
            Json& names = c["host_names"];
            if (!names.is_array()) names = Json::array();
            names.push_back(fixedText(p, kHostNameBytes));
            if (names.size() > kHostNamesKept) names.erase(names.begin());
            c["host_name_device"] = fixedText(p + kHostNameDevice, kHostNameBytes);
            break;
        }
        case kArbitration:
            status = arbitration(f, p);
            break;
        default:
            return false;
    }
    f.setWord(0, status);
    return true;
}

}  // namespace uboemu
