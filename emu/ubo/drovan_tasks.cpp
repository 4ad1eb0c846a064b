// The background tasks of a Drovan controller moving on with time: verify,
// rebuild and initialisation take their blocks at the pace the description
// gives, and end as the controller ends them.
#include <algorithm>

#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

namespace {

// Management-update completion codes.
constexpr int kRecreateCompleted = 17, kVerifyCompleted = 20, kZeroCompleted = 26;
constexpr uint32_t kArrayHealthy = 0;

// The rebuilt members become whole, in the array's own image and in the
// images on its drives.
void endRebuild(Json& adapter, Json& array) {
    Json& members = array["members"];
    for (size_t i = 0; i < members.size(); ++i) {
        if (str(members[i], "state") != "rebuilding") continue;
        members[i].erase("state");
        recordMemberState(adapter, array, i, kRecordGood);
    }
    array["status"] = kArrayHealthy;
}

void finish(Json& adapter, Json& array, int slot) {
    const int kind = taskKind(array["task"]);
    int code = kZeroCompleted;
    if (kind == kTaskRebuild) {
        endRebuild(adapter, array);
        code = kRecreateCompleted;
    } else if (kind == kTaskVerify) {
        code = kVerifyCompleted;
    }
    array.erase("task");
    postManagementEvent(adapter, logicalPath(slot), code);
}

}  // namespace

void advanceTasks(Json& adapter, int64_t nowMs, bool& changed) {
    if (!adapter.contains("arrays") || !adapter["arrays"].is_array()) return;
    // Most requests find no task running, and then nothing below would change.
    const Json& all = adapter["arrays"];
    if (std::none_of(all.begin(), all.end(), [](const Json& a) {
            auto t = a.is_object() ? a.find("task") : a.end();
            return t != a.end() && t->is_object();
        }))
        return;
    // The event list a finished task adds to exists before the walk holds
    // the array list: adding a member to the adapter moves its others.
    const bool hadEvents = adapter.contains("events");
    if (!hadEvents) adapter["events"] = Json::array();
    Json& arrays = adapter["arrays"];
    for (size_t i = 0; i < arrays.size(); ++i) {
        Json& array = arrays[i];
        if (!array.contains("task") || !array["task"].is_object()) continue;
        Json& t = array["task"];
        const int64_t step = num(t, "step", 0), interval = num(t, "interval_ms", 1000);
        if (step <= 0 || interval <= 0) continue;
        const int64_t last = num(t, "last_ms", -1);
        if (last < 0 || last > nowMs) {
            t["last_ms"] = nowMs;
            changed = true;
            continue;
        }
        const int64_t ticks = (nowMs - last) / interval;
        if (ticks <= 0) continue;
        const int64_t total = num(t, "total", 0), done = num(t, "done", 0) + ticks * step;
        t["last_ms"] = last + ticks * interval;
        changed = true;
        if (done < total) {
            t["done"] = done;
            continue;
        }
        finish(adapter, array, slotOf(adapter, i));
    }
    if (!hadEvents && adapter["events"].empty()) adapter.erase("events");
}

}  // namespace drovanemu
