// Test driver for the unit and controller policies, the drive statistics,
// event capture and phys. Prints results, or the library's error text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/last_error.h"
#include "vk_cli/access/api/event_capture.h"
#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;

namespace {

// Delegates to the shared printer of the library's last error; its return value is the exit
// status.
int fail() {
    return vktool::printLastError();
}

// Signed, with base 0, so hex and octal forms are accepted. Text that is not a number gives 0.
long num(const char* s) {
    return std::strtol(s, nullptr, 0);
}

int usage() {
    std::fprintf(stderr,
                 "usage: vk_monitor_tool read-cache CTL UNIT [off|basic|intelligent]\n"
                 "       vk_monitor_tool pci-reset CTL [hard|soft|default]\n"
                 "       vk_monitor_tool bandwidth CTL\n"
                 "       vk_monitor_tool stats CTL PORT  |  clear CTL PORT TYPE\n"
                 "       vk_monitor_tool capture CTL [EVENTS|off]  |  segments CTL\n"
                 "       vk_monitor_tool phys CTL  |  link CTL PHY CONTROL\n");
    return 2;
}

// The names are indexed by the mode value a getter returns. Only indexes 0 to 2 exist, and each
// use checks the range first.
const char* const kReadCache[] = {"off", "basic", "intelligent"};
const char* const kPciReset[] = {"hard", "soft", "default"};

int readCache(ApiHandle c, int argc, char** argv) {
    ApiHandle u;
    // Only the unit number comes from the command line; the other three positions are passed as
    // 0xFF.
    if (api_make_unit_handle(c.controller(), 0xFF, uint8_t(num(argv[3])), 0xFF, 0xFF, &u) != 0)
        return fail();
    if (argc > 4) {
        std::string w = argv[4];
        // Any word other than "off" or "basic" selects the intelligent read cache.
        int32_t rc = w == "off"     ? api_disable_unit_read_cache(u)
                     : w == "basic" ? api_enable_unit_read_cache_basic(u)
                                    : api_enable_unit_read_cache_intelligent(u);
        if (rc != 0) return fail();
    }
    uint8_t mode;
    // The mode is read back after any change, so the line shows what the controller reports. A
    // value of 3 or more prints "?".
    if (api_get_unit_read_cache(u, &mode) != 0) return fail();
    std::printf("read cache: %s\n", mode < 3 ? kReadCache[mode] : "?");
    return 0;
}

int pciReset(ApiHandle c, int argc, char** argv) {
    if (argc > 3) {
        std::string w = argv[3];
        // Any word other than "hard" or "soft" sets the default policy.
        int32_t v = w == "hard" ? kPciResetHard : w == "soft" ? kPciResetSoft : kPciResetDefault;
        if (api_set_controller_pci_reset_policy(c, v) != 0) return fail();
    }
    uint8_t p;
    if (api_get_controller_pci_reset_policy(c, &p) != 0) return fail();
    // A value equal to kPciResetDefault prints "default". The values 0 and 1 index the first two
    // names, and anything else prints "?".
    std::printf("pci reset: %s\n", p == kPciResetDefault ? kPciReset[2]
                                   : p < 2               ? kPciReset[p]
                                                         : "?");
    return 0;
}

int stats(ApiHandle c, uint8_t port) {
    ApiHandle d;
    if (api_make_drive_handle(c.controller(), port, &d) != 0) return fail();
    ApiDriveStatsSummary s;
    if (api_get_drive_stats_instant(d, &s) != 0) return fail();
    // KB/s divided by 1024 gives MB/s; for example, 3072 prints as 3.000.
    std::printf("instant: %u IOPS, %.3f MB/s, %u ms, queue %u\n", s.iops, s.kbytes_per_s / 1024.0,
                s.response_ms, s.queue_depth);
    if (api_get_drive_stats_running_average(d, &s, kStatsCurrent) != 0) return fail();
    std::printf("average: %u IOPS, %.3f MB/s, %u ms, queue %u\n", s.iops, s.kbytes_per_s / 1024.0,
                s.response_ms, s.queue_depth);
    ApiDriveStatsHistogram h;
    if (api_get_drive_stats_histogram(d, &h, kStatsCurrent) != 0) return fail();
    // The histogram has 38 bins. Only the non-zero ones print, numbered from 1.
    for (int i = 0; i < 38; ++i)
        if (h.bins[i]) std::printf("bin %d: %u\n", i + 1, h.bins[i]);
    ApiExtDriveStats x;
    if (api_get_drive_stats_extended(d, &x) != 0) return fail();
    std::printf("sectors read %u written %u, commands read %u write %u flush %u\n", x.sectors_read,
                x.sectors_written, x.read_commands, x.write_commands, x.flush_commands);
    return 0;
}

int capture(ApiHandle c, int argc, char** argv) {
    if (argc > 3) {
        // "off" disables capture. Any other word is parsed as an event count, so text that is not
        // a number asks for 0 events.
        int32_t rc = std::string(argv[3]) == "off"
                         ? api_disable_controller_event_capture(c)
                         : api_enable_controller_event_capture(c, int32_t(num(argv[3])));
        if (rc != 0) return fail();
    }
    int32_t enabled, events;
    if (api_get_controller_event_capture_state(c, &enabled, &events) != 0) return fail();
    std::printf("event capture: %s, %d events\n", enabled ? "enabled" : "disabled", events);
    return 0;
}

int segments(ApiHandle c) {
    uint32_t size;
    int32_t count;
    if (api_get_controller_event_capture_size(c, &size, &count) != 0) return fail();
    std::printf("%d segments of %u bytes\n", count, size);
    // The buffer takes the segment size the controller reports. Each segment prints its first two
    // bytes and its last byte.
    std::vector<uint8_t> buf(size);
    for (int32_t i = 0; i < count; ++i) {
        if (api_read_controller_event_capture_segment(c, i, buf.data(), int32_t(size)) != 0)
            return fail();
        std::printf("segment %d: %02x %02x .. %02x\n", i, buf[0], buf[1], buf[size - 1]);
    }
    return 0;
}

int phys(ApiHandle c) {
    int32_t n;
    if (api_get_controller_phy_count(c, &n) != 0) return fail();
    // The speed table has four entries. The supported speed is masked to two bits, while the
    // enabled speed must be below 3. A link control of 0 prints "auto", and any other value uses
    // its low two bits.
    static const char* const kDevice[] = {"-", "SATA", "SAS", "ENCL", "ENCL-ERR"};
    static const char* const kSpeed[] = {"-", "1.5", "3.0", "1.5-3.0"};
    for (int32_t i = 0; i < n; ++i) {
        ApiHandle p, port;
        // The return code is ignored; a bad phy shows up in the getter calls that follow.
        api_make_phy_handle(c.controller(), uint8_t(i), &p);
        uint8_t type = 0, sup = 0, en = 0, ctl = 0;
        if (api_get_phy_device_type(p, &type) != 0 ||
            api_get_phy_link_speed_supported(p, &sup) != 0 ||
            api_get_phy_link_speed_enabled(p, &en) != 0 || api_get_phy_link_control(p, &ctl) != 0)
            return fail();
        std::string on = "-";
        // "/p" and the port number appear only when the phy has a port, and "-" otherwise.
        if (api_get_phy_port(p, &port) == 0) on = "/p" + std::to_string(port.b[2]);
        std::printf("phy%d %-8s %-4s %-7s %-3s %s\n", i, type < 5 ? kDevice[type] : "-", on.c_str(),
                    kSpeed[sup & 3], en < 3 ? kSpeed[en] : "-",
                    ctl == 0 ? "auto" : kSpeed[ctl & 3]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    ApiHandle c;
    if (api_make_controller_handle(uint8_t(num(argv[2])), &c) != 0) return fail();
    if (cmd == "read-cache" && argc >= 4) return readCache(c, argc, argv);
    if (cmd == "pci-reset") return pciReset(c, argc, argv);
    if (cmd == "bandwidth") {
        int32_t mb;
        if (api_get_controller_pcie_bandwidth(c, &mb) != 0) return fail();
        // The comma operator prints the line and then returns 0.
        return std::printf("bandwidth: %d MB/s\n", mb), 0;
    }
    if (cmd == "stats" && argc == 4) return stats(c, uint8_t(num(argv[3])));
    if (cmd == "clear" && argc == 5) {
        ApiHandle d;
        if (api_make_drive_handle(c.controller(), uint8_t(num(argv[3])), &d) != 0) return fail();
        // TYPE is passed through as a number; the library decides what it selects.
        return api_clear_drive_stats(d, int32_t(num(argv[4])), kStatsCurrent) != 0 ? fail() : 0;
    }
    if (cmd == "capture") return capture(c, argc, argv);
    if (cmd == "segments") return segments(c);
    if (cmd == "phys") return phys(c);
    if (cmd == "link" && argc == 5) {
        ApiHandle p;
        if (api_make_phy_handle(c.controller(), uint8_t(num(argv[3])), &p) != 0) return fail();
        // CONTROL is a raw number. In the phys listing, 0 reads back as "auto".
        return api_set_phy_link_control(p, int32_t(num(argv[4]))) != 0 ? fail() : 0;
    }
    return usage();
}
