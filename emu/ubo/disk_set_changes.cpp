// The firmware's disk-set changes (ClusterCommand sub-commands 3 to 6, 8 to
// 10 and 16 to 18): create and delete a set, add and remove a member, take,
// release and force ownership, update the label and attributes, attach and
// detach. A set lives on disks that both nodes of a cluster reach, so every
// adapter of the machine that shares a channel with this one sees the change
// too: its copy of the set and its own names for the member disks follow.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/config_model.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// The request's disk-set record starts this many bytes into the FIB data, after the sub-command
// word that `diskSetChange` reads.
constexpr size_t kChangePayload = 8;
// The status written back into word 0 of the FIB; only `kChangeOk` lets the change reach sharing
// adapters.
constexpr uint32_t kChangeOk = 1, kChangeNotFound = 7, kFwRefused = 9, kFwNotOwner = 12,
                   kFwNotAttached = 17;
enum : uint32_t {
    kChangeCreate = 3,
    kDelete = 4,
    kAddMember = 5,
    kRemoveMember = 6,
    kTake = 8,
    kChangeRelease = 9,
    kForce = 10,
    kUpdate = 16,
    kAttach = 17,
    kDetach = 18,
};
// The disk-set record of the requests.
constexpr size_t kStamp = 0, kCreator = 8, kLabel = 16, kLabelBytes = 32, kSequence = 48,
                 kOwner = 56, kCreated = 64, kAttributes = 72, kCookie = 120;
// A shared-channel id whose low byte is 255 marks a bus that no other adapter reaches. For
// example, 0x1FF is not shared, while 0x101 is.
constexpr uint32_t kNotShared = 255;

// JSON keeps the unsigned 64-bit stamps, creators and owners as signed numbers, so a value with
// its top bit set appears negative in the description.
Json number64(uint64_t v) {
    return Json(static_cast<int64_t>(v));
}

// Gives one id per bus, with the bus number as the index into `info.shared_channels`. An empty
// vector means the adapter names no shared channels.
std::vector<uint32_t> sharedIds(const Json& adapter) {
    std::vector<uint32_t> ids;
    if (auto i = adapter.find("info"); i != adapter.end() && i->is_object())
        if (auto s = i->find("shared_channels"); s != i->end() && s->is_array())
            for (const Json& v : *s) {
                int64_t id = 0;
                emucommon::wholeNumber(v, id);
                ids.push_back(static_cast<uint32_t>(id));
            }
    return ids;
}

// Replaces a missing or non-array `disk_sets` with an empty array, so callers can always index and
// push.
Json& setsOf(Json& adapter) {
    if (!adapter.contains("disk_sets") || !adapter["disk_sets"].is_array())
        adapter["disk_sets"] = Json::array();
    return adapter["disk_sets"];
}

// The sets keep the identity the model gave them, so that removing one does
// not move the default stamps of the others.
void pinIdentities(Json& adapter, const ConfigModel& m) {
    Json& sets = setsOf(adapter);
    // Only indices present in both the model and the description are pinned; extra JSON entries
    // keep what they have.
    for (size_t i = 0; i < m.sets.size() && i < sets.size(); ++i) {
        sets[i]["stamp"] = number64(m.sets[i].stamp);
        sets[i]["creator"] = number64(m.sets[i].creator);
    }
}

// Missing bus, target or lun fields count as 0. The first matching disk wins.
int findDisk(const Json& adapter, uint32_t bus, uint32_t target, uint32_t lun) {
    auto d = adapter.find("disks");
    if (d == adapter.end() || !d->is_array()) return -1;
    for (size_t i = 0; i < d->size(); ++i) {
        const Json& x = (*d)[i];
        if (emucommon::numberOr(x, "bus", 0) == bus &&
            emucommon::numberOr(x, "target", 0) == target &&
            emucommon::numberOr(x, "lun", 0) == lun)
            return static_cast<int>(i);
    }
    return -1;
}

// Disks in the removed set lose their `disk_set`, and disks in later sets move down one index to
// follow the shifted array. For example, removing set 1 turns `disk_set` 2 into 1.
void eraseSet(Json& adapter, int index) {
    Json& sets = setsOf(adapter);
    sets.erase(sets.begin() + index);
    if (!adapter.contains("disks")) return;
    for (Json& d : adapter["disks"]) {
        if (!d.contains("disk_set")) continue;
        auto s = static_cast<int>(emucommon::numberOr(d, "disk_set", -1));
        if (s == index)
            d.erase("disk_set");
        else if (s > index)
            d["disk_set"] = s - 1;
    }
}

// The fields of a set that every adapter sharing its disks keeps alike.
constexpr const char* kSharedFields[] = {"stamp",   "creator",  "label", "owner",
                                         "shared",  "attached", "spare", "os_managed",
                                         "created", "sequence"};

// Carries the set (or its removal) over to an adapter that shares a channel
// with this one: its copy of the record, and the disks that it reaches
// through the shared channels as members.
void mirrorTo(Json& own, int ownHost, const Json* set, uint64_t stamp, uint64_t creator, Json& peer,
              int peerHost) {
    std::vector<uint32_t> ownIds = sharedIds(own), peerIds = sharedIds(peer);
    // The peer's sets are pinned before any erasure so that removing one leaves the identities of
    // its other sets unchanged.
    ConfigModel pm = buildModel(peer, peerHost, "adapter");
    pinIdentities(peer, pm);
    int p = findSet(pm, stamp, creator);
    // A null set means the set is gone from this adapter, so the peer's copy is removed too, if it
    // has one.
    if (set == nullptr) {
        if (p >= 0) eraseSet(peer, p);
        return;
    }
    Json& sets = setsOf(peer);
    if (p < 0) {
        sets.push_back(Json::object());
        p = static_cast<int>(sets.size()) - 1;
    }
    // Only the fields in `kSharedFields` are copied. Anything else in the peer's record stays as
    // the peer had it.
    for (const char* k : kSharedFields)
        if (set->contains(k)) sets[static_cast<size_t>(p)][k] = (*set)[k];
    // All peer disks are cleared from the set first and then re-added from this adapter's members.
    // This way a member removed here also leaves the peer's copy.
    if (peer.contains("disks"))
        for (Json& d : peer["disks"])
            if (emucommon::numberOr(d, "disk_set", -1) == p) d.erase("disk_set");
    ConfigModel om = buildModel(own, ownHost, "adapter");
    int o = findSet(om, stamp, creator);
    // Each member slice on a shared bus is matched to the peer bus carrying the same shared id,
    // and the last matching peer bus wins. The peer disk at the same target and lun joins the set;
    // a member with no such disk on the peer is skipped.
    for (const Slice& s : om.slices) {
        if (s.diskSet != o || s.bus >= ownIds.size() || (ownIds[s.bus] & 0xFF) == kNotShared)
            continue;
        int bus = -1;
        for (size_t b = 0; b < peerIds.size(); ++b)
            if (peerIds[b] == ownIds[s.bus]) bus = static_cast<int>(b);
        int disk = bus < 0 ? -1 : findDisk(peer, static_cast<uint32_t>(bus), s.target, s.lun);
        if (disk >= 0) peer["disks"][static_cast<size_t>(disk)]["disk_set"] = p;
    }
}

bool sharesChannel(const Json& a, const Json& b) {
    for (uint32_t x : sharedIds(a))
        for (uint32_t y : sharedIds(b))
            if (x == y && (x & 0xFF) != kNotShared) return true;
    return false;
}

// Uses the stamp and creator from the request, not from the model. After a delete the set is no
// longer found here, so `set` is null and every sharing peer erases its copy.
void mirror(FibRequest& f, uint64_t stamp, uint64_t creator) {
    Json& own = f.req.sc.adapterDoc(f.req.adapter);
    ConfigModel m = buildModel(own, f.req.adapter.host, "adapter");
    int o = findSet(m, stamp, creator);
    const Json* set = o < 0 ? nullptr : &setsOf(own)[static_cast<size_t>(o)];
    for (const Adapter& a : f.req.sc.adapters()) {
        if (a.index == f.req.adapter.index) continue;
        Json& peer = f.req.sc.adapterDoc(a);
        if (sharesChannel(own, peer))
            mirrorTo(own, f.req.adapter.host, set, stamp, creator, peer, a.host);
    }
}

// The member disk the request names: its index in "disks", or -1.
int memberDisk(const Json& adapter, const uint8_t* p) {
    // The cookie packs the disk's address: bus in bits 7–12, target in bits 0–3 and lun in bits
    // 4–6. For example, 0xA3 gives bus 1, target 3 and lun 2.
    uint32_t cookie = rd32(p + kCookie);
    return findDisk(adapter, (cookie >> 7) & 0x3F, cookie & 0xF, (cookie >> 4) & 0x7);
}

uint32_t createDiskSet(FibRequest& f, Json& own, const ConfigModel& m, const uint8_t* p) {
    // A set whose stamp and creator already exist is refused rather than duplicated.
    if (findSet(m, rd64(p + kStamp), rd64(p + kCreator)) >= 0) return kFwRefused;
    int disk = memberDisk(own, p);
    if (disk < 0) return kChangeNotFound;
    Json& d = own["disks"][static_cast<size_t>(disk)];
    // A disk can belong to only one set.
    if (emucommon::numberOr(d, "disk_set", -1) >= 0) return kFwRefused;
    std::vector<uint32_t> ids = sharedIds(own);
    auto bus = static_cast<uint32_t>(emucommon::numberOr(d, "bus", 0));
    // The set counts as shared when the adapter lists no shared channels at all, or when the
    // disk's bus has an id not marked 255. A bus beyond the id list counts as not shared.
    bool shared = ids.empty() || (bus < ids.size() && (ids[bus] & 0xFF) != kNotShared);
    // The label is read up to its first NUL within 32 bytes. The sequence is at least 1. Attribute
    // bit 0 is read as spare and bit 1 as os_managed. A new set always starts detached.
    Json set = {
        {"stamp", number64(rd64(p + kStamp))},
        {"creator", number64(rd64(p + kCreator))},
        {"label", std::string(reinterpret_cast<const char*>(p + kLabel),
                              strnlen(reinterpret_cast<const char*>(p + kLabel), kLabelBytes))},
        {"owner", number64(rd64(p + kOwner))},
        {"created", number64(rd64(p + kCreated))},
        {"sequence", std::max<uint32_t>(1, rd32(p + kSequence))},
        {"spare", (rd32(p + kAttributes) & 1) != 0},
        {"os_managed", (rd32(p + kAttributes) & 2) != 0},
        {"shared", shared},
        {"attached", false}};
    setsOf(own).push_back(set);
    // The new set is last in the array, so its index is the size minus one.
    d["disk_set"] = setsOf(own).size() - 1;
    (void)f;
    return kChangeOk;
}

uint32_t change(FibRequest& f, uint32_t sub, const uint8_t* p) {
    Json& own = f.req.sc.adapterDoc(f.req.adapter);
    ConfigModel m = buildModel(own, f.req.adapter.host, "adapter");
    pinIdentities(own, m);
    if (sub == kChangeCreate) return createDiskSet(f, own, m, p);
    // Every other sub-command names an existing set by the stamp and creator at the start of the
    // record.
    int s = findSet(m, rd64(p + kStamp), rd64(p + kCreator));
    if (s < 0) return kChangeNotFound;
    Json& set = setsOf(own)[static_cast<size_t>(s)];
    const DiskSet& cur = m.sets[static_cast<size_t>(s)];
    uint64_t owner = rd64(p + kOwner);
    // A change of the record takes the sequence the request carries, and at
    // least the next one.
    auto raise = [&] { set["sequence"] = std::max(cur.sequence + 1, rd32(p + kSequence)); };
    switch (sub) {
        // Adding a member needs a disk that is in no set, and removing one needs a disk that is in
        // this set. Neither case changes the sequence.
        case kAddMember:
        case kRemoveMember: {
            int disk = memberDisk(own, p);
            if (disk < 0) return kChangeNotFound;
            Json& d = own["disks"][static_cast<size_t>(disk)];
            auto in = static_cast<int>(emucommon::numberOr(d, "disk_set", -1));
            if (sub == kAddMember) {
                if (in >= 0) return kFwRefused;
                d["disk_set"] = s;
            } else {
                if (in != s) return kChangeNotFound;
                d.erase("disk_set");
            }
            return kChangeOk;
        }
        case kDelete:
            // The request's owner must equal the current owner. When both are 0, an unowned set
            // can be deleted.
            if (owner != cur.owner) return kFwNotOwner;
            eraseSet(own, s);
            return kChangeOk;
        case kTake:
            // Taking ownership works only on a set with no owner.
            if (cur.owner != 0) return kFwNotOwner;
            set["owner"] = number64(owner);
            raise();
            return kChangeOk;
        case kChangeRelease:
        case kForce:
            // Release needs the current owner and leaves the set unowned. Force hands the set to
            // the requester whoever holds it.
            if (sub == kChangeRelease && owner != cur.owner) return kFwNotOwner;
            set["owner"] = number64(sub == kChangeRelease ? 0 : owner);
            set["attached"] = false;  // the node that held it lets go
            raise();
            return kChangeOk;
        case kUpdate:
            if (owner != cur.owner) return kFwNotOwner;
            set["label"] =
                std::string(reinterpret_cast<const char*>(p + kLabel),
                            strnlen(reinterpret_cast<const char*>(p + kLabel), kLabelBytes));
            set["spare"] = (rd32(p + kAttributes) & 1) != 0;
            set["os_managed"] = (rd32(p + kAttributes) & 2) != 0;
            raise();
            return kChangeOk;
        case kAttach:
        case kDetach:
            // Only the nonzero current owner may attach or detach. Detach also requires bit 0x20
            // in the model's state for the set.
            if (owner == 0 || owner != cur.owner) return kFwNotOwner;
            if (sub == kDetach && (cur.state & 0x20) == 0) return kFwNotAttached;
            set["attached"] = sub == kAttach;
            return kChangeOk;
        default:
            return kChangeNotFound;
    }
}

}  // namespace

// Returns the bus's shared-channel id, or 0 when the bus has no id or is marked not shared.
uint32_t sharedChannelOfBus(const Json& adapter, uint32_t bus) {
    std::vector<uint32_t> ids = sharedIds(adapter);
    if (bus >= ids.size() || (ids[bus] & 0xFF) == kNotShared) return 0;
    return ids[bus];
}

bool isDiskSetChange(uint32_t sub) {
    static constexpr uint32_t kChanges[] = {
        kChangeCreate,  kDelete, kAddMember, kRemoveMember, kTake,
        kChangeRelease, kForce,  kUpdate,    kAttach,       kDetach};
    return std::find(std::begin(kChanges), std::end(kChanges), sub) != std::end(kChanges);
}

bool diskSetChange(FibRequest& f) {
    uint32_t sub = f.word(0);
    // Returning false leaves other cluster sub-commands to another handler.
    if (!isDiskSetChange(sub)) return false;
    const uint8_t* p = f.data + kChangePayload;
    uint32_t status = change(f, sub, p);
    // Only a successful change reaches the sharing adapters and marks the request as having
    // changed the scenario. Any failure status is written back without touching the peers.
    if (status == kChangeOk) {
        mirror(f, rd64(p + kStamp), rd64(p + kCreator));
        f.req.changed = true;
    }
    f.setWord(0, status);
    return true;
}

}  // namespace uboemu
