// Texts of the weekly task schedule: a start is a minute of the week, 0 being
// Sunday 00:00; durations are minutes.
#pragma once

#include <cstdint>

namespace schedule {

constexpr int kMinutesPerDay = 1440;
constexpr int kMinutesPerHour = 60;
constexpr int kSlots = 7;
// A shown slot is empty above this start; an add takes only slots above
// kFreeAbove, so a start of exactly 10065 is shown as empty yet never reused.
constexpr uint16_t kEmptyAbove = 10064;
constexpr uint16_t kFreeAbove = 10065;
constexpr uint16_t kCleared = 0xFFFF;

inline int dayOf(int start) {
    return start / kMinutesPerDay;
}
inline int hourOf(int start) {
    return start % kMinutesPerDay / kMinutesPerHour;
}
inline int startOf(int day, int hour) {
    return day * kMinutesPerDay + hour * kMinutesPerHour;
}

// "Sun".."Sat"; a day number outside the week (a start the controller should
// not hold) reads "???".
inline const char* dayName(int day) {
    static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return day >= 0 && day < kSlots ? kNames[day] : "???";
}
inline const char* fullDayName(int day) {
    static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
    return day >= 0 && day < kSlots ? kNames[day] : "Unknown";
}

// The hour on a 12-hour clock: 12 for midnight and noon.
inline int hour12(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}
inline bool isAfternoon(int hour) {
    return hour >= 12;
}

}  // namespace schedule
