// Every public function the older controllers serve, called on a family-3
// controller of the emulator and checked against what its scenario holds.
#include <cstring>
#include <functional>

#include "tests/vk_cli/support/tarsis_rig.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/access/api/firmware.h"
#include "vk_cli/access/api/passthrough.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/dispatch/dispatch.h"

using namespace vk;

namespace {

// Adds nothing to the rig; it only gives these tests their own suite name.
struct TarsisPublic : vktest::TarsisRig {};

// The result of a call: its value, or the error text.
std::string result(int32_t rc, const std::string& value) {
    // Folds a call into one string, its value on success or "error " plus the last error text
    // otherwise, so a failing row shows why in the mismatch message.
    if (rc == 0) return value;
    ApiErrorRecord r;
    api_get_last_error(&r);
    return std::string("error ") + r.text;
}

template <class F>
std::string text(F get, ApiHandle h, size_t width = 64) {
    // The buffer is width plus one bytes filled with 0x7F, so a row matches only text the getter
    // wrote and terminated itself; width is 64 unless a row asks for 32 or 128.
    std::vector<char> t(width + 1, '\x7F');
    int32_t rc = get(h, t.data());
    return result(rc, t.data());
}

template <class T, class F>
std::string number(F get, ApiHandle h) {
    // T must match the getter's output type; widening to int64_t makes a uint8_t print as a
    // number, e.g. unit status 251 as "251" rather than as a character.
    T v{};
    int32_t rc = get(h, &v);
    return result(rc, std::to_string(static_cast<int64_t>(v)));
}

// Handles as their eight bytes in hex, separated by blanks.
std::string handles(const ApiHandle* h, int32_t count) {
    std::string s;
    for (int32_t i = 0; i < count; ++i) {
        if (i) s += " ";
        // Each handle's eight bytes are written in order as two uppercase hex digits, e.g. the
        // first entry of the unit list, 0200FF0100FFFFFF.
        for (uint8_t b : h[i].b) {
            char x[3];
            std::snprintf(x, sizeof x, "%02X", b);
            s += x;
        }
    }
    return s;
}

template <class F>
std::string list(F get, ApiHandle h) {
    ApiHandleList128 l;
    int32_t rc = get(h, &l);
    return result(rc, handles(l.handles, l.count));
}

std::string blocks(int32_t (*get)(ApiHandle, uint32_t*), ApiHandle h) {
    // The count comes as two 32-bit words, low first, joined into one 64-bit value; both start at
    // 7 so a word left unwritten shows, and 1995776 fits the low word, leaving the high one 0.
    uint32_t b[2] = {7, 7};
    int32_t rc = get(h, b);
    return result(rc, std::to_string(uint64_t(b[1]) << 32 | b[0]));
}

std::string event(int32_t (*get)(ApiHandle, ApiEvent*), ApiHandle h) {
    ApiEvent e;
    int32_t rc = get(h, &e);
    return result(rc, std::to_string(e.severity) + " " + e.text);
}

std::string page(int32_t (*get)(ApiHandle, uint8_t*), ApiHandle h) {
    uint8_t p[512];
    int32_t rc = get(h, p);
    // Only the byte sum modulo 256 of the 512-byte page is compared, e.g. bytes 200 and 56 wrap to
    // 0; identify and SMART data are both expected to sum to 0.
    uint8_t sum = 0;
    for (uint8_t b : p) sum = uint8_t(sum + b);
    return result(rc, "sum " + std::to_string(sum));
}

// 2827 is 0x0B0B, code 11 about unit 11, which the first-event row expects; ids 3 and 4 of table
// 0x405 hold 8 and 17, and 17 gives the rate 2 that both rate getters return.
const char* kScenarioExtra =
    R"("serial": "T1", "firmware": "FT3 1.05", "bios": "BT3 1.02", "monitor": "MT3 1.00",
       "pcb": "Rev 3", "achip": "1.1", "pchip": "1.0", "memory": 2097152,
       "diag_log": "boot ok", "aens": [2827], "params": {"0x405": {"3": 8, "4": 17}})";

}  // namespace

TEST_F(TarsisPublic, EveryServedFunctionAnswersFromTheScenario) {
    load(vktest::tarsisScenario(
        R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2], "status": "verifying",
            "progress": 40},
           {"unit": 1, "type": "raid10", "ports": [4, 5, 6, 7], "stripe": 16,
            "write_cache": false})",
        8, 8, kScenarioExtra));
    // The scenario as loaded, taken once before the rows run; the media-scan rows read
    // controller() again to see what their calls changed.
    const nlohmann::json sc = controller();
    ApiHandle c = ctl();
    auto driveText = [&](int p, const char* field) {
        return sc["drives"][p][field].get<std::string>();
    };
    std::string drivesListed;
    // Expected drive and port list: handle bytes 03 00 0p followed by five FF for ports 0 to 7;
    // to_string gives the single digit this pattern needs only for ports below 10, which eight
    // ports keep to.
    for (int p = 0; p < 8; ++p)
        drivesListed += (p ? " 03000" : "03000") + std::to_string(p) + "FFFFFFFFFF";

    // Rows run in array order against one controller, so order matters: the media scan is started
    // before it is stopped, and the next-event row finds the queue's single word already taken by
    // the first-event row.
    struct Row {
        const char* function;
        std::function<std::string()> call;
        std::string expected;
    } rows[] = {
        {"api_get_controller_family", [&] { return number<int32_t>(api_get_controller_family, c); },
         "3"},
        {"api_get_controller_model", [&] { return text(api_get_controller_model, c); },
         sc["model"]},
        {"api_get_controller_serial", [&] { return text(api_get_controller_serial, c, 32); },
         sc["serial"]},
        {"api_get_controller_firmware_version",
         [&] { return text(api_get_controller_firmware_version, c, 32); }, sc["firmware"]},
        {"api_get_controller_bios_version",
         [&] { return text(api_get_controller_bios_version, c, 32); }, sc["bios"]},
        {"api_get_controller_monitor_version",
         [&] { return text(api_get_controller_monitor_version, c, 32); }, sc["monitor"]},
        {"api_get_controller_pcb_version",
         [&] { return text(api_get_controller_pcb_version, c, 32); }, sc["pcb"]},
        {"api_get_controller_achip_version",
         [&] { return text(api_get_controller_achip_version, c, 32); }, sc["achip"]},
        {"api_get_controller_pchip_version",
         [&] { return text(api_get_controller_pchip_version, c, 32); }, sc["pchip"]},
        {"api_get_controller_memory_size",
         [&] { return number<uint32_t>(api_get_controller_memory_size, c); }, "2097152"},
        {"api_get_controller_port_count",
         [&] { return number<int32_t>(api_get_controller_port_count, c); }, "8"},
        {"api_get_controller_max_units",
         [&] { return number<int32_t>(api_get_controller_max_units, c); }, "8"},
        {"api_get_controller_max_active_units",
         [&] { return number<int32_t>(api_get_controller_max_active_units, c); }, "8"},
        {"api_get_controller_max_drives_per_unit",
         [&] { return number<int32_t>(api_get_controller_max_drives_per_unit, c); }, "8"},
        {"api_get_controller_drive_count",
         [&] { return number<int32_t>(api_get_controller_drive_count, c); }, "8"},
        {"api_get_controller_unit_count",
         [&] { return number<int32_t>(api_get_controller_unit_count, c); }, "2"},
        {"api_get_controller_rebuild_rate",
         [&] { return number<int32_t>(api_get_controller_rebuild_rate, c); }, "2"},
        {"api_get_controller_verify_rate",
         [&] { return number<int32_t>(api_get_controller_verify_rate, c); }, "2"},
        {"api_get_controller_diag_log",
         [&] {
             // The log gets a 32768-byte buffer prefilled with 'x', so the row matches only if the
             // log text is terminated right after its own bytes.
             std::vector<char> log(32768, 'x');
             int32_t rc = api_get_controller_diag_log(c, log.data());
             return result(rc, log.data());
         },
         sc["diag_log"]},
        {"api_get_driver_version", [&] { return text(api_get_driver_version, c, 128); },
         "1.26.00.039"},
        {"api_commit_controller", [&] { return result(api_commit_controller(c), "done"); }, "done"},
        {"api_start_controller_media_scan",
         [&] {
             // The return code is checked first; the value is what the emulator recorded under
             // media_scan afterwards, true after the start and false after the stop.
             int32_t rc = api_start_controller_media_scan(c);
             return result(rc, controller()["media_scan"].dump());
         },
         "true"},
        {"api_stop_controller_media_scan",
         [&] {
             int32_t rc = api_stop_controller_media_scan(c);
             return result(rc, controller()["media_scan"].dump());
         },
         "false"},
        {"api_get_first_event", [&] { return event(api_get_first_event, c); },
         "3 (0x0F:0x000B): Rebuild started: Unit #11"},
        {"api_get_next_event",
         [&] {
             ApiEvent e;
             // Only one queue word was loaded and the row before consumed it, so this read gives
             // the empty-queue event whatever the id 5 is.
             int32_t rc = api_get_next_event(c, 5, &e);
             return result(rc, e.text);
         },
         "(0x0F:0x0000): AEN queue empty"},
        {"api_get_unit_list", [&] { return list(api_get_unit_list, c); },
         "0200FF0100FFFFFF 0200FF0101FFFFFF"},
        {"api_get_unit_status", [&] { return number<uint8_t>(api_get_unit_status, unit(0)); },
         "251"},
        {"api_get_unit_flags", [&] { return number<uint8_t>(api_get_unit_flags, unit(0)); }, "123"},
        {"api_get_unit_progress", [&] { return number<int32_t>(api_get_unit_progress, unit(0)); },
         "40"},
        {"api_get_unit_type", [&] { return number<uint32_t>(api_get_unit_type, unit(1)); }, "6"},
        {"api_get_unit_capacity", [&] { return blocks(api_get_unit_capacity, unit(0)); },
         "1995776"},
        {"api_get_unit_stripe_size",
         [&] { return number<int32_t>(api_get_unit_stripe_size, unit(1)); }, "16"},
        {"api_get_subunit_count", [&] { return number<int32_t>(api_get_subunit_count, unit(1)); },
         "2"},
        {"api_get_subunit_list", [&] { return list(api_get_subunit_list, unit(1)); },
         "0200FF020100FFFF 0200FF020101FFFF"},
        {"api_get_unit_write_cache",
         [&] { return number<uint8_t>(api_get_unit_write_cache, unit(1)); }, "0"},
        {"api_get_unit_drive_list", [&] { return list(api_get_unit_drive_list, unit(0)); },
         "030000FFFFFFFFFF 030001FFFFFFFFFF 030002FFFFFFFFFF"},
        {"api_get_drive_list", [&] { return list(api_get_drive_list, c); }, drivesListed},
        {"api_get_port_list", [&] { return list(api_get_port_list, c); }, drivesListed},
        {"api_get_drive_unit",
         [&] {
             // Byte 3 counts the index bytes that follow: 01 for a unit, 02 for a unit and mirror
             // as in the subunit list, 03 for unit, mirror and drive as for drive 6 here.
             ApiHandle u;
             int32_t rc = api_get_drive_unit(drive(6), &u);
             return result(rc, handles(&u, 1));
         },
         "0200FF03010100FF"},  // mirror 1, drive 0
        {"api_get_drive_status", [&] { return number<uint8_t>(api_get_drive_status, drive(3)); },
         "255"},
        {"api_get_drive_capacity", [&] { return blocks(api_get_drive_capacity, drive(3)); },
         sc["drives"][3]["capacity"].dump()},
        {"api_get_drive_model", [&] { return text(api_get_drive_model, drive(3)); },
         driveText(3, "model")},
        {"api_get_drive_serial", [&] { return text(api_get_drive_serial, drive(3), 32); },
         driveText(3, "serial")},
        {"api_get_drive_firmware_version",
         [&] { return text(api_get_drive_firmware_version, drive(3), 32); },
         driveText(3, "firmware")},
        {"api_get_drive_identify_data", [&] { return page(api_get_drive_identify_data, drive(3)); },
         "sum 0"},
        {"api_get_drive_smart_data", [&] { return page(api_get_drive_smart_data, drive(3)); },
         "sum 0"},
        {"api_send_ata_passthrough",
         [&] {
             uint16_t f = 0, n = 0, lo = 0, mid = 0, hi = 0;
             // Sends CHECK POWER MODE with no data buffer; the row compares only the value
             // returned through n, 255 here.
             uint8_t dev = 0, cmd = 0xE5;  // CHECK POWER MODE
             int32_t rc = api_send_ata_passthrough(drive(3), 0, 0, &f, &n, &lo, &mid, &hi, &dev,
                                                   &cmd, nullptr, 0);
             return result(rc, std::to_string(n));
         },
         "255"},
    };
    // Each mismatch is reported with the function's name, and every row still runs after one
    // fails.
    for (const Row& r : rows) EXPECT_EQ(r.expected, r.call()) << r.function;
}

// The serial number and the firmware download go through the controller's
// own parameter block and download command.
TEST_F(TarsisPublic, SerialNumberAndFirmwareDownloadReachTheController) {
    load(vktest::tarsisScenario("", 4, 4, kScenarioExtra));
    ApiHandle c = ctl();
    // Thirty characters fit this 32-byte buffer but not the controller's field, so the read-back
    // shows where the value is cut.
    char serial[32] = "NEW-SERIAL-0123456789-and-more";
    ASSERT_EQ(0, api_set_controller_serial(c, serial));
    char back[32] = {};
    ASSERT_EQ(0, api_get_controller_serial(c, back));
    EXPECT_STREQ("NEW-SERIAL-012345678", back);  // the first 20 bytes

    const uint8_t image[] = {9, 8, 7};
    // The public download sends the same packet shape the controller tests check for
    // tarsis_download_firmware: opcode 0x56 at byte 512 and the three image bytes from 1024 to the
    // buffer's end.
    EXPECT_EQ(0, api_download_firmware_image(c, image, sizeof image));
    auto b = vkemu::lastBuffer();
    EXPECT_EQ(0x56, b[512]);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 3),
              std::vector<uint8_t>(b.begin() + 1024, b.end()));
    // A negative length is refused with -1.
    EXPECT_EQ(-1, api_download_firmware_image(c, image, -1));
}
