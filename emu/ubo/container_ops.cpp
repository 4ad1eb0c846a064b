// The firmware's operations on existing containers: destroy, move, add a
// level and promote, grow a volume, lock and read-only, zero and clear,
// label, mirror, unmirror and split, scrub (a job whose progress the
// adapter reports), the I/O delay, the user flags and the small
// acknowledgements. Each decodes its parameters, refuses what the adapter
// would refuse without touching the description, and otherwise edits the
// description, from which every partition entry derives.
#include <algorithm>
#include <cstring>
#include <string>

#include "emu/ubo/container_edit.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr uint32_t kByUid = 2;
constexpr uint32_t kMirrorType = 2, kRaid5Type = 4;
constexpr size_t kNameBytes = 16;

const Container* byNumber(const ConfigModel& m, uint32_t n) {
    return m.container(n);
}

Json& entry(CtCommand& c, const Container& k) {
    return containersDoc(editDoc(c))[k.docIndex];
}

// A locked container refuses changes with reply 3.
bool refusedLocked(CtCommand& c, const Container& k) {
    if (k.locked) c.reply = 3;
    return k.locked;
}

bool isKind(const Container& k, const char* name) {
    return std::string(k.kind->name) == name;
}

bool redundant(const ConfigModel& m, const Container& k) {
    if (!k.members.empty())
        return k.kind->partitionType == kMirrorType || k.kind->partitionType == kRaid5Type;
    if (k.children.empty()) return false;
    for (uint32_t n : k.children) {
        const Container* child = m.container(n);
        if (child == nullptr || !redundant(m, *child)) return false;
    }
    return true;
}

// Removes the containers at `indices` (any order) from the description.
void eraseEntries(Json& list, std::vector<size_t> indices) {
    std::sort(indices.rbegin(), indices.rend());
    for (size_t i : indices) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// DESTROY_CONTAINER: p1 the number (or the UID when p3 is 2), p2 forced.
// A multilevel container goes with its members. A snapshot shares its
// backing container's UID: by UID, the container that holds the storage is
// the one destroyed.
void destroy(CtCommand& c) {
    constexpr uint32_t kReplyDestroyed = 59;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = nullptr;
    for (const Container& x : m.containers)
        if ((c.p3 == kByUid ? x.uid == c.p1 : x.number == c.p1) &&
            (k == nullptr || std::string(k->kind->name) == "snapshot"))
            k = &x;
    if (k == nullptr || k->parent >= 0) return;
    if (c.p2 == 0 && refusedLocked(c, *k)) return;
    // A snapshot lives on its backing container: that goes with the snapshot.
    if (!isKind(*k, "snapshot") && backsLiveSnapshot(c.f.adapter(), k->number)) return;
    Json& d = editDoc(c);
    Json& list = containersDoc(d);
    // Its member containers go with it, down every level.
    std::vector<size_t> gone;
    std::vector<const Container*> going{k};
    while (!going.empty()) {
        const Container* x = going.back();
        going.pop_back();
        gone.push_back(x->docIndex);
        moveJobs(d, x->number, UINT32_MAX);
        for (uint32_t n : x->children)
            if (const Container* child = m.container(n)) going.push_back(child);
    }
    leaveHostDisk(list, k->docIndex);
    eraseEntries(list, gone);
    bumpConfigAge(c, m);
    c.reply = kReplyDestroyed;
}

void renumber(Json& d, const ConfigModel& m, const Container& k, uint32_t to) {
    Json& list = containersDoc(d);
    list[k.docIndex]["number"] = to;
    list[k.docIndex]["uid"] = k.uid;  // the UID stays with the container
    for (uint32_t n : k.children)
        if (const Container* child = m.container(n)) list[child->docIndex]["parent"] = to;
    // A snapshot on the container names where its backing container is now.
    for (Json& s : list)
        if (s.value("type", Json()) == "snapshot" && s.contains("snapshot") &&
            s["snapshot"].is_object() &&
            emucommon::numberOr(s["snapshot"], "backing", -1) == static_cast<int64_t>(k.number))
            s["snapshot"]["backing"] = to;
    moveJobs(d, k.number, to);
}

// MOVE_CONTAINER: p1 to the free number p2.
void move(CtCommand& c) {
    constexpr uint32_t kReplyMoved = 64, kReplyNoSource = 62, kReplyTaken = 63;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) {
        c.reply = kReplyNoSource;
        return;
    }
    if (refusedLocked(c, *k)) return;
    if (c.p2 >= containerLimit(c.f.adapter()) || m.container(c.p2) != nullptr) {
        c.reply = kReplyTaken;
        return;
    }
    Json& d = editDoc(c);
    leaveHostDisk(containersDoc(d), k->docIndex);
    renumber(d, m, *k, c.p2);
    bumpConfigAge(c, m);
    c.reply = kReplyMoved;
}

// ADD_LEVEL: the container becomes the one member of a volume set that
// takes its number; the member moves to a number the host cannot see.
void addLevel(CtCommand& c) {
    constexpr uint32_t kReplyAdded = 216;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || k->parent >= 0 || k->members.empty()) return;
    std::set<uint32_t> taken;
    uint32_t hidden = hiddenNumber(m, c.f.adapter(), taken);
    if (hidden == UINT32_MAX) return;
    Json& d = editDoc(c);
    renumber(d, m, *k, hidden);
    containersDoc(d)[k->docIndex]["parent"] = k->number;
    containersDoc(d).push_back(
        Json{{"number", k->number}, {"type", "volume"}, {"uid", newUid(m, k->number, {k->uid})}});
    bumpConfigAge(c, m);
    c.reply = kReplyAdded;
}

// PROMOTE: a multilevel container of one member gives way to that member.
void promote(CtCommand& c) {
    constexpr uint32_t kReplyPromoted = 186, kReplyNoContainer = 188, kReplyNotMultilevel = 189;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) {
        c.reply = kReplyNoContainer;
        return;
    }
    const Container* child = k->children.size() == 1 ? m.container(k->children[0]) : nullptr;
    if (child == nullptr) {
        c.reply = kReplyNotMultilevel;
        return;
    }
    Json& d = editDoc(c);
    Json& list = containersDoc(d);
    // The member takes the container's place, under the set above it if any.
    if (k->parent >= 0)
        list[child->docIndex]["parent"] = k->parent;
    else
        list[child->docIndex].erase("parent");
    renumber(d, m, *child, k->number);
    moveJobs(d, k->number, UINT32_MAX);
    eraseEntries(list, {k->docIndex});
    bumpConfigAge(c, m);
    c.reply = kReplyPromoted;
}

// VOLUME_ADD: p3 sectors of slice p2 join the volume p1.
void volumeAdd(CtCommand& c) {
    constexpr uint32_t kReplyAdded = 7;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || !isKind(*k, "volume") || k->members.empty()) return;
    if (refusedLocked(c, *k)) return;
    Place p{c.p2, freeStart(m, c.p2, c.p3), c.p3};
    if (p.start == 0 || !placesFit(m, {p})) return;
    entry(c, *k)["members"].push_back(memberJson(p));
    bumpConfigAge(c, m);
    c.reply = kReplyAdded;
}

// VOLUME_ADD2: the container p2 joins the multilevel volume set p1.
void volumeAdd2(CtCommand& c) {
    constexpr uint32_t kReplyAdded = 131, kReplyNotSecondary = 2;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* set = byNumber(m, c.p1);
    const Container* added = byNumber(m, c.p2);
    if (set == nullptr || !isKind(*set, "volume") || set->children.empty()) {
        c.reply = kReplyNotSecondary;
        return;
    }
    // A snapshot's storage is its backing container's: no set takes it.
    if (added == nullptr || added->parent >= 0 || added == set || isKind(*added, "snapshot"))
        return;
    // Nor does a set take the set it is a member of, at any level.
    for (const Container* up = set; up->parent >= 0;) {
        up = m.container(static_cast<uint32_t>(up->parent));
        if (up == nullptr) break;
        if (up == added) return;
    }
    entry(c, *added)["parent"] = set->number;
    bumpConfigAge(c, m);
    c.reply = kReplyAdded;
}

// A flag of the container (lock, read-only): `reply` once set.
template <const char* Key, bool Value, uint32_t Reply>
void setFlag(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) return;
    entry(c, *k)[Key] = Value;
    c.reply = Reply;
}
constexpr char kLockedKey[] = "locked", kReadOnlyKey[] = "read_only";

// ZERO_CONTAINER_SPACE: the start of the container (p2 64) or all of it.
void zeroSpace(CtCommand& c) {
    constexpr uint32_t kWhole = 0xFFFFFFFF, kReplyZeroed = 153, kReplyCleared = 159,
                       kReplyNoContainer = 154;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (byNumber(m, c.p1) == nullptr) {
        c.reply = c.p2 == kWhole ? 0 : kReplyNoContainer;
        return;
    }
    c.reply = c.p2 == kWhole ? kReplyCleared : kReplyZeroed;
}

// The label: 16 bytes, kept as text when they are plain characters.
void writeName(CtCommand& c) {
    constexpr uint32_t kReplyOk = 218;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) return;
    std::string text(reinterpret_cast<const char*>(c.in), kNameBytes);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    bool plain =
        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
    Json& e = entry(c, *k);
    if (plain) {
        e["label"] = text;
        e.erase("label_hex");
    } else {
        static const char* kHex = "0123456789abcdef";
        std::string hex;
        for (size_t i = 0; i < kNameBytes; ++i) {
            hex += kHex[c.in[i] >> 4];
            hex += kHex[c.in[i] & 15];
        }
        e["label_hex"] = hex;
        e.erase("label");
    }
    c.reply = kReplyOk;
}

void readName(CtCommand& c) {
    constexpr uint32_t kReplyOk = 218;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) return;
    const Json& e = c.f.adapter()["containers"][k->docIndex];
    c.result.assign(kNameBytes, 0);
    if (e.contains("label_hex") && e["label_hex"].is_string()) {
        std::string hex = e["label_hex"].get<std::string>();
        for (size_t i = 0; i < kNameBytes && 2 * i + 1 < hex.size(); ++i)
            c.result[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    } else if (e.contains("label") && e["label"].is_string()) {
        std::string t = e["label"].get<std::string>();
        std::memcpy(c.result.data(), t.data(), std::min(t.size(), kNameBytes));
    }
    c.reply = kReplyOk;
}

// GEN_MIRROR: a volume of one partition gains a copy on slice p2.
void genMirror(CtCommand& c) {
    constexpr uint32_t kReplyMirrored = 37;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || !isKind(*k, "volume") || k->members.size() != 1) return;
    if (refusedLocked(c, *k)) return;
    Place p{c.p2, freeStart(m, c.p2, k->members[0].size), k->members[0].size};
    if (p.start == 0 || !placesFit(m, {p})) return;
    Json& e = entry(c, *k);
    e["type"] = "mirror";
    e["members"].push_back(memberJson(p));
    startJob(c, editDoc(c), "mirror_create", k->number);
    bumpConfigAge(c, m);
    c.reply = kReplyMirrored;
}

// GEN_MIRROR2: each member of a multilevel container gains a copy; the
// request holds the container (16 bits), the count (16 bits) and one
// 32-bit slice per member from byte 4.
void genMirror2(CtCommand& c) {
    constexpr uint32_t kReplyMirrored = 37;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, rd16(c.in));
    uint32_t count = rd16(c.in + 2);
    if (k == nullptr || k->children.size() != count || count == 0 || count > 32) return;
    if (refusedLocked(c, *k)) return;
    std::vector<Place> places;
    for (uint32_t i = 0; i < count; ++i) {
        const Container* child = m.container(k->children[i]);
        if (child == nullptr || !isKind(*child, "volume") || child->members.size() != 1) return;
        uint32_t slice = rd32(c.in + 4 + 4 * i), size = child->members[0].size;
        ConfigModel with = m;  // earlier copies take their place first
        for (const Place& p : places) {
            Member x;
            x.slice = static_cast<int>(p.slice);
            x.start = p.start;
            x.size = p.size;
            with.containers[0].members.push_back(x);
        }
        places.push_back({slice, freeStart(with, slice, size), size});
        if (places.back().start == 0) return;
    }
    if (!placesFit(m, places)) return;
    Json& d = editDoc(c);
    for (uint32_t i = 0; i < count; ++i) {
        Json& e = containersDoc(d)[m.container(k->children[i])->docIndex];
        e["type"] = "mirror";
        e["members"].push_back(memberJson(places[i]));
        startJob(c, d, "mirror_create", k->children[i]);
    }
    bumpConfigAge(c, m);
    c.reply = kReplyMirrored;
}

// UNMIRROR: the mirror keeps its first half and becomes a volume.
void unmirror(CtCommand& c) {
    constexpr uint32_t kReplyUnmirrored = 89;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || !isKind(*k, "mirror") || k->members.size() != 2) return;
    if (refusedLocked(c, *k)) return;
    Json& e = entry(c, *k);
    e["type"] = "volume";
    e["members"].erase(1);
    bumpConfigAge(c, m);
    c.reply = kReplyUnmirrored;
}

// SPLIT: the mirror's second half becomes the volume p2.
void splitMirror(CtCommand& c) {
    constexpr uint32_t kReplySplit = 134;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || !isKind(*k, "mirror") || k->members.size() != 2 || k->parent >= 0) return;
    if (refusedLocked(c, *k)) return;
    if (c.p2 >= containerLimit(c.f.adapter()) || m.container(c.p2) != nullptr) return;
    Json& list = containersDoc(editDoc(c));
    Json half = list[k->docIndex]["members"][1];
    list[k->docIndex]["type"] = "volume";
    list[k->docIndex]["members"].erase(1);
    list.push_back(Json{{"number", c.p2},
                        {"type", "volume"},
                        {"uid", newUid(m, c.p2)},
                        {"members", Json::array({half})}});
    bumpConfigAge(c, m);
    c.reply = kReplySplit;
}

// SPLIT2: every mirror of a multilevel container splits; the second halves
// make a multilevel container of the same kind at p2.
void splitMultilevel(CtCommand& c) {
    constexpr uint32_t kReplySplit = 134;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || k->children.empty()) return;
    if (refusedLocked(c, *k)) return;
    if (c.p2 >= containerLimit(c.f.adapter()) || m.container(c.p2) != nullptr) return;
    std::set<uint32_t> taken{c.p2}, uids;
    std::vector<uint32_t> hidden;
    for (uint32_t n : k->children) {
        const Container* child = m.container(n);
        if (child == nullptr || !isKind(*child, "mirror") || child->members.size() != 2) return;
        hidden.push_back(hiddenNumber(m, c.f.adapter(), taken));
        if (hidden.back() == UINT32_MAX) return;
    }
    Json& list = containersDoc(editDoc(c));
    bool striped = k->kind->partitionType == 3;
    uint32_t parentUid = newUid(m, c.p2);
    uids.insert(parentUid);
    for (size_t i = 0; i < k->children.size(); ++i) {
        Json& e = list[m.container(k->children[i])->docIndex];
        Json half = e["members"][1];
        e["type"] = "volume";
        e["members"].erase(1);
        uint32_t uid = newUid(m, hidden[i], uids);
        uids.insert(uid);
        list.push_back(Json{{"number", hidden[i]},
                            {"type", "volume"},
                            {"uid", uid},
                            {"parent", c.p2},
                            {"members", Json::array({half})}});
    }
    list.push_back(Json{{"number", c.p2},
                        {"type", striped ? "stripe" : "volume"},
                        {"uid", parentUid},
                        {"chunk_sectors", k->chunk}});
    bumpConfigAge(c, m);
    c.reply = kReplySplit;
}

// SCRUB and its kin: a consistency check of a redundant container runs as
// a job of the adapter.
void scrub(CtCommand& c) {
    constexpr uint32_t kReplyStarted = 163, kReplyNotRedundant = 166, kReplyNoContainer = 168,
                       kReplyBusy = 176;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) {
        c.reply = kReplyNoContainer;
        return;
    }
    if (!redundant(m, *k)) {
        c.reply = kReplyNotRedundant;
        return;
    }
    // A set of member containers is checked as its members are built.
    const Container* built = k;
    if (k->members.empty() && !k->children.empty())
        if (const Container* first = m.container(k->children.front())) built = first;
    const char* job = built->kind->partitionType == kMirrorType ? "mirror_scrub" : "raid5_scrub";
    if (jobRunsOn(c.f.adapter(), k->number, job)) {
        c.reply = kReplyBusy;
        return;
    }
    startJob(c, editDoc(c), job, k->number);
    c.reply = kReplyStarted;
}

// A word of the container kept as it was set: the I/O delay (25, 58) and
// the user flags (106, 107).
void setDelay(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) {
        c.reply = 1;
        return;
    }
    entry(c, *k)["io_delay"] = c.p2;
    c.reply = 0;
}

uint32_t wordOf(CtCommand& c, const Container& k, const char* key) {
    const Json& e = c.f.adapter()["containers"][k.docIndex];
    return e.contains(key) ? static_cast<uint32_t>(emucommon::integer(e[key], key, 0, UINT32_MAX))
                           : 0;
}

void getDelay(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (const Container* k = byNumber(m, c.p1)) c.word3 = wordOf(c, *k, "io_delay");
}

void writeUserFlags(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) return;
    entry(c, *k)["user_flags"] = c.p2 & 0xFFFF;
    c.reply = 236;
}

void readUserFlags(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr) return;
    c.word3 = wordOf(c, *k, "user_flags");
    c.reply = 237;
}

// ENABLE_RAID5: a RAID-5 set's failed partitions are taken back.
void enableRaid5(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = byNumber(m, c.p1);
    if (k == nullptr || k->kind->partitionType != kRaid5Type || k->uid != c.p2) return;
    Json& e = entry(c, *k);
    for (Json& x : e["members"]) x.erase("failed");
    bumpConfigAge(c, m);
    c.reply = 287;
}

// Commands the adapter acknowledges for any container it has.
template <uint32_t Reply>
void acknowledge(CtCommand& c) {
    if (byNumber(*currentModel(c), c.p1) != nullptr) c.reply = Reply;
}

// RESTART_MORPH: a reconfiguration of the container that was stopped
// (suspended, terminated or failed) runs on from where it stood; 255 when
// none was interrupted.
void restartMorph(CtCommand& c) {
    constexpr uint32_t kReplyRestarted = 253, kReplyNothing = 255, kReplyNoContainer = 256;
    if (byNumber(*currentModel(c), c.p1) == nullptr) {
        c.reply = kReplyNoContainer;
        return;
    }
    c.reply = kReplyNothing;
    const Json& a = c.f.adapter();
    if (!a.contains("tasks") || !a["tasks"].is_array()) return;
    for (size_t i = 0; i < a["tasks"].size(); ++i) {
        const Json& t = a["tasks"][i];
        const std::string state = t.value("state", std::string("running"));
        if (t.value("job", std::string()) != "morph" || t.contains("device") ||
            emucommon::numberOr(t, "container", -1) != int64_t{c.p1} || state == "running" ||
            state == "finished")
            continue;
        Json& task = editDoc(c)["tasks"][i];
        task["state"] = "running";
        task.erase("last_ms");
        c.reply = kReplyRestarted;
        return;
    }
}

void pauseIo(CtCommand& c) {
    c.reply = 173;
}

void releaseIo(CtCommand& c) {
    c.reply = 174;
}

// The background verification of all containers: a job of the adapter.
bool verifying(const Json& a) {
    if (!a.contains("tasks") || !a["tasks"].is_array()) return false;
    for (const Json& t : a["tasks"]) {
        std::string state = t.value("state", std::string("running"));
        if (t.value("job", std::string()) == "container_verify" &&
            (state == "running" || state == "suspended"))
            return true;
    }
    return false;
}

void verifyStartStop(CtCommand& c) {
    constexpr uint32_t kReplyOk = 218, kReplyRunning = 194;
    bool running = verifying(c.f.adapter());
    if (c.p1 != 0 && running) {
        c.reply = kReplyRunning;
        return;
    }
    Json& d = editDoc(c);
    if (c.p1 != 0) {
        startJob(c, d, "container_verify", 0);
    } else if (d.contains("tasks") && d["tasks"].is_array()) {
        for (Json& t : d["tasks"])
            // A verification marked `stubborn` ignores the stop.
            if (t.value("job", std::string()) == "container_verify" && !t.value("stubborn", false))
                t["state"] = "terminated";
    }
    c.reply = kReplyOk;
}

void verifyActive(CtCommand& c) {
    c.word3 = verifying(c.f.adapter()) ? 1 : 0;
    c.reply = 218;
}

void setVerifyMode(CtCommand& c) {
    editDoc(c)["info"]["verify_mode"] = c.p1;
    c.reply = 0;
}

void getVerifyMode(CtCommand& c) {
    c.word3 = static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "verify_mode", 1));
    c.reply = 152;
}

constexpr CtHandler kOps[] = {
    {17, "DESTROY_CONTAINER", destroy},
    {21, "MOVE_CONTAINER", move},
    {24, "UNMIRROR", unmirror},
    {25, "MIRROR_DELAY", setDelay},
    {26, "GEN_MIRROR", genMirror},
    {27, "GEN_MIRROR2", genMirror2},
    {30, "SPLIT", splitMirror},
    {31, "SPLIT2", splitMultilevel},
    {44, "VOLUME_ADD", volumeAdd},
    {45, "VOLUME_ADD2", volumeAdd2},
    {49, "UNLOCK_CONTAINER", setFlag<kLockedKey, false, 13>},
    {50, "LOCK_CONTAINER", setFlag<kLockedKey, true, 11>},
    {51, "MAKE_READ_ONLY", setFlag<kReadOnlyKey, true, 141>},
    {52, "MAKE_READ_WRITE", setFlag<kReadOnlyKey, false, 141>},
    {58, "GET_DELAY", getDelay},
    {59, "ZERO_CONTAINER_SPACE", zeroSpace},
    {61, "SCRUB", scrub},
    {65, "PAUSE_IO", pauseIo},
    {66, "RELEASE_IO", releaseIo},
    {67, "SCRUB2", scrub},
    {71, "PROMOTE", promote},
    {98, "ADD_LEVEL", addLevel},
    {106, "WRITE_USER_FLAGS", writeUserFlags},
    {107, "READ_USER_FLAGS", readUserFlags},
    {120, "ENABLE_RAID5", enableRaid5},
    {130, "READ_NAME", readName},
    {131, "WRITE_NAME", writeName},
    {133, "LOCK_DRAINIO", acknowledge<308>},
    {134, "CONTAINER_OFFLINE", acknowledge<309>},
    {141, "SCRUB_NOFIX", scrub},
    {142, "SCRUB2_NOFIX", scrub},
    {143, "FLUSH", acknowledge<314>},
    {149, "RESTART_MORPH", restartMorph},
    {173, "CONTAINER_VERIFY", verifyStartStop},
    {175, "CONTAINER_VERIFY_ACTIVE", verifyActive},
    {205, "SET_VERIFY_MODE", setVerifyMode},
    {206, "GET_VERIFY_MODE", getVerifyMode},
};

}  // namespace

std::span<const CtHandler> containerOpCommands() {
    return kOps;
}

}  // namespace uboemu
