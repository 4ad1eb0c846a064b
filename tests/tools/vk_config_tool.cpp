// Test driver for configuration changes: creates, imports, deletes and
// exports units, adds and removes drives, rescans a controller, migrates,
// splits, verifies, rebuilds and flushes units, and lists the SCSI devices
// the kernel knows. Prints the library's error text on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/tool_errors.h"
#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_seam.h"

using namespace vk;

namespace {

// Prints the way the other tools do, through tool_errors.h: the error text alone, on standard
// output, with exit status 1.
int fail() {
    return vktool::printLastError();
}

long num(const char* s) {
    return std::strtol(s, nullptr, 0);
}

// Exit status 2 tells bad arguments apart from a library failure, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: vk_config_tool create CTL TYPE STRIPE AWARE PORT... [group=G] "
                 "[volumes=KB,KB...]\n"
                 "       vk_config_tool delete|export|remove-unit CTL UNIT AWARE\n"
                 "       vk_config_tool import CTL AWARE PORT...\n"
                 "       vk_config_tool add|remove CTL PORT\n"
                 "       vk_config_tool rescan CTL AWARE\n"
                 "       vk_config_tool migrate CTL UNIT TYPE STRIPE PORT...\n"
                 "       vk_config_tool split CTL UNIT AWARE\n"
                 "       vk_config_tool verify CTL UNIT start|stop\n"
                 "       vk_config_tool rebuild CTL UNIT IGNORE-ECC PORT...\n"
                 "       vk_config_tool flush CTL UNIT\n"
                 "       vk_config_tool os-devices\n");
    return 2;
}

// Builds the handle of unit `unit` on controller `ctl`. The other fields are fixed at 0xFF, and
// the call's result is not checked.
ApiHandle unitOf(uint8_t ctl, long unit) {
    ApiHandle h;
    api_make_unit_handle(ctl, 0xFF, uint8_t(unit), 0xFF, 0xFF, &h);
    return h;
}

// Makes a drive handle on `ctl` for each port number in [first, last). Arguments holding '=' are
// skipped, so group= and volumes= may stand anywhere among the ports. append advances the running
// count n, which becomes the list's count.
ApiHandleList128 drives(uint8_t ctl, char** first, char** last) {
    ApiHandleList128 l;
    l.clear();
    int32_t n = 0;
    for (char** a = first; a < last; ++a) {
        if (std::strchr(*a, '=')) continue;
        ApiHandle d;
        api_make_drive_handle(ctl, uint8_t(num(*a)), &d);
        l.append(d, n);
    }
    l.count = n;
    return l;
}

// Prints the label, then " u" and each handle's b[4] on one line, as in "imported u0 u2".
void printUnits(const char* label, const ApiHandleList128& list) {
    std::printf("%s", label);
    for (int32_t i = 0; i < list.count; ++i) std::printf(" u%d", list.handles[i].b[4]);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before the argc test below, because os-devices takes no controller.
    if (argc == 2 && std::string(argv[1]) == "os-devices") {
        std::vector<std::string> names;
        if (sys::os().readDir("/sys/bus/scsi/devices", names) != 0) return 1;
        for (const std::string& n : names) std::printf("%s\n", n.c_str());
        return 0;
    }
    // Every other command needs at least a command, a controller and one more argument. That is
    // also why add and remove can read argv[3] without a further test.
    if (argc < 4) return usage();
    std::string cmd = argv[1];
    uint8_t ctl = uint8_t(num(argv[2]));
    ApiHandle controller;
    // The result is not checked; only rescan uses this handle.
    api_make_controller_handle(ctl, &controller);
    if (cmd == "create" && argc >= 7) {
        int32_t group = 0;
        std::vector<uint64_t> volumes;
        // Options are read from argv[6] on, and the last group= wins. For volumes=, strtoull moves
        // p past each number and the step skips one comma: "volumes=100,200" gives 100 and 200.
        for (int i = 6; i < argc; ++i) {
            if (std::strncmp(argv[i], "group=", 6) == 0) group = int32_t(num(argv[i] + 6));
            if (std::strncmp(argv[i], "volumes=", 8) == 0)
                for (char* p = argv[i] + 8; *p; p += *p == ',')
                    volumes.push_back(std::strtoull(p, &p, 0));
        }
        ApiHandleList128 list = drives(ctl, argv + 6, argv + argc);
        ApiHandle unit;
        int32_t type = int32_t(num(argv[3])), stripe = int32_t(num(argv[4]));
        uint8_t aware = uint8_t(num(argv[5]));
        // Volumes given pick the call that takes them; otherwise the grouped call alone.
        int32_t rc =
            volumes.empty()
                ? api_create_unit_grouped(&list, type, stripe, aware, &unit, group)
                : api_create_unit_grouped_with_volumes(&list, type, stripe, aware, &unit, group,
                                                       volumes.data(), int32_t(volumes.size()));
        if (rc != 0) return fail();
        std::printf("created u%d\n", unit.b[4]);
        return 0;
    }
    if ((cmd == "delete" || cmd == "export" || cmd == "remove-unit") && argc >= 5) {
        ApiHandle unit = unitOf(ctl, num(argv[3]));
        uint8_t aware = uint8_t(num(argv[4]));
        // The three commands take the same UNIT AWARE arguments and differ only in the call.
        int32_t rc = cmd == "delete"   ? api_delete_unit(unit, aware)
                     : cmd == "export" ? api_export_unit(unit, aware)
                                       : api_remove_unit(unit, aware);
        return rc == 0 ? 0 : fail();
    }
    if (cmd == "import" && argc >= 5) {
        ApiHandleList128 list = drives(ctl, argv + 4, argv + argc), units;
        if (api_import_unit(&list, uint8_t(num(argv[3])), &units) != 0) return fail();
        printUnits("imported", units);
        return 0;
    }
    if (cmd == "add" || cmd == "remove") {
        ApiHandle port;
        api_make_port_handle(ctl, uint8_t(num(argv[3])), &port);
        if (cmd == "remove") return api_remove_drive(port) == 0 ? 0 : fail();
        ApiHandle drive;
        // An added port is reported as "added p" with the new drive handle's b[2].
        if (api_add_drive(port, &drive) != 0) return fail();
        std::printf("added p%d\n", drive.b[2]);
        return 0;
    }
    if (cmd == "rescan") {
        ApiHandleList128 units, free_drives;
        // argv[3] is AWARE here, not a unit. The found units and the free drives print on two
        // lines.
        if (api_rescan_controller(controller, uint8_t(num(argv[3])), &units, &free_drives) != 0)
            return fail();
        printUnits("units", units);
        std::printf("free");
        for (int32_t i = 0; i < free_drives.count; ++i)
            std::printf(" p%d", free_drives.handles[i].b[2]);
        std::printf("\n");
        return 0;
    }
    if (argc < 4) return usage();
    // Each command from here on takes UNIT from argv[3].
    ApiHandle unit = unitOf(ctl, num(argv[3]));
    if (cmd == "migrate" && argc >= 7) {
        ApiHandleList128 list = drives(ctl, argv + 6, argv + argc);
        // TYPE and STRIPE come from argv[4] and argv[5], and the ports from argv[6] on.
        if (api_migrate_unit(unit, &list, int32_t(num(argv[4])), int32_t(num(argv[5])), 1, 0) != 0)
            return fail();
        return 0;
    }
    if (cmd == "split" && argc >= 5) {
        ApiHandleList128 units;
        if (api_split_mirror(unit, uint8_t(num(argv[4])), &units) != 0) return fail();
        printUnits("new", units);
        return 0;
    }
    if (cmd == "verify" && argc >= 5) {
        // Any word other than "start" stops the verify.
        bool start = std::string(argv[4]) == "start";
        return (start ? api_start_unit_verify(unit) : api_stop_unit_verify(unit)) == 0 ? 0 : fail();
    }
    if (cmd == "rebuild" && argc >= 6) {
        // IGNORE-ECC is argv[4], and the ports follow from argv[5].
        ApiHandleList128 list = drives(ctl, argv + 5, argv + argc);
        return api_rebuild_unit(unit, &list, uint8_t(num(argv[4]))) == 0 ? 0 : fail();
    }
    if (cmd == "flush") return api_flush_unit_write_cache(unit) == 0 ? 0 : fail();
    // Unknown commands, and known ones with too few arguments, end here.
    return usage();
}
