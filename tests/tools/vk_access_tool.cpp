// Test driver for the access library: lists controllers, reads and writes
// controller parameters. Prints the library's error text on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

using namespace vk;

namespace {

// Reads the library's last error record and prints its text alone to standard error. It returns 1
// so that main can end with `return fail()` after any failing call.
int fail() {
    ApiErrorRecord r;
    api_get_last_error(&r);
    std::fprintf(stderr, "%s\n", r.text);
    return 1;
}

// Base 0 lets a number be written in any of C's forms: "0x2A", "052" and "42" all give 42. Text
// that is no number gives 0, and nothing reports it.
unsigned long num(const char* s) {
    return std::strtoul(s, nullptr, 0);
}

// Exit status 2 marks bad arguments, apart from 1 for a library failure.
int usage() {
    std::fprintf(stderr,
                 "usage: vk_access_tool list\n"
                 "       vk_access_tool get CTL TABLE ID SIZE\n"
                 "       vk_access_tool set CTL TABLE ID SIZE VALUE\n"
                 "       vk_access_tool srl CTL\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "list") {
        ApiHandleList16 list;
        if (api_get_controller_list(&list) != 0) return fail();
        std::printf("controllers: %d\n", list.count);
        for (int i = 0; i < list.count; ++i) {
            ApiHandle h = list.handles[i];
            // The result of the family query is not checked, so a failed query prints the -1 set
            // here.
            int32_t family = -1;
            api_get_controller_family(h, &family);
            char version[128] = {};
            api_get_driver_version(h, version);
            // Forcing the last byte to zero keeps printf inside the buffer even if the driver
            // version fills all 128 bytes.
            version[127] = '\0';
            std::printf("c%d %s family %d driver %s\n", h.controller(),
                        os_mgr_node_path(&os_mgr(), h), family, version);
        }
        return 0;
    }
    if (argc < 3) return usage();
    ApiHandle ctl;
    if (api_make_controller_handle(uint8_t(num(argv[2])), &ctl) != 0) return fail();
    if (cmd == "srl") {
        uint32_t srl;
        if (api_get_controller_firmware_srl(ctl, &srl) != 0) return fail();
        std::printf("%u\n", srl);
        return 0;
    }
    if (argc < 6) return usage();
    uint16_t table = uint16_t(num(argv[3])), id = uint16_t(num(argv[4]));
    uint32_t size = uint32_t(num(argv[5]));
    // Bounds SIZE to 1..8192 before the buffer is made. SIZE is then passed as both the buffer's
    // length and the parameter size.
    if (size == 0 || size > 8192) return usage();
    std::string buf(size, '\0');
    if (cmd == "get") {
        if (corvane_get_param(ctl, buf.data(), size, table, id, size) != 0) return fail();
        // Prints each byte as two hex digits, with a space between bytes and a newline after the
        // last: three bytes 0A 00 FF print "0A 00 FF".
        for (uint32_t i = 0; i < size; ++i)
            std::printf("%02X%s", uint8_t(buf[i]), i + 1 < size ? " " : "\n");
        return 0;
    }
    // "set" without VALUE falls through to usage.
    if (cmd == "set" && argc >= 7) {
        unsigned long long v = std::strtoull(argv[6], nullptr, 0);
        // Stores VALUE least significant byte first in the first min(SIZE, 8) bytes, and the rest
        // stay zero. SIZE 2 with 0x1234 gives bytes 34 12, and higher bits are dropped.
        for (uint32_t i = 0; i < size && i < 8; ++i) buf[i] = char(v >> (8 * i));
        if (corvane_set_param(ctl, buf.data(), size, table, id, size) != 0) return fail();
        return 0;
    }
    return usage();
}
