/*
 * Reads and writes a controller's weekly timetable of self-test, rebuild and verify starts, the
 * rebuild and verify on/off switches, and a separate verify start. Each slot n has its own
 * parameter table holding three entries keyed by task id. readEntry and writeEntry move one entry,
 * and the whole-schedule calls loop over all seven slots. When isVm reports the driver as such,
 * starts are converted between controller and local week minutes in both directions, except the
 * empty marker. Every public call runs its work inside dispatch, with the family set it serves.
 */
#include "vk_cli/access/api/schedules.h"

#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/os_awareness.h"

namespace vk {

namespace {

// Holds the one-byte rebuild and verify switches (ids 3 and 4) and the two-byte verify start (id
// 11).
constexpr uint16_t kTaskTable = 0x840C;
// Base of the per-slot tables: slot n uses kSlotTable + n, so slot 3 uses 0x8413.
constexpr uint16_t kSlotTable = 0x8410;
// Entry ids inside a slot table. The self-test entry carries a start only; the other two carry a
// start and a duration.
constexpr uint16_t kSelftestId = 2;
constexpr uint16_t kRebuildId = 3;
constexpr uint16_t kVerifyId = 4;
// Values written to a task-table switch; off is 2, not 0.
constexpr uint8_t kScheduleOn = 1;
constexpr uint8_t kScheduleOff = 2;

// Only a driver report of exactly 1 turns on the week-minute conversion below.
bool isVm(ApiHandle h) {
    return os_is_vm_driver(controllerOf(h)) == 1;
}

// kScheduleEmpty passes through unconverted, so an empty slot stays recognisable after the shift;
// every other start goes through the OS conversion.
uint16_t toLocal(bool vm, uint16_t start) {
    return (vm && start != kScheduleEmpty) ? uint16_t(os_week_minutes_to_local(start)) : start;
}
uint16_t fromLocal(bool vm, uint16_t start) {
    return (vm && start != kScheduleEmpty) ? uint16_t(os_week_minutes_from_local(start)) : start;
}

// Callers check the slot first, through slotValid or through the fixed loop bound, so the table
// stays among the seven slot tables.
uint16_t slotTable(int32_t slot) {
    return uint16_t(kSlotTable + slot);
}
bool slotValid(int32_t slot) {
    return slot >= 0 && slot < kScheduleSlots;
}

// A window {start, duration} or a self-test start of one slot, controller time.
int32_t readEntry(ApiHandle h, int32_t slot, uint16_t id, uint16_t* start, uint16_t* duration) {
    // Zeroed so that bytes a 2-byte read leaves untouched read back as 0.
    uint8_t v[4] = {};
    // Self-test entries are 2 bytes on the wire and windows are 4 bytes, with the start at offset
    // 0 and the duration at offset 2.
    uint32_t wire = id == kSelftestId ? 2 : 4;
    if (corvane_get_param(controllerOf(h), v, sizeof v, slotTable(slot), id, wire) != 0) return -1;
    *start = uint16_t(get16(v));
    if (duration) *duration = uint16_t(get16(v + 2));
    return 0;
}

int32_t writeEntry(ApiHandle h, int32_t slot, uint16_t id, uint16_t start, uint16_t duration) {
    uint8_t v[4];
    put16(v, start);
    put16(v + 2, duration);
    // The duration is packed even for self-test, but only the first wire bytes are sent, so for
    // self-test it is dropped.
    uint32_t wire = id == kSelftestId ? 2 : 4;
    return corvane_set_param(controllerOf(h), v, wire, slotTable(slot), id, wire);
}

// Fills a local copy and copies it to out only after all 21 reads (7 slots x 3 entries) succeed,
// so out is untouched on failure.
int32_t corvaneGetSchedule(ApiHandle h, ApiSchedule* out) {
    bool vm = isVm(h);
    ApiSchedule s;
    std::memset(&s, 0, sizeof s);
    for (int32_t n = 0; n < kScheduleSlots; ++n) {
        ApiScheduleSlot& slot = s.slots[n];
        uint16_t start, duration;
        if (readEntry(h, n, kSelftestId, &start, nullptr) != 0) return -1;
        slot.selftest_start = toLocal(vm, start);
        if (readEntry(h, n, kRebuildId, &start, &duration) != 0) return -1;
        slot.rebuild_start = toLocal(vm, start);
        slot.rebuild_duration = duration;
        if (readEntry(h, n, kVerifyId, &start, &duration) != 0) return -1;
        slot.verify_start = toLocal(vm, start);
        slot.verify_duration = duration;
    }
    std::memcpy(out, &s, sizeof s);
    return 0;
}

// Writes self-test, rebuild and verify in that order and stops at the first failure; entries
// already written keep their new values.
int32_t writeSlot(ApiHandle h, bool vm, int32_t n, const ApiScheduleSlot& slot) {
    if (writeEntry(h, n, kSelftestId, fromLocal(vm, slot.selftest_start), 0) != 0) return -1;
    if (writeEntry(h, n, kRebuildId, fromLocal(vm, slot.rebuild_start), slot.rebuild_duration) != 0)
        return -1;
    return writeEntry(h, n, kVerifyId, fromLocal(vm, slot.verify_start), slot.verify_duration);
}

int32_t corvaneSetSchedule(ApiHandle h, const ApiSchedule* schedule) {
    ApiSchedule s;
    std::memcpy(&s, schedule, sizeof s);
    ApiHandle ctl = controllerOf(h);
    bool vm = isVm(ctl);
    // The caller's schedule is copied before the lock is taken. Every return after a successful
    // lock passes its result through corvane_unlock_after, and slots written before a failure stay
    // changed.
    if (corvane_lock_driver(ctl, kScheduleLockTimeoutMs) != 0) return -1;
    for (int32_t n = 0; n < kScheduleSlots; ++n)
        if (writeSlot(ctl, vm, n, s.slots[n]) != 0) return corvane_unlock_after(ctl, -1);
    return corvane_unlock_after(ctl, 0);
}

template <class Serve>
int32_t slotDispatch(ApiHandle h, int32_t slot, Serve&& serve) {
    // The slot is checked inside the dispatched callback, so it is checked only when dispatch runs
    // the callback; a bad slot gives kApiBadArgument.
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) {
        if (!slotValid(slot)) return err_api(kApiBadArgument);
        return serve();
    });
}

// Reads into locals, so *start and *duration change only when the read succeeds; duration may be
// null, as it is for self-test.
int32_t getTask(ApiHandle h, int32_t slot, uint16_t id, uint16_t* start, uint16_t* duration) {
    return slotDispatch(h, slot, [&] {
        uint16_t s, d;
        if (readEntry(h, slot, id, &s, duration ? &d : nullptr) != 0) return -1;
        *start = toLocal(isVm(h), s);
        if (duration) *duration = d;
        return 0;
    });
}

// start and duration are narrowed to 16 bits. A start of -1 becomes 0xFFFF, which is
// kScheduleEmpty; fromLocal passes it unconverted, so it marks the slot empty.
int32_t setTask(ApiHandle h, int32_t slot, uint16_t id, int32_t start, int32_t duration) {
    return slotDispatch(h, slot, [&] {
        return writeEntry(h, slot, id, fromLocal(isVm(h), uint16_t(start)), uint16_t(duration));
    });
}

// Reads the one-byte switch with this id from the task table; *state changes only when the read
// succeeds.
int32_t getSwitch(ApiHandle h, uint16_t id, uint8_t* state) {
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v = 0;
        if (corvane_get_param(controllerOf(h), &v, 1, kTaskTable, id, 1) != 0) return -1;
        *state = v;
        return 0;
    });
}

int32_t setSwitch(ApiHandle h, uint16_t id, uint8_t state) {
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) {
        return corvane_set_param(controllerOf(h), &state, 1, kTaskTable, id, 1);
    });
}

}  // namespace

int32_t api_get_controller_schedule(ApiHandle c, ApiSchedule* schedule) {
    return dispatch(c, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvaneGetSchedule(c, schedule); });
}
int32_t api_set_controller_schedule(ApiHandle c, const ApiSchedule* schedule) {
    return dispatch(c, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvaneSetSchedule(c, schedule); });
}

int32_t api_get_controller_rebuild_task(ApiHandle c, int32_t slot, uint16_t* start,
                                        uint16_t* duration) {
    return getTask(c, slot, kRebuildId, start, duration);
}
int32_t api_get_controller_verify_task(ApiHandle c, int32_t slot, uint16_t* start,
                                       uint16_t* duration) {
    return getTask(c, slot, kVerifyId, start, duration);
}
int32_t api_get_controller_selftest_task(ApiHandle c, int32_t slot, uint16_t* start) {
    return getTask(c, slot, kSelftestId, start, nullptr);
}
int32_t api_set_controller_rebuild_task(ApiHandle c, int32_t slot, int32_t start,
                                        int32_t duration) {
    return setTask(c, slot, kRebuildId, start, duration);
}
int32_t api_set_controller_verify_task(ApiHandle c, int32_t slot, int32_t start, int32_t duration) {
    return setTask(c, slot, kVerifyId, start, duration);
}
int32_t api_set_controller_selftest_task(ApiHandle c, int32_t slot, int32_t start) {
    return setTask(c, slot, kSelftestId, start, 0);
}

// Served for kFamErraltHalvane, not kFamCorvane like the slot calls. Parameter 11 of the task
// table holds one 2-byte start, and here the conversion applies to every value, with no
// empty-marker exception.
int32_t api_get_controller_verify_start(ApiHandle c, uint16_t* start) {
    return dispatch(c, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t v[2] = {};
        if (corvane_get_param(controllerOf(c), v, sizeof v, kTaskTable, 11, 2) != 0) return -1;
        uint16_t s = uint16_t(get16(v));
        *start = isVm(c) ? uint16_t(os_week_minutes_to_local(s)) : s;
        return 0;
    });
}
int32_t api_set_controller_verify_start(ApiHandle c, int32_t start) {
    return dispatch(c, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint16_t s = uint16_t(start);
        if (isVm(c)) s = uint16_t(os_week_minutes_from_local(s));
        uint8_t v[2];
        put16(v, s);
        return corvane_set_param(controllerOf(c), v, 2, kTaskTable, 11, 2);
    });
}

// Ids 3 and 4 select the rebuild and verify switches. The state is the raw byte: 1 after the
// enable calls below and 2 after the disable calls.
int32_t api_get_controller_rebuild_schedule(ApiHandle c, uint8_t* state) {
    return getSwitch(c, 3, state);
}
int32_t api_get_controller_verify_schedule(ApiHandle c, uint8_t* state) {
    return getSwitch(c, 4, state);
}
int32_t api_enable_controller_rebuild_schedule(ApiHandle c) {
    return setSwitch(c, 3, kScheduleOn);
}
int32_t api_disable_controller_rebuild_schedule(ApiHandle c) {
    return setSwitch(c, 3, kScheduleOff);
}
int32_t api_enable_controller_verify_schedule(ApiHandle c) {
    return setSwitch(c, 4, kScheduleOn);
}
int32_t api_disable_controller_verify_schedule(ApiHandle c) {
    return setSwitch(c, 4, kScheduleOff);
}

}  // namespace vk
