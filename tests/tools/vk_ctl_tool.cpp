// Test driver for the controller-wide library calls: events, battery,
// schedules, settings, host events, port detection and OS notification.
// Prints results, or the library's error text on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/host_event.h"
#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_awareness.h"
#include "vk_cli/access/os/os_seam.h"

using namespace vk;

namespace {

// Prints "error: " and the last error's text on standard output, and returns 1 for main to pass
// on.
int fail() {
    ApiErrorRecord r;
    api_get_last_error(&r);
    std::printf("error: %s\n", r.text);
    return 1;
}

long num(const char* s) {
    return std::strtol(s, nullptr, 0);
}

// The code prints as four hex digits, e.g. 0x0029.
void printEvent(const ApiEvent& e) {
    std::printf("%u %u 0x%04X sev %u: %s\n", e.sequence_id, e.time, e.code, e.severity, e.text);
}

// Walks the event log from its first or its last event. Each next lookup is keyed by the sequence
// id of the event just printed. The walk stops after printing an event whose code is 0, or after
// 300 events, so a log that never yields code 0 still ends, with status 0. A failing lookup ends
// with fail().
int events(ApiHandle c, bool backwards) {
    ApiEvent e;
    if ((backwards ? api_get_last_event(c, &e) : api_get_first_event(c, &e)) != 0) return fail();
    for (int i = 0; i < 300; ++i) {
        printEvent(e);
        if (e.code == 0) return 0;
        uint32_t seq = e.sequence_id;
        if ((backwards ? api_get_previous_event(c, seq, &e) : api_get_next_event(c, seq, &e)) != 0)
            return fail();
    }
    return 0;
}

// On a failed call, prints the error's text where the value would stand, so one failing reading
// does not stop the ones after it.
void show(const char* what, int32_t rc, long long value) {
    if (rc != 0) {
        ApiErrorRecord r;
        api_get_last_error(&r);
        std::printf("%s: %s\n", what, r.text);
    } else {
        std::printf("%s: %lld\n", what, value);
    }
}

// Each battery reading is tried and printed on its own, and a failed serial prints "-". The result
// is always 0, whatever failed.
int battery(ApiHandle c) {
    int32_t v = 0, rc;
    uint32_t w = 0;
    char t[64] = {};
    rc = api_get_bbu_online_state(c, &v);
    show("online", rc, v);
    rc = api_get_bbu_status_word(c, &w);
    show("status word", rc, w);
    rc = api_get_bbu_ready(c, &v);
    show("ready", rc, v);
    rc = api_get_bbu_voltage_status(c, &v);
    show("voltage", rc, v);
    rc = api_get_bbu_temperature(c, &v);
    show("temperature", rc, v);
    rc = api_get_bbu_backup_capacity(c, &v);
    show("capacity hours", rc, v);
    rc = api_get_bbu_status(c, &v);
    show("status", rc, v);
    rc = api_get_bbu_serial(c, t);
    std::printf("serial: %s\n", rc == 0 ? t : "-");
    return 0;
}

int schedule(ApiHandle c) {
    ApiSchedule s;
    if (api_get_controller_schedule(c, &s) != 0) return fail();
    for (int i = 0; i < kScheduleSlots; ++i) {
        const ApiScheduleSlot& x = s.slots[i];
        std::printf("slot %d: selftest %u rebuild %u/%u verify %u/%u\n", i, x.selftest_start,
                    x.rebuild_start, x.rebuild_duration, x.verify_start, x.verify_duration);
    }
    return 0;
}

// Pairs each label with its getter so the text and count queries share one loop. The first failing
// query ends the whole report with fail().
int info(ApiHandle c) {
    using Text = int32_t (*)(ApiHandle, char*);
    const std::pair<const char*, Text> texts[] = {
        {"model", api_get_controller_model},
        {"serial", api_get_controller_serial},
        {"firmware", api_get_controller_firmware_version},
        {"bios", api_get_controller_bios_version},
    };
    for (const auto& [label, get] : texts) {
        // A zeroed 64-byte buffer for each text, so a getter that writes nothing still prints as
        // empty.
        char text[64] = {};
        if (get(c, text) != 0) return fail();
        std::printf("%s: %s\n", label, text);
    }
    using Count = int32_t (*)(ApiHandle, int32_t*);
    const std::pair<const char*, Count> counts[] = {
        {"ports", api_get_controller_port_count},
        {"drives", api_get_controller_drive_count},
        {"units", api_get_controller_unit_count},
    };
    for (const auto& [label, get] : counts) {
        int32_t n = 0;
        if (get(c, &n) != 0) return fail();
        std::printf("%s: %d\n", label, n);
    }
    uint32_t memory = 0;
    if (api_get_controller_memory_size(c, &memory) != 0) return fail();
    std::printf("memory: %u\n", memory);
    std::vector<char> log(kControllerLogSize);
    if (api_get_controller_log(c, log.data()) != 0) return fail();
    // strnlen caps the print at the buffer's end if the log holds no terminator.
    std::printf("log: %.*s\n", static_cast<int>(strnlen(log.data(), log.size())), log.data());
    return 0;
}

// Exit status 2 marks bad arguments; 1 marks a library failure.
int usage() {
    std::fprintf(
        stderr,
        "usage: vk_ctl_tool info|events|events-back|battery|bbu-test|schedule CTL\n"
        "       vk_ctl_tool set-schedule CTL START HOURS   (rebuild window of every slot)\n"
        "       vk_ctl_tool rate CTL [N]   |  coercion CTL FACTOR\n"
        "       vk_ctl_tool post CTL SOURCE CODE TEXT [DETAIL]\n"
        "       vk_ctl_tool autodetect CTL on|off PORT...\n"
        "       vk_ctl_tool notify CTL UNIT ACTION\n"
        "       vk_ctl_tool week-to|week-from MINUTE  |  scsi-devices\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // The printf call runs for its output, and the comma gives 0 as the exit status.
    if (cmd == "week-to" && argc > 2)
        return std::printf("%d\n", os_week_minutes_to_local(int32_t(num(argv[2])))), 0;
    if (cmd == "scsi-devices") {  // what the kernel lists: the procfs text, or sysfs
        std::vector<std::string> names;
        std::string text;
        if (sys::readFile("/proc/scsi/scsi", text)) return std::printf("%s", text.c_str()), 0;
        // A failed directory read exits with 1 and prints no error text.
        if (sys::os().readDir("/sys/bus/scsi/devices", names) != 0) return 1;
        for (const std::string& n : names) std::printf("%s\n", n.c_str());
        return 0;
    }
    // Every command below needs a second argument: a controller, or for week-from a minute.
    if (argc < 3) return usage();
    // argv[2] is a minute here, not a controller, so this is checked before a handle is made.
    if (cmd == "week-from")
        return std::printf("%d\n", os_week_minutes_from_local(int32_t(num(argv[2])))), 0;
    ApiHandle c;
    if (api_make_controller_handle(uint8_t(num(argv[2])), &c) != 0) return fail();
    if (cmd == "events" || cmd == "events-back") return events(c, cmd == "events-back");
    if (cmd == "info") return info(c);
    if (cmd == "battery") return battery(c);
    if (cmd == "bbu-test") return api_start_bbu_test(c) != 0 ? fail() : 0;
    if (cmd == "schedule") return schedule(c);
    // Reads the schedule first, so that each slot keeps its selftest and verify fields. Only the
    // rebuild window is set, the same in every slot, before the schedule is written back. START 60
    // HOURS 4 gives rebuild 60/4 in each slot.
    if (cmd == "set-schedule" && argc == 5) {
        ApiSchedule s;
        if (api_get_controller_schedule(c, &s) != 0) return fail();
        for (ApiScheduleSlot& x : s.slots) {
            x.rebuild_start = uint16_t(num(argv[3]));
            x.rebuild_duration = uint16_t(num(argv[4]));
        }
        return api_set_controller_schedule(c, &s) != 0 ? fail() : 0;
    }
    // With N, sets the rate and then reads it back, so the printed rate is the one the controller
    // answers. Without N, it only reads.
    if (cmd == "rate") {
        int32_t rate = 0;
        if (argc > 3) {
            rate = int32_t(num(argv[3]));
            if (api_set_controller_rebuild_rate(c, &rate) != 0) return fail();
        }
        if (api_get_controller_rebuild_rate(c, &rate) != 0) return fail();
        std::printf("rebuild rate %d\n", rate);
        return 0;
    }
    if (cmd == "coercion" && argc == 4) {
        // The factor is set and then read back, so the print shows what took hold.
        if (api_set_controller_coercion_factor(c, uint32_t(num(argv[3]))) != 0) return fail();
        int32_t f = 0;
        if (api_get_controller_coercion_factor(c, &f) != 0) return fail();
        std::printf("coercion factor %d\n", f);
        return 0;
    }
    if (cmd == "post" && argc >= 6) {
        EventPostRecord e;
        // Zeroing leaves unset fields, and the bytes past the text and detail, at zero.
        std::memset(&e, 0, sizeof e);
        e.source = uint8_t(num(argv[3]));
        e.code = uint16_t(num(argv[4]));
        e.severity = 3;
        // Text longer than the field is cut to its size. It is copied without a terminator, and
        // its length goes in textLength. The detail is handled the same way.
        e.textLength = uint8_t(std::min<size_t>(std::strlen(argv[5]), sizeof e.text));
        std::memcpy(e.text, argv[5], e.textLength);
        if (argc > 6) {
            e.detailLength = uint8_t(std::min<size_t>(std::strlen(argv[6]), sizeof e.detail));
            std::memcpy(e.detail, argv[6], e.detailLength);
        }
        return api_post_controller_event(c, &e) != 0 ? fail() : 0;
    }
    if (cmd == "autodetect" && argc >= 5) {
        ApiHandleList128 ports;
        // Zeroing starts the count at 0. Each handle is made in place at the count's slot, and the
        // count then steps on.
        std::memset(&ports, 0, sizeof ports);
        // Takes at most 128 ports and ignores any beyond. A port whose handle fails ends the
        // command before detection is changed for any port.
        for (int i = 4; i < argc && ports.count < 128; ++i)
            if (api_make_port_handle(c.controller(), uint8_t(num(argv[i])),
                                     &ports.handles[ports.count++]) != 0)
                return fail();
        // Any word other than "on" turns detection off.
        bool on = std::string(argv[3]) == "on";
        int32_t rc =
            on ? api_enable_port_auto_detect(c, &ports) : api_disable_port_auto_detect(c, &ports);
        return rc != 0 ? fail() : 0;
    }
    if (cmd == "notify" && argc == 5) {
        ApiHandle unit;
        if (api_make_unit_handle(c.controller(), 0xFF, uint8_t(num(argv[3])), 0xFF, 0xFF, &unit) !=
            0)
            return fail();
        // ACTION passes to os_notify_unit_change unchanged, as one byte.
        return os_notify_unit_change(c, unit, uint8_t(num(argv[4]))) != 0 ? fail() : 0;
    }
    // Unknown commands, and known ones with the wrong count of arguments, end here.
    return usage();
}
