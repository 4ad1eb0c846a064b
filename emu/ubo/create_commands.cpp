// The firmware builds containers from creation records (command 179, and
// 124 with the older record) and multilevel containers from member
// containers (171 volume set, 172 stripe set). A record is decoded by byte
// offset per kind; the new container joins the description with its
// partitions, and a kind made of mirrors or RAID-5 sets gets its member
// containers at numbers the host cannot see.
#include <cstring>
#include <optional>

#include "emu/ubo/container_edit.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplyCreated = 305, kReplyRefused = 296;
constexpr uint32_t kReplyVolumeSet = 7, kReplyStripeSet = 322, kReplySetRefused = 0;
constexpr uint32_t kNoInit = 3;
constexpr size_t kRecordBytes = 432;

// Record kinds.
constexpr uint32_t kVolume = 1, kMirror = 2, kStripe = 3, kRaid5 = 4, kRaid10 = 10,
                   kVolumeOfMirrors = 12, kRaid50 = 14;

struct Plan {
    const char* type = nullptr;       // the container (the parent of a nested kind)
    const char* childType = nullptr;  // the member containers of a nested kind
    uint32_t number = 0, chunk = 128;
    std::vector<std::vector<Place>> groups;  // one per member container, or one
};

uint32_t w(const uint8_t* r, size_t off) {
    return off + 4 <= kRecordBytes ? rd32(r + off) : 0;
}

Place pair(const uint8_t* r, size_t off, uint32_t size) {
    return {w(r, off), w(r, off + 4), size};
}

// The elements at 40 + 8i (or 32 + 8i for a mirror) of `n` elements.
std::vector<Place> pairs(const uint8_t* r, size_t first, uint32_t n, uint32_t size) {
    std::vector<Place> out;
    for (uint32_t i = 0; i < n && first + 8 * i + 8 <= kRecordBytes; ++i)
        out.push_back(pair(r, first + 8 * i, size));
    return out;
}

std::optional<Plan> decode(const uint8_t* r, bool older) {
    Plan p;
    p.number = w(r, 4);
    switch (w(r, 0)) {
        case kMirror:
            p.type = "mirror";
            p.groups = {pairs(r, 32, 2, w(r, 8))};
            return p;
        case kStripe: {
            uint32_t n = w(r, 32);
            if (n == 0 || n > 48) return std::nullopt;
            p.type = "stripe";
            p.chunk = w(r, 12);
            p.groups = {pairs(r, 40, n, w(r, 8) / n)};
            return p;
        }
        case kVolume: {
            uint32_t n = w(r, 28);
            if (n == 0 || n > 32) return std::nullopt;
            p.type = "volume";
            std::vector<Place> v;
            for (uint32_t i = 0; i < n; ++i)
                v.push_back({w(r, 36 + 12 * i), w(r, 40 + 12 * i), w(r, 44 + 12 * i)});
            p.groups = {v};
            return p;
        }
        case kRaid5: {
            uint32_t n = w(r, 36);
            if (n < 3 || n > 48) return std::nullopt;
            p.type = "raid5";
            p.chunk = w(r, 12);
            p.groups = {pairs(r, 40, n, w(r, 8) / (n - 1))};
            return p;
        }
        case kRaid10: {
            uint32_t half = w(r, 32);
            if (half == 0 || half > (older ? 16u : 24u)) return std::nullopt;
            p.type = "raid10";
            p.childType = "mirror";
            p.chunk = w(r, 12);
            uint32_t size = w(r, 8) / half;
            for (uint32_t j = 0; j < half; ++j)
                p.groups.push_back(
                    {pair(r, 40 + 8 * j, size), pair(r, (older ? 296 : 232) + 8 * j, size)});
            return p;
        }
        case kVolumeOfMirrors: {
            uint32_t half = w(r, 24);
            // The older record carries the second halves from byte 416: only
            // the first pair arrives whole.
            if (half == 0 || half > (older ? 1u : 24u)) return std::nullopt;
            p.type = "volume_of_mirrors";
            p.childType = "mirror";
            for (uint32_t j = 0; j < half; ++j) {
                if (older) {
                    uint32_t size = w(r, 40);
                    p.groups.push_back({{w(r, 32), w(r, 36), size}, {w(r, 416), w(r, 420), size}});
                } else {
                    const size_t at = 32 + 16 * j;
                    uint32_t size = w(r, at + 4);
                    p.groups.push_back({{rd16(r + at), w(r, at + 8), size},
                                        {rd16(r + at + 2), w(r, at + 12), size}});
                }
            }
            return p;
        }
        case kRaid50: {
            uint32_t groups = rd16(r + 32), size = rd16(r + 34);
            if (older || size < 3 || groups < 2 || groups * size > 48) return std::nullopt;
            p.type = "raid50";
            p.childType = "raid5";
            p.chunk = w(r, 28);
            uint32_t each = w(r, 24) / ((size - 1) * groups);
            for (uint32_t g = 0; g < groups; ++g)
                p.groups.push_back(pairs(r, 40 + 8 * g * size, size, each));
            return p;
        }
        default:
            return std::nullopt;
    }
}

// Builds the plan into the description; false (and nothing changed) when the
// adapter cannot.
bool build(CtCommand& c, const Plan& p) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Json& a = c.f.adapter();
    if (p.number >= containerLimit(a) || m.container(p.number) != nullptr) return false;
    std::vector<Place> all;
    for (const auto& g : p.groups) all.insert(all.end(), g.begin(), g.end());
    if (all.empty() || !placesFit(m, all)) return false;
    std::set<uint32_t> taken{p.number}, uids;
    std::vector<uint32_t> hidden;
    if (p.childType != nullptr)
        for (size_t i = 0; i < p.groups.size(); ++i) {
            uint32_t n = hiddenNumber(m, a, taken);
            if (n == UINT32_MAX) return false;
            hidden.push_back(n);
        }
    Json& list = containersDoc(editDoc(c));
    auto add = [&](uint32_t number, const char* type, const std::vector<Place>* members,
                   int parent) {
        uint32_t uid = newUid(m, number, uids);
        uids.insert(uid);
        Json k{{"number", number}, {"type", type}, {"uid", uid}, {"chunk_sectors", p.chunk}};
        if (parent >= 0) k["parent"] = parent;
        if (members != nullptr) {
            k["members"] = Json::array();
            for (const Place& x : *members) k["members"].push_back(memberJson(x));
        }
        list.push_back(k);
    };
    if (p.childType == nullptr) {
        add(p.number, p.type, &p.groups[0], -1);
    } else {
        add(p.number, p.type, nullptr, -1);
        for (size_t i = 0; i < p.groups.size(); ++i)
            add(hidden[i], p.childType, &p.groups[i], static_cast<int>(p.number));
    }
    bumpConfigAge(c, m);
    return true;
}

void create(CtCommand& c, bool older) {
    std::optional<Plan> p = decode(c.in, older);
    c.reply = p && build(c, *p) ? kReplyCreated : kReplyRefused;
}

void createContainer(CtCommand& c) {
    // An adapter described with "old_create" knows only the older command.
    if (adapterField(c.f.adapter(), "info", "old_create", 0) != 0) {
        c.known = false;
        return;
    }
    create(c, false);
}

void createContainerOld(CtCommand& c) {
    create(c, true);
}

// A volume set or stripe set over member containers: p1 the new number;
// the request holds the member count, the chunk and the member numbers.
void createSet(CtCommand& c, const char* type, uint32_t ok) {
    c.reply = kReplySetRefused;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    uint32_t n = rd32(c.in), chunk = rd32(c.in + 4);
    if (n == 0 || n > 48 || c.p1 >= containerLimit(c.f.adapter()) || m.container(c.p1) != nullptr)
        return;
    std::vector<const Container*> members;
    for (uint32_t i = 0; i < n; ++i) {
        const Container* k = m.container(rd32(c.in + 8 + 4 * i));
        if (k == nullptr || k->parent >= 0 || k->members.empty()) return;
        for (const Container* seen : members)
            if (seen == k) return;
        members.push_back(k);
    }
    Json& list = containersDoc(editDoc(c));
    for (const Container* k : members) list[k->docIndex]["parent"] = c.p1;
    list.push_back(Json{{"number", c.p1},
                        {"type", type},
                        {"uid", newUid(m, c.p1)},
                        {"chunk_sectors", chunk != 0 ? chunk : 128}});
    bumpConfigAge(c, m);
    c.reply = ok;
}

void createVolumeSet(CtCommand& c) {
    createSet(c, "volume", kReplyVolumeSet);
}

void createStripeSet(CtCommand& c) {
    createSet(c, "stripe", kReplyStripeSet);
}

constexpr CtHandler kCreate[] = {
    {124, "CREATE_CONTAINER_OLD", createContainerOld},
    {171, "CREATE_VOLUME_SET", createVolumeSet},
    {172, "CREATE_STRIPE_SET", createStripeSet},
    {179, "CREATE_CONTAINER", createContainer},
};

}  // namespace

std::span<const CtHandler> createCommands() {
    return kCreate;
}

}  // namespace uboemu
