// The weekly timetable of background tasks (self-test, rebuild, verify).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// No real week minute reaches this value (the largest is 6 x 1440 + 1439 = 10079); toLocal and
// fromLocal pass it unchanged.
constexpr uint16_t kScheduleEmpty = 0xFFFF;  // start of an empty slot
// Slots are indexed 0 to 6, and each is its own controller parameter table.
constexpr int kScheduleSlots = 7;
// Passed to corvane_lock_driver when the whole schedule is written.
constexpr uint32_t kScheduleLockTimeoutMs = 5000;

// Starts are minutes of the week (day x 1440 + hour x 60 + minute, day 0 =
// Sunday); durations are hours.
struct ApiScheduleSlot {
    // Example: Tuesday 02:30 is 2 x 1440 + 2 x 60 + 30 = 3030. There is no self-test duration
    // because the entry is written as its start alone.
    uint16_t selftest_start;
    uint16_t rebuild_start;
    uint16_t rebuild_duration;
    uint16_t verify_start;
    uint16_t verify_duration;
};
struct ApiSchedule {
    ApiScheduleSlot slots[kScheduleSlots];
};
// Five uint16_t fields with no padding; the schedule is copied with memcpy as exactly these 70
// bytes.
static_assert(sizeof(ApiScheduleSlot) == 10 && sizeof(ApiSchedule) == 70);
static_assert(offsetof(ApiScheduleSlot, verify_start) == 6);

int32_t api_get_controller_schedule(ApiHandle controller, ApiSchedule* schedule);
int32_t api_set_controller_schedule(ApiHandle controller, const ApiSchedule* schedule);

int32_t api_get_controller_rebuild_task(ApiHandle controller, int32_t slot, uint16_t* start,
                                        uint16_t* duration);
int32_t api_get_controller_verify_task(ApiHandle controller, int32_t slot, uint16_t* start,
                                       uint16_t* duration);
int32_t api_get_controller_selftest_task(ApiHandle controller, int32_t slot, uint16_t* start);
int32_t api_set_controller_rebuild_task(ApiHandle controller, int32_t slot, int32_t start,
                                        int32_t duration);
int32_t api_set_controller_verify_task(ApiHandle controller, int32_t slot, int32_t start,
                                       int32_t duration);
int32_t api_set_controller_selftest_task(ApiHandle controller, int32_t slot, int32_t start);

int32_t api_get_controller_verify_start(ApiHandle controller, uint16_t* start);
int32_t api_set_controller_verify_start(ApiHandle controller, int32_t start);

int32_t api_get_controller_rebuild_schedule(ApiHandle controller, uint8_t* state);
int32_t api_get_controller_verify_schedule(ApiHandle controller, uint8_t* state);
int32_t api_enable_controller_rebuild_schedule(ApiHandle controller);
int32_t api_disable_controller_rebuild_schedule(ApiHandle controller);
int32_t api_enable_controller_verify_schedule(ApiHandle controller);
int32_t api_disable_controller_verify_schedule(ApiHandle controller);

}  // namespace vk
