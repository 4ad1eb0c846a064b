// The numbers a log line shows, decoded from the handles of a logged
// operation. A handle of the wrong kind decodes as 0 and leaves the library's
// last-error record alone, so the caller still reads the operation's error.
#pragma once

#include <cstdint>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/shell/action_log.h"

namespace action_log_numbers {

inline int controllerNumber(vk::ApiHandle c) {
    uint8_t n = 0;
    vk::api_decode_controller_handle(c, &n);
    return n;
}

inline void unitNumbers(vk::ApiHandle u, int* controller, int* unit) {
    uint8_t c = 0, l3 = 0, n = 0, l1 = 0, l2 = 0;
    vk::api_decode_unit_handle(u, &c, &l3, &n, &l1, &l2);
    *controller = c;
    *unit = n;
}

inline void driveNumbers(vk::ApiHandle d, int* controller, int* drive) {
    uint8_t c = 0, n = 0;
    vk::api_decode_drive_handle(d, &c, &n);
    *controller = c;
    *drive = n;
}

// The handles a list holds, never more than its record has room for.
inline int listCount(const vk::ApiHandleList128* list) {
    if (list == nullptr || list->count < 0) return 0;
    const int capacity = static_cast<int>(vk::ApiHandleList128::capacity);
    return list->count > capacity ? capacity : list->count;
}

// The RAID type text of the type the library reports for a unit; a failed
// query leaves the type at -1, which reads as unknown.
inline std::string unitTypeText(vk::ApiHandle u) {
    uint32_t type = 0xFFFFFFFFu;
    vk::api_get_unit_type(u, &type);
    char text[ActionLog::kRaidTypeTextSize];
    ActionLog::raidTypeText(static_cast<int>(type), text);
    return text;
}

}  // namespace action_log_numbers
