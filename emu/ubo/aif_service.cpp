// The adapter's event service: the AifRequest FIB (700) that lists, reads
// and controls jobs and broadcasts API reports, the jobs themselves, whose
// progress advances with the emulated clock, and the adapter events a
// scenario asks for. Events reach every event registration of the adapter.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// Job kinds as a scenario names them, with the firmware's description code
// and whether the job runs on a drive.
struct JobKind {
    const char* name;
    uint32_t description;
    bool onDrive;
};
constexpr JobKind kJobs[] = {
    {"device_zero", 2, true},        {"device_verify", 3, true},
    {"device_exercise", 4, true},    {"device_replace", 5, true},
    {"container_clear", 101, false}, {"container_copy", 102, false},
    {"mirror_create", 103, false},   {"mirror_scrub", 105, false},
    {"raid5_rebuild", 106, false},   {"raid5_scrub", 107, false},
    {"morph", 108, false},           {"mirror_rebuild", 110, false},
    {"format_ntfs", 300, false},     {"format_fat", 301, false},
    {"snapshot_update", 302, false}, {"container_verify", 400, false},
};

// Job states as the firmware reports them.
constexpr uint32_t kRunning = 102, kSuspended = 101, kFinished = 2, kTerminated = 3;
// Reply statuses of a job request.
constexpr uint32_t kDone = 1, kNoJob = 4, kAlreadyFinished = 5, kAlreadySuspended = 6,
                   kAlreadyRunning = 7;
constexpr uint32_t kAifEvent = 1, kAifJobProgress = 2, kAifApiReport = 3;
constexpr size_t kReportBytes = 36, kListEntryBytes = 16, kReportCarried = 60;

// A job named by its kind, or, without a "job", by the firmware's
// description code itself ("description": 303); such a job runs on a drive
// when the task names a "device".
std::optional<JobKind> jobKind(const Json& t) {
    auto job = t.find("job");
    if (job == t.end()) {
        const int64_t code = emucommon::numberOr(t, "description", -1);
        if (code < 0 || code > UINT32_MAX) return std::nullopt;
        return JobKind{"", static_cast<uint32_t>(code), t.contains("device")};
    }
    std::string name = job->is_string() ? job->get<std::string>() : "";
    for (const JobKind& k : kJobs)
        if (name == k.name) return k;
    return std::nullopt;
}

uint32_t num(const Json& t, const char* key, int64_t def) {
    if (!t.contains(key)) return static_cast<uint32_t>(def);
    return static_cast<uint32_t>(
        emucommon::integer(t[key], std::string("tasks[].") + key, 0, UINT32_MAX));
}

// A job's state by its name in the scenario.
struct NamedState {
    const char* name;
    uint32_t code;
};
constexpr NamedState kStates[] = {
    {"running", kRunning},   {"suspended", kSuspended},
    {"finished", kFinished}, {"terminated", kTerminated},
    {"failed", 4},
};

uint32_t stateCode(const Json& t) {
    std::string s =
        t.contains("state") && t["state"].is_string() ? t["state"].get<std::string>() : "running";
    for (const NamedState& n : kStates)
        if (s == n.name) return n.code;
    return kRunning;
}

bool ended(const Json& t) {
    uint32_t s = stateCode(t);
    return s != kRunning && s != kSuspended;
}

// An ended job the firmware still keeps in its table: listed and reported
// with its final state, as a job that has not ended is.
bool kept(const Json& t) {
    auto k = t.find("kept");
    return k != t.end() && k->is_boolean() && k->get<bool>();
}

uint32_t objectOf(const Json& t, const JobKind& k) {
    if (!k.onDrive) return num(t, "container", 0);
    const Json d = t.contains("device") ? t["device"] : Json::object();
    return (num(d, "bus", 0) & 63) << 7 | (num(d, "lun", 0) & 7) << 4 | (num(d, "target", 0) & 15);
}

void report(const Json& t, uint8_t* out) {
    const std::optional<JobKind> k = jobKind(t);
    std::memset(out, 0, kReportBytes);
    wr32(out + 0, num(t, "id", 0));
    wr32(out + 4, k ? k->description : num(t, "description", 0));
    wr32(out + 8, k ? objectOf(t, *k) : num(t, "object", 0));
    wr32(out + 16, stateCode(t));
    wr32(out + 20, num(t, "total", 100));
    wr32(out + 24, num(t, "done", 0));
    wr32(out + 28, num(t, "specific1", 0));
    wr32(out + 32, num(t, "specific2", 0));
}

Json* tasksOf(Scenario& sc, const Adapter& a) {
    Json& doc = sc.adapterDoc(a);
    if (!doc.contains("tasks") || !doc["tasks"].is_array()) return nullptr;
    return &doc["tasks"];
}

// An adapter-initiated FIB of `kind` whose data holds `n` bytes after the kind.
void post(int host, uint32_t kind, const uint8_t* data, size_t n) {
    uint8_t fib512[fib::kBytes] = {};
    uint16_t size = static_cast<uint16_t>(fib::kData + 8 + n);
    std::memcpy(fib512 + fib::kSize, &size, 2);
    fib512[fib::kStructType] = 1;
    wr32(fib512 + fib::kData, kind);
    std::memcpy(fib512 + fib::kData + 8, data, n);
    postAdapterEvent(host, fib512);
}

void postReports(int host, const std::vector<uint8_t>& reports) {
    if (!reports.empty()) post(host, kAifJobProgress, reports.data(), reports.size());
}

// Moves every running job on by its step per interval of emulated time; a
// job that reaches its total finishes. The changes go out as one
// job-progress event.
void advance(Scenario& sc, const Adapter& a, int64_t nowMs) {
    Json* tasks = tasksOf(sc, a);
    if (tasks == nullptr) return;
    std::vector<uint8_t> reports;
    bool changed = false;
    for (Json& t : *tasks) {
        if (stateCode(t) != kRunning) continue;
        int64_t interval = num(t, "interval_ms", 1000), last = t.value("last_ms", int64_t{-1});
        if (last < 0 || last > nowMs) {
            t["last_ms"] = nowMs;
            changed = true;
            continue;
        }
        int64_t ticks = interval > 0 ? (nowMs - last) / interval : 0;
        uint32_t step = num(t, "step", 0);
        if (ticks <= 0 || step == 0) continue;
        uint64_t total = num(t, "total", 100), done = num(t, "done", 0) + ticks * step;
        if (done >= total) {
            done = total;
            t["state"] = "finished";
        }
        t["done"] = done;
        t["last_ms"] = last + ticks * interval;
        changed = true;
        if (reports.size() + kReportBytes <= fib::kDataBytes - 8) {
            reports.resize(reports.size() + kReportBytes);
            report(t, reports.data() + reports.size() - kReportBytes);
        }
    }
    if (changed) Core::get().markDirty();
    postReports(a.host, reports);
}

// Adapter events by name, for scenario authors; a number names the type.
struct NamedEvent {
    const char* name;
    uint32_t type;
};
constexpr NamedEvent kNamedEvents[] = {
    {"config_change", 3},      {"paused", 9}, {"resumed", 10}, {"container_added", 15},
    {"container_deleted", 16},
};

// Delivers the events the scenario queued for the adapter, once an event
// registration is there to receive them (an event's `registrations`: once
// that many are open). Pausing and resuming also change what the adapter
// answers afterwards.
void deliverQueued(Scenario& sc, const Adapter& a) {
    Json& doc = sc.adapterDoc(a);
    if (!doc.contains("events") || !doc["events"].is_array() || doc["events"].empty()) return;
    const size_t open = adapterEventRegistrations(a.host);
    if (open == 0) return;
    Json queued = doc["events"];  // the loop below may add keys to `doc`
    Json held = Json::array();
    for (const Json& e : queued)
        if (num(e, "registrations", 1) > open) held.push_back(e);
    if (held.size() == queued.size()) return;
    doc["events"] = held;
    for (const Json& e : queued) {
        if (num(e, "registrations", 1) > open) continue;
        uint32_t type = num(e, "type", 0);
        if (e.contains("event") && e["event"].is_string())
            for (const NamedEvent& n : kNamedEvents)
                if (e["event"].get<std::string>() == n.name) type = n.type;
        if (type == 9 || type == 10) doc["info"]["paused"] = type == 9;
        uint8_t event[fib::kDataBytes - 8] = {};
        wr32(event, type);
        if (e.contains("params") && e["params"].is_array())
            for (size_t i = 0; i < e["params"].size() && 4 * (i + 2) <= sizeof event; ++i)
                wr32(event + 4 * (i + 1),
                     static_cast<uint32_t>(emucommon::word64(e["params"][i], "events[].params")));
        post(a.host, kAifEvent, event, sizeof event);
    }
    Core::get().markDirty();
}

// Fails unless the text at `key`, when given, is one of the `names`.
template <class Named>
void namedAs(const Json& obj, const char* key, const std::string& where, const Named& names) {
    const std::string given = emucommon::text(obj, key, where);
    if (!emucommon::member(obj, key)) return;
    std::string known;
    for (const auto& n : names) {
        if (given == n.name) return;
        known += std::string(known.empty() ? "" : ", ") + n.name;
    }
    emucommon::fail(emucommon::at(where, key), "expected one of " + known);
}

Json* findTask(Scenario& sc, const Adapter& a, uint32_t id) {
    Json* tasks = tasksOf(sc, a);
    if (tasks == nullptr) return nullptr;
    for (Json& t : *tasks)
        if (num(t, "id", 0) == id) return &t;
    return nullptr;
}

void reply(FibRequest& f, uint32_t status, size_t payload) {
    std::memset(f.data, 0, fib::kDataBytes);
    f.setWord(0, 0);
    f.setWord(1, status);
    uint16_t size = static_cast<uint16_t>(fib::kData + 8 + payload);
    std::memcpy(f.data - fib::kData + fib::kSize, &size, 2);
}

int jobList(FibRequest& f, uint32_t code, uint32_t object) {
    Json* tasks = tasksOf(f.req.sc, f.req.adapter);
    std::vector<uint8_t> out;
    size_t entry = code == 100 ? kListEntryBytes : kReportBytes;
    for (const Json& t : tasks ? *tasks : Json::array()) {
        const std::optional<JobKind> k = jobKind(t);
        // An ended job leaves the list, unless the firmware still keeps it.
        if (!k || (ended(t) && !kept(t))) continue;
        if (code == 101 && (k->onDrive || objectOf(t, *k) != object)) continue;
        if (code == 102 && (!k->onDrive || objectOf(t, *k) != object)) continue;
        if (out.size() + entry > fib::kDataBytes - 8) break;
        uint8_t r[kReportBytes];
        report(t, r);
        out.insert(out.end(), r, r + entry);
    }
    reply(f, kDone, out.size());
    if (!out.empty()) std::memcpy(f.data + 8, out.data(), out.size());
    return 0;
}

int jobControl(FibRequest& f, uint32_t code, uint32_t id) {
    Json* t = findTask(f.req.sc, f.req.adapter, id);
    uint32_t status = kDone;
    if (t == nullptr) {
        status = kNoJob;
    } else if (code == 103) {
        reply(f, ended(*t) && !kept(*t) ? kAlreadyFinished : kDone, kReportBytes);
        report(*t, f.data + 8);
        return 0;
    } else if (ended(*t)) {
        status = kAlreadyFinished;
    } else if (code == 104) {
        (*t)["state"] = "terminated";
        uint8_t r[kReportBytes];
        report(*t, r);
        post(f.req.adapter.host, kAifJobProgress, r, sizeof r);
    } else if (code == 105) {
        if (stateCode(*t) == kSuspended) status = kAlreadySuspended;
        (*t)["state"] = "suspended";
    } else {
        if (stateCode(*t) == kRunning) status = kAlreadyRunning;
        (*t)["state"] = "running";
    }
    if (status == kDone) Core::get().markDirty();
    reply(f, status, 0);
    return 0;
}

// API report: the class and the first 60 bytes of the body go to every
// registration of the adapter as an AIF of kind 3.
int apiReport(FibRequest& f) {
    uint8_t body[4 + kReportCarried];
    std::memcpy(body, f.data + 4, sizeof body);
    post(f.req.adapter.host, kAifApiReport, body, sizeof body);
    reply(f, kDone, 0);
    return 0;
}

}  // namespace

void checkTaskNames(const Json& task, const std::string& where) {
    namedAs(task, "job", where, kJobs);
    namedAs(task, "state", where, kStates);
}

void checkQueuedEvents(const Json& adapter, const std::string& where) {
    const Json& events = emucommon::arrayOrEmpty(adapter, "events", where);
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string w = emucommon::at(emucommon::at(where, "events"), i);
        const Json& e = events[i];
        if (!e.is_object()) emucommon::fail(w, "expected an object");
        emucommon::checkNumbers(e, w, {{"registrations", 0, UINT32_MAX}, {"type", 0, UINT32_MAX}});
        namedAs(e, "event", w, kNamedEvents);
        const Json& params = emucommon::arrayOrEmpty(e, "params", w);
        for (size_t k = 0; k < params.size(); ++k)
            emucommon::word64(params[k], emucommon::at(emucommon::at(w, "params"), k));
    }
}

int aifRequest(FibRequest& f) {
    advance(f.req.sc, f.req.adapter, f.req.nowMs);
    uint32_t code = f.word(0), parameter = f.word(1);
    switch (code) {
        case 100:
        case 101:
        case 102:
            return jobList(f, code, parameter);
        case 103:
        case 104:
        case 105:
        case 106:
            return jobControl(f, code, parameter);
        case 107:
            return apiReport(f);
        case 108:
        case 109: {
            // Two service requests the firmware acknowledges with one word,
            // the adapter's "service_replies" entry of the request code.
            const Json& doc = f.req.sc.adapterDoc(f.req.adapter);
            const std::string key = std::to_string(code);
            uint32_t word = 0;
            if (doc.contains("service_replies"))
                word = static_cast<uint32_t>(
                    emucommon::numberOr(doc["service_replies"], key.c_str(), 0));
            reply(f, kDone, 4);
            f.setWord(2, word);
            return 0;
        }
        case 110: {
            uint32_t id = f.word(1), op = f.word(2);
            Json* t = findTask(f.req.sc, f.req.adapter, id);
            bool ok = t != nullptr && !ended(*t) && op == 3;
            if (ok) {
                (*t)["state"] = "terminated";
                Core::get().markDirty();
            }
            reply(f, ok ? kDone : kNoJob, 0);
            return 0;
        }
        default:
            reply(f, 0, 0);
            f.setWord(0, 1);
            return 0;
    }
}

void adapterEventsDue(Request& r) {
    advance(r.sc, r.adapter, r.nowMs);
    deliverQueued(r.sc, r.adapter);
}

void postAdapterEventOfType(int host, uint32_t type) {
    uint8_t event[4] = {};
    wr32(event, type);
    post(host, kAifEvent, event, sizeof event);
}

}  // namespace uboemu
