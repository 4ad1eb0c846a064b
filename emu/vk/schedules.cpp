/*
 * Compiles a controller's "schedule" object into a Schedule and answers parameter reads from it.
 * compileSchedule checks each field through the fields helpers, which throw with the field's path,
 * and fills the task settings and up to seven slot entries. weekMinute and window turn the
 * document's times into minutes of the week. scheduleParam serves table 0x840C from the task
 * settings and tables 0x8410..0x8416 from the slot of that number, and returns false for any table
 * or id it does not answer.
 */
#include "emu/vk/schedules.h"

#include <cstdio>
#include <cstring>

#include "emu/vk/field_reader.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

using namespace fields;

constexpr uint16_t kTaskTable = 0x840C, kFirstSlotTable = 0x8410;
constexpr int kSlots = 7;
constexpr int kMinutesPerWeek = 7 * 1440;

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A minute of the week: 0..10079, or "Sun 02:30".
uint16_t weekMinute(const Json& v, const std::string& where) {
    // Each day name is tried as a prefix, and the first that matches must be followed by H:MM. For
    // example, "Mon 01:05" gives 1*1440 + 60 + 5 = 1505.
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        for (int d = 0; d < 7; ++d) {
            int h = -1, m = -1, used = 0;
            if (s.compare(0, 3, kDays[d]) != 0) continue;
            // %n records how many characters the pattern used, so comparing it with the remaining
            // length rejects trailing text such as "Sun 02:30x".
            if (std::sscanf(s.c_str() + 3, " %d:%d%n", &h, &m, &used) == 2 &&
                s.size() == 3 + static_cast<size_t>(used) && h >= 0 && h < 24 && m >= 0 && m < 60)
                return static_cast<uint16_t>(d * 1440 + h * 60 + m);
            // A matching day with a bad time stops here, because fail throws, so later days are
            // never tried.
            fail(where, "expected a day and a time such as \"Sun 02:30\"");
        }
        // Text naming no day fails unless it starts with a digit. Such text, and any value that is
        // not a string, goes on to integer() with the week's range.
        if (s.empty() || s[0] < '0' || s[0] > '9')
            fail(where, "expected a minute of the week or a text such as \"Sun 02:30\"");
    }
    return static_cast<uint16_t>(integer(v, where, 0, kMinutesPerWeek - 1));
}

uint8_t scheduleSwitch(const Json& obj, const char* key, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v) return 2;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 2;
    return static_cast<uint8_t>(integer(*v, at(where, key), 0, 255));
}

std::optional<uint8_t> rateByte(const Json& obj, const char* key, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v) return std::nullopt;
    // Rates 1..5 map linearly to bytes: 1 gives 220, 3 gives 120 and 5 gives 20. An absent rate
    // stays unset, and scheduleParam then answers false for its id.
    return static_cast<uint8_t>(270 - 50 * integer(*v, at(where, key), 1, 5));
}

ScheduleWindow window(const Json& slot, const char* key, const std::string& where) {
    ScheduleWindow out;
    const Json* v = member(slot, key);
    // An absent window keeps start kNoStart and zero minutes.
    if (!v) return out;
    std::string w = at(where, key);
    if (!v->is_object() || !member(*v, "start")) fail(w, "expected {\"start\": ..., \"hours\": n}");
    // start is required. hours defaults to 1 and is capped at 1092, so 60 * 1092 = 65520 still
    // fits the 16-bit minutes.
    out.start = weekMinute((*v)["start"], at(w, "start"));
    // Authors give whole hours; the firmware keeps the window in minutes.
    out.minutes = static_cast<uint16_t>(60 * integer(*v, "hours", w, 1, 1, 0xFFFF / 60));
    return out;
}

}  // namespace

Schedule compileSchedule(const Json& controller, const std::string& where) {
    Schedule s;
    const Json* sj = member(controller, "schedule");
    if (!sj) return s;
    std::string w = at(where, "schedule");
    if (!sj->is_object()) fail(w, "expected an object");
    s.rebuild = scheduleSwitch(*sj, "rebuild", w);
    s.verify = scheduleSwitch(*sj, "verify", w);
    // Without verify_start the value stays 0.
    if (const Json* v = member(*sj, "verify_start"))
        s.verifyStart = weekMinute(*v, at(w, "verify_start"));
    s.rebuildRate = rateByte(*sj, "rebuild_rate", w);
    s.verifyRate = rateByte(*sj, "verify_rate", w);
    const Json* slots = member(*sj, "slots");
    if (!slots) return s;
    std::string sw = at(w, "slots");
    if (!slots->is_array()) fail(sw, "expected an array");
    bool seen[kSlots] = {};
    for (size_t i = 0; i < slots->size(); ++i) {
        const Json& slot = (*slots)[i];
        std::string iw = at(sw, i);
        if (!slot.is_object()) fail(iw, "expected an object");
        // A slot without "slot" takes its array position, so [{"slot": 1}, {}] fails with "slot 1
        // twice". Slots never listed keep their defaults.
        int n = static_cast<int>(integer(slot, "slot", iw, static_cast<int64_t>(i), 0, kSlots - 1));
        if (seen[n]) fail(at(iw, "slot"), "slot " + std::to_string(n) + " twice");
        seen[n] = true;
        ScheduleSlot& out = s.slots[static_cast<size_t>(n)];
        if (const Json* v = member(slot, "selftest"))
            out.selftest = weekMinute(*v, at(iw, "selftest"));
        out.rebuild = window(slot, "rebuild", iw);
        out.verify = window(slot, "verify", iw);
    }
    return s;
}

bool scheduleParam(const Schedule& s, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    if (table == kTaskTable) {
        switch (id) {
            case 3:
                putUint(out, size, s.rebuild);
                return true;
            case 4:
                putUint(out, size, s.verify);
                return true;
            case 5:
                if (!s.rebuildRate) return false;
                putUint(out, size, *s.rebuildRate);
                return true;
            case 6:
                if (!s.verifyRate) return false;
                putUint(out, size, *s.verifyRate);
                return true;
            case 11:
                putUint(out, size, s.verifyStart);
                return true;
        }
        return false;
    }
    // Slot tables run from 0x8410 through 0x8416, one per slot index.
    if (table < kFirstSlotTable || table >= kFirstSlotTable + kSlots) return false;
    const ScheduleSlot& slot = s.slots[table - kFirstSlotTable];
    const ScheduleWindow* win = nullptr;
    switch (id) {
        case 2:
            putUint(out, size, slot.selftest);
            return true;
        case 3:
            win = &slot.rebuild;
            break;
        case 4:
            win = &slot.verify;
            break;
        default:
            return false;
    }
    // {u16 start, u16 minutes}
    uint8_t w[4];
    putU16(w, win->start);
    putU16(w + 2, win->minutes);
    // The output is zeroed first. A buffer wider than 4 bytes gets zeros after the window, and a
    // narrower one gets only the leading bytes.
    std::memset(out, 0, size);
    std::memcpy(out, w, size < 4 ? size : 4);
    return true;
}

}  // namespace vkemu
