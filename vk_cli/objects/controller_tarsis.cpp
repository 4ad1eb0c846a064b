#include "vk_cli/objects/controller_tarsis.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "vk_cli/access/api/events.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/shell.h"

namespace {

// The forward listing reads at most this many entries; the reverse one
// keeps to the same bound so that a queue that never runs dry ends too.
constexpr int kMaxEvents = 1000;

enum { kNameColumn = 5, kDateColumn = 28, kSeverityColumn = 10 };

}  // namespace

ControllerTarsis::ControllerTarsis(const std::string& name, int number, vk::ApiHandle handle)
    : Controller(name, number, handle) {
    family = kFamily;
    bbu = new BBU(this);
}

std::string ControllerTarsis::getSeverityText(int severity) {
    static const char* const kTexts[] = {"ERROR", "WARNING", "INFO", "DEBUG"};  // 1..4
    return severity >= 1 && severity <= 4 ? kTexts[severity - 1] : "UNKNOWN";
}

void ControllerTarsis::printEventLine(const char* text, int severity) {
    // Events of this family carry no time: the date column holds "-".
    std::cout << Shell::padString(name, kNameColumn) << Shell::padText("-", kDateColumn)
              << Shell::padString(getSeverityText(severity), kSeverityColumn) << text << std::endl;
}

void ControllerTarsis::showAlarms() {
    // Everything is read first (an error prints nothing), then printed
    // newest first.
    std::vector<vk::ApiEvent> events;
    for (int i = 0; i < kMaxEvents; ++i) {
        vk::ApiEvent event;
        std::memset(&event, 0, sizeof event);
        if (vk::api_get_first_event(handle, &event) != 0) throwApiError();
        if (event.code == 0) break;
        events.push_back(event);
    }
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        printEventLine(deviceText(it->text, sizeof it->text).c_str(), it->severity);
    }
}

void ControllerTarsis::showAlarmsReverse() {
    for (int i = 0; i < kMaxEvents; ++i) {
        vk::ApiEvent event;
        std::memset(&event, 0, sizeof event);
        if (vk::api_get_first_event(handle, &event) != 0) throwApiError();
        if (event.code == 0) return;
        printEventLine(deviceText(event.text, sizeof event.text).c_str(), event.severity);
    }
}
