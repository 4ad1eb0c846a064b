/*
 * Picks the first fault entry a request may take and counts it down in place. takeFault walks the
 * list in order and passes over entries of another type, thread or code, or with no count left. It
 * spends a skip where one remains, and returns a copy of the entry as it stood before its count
 * dropped. checkFaults checks each entry's fields up front.
 */
#include "emu/common/faults.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "emu/common/field_reads.h"

namespace emucommon {

namespace {

bool typeIn(const Json& entry, std::initializer_list<const char*> types) {
    const Json* t = member(entry, "type");
    if (!t || !t->is_string()) return false;
    for (const char* name : types)
        if (t->get_ref<const std::string&>() == name) return true;
    return false;
}

}  // namespace

bool threadMatches(const Json& entry) {
    const Json* t = member(entry, "thread");
    // Only the presence of thread is tested here; checkThread holds its value to "main". Such an
    // entry matches only when the thread id equals the process id, which holds for a Linux
    // process's first thread.
    return !t || ::syscall(SYS_gettid) == ::getpid();
}

void checkThread(const Json& entry, const std::string& where) {
    if (const Json* t = fieldValue(entry, "thread", where, FieldKind::Text, "expected \"main\"");
        t && (!t->is_string() || *t != "main"))
        fail(at(where, "thread"), "expected \"main\"");
}

std::optional<Json> takeFault(Json& faults, std::initializer_list<const char*> types,
                              const FaultQuery& query, FaultSpent& spent) {
    if (!faults.is_array()) return std::nullopt;
    for (Json& entry : faults) {
        if (!typeIn(entry, types) || !threadMatches(entry)) continue;
        // An entry with a code matches only a request offering that same code; a request without
        // one passes such entries over.
        if (const Json* c = member(entry, "code")) {
            if (!query.code || integer(*c, "code", 0, 0xFFFFFFFF) != *query.code) continue;
        }
        const Json* count = member(entry, "count");
        if (count && integer(*count, "count", 0, INT64_MAX) == 0) continue;  // spent
        // A skip lets this request pass this entry, and the walk goes on, so a later entry may
        // still fire. With skip 2 and count 1, the third matching request fires it and leaves
        // count at 0.
        if (int64_t skip = integer(entry, "skip", "skip", 0, 0, INT64_MAX); skip > 0) {
            entry["skip"] = skip - 1;
            spent.skip = true;
            continue;
        }
        Json fired = entry;
        if (count) {
            entry["count"] = integer(*count, "count", 0, INT64_MAX) - 1;
            spent.count = true;
        }
        return fired;
    }
    return std::nullopt;
}

void checkFaults(const Json& faults, const std::string& where,
                 std::initializer_list<const char*> types) {
    if (!faults.is_array()) fail(where, "expected an array");
    for (size_t i = 0; i < faults.size(); ++i) {
        std::string w = at(where, i);
        const Json& f = faults[i];
        if (!f.is_object()) fail(w, "expected an object");
        std::string known = "expected one of ";
        for (const char* t : types) known += std::string(t == *types.begin() ? "" : ", ") + t;
        fieldValue(f, "type", w, FieldKind::Text, known.c_str());
        if (!typeIn(f, types)) fail(at(w, "type"), known);
        integer(f, "code", w, 0, 0, 0xFFFFFFFF);
        integer(f, "count", w, 0, 0, INT64_MAX);
        integer(f, "skip", w, 0, 0, INT64_MAX);
        errnoField(f, "errno", w, 0);
        checkThread(f, w);
    }
}

}  // namespace emucommon
