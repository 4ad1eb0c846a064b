// Load-time checks of an adapter's configuration beyond what deriving its
// model checks: the snapshots and the containers their data is on.
#include <string>

#include "emu/ubo/config_model.h"

namespace uboemu {

using namespace emucommon;

bool backsLiveSnapshot(const Json& adapter, uint32_t number) {
    const Json* cs = member(adapter, "containers");
    if (cs == nullptr || !cs->is_array()) return false;
    for (const Json& c : *cs) {
        if (!c.is_object() || c.value("type", Json()) != "snapshot" ||
            c.value("deleted", Json()) == true)
            continue;
        const Json* s = member(c, "snapshot");
        if (s != nullptr && numberOr(*s, "backing", -1) == static_cast<int64_t>(number))
            return true;
    }
    return false;
}

namespace {

// The container a snapshot's data is on (`key` "backing"), or the one it is
// a snapshot of ("source"); -1 for a container that is no snapshot or names
// none.
int64_t namedBy(const Json& cs, const Container& k, const char* key) {
    if (std::string(k.kind->name) != "snapshot") return -1;
    const Json* s = member(cs[k.docIndex], "snapshot");
    return s != nullptr ? numberOr(*s, key, -1) : -1;
}

// Fails when following `key` from snapshot k through snapshots comes back
// to k (a loop that does not pass k is reported at its own members).
void noLoop(const ConfigModel& m, const Json& cs, const Container& k, int64_t first,
            const char* key, const std::string& w, const char* what) {
    std::string chain = std::to_string(k.number) + " -> " + std::to_string(first);
    const Container* on = m.container(static_cast<uint32_t>(first));
    int64_t next = on != nullptr ? namedBy(cs, *on, key) : -1;
    for (size_t steps = 0; next >= 0 && steps < m.containers.size(); ++steps) {
        chain += " -> " + std::to_string(next);
        if (next == k.number) fail(at(w, key), std::string(what) + chain);
        on = m.container(static_cast<uint32_t>(next));
        next = on != nullptr ? namedBy(cs, *on, key) : -1;
    }
}

}  // namespace

void checkConfig(const Json& adapter, int host, const std::string& where) {
    checkSerial(adapter, where);
    const std::shared_ptr<const ConfigModel> m = sharedModel(adapter, host, where);
    // A snapshot's data is on its backing container: a snapshot without one
    // is no snapshot the adapter could hold, nor one whose data is on itself,
    // on its source, or on a snapshot whose data comes back to it.
    const Json& cs = arrayOrEmpty(adapter, "containers", where);
    for (const Container& k : m->containers) {
        const Json* s = member(cs[k.docIndex], "snapshot");
        if (std::string(k.kind->name) != "snapshot" || s == nullptr) continue;
        const std::string w = at(at(at(where, "containers"), k.docIndex), "snapshot");
        const int64_t source =
            member(*s, "source") ? integer(*s, "source", w, 0, 0, UINT32_MAX) : -1;
        if (source == k.number)
            fail(at(w, "source"),
                 "container " + std::to_string(k.number) + " is the snapshot itself");
        // Nor is it a snapshot of a snapshot of ... itself.
        if (source >= 0)
            noLoop(*m, cs, k, source, "source", w, "the sources come back to the snapshot: ");
        if (!member(*s, "backing")) continue;
        const auto number = static_cast<uint32_t>(integer(*s, "backing", w, 0, 0, UINT32_MAX));
        const Container* backing = m->container(number);
        const std::string named = "container " + std::to_string(number);
        if (backing == nullptr) fail(at(w, "backing"), "no " + named + " backs the snapshot");
        if (number == k.number) fail(at(w, "backing"), named + " is the snapshot itself");
        if (source == number) fail(at(w, "backing"), named + " is the snapshot's source as well");
        // A backing container that is a snapshot in turn must not lead back.
        noLoop(*m, cs, k, number, "backing", w,
               "the backing containers come back to the snapshot: ");
    }
    checkDescribed(adapter, where);
    checkSections(adapter, where);
}

}  // namespace uboemu
