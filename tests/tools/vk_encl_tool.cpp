// Test driver for the enclosure functions of the access library: lists a
// controller's enclosures with their elements, changes an element, and dumps
// an SES page as hex (for an independent decoder). Prints the library's error
// text on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;

namespace {

// Fetches the library's last error record and prints its text on standard error. Every failing
// library call in this tool ends here, and the 1 it returns becomes the exit status.
int fail() {
    ApiErrorRecord r;
    api_get_last_error(&r);
    std::fprintf(stderr, "%s\n", r.text);
    return 1;
}

// Base 0 accepts "16", "0x10" and "020" (octal) alike. Text that is not a number gives 0. Callers
// cut the result to uint8_t, so "300" becomes 44.
unsigned long num(const char* s) {
    return std::strtoul(s, nullptr, 0);
}

int usage() {
    std::fprintf(stderr,
                 "usage: vk_encl_tool list CTL\n"
                 "       vk_encl_tool show CTL POS\n"
                 "       vk_encl_tool page CTL POS PAGE [LUN]\n"
                 "       vk_encl_tool supply CTL POS INDEX on|off\n"
                 "       vk_encl_tool alarm CTL POS INDEX mute|unmute|off|on TONE\n"
                 "       vk_encl_tool identify CTL POS SLOT on|off\n"
                 "       vk_encl_tool port-slot CTL PORT\n");
    // Status 2 marks a bad command line, apart from the 1 that fail() returns for a library error.
    return 2;
}

// The enclosure at a position, as the controller's enclosure list gives it.
bool find(uint8_t ctl, uint8_t pos, ApiHandle* out) {
    ApiHandle c;
    ApiHandleList16 list;
    if (api_make_controller_handle(ctl, &c) != 0 || api_get_enclosure_list(c, &list) != 0)
        return false;
    // An entry matches when handle byte 4 holds the position plus 64, the same offset that list()
    // subtracts when it prints "e%d". For example, position 2 matches the entry whose byte 4 is
    // 66.
    for (int i = 0; i < list.count; ++i)
        if (list.handles[i].b[4] == pos + 64) {
            *out = list.handles[i];
            return true;
        }
    // Reached only when no entry matches. main then calls fail(), which prints the last recorded
    // error.
    err_api(130);
    return false;
}

const char* onOff(int v) {
    return v ? "on" : "off";
}

int list(uint8_t ctl) {
    ApiHandle c;
    ApiHandleList16 l;
    if (api_make_controller_handle(ctl, &c) != 0 || api_get_enclosure_list(c, &l) != 0)
        return fail();
    std::printf("enclosures: %d\n", l.count);
    for (int i = 0; i < l.count; ++i) {
        ApiHandle h = l.handles[i];
        // Each buffer is zeroed and has one byte more than its text field, so 8, 16 and 4
        // characters stay terminated. The return codes below are ignored, so a field that cannot
        // be read prints as empty brackets.
        char vendor[9] = {}, product[17] = {}, rev[5] = {};
        api_get_enclosure_vendor(h, vendor);
        api_get_enclosure_product_id(h, product);
        api_get_enclosure_product_revision(h, rev);
        // The position is byte 4 minus 64. Byte 7 equal to 1 prints "ses", and any other value
        // prints "saf-te". Byte 6 prints as the lun mode.
        std::printf("e%d %s lun-mode %d [%s] [%s] [%s]\n", h.b[4] - 64,
                    h.b[7] == 1 ? "ses" : "saf-te", h.b[6], vendor, product, rev);
    }
    return 0;
}

int show(ApiHandle e) {
    uint32_t status = 0;
    if (api_get_enclosure_status(e, &status) != 0) return fail();
    std::printf("status %u\n", status);
    ApiHandleList16 fans, supplies, alarms, doors;
    ApiHandleList128 slots;
    ApiHandleList32 sensors;
    // All six lists must load before any element prints. If one fails, only the "status" line has
    // been written before the error text.
    if (api_get_fan_list(e, &fans) || api_get_power_supply_list(e, &supplies) ||
        api_get_alarm_list(e, &alarms) || api_get_door_list(e, &doors) ||
        api_get_slot_list(e, &slots) || api_get_temp_sensor_list(e, &sensors))
        return fail();
    for (int i = 0; i < slots.count; ++i) {
        uint32_t f = 0;
        uint8_t id = 0;
        ApiHandle port;
        if (api_get_slot_status(slots.handles[i], &f) ||
            api_get_slot_identify(slots.handles[i], &id))
            return fail();
        // The port number comes from byte 2 of the port handle. It is -1 when the call fails, and
        // a byte of 0xFF also prints as -1.
        int p = api_get_slot_port(slots.handles[i], &port) == 0 ? port.b[2] : -1;
        std::printf("slot%d flags 0x%X identify %s port %d\n", i, f, onOff(id), p == 0xFF ? -1 : p);
    }
    for (int i = 0; i < fans.count; ++i) {
        uint8_t s = 0;
        int32_t rpm = -1;
        if (api_get_fan_status(fans.handles[i], &s) != 0) return fail();
        // The return code is ignored, so the rpm keeps its -1 when the call leaves it unwritten.
        api_get_fan_rpm(fans.handles[i], &rpm);
        std::printf("fan%d status %d rpm %d\n", i, s, rpm);
    }
    for (int i = 0; i < sensors.count; ++i) {
        int32_t t = 0;
        if (api_get_temp_sensor_temperature(sensors.handles[i], &t) != 0) return fail();
        std::printf("sensor%d %d C\n", i, t);
    }
    for (int i = 0; i < supplies.count; ++i) {
        uint8_t s = 0;
        if (api_get_power_supply_status(supplies.handles[i], &s) != 0) return fail();
        std::printf("supply%d status %d\n", i, s);
    }
    for (int i = 0; i < doors.count; ++i) {
        int32_t s = 0;
        if (api_get_door_status(doors.handles[i], &s) != 0) return fail();
        std::printf("door%d status %d\n", i, s);
    }
    for (int i = 0; i < alarms.count; ++i) {
        uint32_t s = 0;
        if (api_get_alarm_status(alarms.handles[i], &s) != 0) return fail();
        uint8_t mute = 0;
        // A failed mute read is not fatal; the line just leaves out "muted".
        if (api_get_alarm_mute(alarms.handles[i], &mute) == 0)
            std::printf("alarm%d status %u muted %s\n", i, s, onOff(mute));
        else
            std::printf("alarm%d status %u\n", i, s);
    }
    return 0;
}

int page(ApiHandle e, uint8_t code, uint8_t lun) {
    uint8_t buf[kPageBufferSize];
    // The LUN goes into byte 5 of this copy of the handle. The caller's handle stays as it was.
    e.b[5] = lun;
    if (encl_ses_read_page(encl_cache(), e, code, buf, kPageBufferSize) != 0) return fail();
    // The page's own size field decides how many bytes are dumped. Sixteen go on each line, and
    // the last line always ends with a newline. For n = 20, bytes 0–15 fill the first line and
    // bytes 16–19 the second.
    int32_t n = encl_page_size(buf);
    for (int32_t i = 0; i < n; ++i)
        std::printf("%02x%s", buf[i], (i % 16 == 15 || i + 1 == n) ? "\n" : " ");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    // list and port-slot need only the controller number. Every later command also needs POS, so
    // it goes through find().
    uint8_t ctl = uint8_t(num(argv[2]));
    if (cmd == "list") return list(ctl);
    if (cmd == "port-slot" && argc == 4) {
        ApiHandle port, slot;
        if (api_make_port_handle(ctl, uint8_t(num(argv[3])), &port) != 0 ||
            api_get_port_slot(port, &slot) != 0)
            return fail();
        // The slot number comes from byte 2 of the slot handle, and the enclosure position is byte
        // 4 minus 64.
        std::printf("slot %d of e%d\n", slot.b[2], slot.b[4] - 64);
        return 0;
    }
    if (argc < 4) return usage();
    ApiHandle e;
    if (!find(ctl, uint8_t(num(argv[3])), &e)) return fail();
    if (cmd == "show") return show(e);
    if (cmd == "page" && argc >= 5)
        return page(e, uint8_t(num(argv[4])), argc > 5 ? uint8_t(num(argv[5])) : 0);
    // supply, alarm and identify all need CTL POS INDEX and a word. alarm on also needs a TONE.
    if (argc < 6) return usage();
    uint8_t index = uint8_t(num(argv[4]));
    std::string what = argv[5];
    ApiHandle h;
    if (cmd == "supply") {
        if (api_make_power_supply_handle(e, index, &h) != 0) return fail();
        // Any word other than "on" turns the supply off, so a typo such as "of" also switches it
        // off.
        int32_t rc = what == "on" ? api_set_power_supply_on(h) : api_set_power_supply_off(h);
        return rc == 0 ? 0 : fail();
    }
    if (cmd == "alarm") {
        if (api_make_alarm_handle(e, index, &h) != 0) return fail();
        // -2 marks an unknown word, or "on" without a TONE. It leads to the usage text instead of
        // the error text.
        int32_t rc = what == "mute"             ? api_mute_alarm(h)
                     : what == "unmute"         ? api_unmute_alarm(h)
                     : what == "off"            ? api_set_alarm_off(h)
                     : what == "on" && argc > 6 ? api_set_alarm_on(h, int32_t(num(argv[6])))
                                                : -2;
        if (rc == -2) return usage();
        return rc == 0 ? 0 : fail();
    }
    if (cmd == "identify") {
        if (api_make_slot_handle(e, index, &h) != 0) return fail();
        // Any word other than "on" clears the identify indication.
        return api_set_slot_identify(h, what == "on" ? 1 : 0) == 0 ? 0 : fail();
    }
    return usage();
}
