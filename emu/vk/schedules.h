// The weekly task timetable and the background-task settings: tables 0x840C
// and 0x8410 + slot (slots 0..6) derived from the scenario's "schedule".
// Writes land in the parameter store like every other parameter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vkemu {

constexpr uint16_t kNoStart = 0xFFFF;

struct ScheduleWindow {
    uint16_t start = kNoStart;  // minute of the week, UTC
    uint16_t minutes = 0;       // length of the window; the firmware counts minutes
};

struct ScheduleSlot {
    uint16_t selftest = kNoStart;
    ScheduleWindow rebuild, verify;
};

struct Schedule {
    uint8_t rebuild = 2, verify = 2;                 // 0x840C/3 and /4: 1 enabled, 2 disabled
    uint16_t verifyStart = 0;                        // 0x840C/11
    std::optional<uint8_t> rebuildRate, verifyRate;  // rate bytes 0x840C/5 and /6
    std::array<ScheduleSlot, 7> slots;
};

// The "schedule" object of a controller's document. Times are minutes of the
// week (0..10079) or texts "Sun 02:30". Throws ScenarioError naming the field.
Schedule compileSchedule(const nlohmann::json& controller, const std::string& where);

bool scheduleParam(const Schedule& s, uint16_t table, uint16_t id, uint8_t* out, size_t size);

}  // namespace vkemu
