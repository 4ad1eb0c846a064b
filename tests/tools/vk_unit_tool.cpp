// Test driver for units and drives: lists a controller's units and drives,
// walks a unit's tree by path, dumps a drive's IDENTIFY page as hex words and
// sends the validated ATA and SCSI commands. Prints the library's error text
// on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "tests/tools/tool_errors.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;

namespace {

// Delegates to the shared printer of the library's last error; its return value is the exit
// status.
int fail() {
    return vktool::printLastError();
}

// Base 0 accepts decimal, hex and octal. Callers cut the result to uint8_t.
unsigned long num(const char* s) {
    return std::strtoul(s, nullptr, 0);
}

int usage() {
    std::fprintf(stderr,
                 "usage: vk_unit_tool units CTL\n"
                 "       vk_unit_tool unit CTL UNIT [INDEX...]\n"
                 "       vk_unit_tool luns CTL UNIT\n"
                 "       vk_unit_tool drives CTL\n"
                 "       vk_unit_tool statuses CTL SIZE\n"
                 "       vk_unit_tool identify CTL PORT\n"
                 "       vk_unit_tool ata CTL PORT COMMAND FEATURES SECTORS TIMEOUT\n"
                 "       vk_unit_tool scsi CTL PORT CDB-BYTE...\n");
    return 2;
}

// The handle is built byte by byte. Byte 0 holds the unit kind, byte 1 the controller, and byte 3
// the path length as depth. Bytes 4–7 hold up to four path entries. For example, path {2, 1} gives
// depth 2, with byte 4 = 2 and byte 5 = 1. Entries past the fourth are dropped but still counted
// in the depth, so main rejects paths longer than four.
ApiHandle unitHandle(uint8_t ctl, const std::vector<uint8_t>& path) {
    ApiHandle h = ApiHandle::blank();
    h.b[0] = kHandleUnit;
    h.b[1] = ctl;
    h.b[3] = uint8_t(path.size());
    for (size_t i = 0; i < path.size() && i < 4; ++i) h.b[4 + i] = path[i];
    return h;
}

ApiHandle driveHandle(uint8_t ctl, uint8_t port) {
    ApiHandle h;
    // The return code is ignored. A port the library refuses leaves the handle as the call left
    // it, and the next call on it reports the error.
    api_make_drive_handle(ctl, port, &h);
    return h;
}

std::string path(const ApiHandle& h) {
    std::string s = "u" + std::to_string(h.unitNumber());
    // The unit number is followed by each path byte from index 5 up to the depth. Depth 3 appends
    // byte 5 and byte 6, and depth 1 appends nothing.
    for (int i = 1; i < h.depth() && i < 4; ++i) s += "/" + std::to_string(h.b[4 + i]);
    return s;
}

// One line about a unit or sub-unit; each value that cannot be read shows "-".
void showUnit(const ApiHandle& h) {
    uint32_t type = 0, blocks[2] = {};
    uint8_t status = 0, initialized = 0, running = 0;
    int32_t progress = 0, stripe = 0;
    std::string line = path(h);
    // Only the type prints "-" when it cannot be read. Every other field below is simply left out
    // of the line on failure.
    line += api_get_unit_type(h, &type) == 0 ? " type " + std::to_string(type) : " type -";
    char hex[8];
    if (api_get_unit_status(h, &status) == 0) {
        std::snprintf(hex, sizeof hex, "0x%02X", status);
        line += std::string(" status ") + hex;
    }
    if (api_get_unit_progress(h, &progress) == 0) line += " progress " + std::to_string(progress);
    if (api_get_unit_task_running(h, &running) == 0) line += running ? " running" : " paused";
    if (api_get_unit_capacity(h, blocks) == 0)
        line += " blocks " + std::to_string(uint64_t(blocks[1]) << 32 | blocks[0]);
    if (api_get_unit_stripe_size(h, &stripe) == 0)
        line += " stripe " + std::to_string(stripe) + "K";
    // Only the uninitialized state is shown; an initialized unit adds nothing.
    if (api_get_unit_initialized(h, &initialized) == 0 && !initialized) line += " uninitialized";
    ApiHandleList128 drives;
    // The member drives are listed by port number.
    if (api_get_unit_drive_list(h, &drives) == 0) {
        line += " drives";
        for (int i = 0; i < drives.count; ++i)
            line += " p" + std::to_string(drives.handles[i].port());
    }
    std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    uint8_t ctl = uint8_t(num(argv[2]));
    ApiHandle controller;
    if (api_make_controller_handle(ctl, &controller) != 0) return fail();
    if (cmd == "units") {
        ApiHandleList128 list;
        if (api_get_unit_list(controller, &list) != 0) return fail();
        for (int i = 0; i < list.count; ++i) {
            ApiHandle u = list.handles[i];
            showUnit(u);
            char name[22] = {}, serial[22] = {};
            // The name and serial print only when both reads succeed. Each buffer is zeroed with
            // 22 bytes.
            if (api_get_unit_name(u, name) == 0 && api_get_unit_serial_number(u, serial) == 0)
                std::printf("  name \"%s\" serial \"%s\"\n", name, serial);
            ApiHandleList128 subs;
            // The return code is ignored. Sub-units print under their unit, indented by two
            // spaces.
            api_get_subunit_list(u, &subs);
            for (int k = 0; k < subs.count; ++k) {
                std::printf("  ");
                showUnit(subs.handles[k]);
            }
        }
        int32_t active = 0;
        if (api_get_controller_active_drive_count(controller, &active) == 0)
            std::printf("drives in units: %d\n", active);
        return 0;
    }
    if (cmd == "unit") {
        std::vector<uint8_t> p;
        // Every argument from the third on is one path byte: the unit number first, then the index
        // at each level.
        for (int i = 3; i < argc; ++i) p.push_back(uint8_t(num(argv[i])));
        if (p.empty() || p.size() > 4) return usage();
        ApiHandle h = unitHandle(ctl, p);
        uint32_t type;
        // The record is cleared first, so flags still 0 after a failure means the path named
        // nothing.
        err_clear();
        if (api_get_unit_type(h, &type) != 0) {
            // A path that names no entry records no error of its own.
            ApiErrorRecord r;
            api_get_last_error(&r);
            std::printf("%s: %s\n", path(h).c_str(), r.flags ? r.text : "no such entry");
            return 1;
        }
        showUnit(h);
        return 0;
    }
    if (cmd == "luns" && argc >= 4) {
        // LUNs are listed for a depth-1 path, that is, the unit itself.
        ApiHandle h = unitHandle(ctl, {uint8_t(num(argv[3]))});
        ApiHandleList128 luns;
        if (api_get_unit_lun_list(h, &luns) != 0) return fail();
        for (int i = 0; i < luns.count; ++i) {
            uint8_t n = 0;
            uint32_t blocks[2] = {};
            if (api_get_lun_number(luns.handles[i], &n) != 0 ||
                api_get_lun_capacity(luns.handles[i], blocks) != 0)
                return fail();
            std::printf("lun %d %llu blocks\n", n,
                        (unsigned long long)(uint64_t(blocks[1]) << 32 | blocks[0]));
        }
        return 0;
    }
    if (cmd == "drives") {
        ApiHandleList128 list;
        if (api_get_drive_list(controller, &list) != 0) return fail();
        for (int i = 0; i < list.count; ++i) {
            ApiHandle d = list.handles[i];
            uint8_t status = 0;
            uint32_t blocks[2] = {};
            char model[64] = {}, serial[32] = {}, firmware[32] = {};
            ApiHandle unit;
            // These return codes are ignored. Because the fields start at zero, a failed read
            // prints 0 or an empty text.
            api_get_drive_status(d, &status);
            api_get_drive_capacity(d, blocks);
            api_get_drive_model(d, model);
            api_get_drive_serial(d, serial);
            api_get_drive_firmware_version(d, firmware);
            std::string where = "-";
            // A unit number of 0xFF is shown as not in a unit, the same as a failed lookup.
            if (api_get_drive_unit(d, &unit) == 0 && unit.unitNumber() != 0xFF) where = path(unit);
            std::printf("p%d 0x%02X %s %s %s %llu blocks %s", d.port(), status, model, serial,
                        firmware, (unsigned long long)(uint64_t(blocks[1]) << 32 | blocks[0]),
                        where.c_str());
            int32_t celsius;
            uint8_t speeds[2];
            uint32_t rpm;
            if (api_get_drive_temperature(d, &celsius) == 0) std::printf(" %dC", celsius);
            if (api_get_drive_link_speeds(d, speeds) == 0)
                std::printf(" link %d/%d", speeds[1], speeds[0]);
            if (api_get_drive_spindle_speed(d, &rpm) == 0) std::printf(" %u rpm", rpm);
            std::printf("\n");
        }
        return 0;
    }
    // Every command below needs a fourth argument: SIZE for statuses, and PORT for the rest.
    if (argc < 4) return usage();
    if (cmd == "statuses") {
        ApiHandleList128 list;
        if (api_get_drive_list(controller, &list) != 0) return fail();
        // One status byte is printed for each listed drive. SIZE goes to the library unchanged.
        std::vector<uint8_t> out(128, 0);
        if (api_get_drive_status_list(list, out.data(), uint32_t(num(argv[3]))) != 0) return fail();
        for (int i = 0; i < list.count; ++i)
            std::printf("%02X%s", out[i], i + 1 < list.count ? " " : "\n");
        return 0;
    }
    ApiHandle drive = driveHandle(ctl, uint8_t(num(argv[3])));
    if (cmd == "identify") {
        uint8_t page[512];
        if (api_get_drive_identify_data(drive, page) != 0) return fail();
        // Each word is little-endian, with byte 2w low and byte 2w+1 high. Eight words go on each
        // line, so 256 words fill 32 lines.
        for (int w = 0; w < 256; ++w)
            std::printf("%04x%s", page[2 * w] | page[2 * w + 1] << 8, w % 8 == 7 ? "\n" : " ");
        return 0;
    }
    if (cmd == "ata" && argc >= 8) {
        uint16_t features = uint16_t(num(argv[5])), sectors = uint16_t(num(argv[6]));
        // These registers start at fixed values and are passed by pointer. The values printed
        // below are those the call leaves.
        uint16_t low = 0, mid = 0x4F, high = 0xC2;
        uint8_t device = 0, command = uint8_t(num(argv[4]));
        // A sector count of 0 sizes the buffer for 256 sectors, 131072 bytes; a count of 8 gives
        // 4096 bytes.
        std::vector<uint8_t> data(512 * (sectors ? sectors : 256));
        int32_t rc = api_send_ata_command_timeout(drive, 1, &features, &sectors, &low, &mid, &high,
                                                  &device, &command, data.data(),
                                                  uint32_t(data.size()), uint32_t(num(argv[7])));
        // The emulator's last buffer is taken before the return code is checked.
        std::vector<uint8_t> sent = vkemu::lastBuffer();
        if (rc != 0) return fail();
        // The buffer is decoded only when it holds at least 1536 bytes. The length is the
        // little-endian word in bytes 20–23; for example, bytes 00 02 00 00 give 512.
        if (sent.size() >= 1536)
            std::printf("sent opcode 0x%02X byte5 0x%02X length %u\n", sent[640], sent[645],
                        sent[20] | sent[21] << 8 | sent[22] << 16 | unsigned(sent[23]) << 24);
        std::printf("registers %04x %04x %04x %04x %04x\n", features, sectors, low, mid, high);
        return 0;
    }
    if (cmd == "scsi" && argc >= 5) {
        std::vector<uint8_t> cdb;
        for (int i = 4; i < argc; ++i) cdb.push_back(uint8_t(num(argv[i])));
        // Status starts at 0xEE. If it is unchanged after a failure, the call returned no status,
        // and no status line is printed.
        uint8_t status = 0xEE, sense[32] = {};
        std::vector<uint8_t> data(64, 0);
        int32_t rc = api_send_drive_scsi_command(drive, 0, 0x81, cdb.data(), int32_t(cdb.size()),
                                                 &status, sense, int32_t(sizeof sense), data.data(),
                                                 int32_t(data.size()), 10);
        if (rc != 0) {
            if (status != 0xEE)
                std::printf("status 0x%02X sense %02X key %X asc %02X\n", status, sense[0],
                            sense[2] & 15, sense[12]);
            return fail();
        }
        std::printf("status 0x%02X data", status);
        // The first 36 data bytes print as characters. Bytes outside printable ASCII print as '.'.
        for (int i = 0; i < 36; ++i)
            std::printf("%c",
                        data[size_t(i)] >= 0x20 && data[size_t(i)] < 0x7F ? data[size_t(i)] : '.');
        std::printf("\n");
        return 0;
    }
    return usage();
}
