// A disk that fails as a real one does. A disk with "fail_after": N serves N
// more FIBs to its adapter and fails before the next one. Every container
// partition on it fails (the container runs degraded, its member marked
// failed), the configuration age moves on, and the adapter sends a
// configuration-change event. A hot spare assigned to the container (or a
// global one) that holds no partition and is large enough takes over: the
// controller holds it (failover_busy) and runs a rebuild job at its job step;
// when the job has finished, the spare takes the failed member's place and is
// a spare no more.
#include "emu/ubo/disk_failure.h"

#include <stdexcept>
#include <string>

namespace uboemu {

namespace {

constexpr int64_t kDefaultJobStep = 10;

bool wholeNumber(const Json& obj, const char* key, int64_t& out) {
    return obj.is_object() && obj.contains(key) && emucommon::wholeNumber(obj[key], out);
}

Json& listOf(Json& adapter, const char* key) {
    if (!adapter.contains(key) || !adapter[key].is_array()) adapter[key] = Json::array();
    return adapter[key];
}

bool holdsPartition(const Json& containers, int64_t disk) {
    for (const Json& k : containers) {
        if (!k.is_object() || !k.contains("type") || !k.contains("members") ||
            !k["members"].is_array())
            continue;
        for (const Json& m : k["members"]) {
            int64_t d = -1;
            if (wholeNumber(m, "disk", d) && d == disk) return true;
        }
    }
    return false;
}

// A spare for container `number`: assigned to it first, then a global one.
int64_t spareFor(const Json& adapter, int64_t number, int64_t size) {
    const Json& disks = adapter["disks"];
    const Json& containers = adapter.contains("containers") && adapter["containers"].is_array()
                                 ? adapter["containers"]
                                 : Json::array();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < disks.size(); ++i) {
            const Json& d = disks[i];
            if (!d.is_object() || !d.contains("failover") || d.value("failover_busy", false) ||
                d.value("failed", false))
                continue;
            const Json& f = d["failover"];
            int64_t target = -1;
            bool fits = pass == 0 ? emucommon::wholeNumber(f, target) && target == number
                                  : f.is_string() && f.get<std::string>() == "global";
            int64_t capacity = 0;
            if (!fits || !wholeNumber(d, "capacity", capacity) || capacity < 128 ||
                capacity - 128 < size || holdsPartition(containers, static_cast<int64_t>(i)))
                continue;
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

void startRebuild(Json& adapter, const Json& container, size_t member, int64_t spare) {
    Json& tasks = listOf(adapter, "tasks");
    int64_t id = 0;
    for (const Json& t : tasks) {
        int64_t n = 0;
        if (wholeNumber(t, "id", n) && n > id) id = n;
    }
    int64_t step = kDefaultJobStep;
    if (adapter.contains("info")) wholeNumber(adapter["info"], "job_step", step);
    const std::string type = container.value("type", std::string());
    tasks.push_back(Json{{"id", id + 1},
                         {"job", type == "raid5" ? "raid5_rebuild" : "mirror_rebuild"},
                         {"container", container["number"]},
                         {"total", 100},
                         {"done", 0},
                         {"step", step},
                         {"interval_ms", 1000},
                         {"failover", {{"member", member}, {"disk", spare}}}});
    adapter["disks"][static_cast<size_t>(spare)]["failover_busy"] = true;
}

void failDisk(Json& adapter, int64_t disk) {
    adapter["disks"][static_cast<size_t>(disk)]["failed"] = true;
    // The lists a failure adds to exist before the walk holds the container
    // list: adding a member to the adapter moves its others.
    const bool hadTasks = adapter.contains("tasks");
    listOf(adapter, "tasks");
    listOf(adapter, "events");
    if (!adapter.contains("config_age")) adapter["config_age"] = 1;
    Json& containers = listOf(adapter, "containers");
    bool any = false;
    for (Json& k : containers) {
        if (!k.is_object() || !k.contains("type") || !k.contains("members") ||
            !k["members"].is_array())
            continue;
        const std::string type = k.value("type", std::string());
        const bool redundant = type == "raid5" || type == "mirror";
        for (size_t m = 0; m < k["members"].size(); ++m) {
            Json& member = k["members"][m];
            int64_t d = -1, size = 0;
            if (!wholeNumber(member, "disk", d) || d != disk) continue;
            member["failed"] = true;
            any = true;
            int64_t spare = -1;
            if (redundant && k.contains("number") && wholeNumber(member, "size", size))
                spare = spareFor(adapter, emucommon::numberOr(k, "number", -1), size);
            if (spare >= 0) startRebuild(adapter, k, m, spare);
        }
    }
    if (!hadTasks && adapter["tasks"].empty()) adapter.erase("tasks");
    if (!any) return;
    int64_t age = 1;
    wholeNumber(adapter, "config_age", age);
    adapter["config_age"] = age + 1;
    listOf(adapter, "events").push_back(Json{{"event", "config_change"}});
}

// A failover rebuild that finished: the spare is the member now.
bool settle(Json& adapter) {
    if (!adapter.contains("tasks") || !adapter["tasks"].is_array()) return false;
    bool changed = false;
    for (Json& t : adapter["tasks"]) {
        if (!t.is_object() || !t.contains("failover") || t.value("state", "") != "finished")
            continue;
        const Json f = t["failover"];
        t.erase("failover");
        changed = true;
        int64_t member = -1, spare = -1, number = -1;
        if (!wholeNumber(f, "member", member) || !wholeNumber(f, "disk", spare) ||
            !wholeNumber(t, "container", number) || !adapter.contains("containers"))
            continue;
        for (Json& k : adapter["containers"]) {
            int64_t n = -1;
            if (!wholeNumber(k, "number", n) || n != number || !k.contains("members") ||
                static_cast<size_t>(member) >= k["members"].size())
                continue;
            Json& m = k["members"][static_cast<size_t>(member)];
            m["disk"] = spare;
            m.erase("failed");
            m.erase("start");  // the spare's next free sector
        }
        if (static_cast<size_t>(spare) < adapter["disks"].size()) {
            adapter["disks"][static_cast<size_t>(spare)].erase("failover");
            adapter["disks"][static_cast<size_t>(spare)].erase("failover_busy");
        }
    }
    return changed;
}

// Whether nothing below can change the adapter: no task carries a failover
// to settle and no disk counts its requests. So it is for most requests.
bool nothingToWear(const Json& adapter) {
    auto tasks = adapter.find("tasks");
    if (tasks != adapter.end() && tasks->is_array())
        for (const Json& t : *tasks)
            if (t.is_object() && t.contains("failover")) return false;
    for (const Json& d : adapter["disks"])
        if (d.is_object() && d.contains("fail_after")) return false;
    return true;
}

bool wear(Json& adapter) {
    if (!adapter.is_object() || !adapter.contains("disks") || !adapter["disks"].is_array())
        return false;
    if (nothingToWear(adapter)) return false;
    bool changed = settle(adapter);
    for (size_t i = 0; i < adapter["disks"].size(); ++i) {
        Json& d = adapter["disks"][i];
        int64_t left = 0;
        if (!wholeNumber(d, "fail_after", left)) continue;  // a count that is no count never fires
        changed = true;
        if (left > 0) {
            d["fail_after"] = left - 1;
            continue;
        }
        d.erase("fail_after");
        failDisk(adapter, static_cast<int64_t>(i));
    }
    return changed;
}

}  // namespace

bool wearDisks(Json& adapter) {
    bool changed = false;
    try {
        changed = wear(adapter);
    } catch (const std::exception&) {
        // A description the failure cannot be read into stays as far as it got.
        changed = true;
    }
    return changed;
}

}  // namespace uboemu
