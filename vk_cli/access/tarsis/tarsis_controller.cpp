// Controller information, settings, events and firmware of the older
// controllers.
#include "vk_cli/access/tarsis/tarsis_controller.h"

#include <cstdio>
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/errors/messages.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"

namespace vk {

namespace {

// Identity texts of table 0x402.
enum : uint8_t {
    kIdMonitor = 2,
    kIdFirmware = 3,
    kIdBios = 4,
    kIdPcb = 5,
    kIdAchip = 6,
    kIdPchip = 7,
    kIdModel = 8,
    kIdSerial = 9,
    kIdMemory = 10,
};
// The serial is 20 bytes on the wire, both when read and when written.
constexpr uint32_t kSerialWire = 20;
constexpr uint16_t kDownloadResetCode = 0x231;  // the controller resets after taking the image
constexpr uint8_t kMediaScanFlags = 4;

// Task rate pairs of table 0x405 ids 3 and 4, for rates 1 to 5.
struct RatePair {
    uint8_t low, high;
};
// Indexed by rate minus 1: rate 3 writes low 16 and high 25.
constexpr RatePair kRates[] = {{3, 15}, {8, 17}, {16, 25}, {25, 35}, {40, 40}};

int32_t identityText(ApiHandle h, uint8_t id, uint32_t wire, char* text, uint32_t width) {
    // The value is read into a zeroed 64-byte buffer and trimmed there before width bytes of it
    // are copied out, so width must not exceed 64; on a failed read, text is left all zero.
    std::memset(text, 0, width);
    char local[64] = {};
    if (tarsis_get_param(controllerOf(h), kTarsisTableIdentity, id, wire, local) != 0) return -1;
    os_trim_whitespace(local);
    std::memcpy(text, local, width);
    return 0;
}

// A count of `wire` bytes into the low bytes of a zeroed i32.
int32_t count(ApiHandle h, uint16_t table, uint8_t id, uint32_t wire, int32_t* out) {
    *out = 0;
    uint8_t v[4] = {};
    if (tarsis_get_param(controllerOf(h), table, id, wire, v) != 0) return -1;
    *out = int32_t(get32(v));
    return 0;
}

int32_t mediaScan(ApiHandle h, uint8_t start) {
    TarsisCommandPacket p = tarsis_packet(kTarsisOpMediaScan, kTarsisSizePlain);
    p.flags = kMediaScanFlags;
    // arg6 carries the choice: 1 starts the scan, 0 stops it.
    p.arg6 = start;
    return tarsis_send(h, p, nullptr, 0);
}

}  // namespace

int32_t tarsis_get_controller_model(ApiHandle h, char* text) {
    // The model is 16 bytes on the wire and may fill a 64-byte text; the version texts take 32.
    return identityText(h, kIdModel, 16, text, 64);
}
int32_t tarsis_get_controller_serial(ApiHandle h, char* text) {
    return identityText(h, kIdSerial, kSerialWire, text, 32);
}
int32_t tarsis_set_controller_serial(ApiHandle h, const char* text) {
    char value[kSerialWire] = {};
    // Text longer than 20 characters is cut; a shorter one is padded with zeros.
    std::memcpy(value, text, strnlen(text, kSerialWire));
    return tarsis_set_param(controllerOf(h), kTarsisTableIdentity, kIdSerial, kSerialWire, value);
}
int32_t tarsis_get_controller_pcb_version(ApiHandle h, char* text) {
    return identityText(h, kIdPcb, 8, text, 32);
}
int32_t tarsis_get_controller_achip_version(ApiHandle h, char* text) {
    return identityText(h, kIdAchip, 8, text, 32);
}
int32_t tarsis_get_controller_pchip_version(ApiHandle h, char* text) {
    return identityText(h, kIdPchip, 8, text, 32);
}
int32_t tarsis_get_controller_firmware_version(ApiHandle h, char* text) {
    return identityText(h, kIdFirmware, 16, text, 32);
}
int32_t tarsis_get_controller_bios_version(ApiHandle h, char* text) {
    return identityText(h, kIdBios, 16, text, 32);
}
int32_t tarsis_get_controller_monitor_version(ApiHandle h, char* text) {
    return identityText(h, kIdMonitor, 16, text, 32);
}
// The port count is one byte on the wire; the drive and unit counts are two.
int32_t tarsis_get_controller_port_count(ApiHandle h, int32_t* n) {
    return count(h, kTarsisTableController, kTarsisIdPortCount, 1, n);
}
int32_t tarsis_get_controller_drive_count(ApiHandle h, int32_t* n) {
    return count(h, kTarsisTableDrives, kTarsisIdCount, 2, n);
}
int32_t tarsis_get_controller_unit_count(ApiHandle h, int32_t* n) {
    return count(h, kTarsisTableUnits, kTarsisIdCount, 2, n);
}
int32_t tarsis_get_controller_memory_size(ApiHandle h, uint32_t* bytes) {
    uint8_t v[4] = {};
    if (tarsis_get_param(controllerOf(h), kTarsisTableIdentity, kIdMemory, 4, v) != 0) return -1;
    *bytes = get32(v);
    return 0;
}
int32_t tarsis_get_controller_diag_log(ApiHandle h, char* buffer) {
    return tarsis_read_diag_log(controllerOf(h), buffer);
}
int32_t tarsis_start_controller_media_scan(ApiHandle h) {
    return mediaScan(h, 1);
}
int32_t tarsis_stop_controller_media_scan(ApiHandle h) {
    return mediaScan(h, 0);
}
// Both succeed without sending anything.
int32_t tarsis_commit_controller(ApiHandle) {
    return 0;
}
int32_t tarsis_report_firmware_image(ApiHandle) {
    return 0;
}

int32_t tarsis_get_controller_task_rate(ApiHandle h, int32_t* rate) {
    ApiHandle c = controllerOf(h);
    uint8_t low = 0, high = 0;
    if (tarsis_get_param(c, kTarsisTableTaskRate, kTarsisIdRateLow, 1, &low) != 0) return -1;
    if (tarsis_get_param(c, kTarsisTableTaskRate, kTarsisIdRateHigh, 1, &high) != 0) return -1;
    *rate = -1;
    for (int32_t r = 0; r < 5; ++r)
        if (kRates[r].high == high) *rate = r + 1;
    return 0;
}

int32_t tarsis_set_controller_task_rate(ApiHandle h, const int32_t* rate) {
    // Converting to unsigned makes a negative rate huge, so -1 fails the range check as well.
    uint32_t r = uint32_t(*rate);
    if (r < 1 || r > 5) return err_api(kApiBadTaskRate);
    ApiHandle c = controllerOf(h);
    // Low is written first; if the high write then fails, low already holds the new rate.
    if (tarsis_set_param(c, kTarsisTableTaskRate, kTarsisIdRateLow, 1, &kRates[r - 1].low) != 0)
        return -1;
    return tarsis_set_param(c, kTarsisTableTaskRate, kTarsisIdRateHigh, 1, &kRates[r - 1].high);
}

// The rebuild rate and the verify rate are one pair on these controllers.
int32_t tarsis_get_controller_rebuild_rate(ApiHandle h, int32_t* rate) {
    // All three rates share the one pair, so setting any of them changes what all three read back.
    return tarsis_get_controller_task_rate(h, rate);
}
int32_t tarsis_set_controller_rebuild_rate(ApiHandle h, const int32_t* rate) {
    return tarsis_set_controller_task_rate(h, rate);
}
int32_t tarsis_get_controller_verify_rate(ApiHandle h, int32_t* rate) {
    return tarsis_get_controller_task_rate(h, rate);
}
int32_t tarsis_set_controller_verify_rate(ApiHandle h, const int32_t* rate) {
    return tarsis_set_controller_task_rate(h, rate);
}

int32_t tarsis_get_next_event(ApiHandle h, ApiEvent* event) {
    ApiEvent e;
    std::memset(&e, 0, sizeof e);
    uint8_t word[2] = {};
    int fd;
    // One event per call, each on its own open of the controller, which is closed before the reply
    // is decoded.
    if (os_open_controller(controllerOf(h), &fd) != 0) return -1;
    TarsisCommandPacket p = tarsis_packet(kTarsisOpNextAen, kTarsisSizeData);
    int32_t rc =
        os_send_tarsis_command(&fd, tarsis_bytes(p), word, sizeof word, kTarsisRequestEvent);
    os_close_controller(fd);
    if (rc != 0) return -1;
    // The low byte is the event code and the high byte the unit or port it concerns: 0x0305 gives
    // code 5 about 3.
    uint32_t w = get16(word);
    uint32_t about = w >> 8;
    e.code = uint16_t(w & 0xFF);
    const char* t = err_get_message(err_global_ring(), kClassTarsisEvent, e.code, "", 0);
    // A leading digit in the message is the severity and is dropped from the text.
    if (t[0] >= '0' && t[0] <= '9') {
        e.severity = uint8_t(t[0] - '0');
        t += 1;
    }
    size_t len = strnlen(t, sizeof e.text - 1);
    std::memcpy(e.text, t, len);
    // Texts that end in '#' name the unit or port the event is about.
    if (len > 0 && e.text[len - 1] == '#') {
        char number[8];
        int n = std::snprintf(number, sizeof number, "%u", about);
        size_t room = sizeof e.text - 1 - len;
        // The number is appended only as far as the text has room, but the parameter always gets
        // all of it.
        size_t k = size_t(n) < room ? size_t(n) : room;
        std::memcpy(e.text + len, number, k);
        len += k;
        std::memcpy(e.parameter, number, size_t(n));
        e.parameter_length = uint8_t(n);
    }
    e.text[len] = '\0';
    e.text_length = uint8_t(len);
    // The caller's event is written only here, so a failed read leaves it untouched.
    std::memcpy(event, &e, sizeof e);
    return 0;
}

int32_t tarsis_get_first_event(ApiHandle h, ApiEvent* event) {
    return tarsis_get_next_event(h, event);
}
// The controller hands out its queue in order; the sequence id is not used.
int32_t tarsis_get_next_event(ApiHandle h, uint32_t, ApiEvent* event) {
    return tarsis_get_next_event(h, event);
}

int32_t tarsis_download_firmware(ApiHandle h, const void* image, uint32_t size) {
    if (tarsis_download_image(controllerOf(h), image, size) == 0) return 0;
    const ApiErrorRecord& r = err_record();
    // Either flag together with the reset code counts as success; any other failure returns -1
    // with the record as the download left it.
    if ((r.flags & (kErrTarsis | kErrController)) && r.controller_code == kDownloadResetCode)
        return 0;
    return -1;
}

}  // namespace vk
