/*
 * Edits the adapter's scenario document in answer to container commands, reading the configuration
 * model derived from that document. The first edit of a request goes through editDoc, which writes
 * each member's derived start into the document before marking it changed, so existing members
 * keep their sectors when the model is derived again. The rest are helpers for the command
 * handlers: finding and checking free sectors on slices, choosing hidden container numbers and
 * uids, leaving the host's disk keys behind, and starting, finding or moving jobs in "tasks".
 */
#include "emu/ubo/container_edit.h"

#include <algorithm>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// A new member may only go on a slice in this state, the Slice default.
constexpr uint32_t kSliceUsable = 6;

// The container a job runs on; -1 for a job on a drive.
int64_t jobContainer(const Json& t) {
    // A task that names a device runs on a drive even if it also names a container, so it matches
    // no container number.
    if (!t.contains("container") || t.contains("device")) return -1;
    return emucommon::integer(t["container"], "tasks[].container", 0, UINT32_MAX);
}

// Half-open ranges overlap when each starts before the other ends; for example 128+64 and 192+10
// do not overlap, because 192 < 192 fails.
bool overlaps(uint32_t a, uint32_t an, uint32_t b, uint32_t bn) {
    return a < b + bn && b < a + an;
}

}  // namespace

std::shared_ptr<const ConfigModel> currentModel(CtCommand& c) {
    return sharedModel(c.f.adapter(), c.f.req.adapter.host, "adapter");
}

// Members the document does not list are skipped, and a start already given is never overwritten.
void pinMemberStarts(Json& adapterDoc, const ConfigModel& m) {
    Json& list = containersDoc(adapterDoc);
    for (const Container& k : m.containers) {
        if (k.members.empty() || k.docIndex >= list.size()) continue;
        Json& ms = list[k.docIndex]["members"];
        for (size_t j = 0; j < k.members.size() && j < ms.size(); ++j)
            if (!ms[j].contains("start")) ms[j]["start"] = k.members[j].start;
    }
}

Json& editDoc(CtCommand& c) {
    Json& d = c.f.req.sc.adapterDoc(c.f.req.adapter);
    // Pinning happens only on the request's first edit, while the document still matches the model
    // derived from it.
    if (!c.f.req.changed) pinMemberStarts(d, *currentModel(c));
    c.f.req.changed = true;
    return d;
}

Json& containersDoc(Json& d) {
    if (!d.contains("containers") || !d["containers"].is_array()) d["containers"] = Json::array();
    return d["containers"];
}

void bumpConfigAge(CtCommand& c, const ConfigModel& m) {
    editDoc(c)["config_age"] = m.age + 1;
}

// Each place must lie within [128, usable+128) of an initialized, usable slice, and must overlap
// neither an existing member nor an earlier place in the same list.
bool placesFit(const ConfigModel& m, const std::vector<Place>& places) {
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        if (p.slice >= m.slices.size() || p.size == 0) return false;
        const Slice& s = m.slices[p.slice];
        if (!s.initialized || s.state != kSliceUsable) return false;
        if (p.start < kFirstUsableSector ||
            uint64_t{p.start} + p.size > uint64_t{s.usable} + kFirstUsableSector)
            return false;
        for (const Container& k : m.containers)
            for (const Member& x : k.members)
                if (x.slice == static_cast<int>(p.slice) &&
                    overlaps(p.start, p.size, x.start, x.size))
                    return false;
        for (size_t j = 0; j < i; ++j)
            if (places[j].slice == p.slice &&
                overlaps(p.start, p.size, places[j].start, places[j].size))
                return false;
    }
    return true;
}

// First fit after sorting the used ranges. For example, with usable 1000, used (128,100) and
// (300,50), and size 60: the cursor moves to 228, and 228+60 <= 300 stops the scan, giving 228. A
// result of 0 means no room, since it is below every usable start.
uint32_t freeStart(const ConfigModel& m, uint32_t slice, uint32_t size) {
    if (slice >= m.slices.size()) return 0;
    std::vector<std::pair<uint32_t, uint32_t>> used;
    for (const Container& k : m.containers)
        for (const Member& x : k.members)
            if (x.slice == static_cast<int>(slice)) used.push_back({x.start, x.size});
    std::sort(used.begin(), used.end());
    uint64_t cursor = kFirstUsableSector;
    const uint64_t end = uint64_t{m.slices[slice].usable} + kFirstUsableSector;
    for (auto [start, n] : used) {
        if (cursor + size <= start) break;
        cursor = std::max<uint64_t>(cursor, uint64_t{start} + n);
    }
    return cursor + size <= end ? static_cast<uint32_t>(cursor) : 0;
}

Json memberJson(const Place& p) {
    return Json{{"disk", p.slice}, {"start", p.start}, {"size", p.size}};
}

uint32_t containerLimit(const Json& a) {
    return static_cast<uint32_t>(adapterField(a, "info", "container_count", 64));
}

uint32_t hostVisible(const Json& a) {
    return static_cast<uint32_t>(adapterField(a, "info", "host_visible_containers", 24));
}

// Counts down from container_count-1 to host_visible_containers (63 to 24 with the defaults). It
// takes the first number that is neither in the model nor already taken, and records it;
// UINT32_MAX when none is left.
uint32_t hiddenNumber(const ConfigModel& m, const Json& a, std::set<uint32_t>& taken) {
    for (uint32_t n = containerLimit(a); n-- > hostVisible(a);)
        if (m.container(n) == nullptr && taken.insert(n).second) return n;
    return UINT32_MAX;
}

uint32_t newUid(const ConfigModel& m, uint32_t number, const std::set<uint32_t>& promised) {
    // For example, adapterId 2 and number 5 give 0x10205; a clash with a promised or existing uid
    // moves it to 0x10305.
    uint32_t uid = 0x10000 + m.adapterId * 256 + number;
    auto used = [&](uint32_t u) {
        if (promised.count(u) != 0) return true;
        for (const Container& k : m.containers)
            if (k.uid == u) return true;
        return false;
    };
    while (used(uid)) uid += 0x100;  // the low byte keeps the number
    return uid;
}

uint32_t numberOf(const Json& k) {
    return k.contains("number")
               ? static_cast<uint32_t>(emucommon::integer(k["number"], "number", 0, UINT32_MAX))
               : UINT32_MAX;
}

// The host-side keys move to a separate "left_behind" entry with the same number; when the host
// had deleted the disk they are dropped instead.
void leaveHostDisk(Json& containers, size_t index) {
    static constexpr const char* kHostKeys[] = {"disk", "target", "lun", "open", "deleted"};
    Json& k = containers[index];
    const bool gone = k.value("host_deleted", false);
    Json disk = {{"number", k["number"]}, {"left_behind", true}};
    for (const char* key : kHostKeys)
        if (k.contains(key)) {
            disk[key] = k[key];
            k.erase(key);
        }
    k.erase("host_deleted");
    if (gone) return;
    // An older disk the host kept at that number is replaced in its place:
    // the callers go on editing entries by their indices.
    for (size_t i = 0; i < containers.size(); ++i)
        if (containers[i].value("left_behind", false) &&
            containers[i]["number"] == disk["number"]) {
            containers[i] = disk;
            return;
        }
    containers.push_back(disk);
}

// Only entries with a type count as children.
std::vector<size_t> childIndices(const Json& containers, uint32_t number) {
    std::vector<size_t> out;
    for (size_t i = 0; i < containers.size(); ++i) {
        const Json& k = containers[i];
        if (k.contains("parent") && k.contains("type") &&
            emucommon::integer(k["parent"], "parent", -1, 255) == number)
            out.push_back(i);
    }
    return out;
}

void startJob(CtCommand& c, Json& d, const char* job, uint32_t container) {
    if (!d.contains("tasks") || !d["tasks"].is_array()) d["tasks"] = Json::array();
    // The new job's id is one above the largest id present.
    uint32_t id = 0;
    for (const Json& t : d["tasks"])
        if (t.contains("id"))
            id = std::max(id,
                          static_cast<uint32_t>(emucommon::integer(t["id"], "id", 0, UINT32_MAX)));
    uint32_t step = static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "job_step", 10));
    d["tasks"].push_back(Json{{"id", id + 1},
                              {"job", job},
                              {"container", container},
                              {"total", 100},
                              {"done", 0},
                              {"step", step},
                              {"interval_ms", 1000}});
}

bool jobRunsOn(const Json& a, uint32_t container, const char* job) {
    if (!a.contains("tasks") || !a["tasks"].is_array()) return false;
    for (const Json& t : a["tasks"]) {
        // A task without a state counts as running.
        std::string state = t.value("state", std::string("running"));
        if (t.value("job", std::string()) == job && jobContainer(t) == int64_t{container} &&
            (state == "running" || state == "suspended"))
            return true;
    }
    return false;
}

// A target of UINT32_MAX drops the container's jobs instead of moving them.
void moveJobs(Json& d, uint32_t from, uint32_t to) {
    if (!d.contains("tasks") || !d["tasks"].is_array()) return;
    Json kept = Json::array();
    for (Json& t : d["tasks"]) {
        bool mine = jobContainer(t) == int64_t{from};
        if (!mine) {
            kept.push_back(t);
        } else if (to != UINT32_MAX) {
            t["container"] = to;
            kept.push_back(t);
        }
    }
    d["tasks"] = kept;
}

}  // namespace uboemu
