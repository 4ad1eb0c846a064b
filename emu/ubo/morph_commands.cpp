// GEN_MORPH (109): the firmware reconfigures a single-level container in
// place. The 72-byte request names the container, the record kind it is to
// become, a new chunk (sectors), the mode (1 nothing added, 2 drives added,
// 4 drives replacing its own) and one slice byte per drive from byte 24.
// Accepted, the container takes its new kind and members at once and a
// "morph" job runs over it; a refusal leaves the description untouched.
#include <algorithm>
#include <set>
#include <string>

#include "emu/ubo/container_edit.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplyMorphed = 253, kReplyBusy = 255, kMorphNoContainer = 256,
                   kReplyBadElements = 257, kReplyUnsupported = 261;
constexpr uint32_t kModeNone = 1, kModeAdd = 2, kModeReplace = 4;
constexpr uint32_t kMostSlices = 48;

// The kinds a container can become here, by record kind.
const char* targetType(uint32_t recordKind) {
    for (const char* name : {"volume", "mirror", "stripe", "raid5"})
        if (containerKind(name)->recordKind == recordKind) return name;
    return nullptr;
}

// The fewest and most members each kind holds.
bool memberCountFits(const std::string& type, size_t n) {
    if (type == "mirror") return n == 2;
    if (type == "raid5") return n >= 3;
    if (type == "stripe") return n >= 2;
    return n >= 1;
}

void genMorph(CtCommand& c) {
    const uint32_t number = rd32(c.in), kind = rd32(c.in + 4), n = rd32(c.in + 8),
                   chunk = rd32(c.in + 12), mode = rd32(c.in + 20);
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = m.container(number);
    if (k == nullptr || k->parent >= 0) {
        c.reply = kMorphNoContainer;
        return;
    }
    const char* type = targetType(kind);
    if (type == nullptr || k->members.empty()) {
        c.reply = kReplyUnsupported;
        return;
    }
    if (jobRunsOn(c.f.adapter(), number, "morph")) {
        c.reply = kReplyBusy;
        return;
    }
    c.reply = kReplyBadElements;
    if (n > kMostSlices || (mode == kModeNone) != (n == 0)) return;
    if (mode != kModeNone && mode != kModeAdd && mode != kModeReplace) return;
    uint32_t size = 0;
    std::set<int> own;
    for (const Member& x : k->members) {
        size = std::max(size, x.size);
        own.insert(x.slice);
    }
    std::vector<Place> added;
    std::set<int> seen;
    for (uint32_t i = 0; i < n; ++i) {
        const int slice = c.in[24 + i];
        if (!seen.insert(slice).second || (mode == kModeAdd && own.count(slice) != 0)) return;
        Place p{static_cast<uint32_t>(slice), freeStart(m, static_cast<uint32_t>(slice), size),
                size};
        if (p.start == 0) return;
        added.push_back(p);
    }
    if (!added.empty() && !placesFit(m, added)) return;
    const size_t total = mode == kModeReplace ? n : k->members.size() + n;
    if (!memberCountFits(type, total)) return;
    Json& doc = editDoc(c);
    Json& entry = containersDoc(doc)[k->docIndex];
    if (mode == kModeReplace) entry["members"] = Json::array();
    for (const Place& p : added) entry["members"].push_back(memberJson(p));
    entry["type"] = type;
    if (chunk != 0) entry["chunk_sectors"] = chunk;
    startJob(c, doc, "morph", number);
    bumpConfigAge(c, m);
    c.reply = kReplyMorphed;
}

constexpr CtHandler kMorph[] = {
    {109, "GEN_MORPH", genMorph},
};

}  // namespace

std::span<const CtHandler> morphCommands() {
    return kMorph;
}

}  // namespace uboemu
