/*
 * Reads and drives a controller's battery backup unit through one parameter table, for the
 * kFamCorvane9 families. Most getters go through bbu, which dispatches, runs passGate and hands
 * the handle and status word to a callback. From there fromWord derives a value from the word,
 * number and text make their own parameter read, and command sends a firmware command region. The
 * gate level a call asks for decides how far passGate checks: the online byte, then the module
 * bit, then the battery bit.
 */
#include "vk_cli/access/api/battery.h"

#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"

namespace vk {

namespace {

constexpr uint16_t kBbuTable = 0x8006;
// A one-byte parameter: zero makes passGate refuse with kApiBbuDisabled, and setOnline writes 1 or
// 0 to it.
constexpr uint16_t kOnlineId = 64;
constexpr uint16_t kStatusCodeId = 65;
constexpr uint8_t kOpBbuTest = 0x1E;
constexpr uint8_t kOpBbuRequest = 0x1F;

// What a getter proves before its own read.
enum Gate { kOnline = 0, kModule = 1, kBattery = 2 };

// Online test, then the status word (0 when it cannot be read), then the
// module and battery tests the gate asks for.
int32_t passGate(ApiHandle h, Gate gate, uint32_t* word) {
    uint8_t online = 0;
    if (corvane_get_param(h, &online, 1, kBbuTable, kOnlineId, 1) != 0) return -1;
    if (online == 0) return err_api(kApiBbuDisabled);
    // If the status word cannot be read it becomes 0, so under kModule or kBattery passGate fails
    // with kApiNoBbu rather than a read error, and under kOnline it succeeds with word 0.
    uint8_t v[4] = {};
    *word = corvane_get_param(h, v, sizeof v, kBbuTable, 2, 4) == 0 ? get32(v) : 0;
    // Gate values are ordered, so kBattery also checks the module bit; the module bit is tested
    // first, so a word with neither bit reports kApiNoBbu.
    if (gate >= kModule && !(*word & kBbuModulePresent)) return err_api(kApiNoBbu);
    if (gate >= kBattery && !(*word & kBbuBatteryPresent)) return err_api(kApiNoBattery);
    return 0;
}

template <class Serve>
int32_t bbu(ApiHandle controller, Gate gate, Serve&& serve) {
    return dispatch(controller, kFamCorvane9, kKnownWith9, [&](int32_t) {
        ApiHandle h = controllerOf(controller);
        uint32_t word;
        // Whatever code passGate gave, the lambda returns -1, and serve runs only after a passed
        // gate, by which point word has been written.
        if (passGate(h, gate, &word) != 0) return -1;
        return serve(h, word);
    });
}

// A value derived from the status word.
template <class Derive>
int32_t fromWord(ApiHandle c, Gate gate, int32_t* out, Derive&& derive) {
    // The handle is not used; *out is written only when the gate passes.
    return bbu(c, gate, [&](ApiHandle, uint32_t word) {
        *out = derive(word);
        return 0;
    });
}

// Bits 4-6 or 8-10: 0..4, anything above is -1.
int32_t scale(uint32_t word, int shift) {
    // For example word 0x50 with shift 4 gives 5, which becomes -1, while 0x30 gives 3.
    int32_t v = int32_t((word >> shift) & 7);
    return v > 4 ? -1 : v;
}

// Makes its own parameter read after the gate and ignores the status word; a reply of `wire` bytes
// (1 or 2 here) lands in a zeroed word, so it is zero-extended.
int32_t number(ApiHandle c, Gate gate, uint16_t id, uint32_t wire, int32_t* out) {
    return bbu(c, gate, [&](ApiHandle h, uint32_t) {
        uint8_t v[4] = {};
        if (corvane_get_param(h, v, sizeof v, kBbuTable, id, wire) != 0) return -1;
        *out = int32_t(get32(v));
        return 0;
    });
}

// The caller's buffer is passed straight through with size as capacity and wire as the length
// asked for; nothing trims it, unlike the controller identity texts.
int32_t text(ApiHandle c, Gate gate, uint16_t id, uint32_t wire, char* out, uint32_t size) {
    return bbu(c, gate, [&](ApiHandle h, uint32_t) {
        return corvane_get_param(h, out, size, kBbuTable, id, wire);
    });
}

// No gate: the online byte must stay writable while the unit is disabled, or passGate would refuse
// the enable call.
int32_t setOnline(ApiHandle c, uint8_t v) {
    return dispatch(c, kFamCorvane9, kKnownWith9, [&](int32_t) {
        return corvane_set_param(controllerOf(c), &v, 1, kBbuTable, kOnlineId, 1);
    });
}

// Fills a zeroed region: opcode at byte 0 of the command, byte1 at byte 1, word6 at offset 6 and
// word12 at offset 12; every other byte goes out as zero, and no reply buffer is given.
int32_t command(ApiHandle c, Gate gate, uint8_t opcode, uint8_t byte1, uint16_t word6,
                uint32_t word12) {
    return bbu(c, gate, [&](ApiHandle h, uint32_t) {
        uint8_t region[kCorvaneRegionSize] = {};
        uint8_t* cmd = region + kCorvaneCommandOffset;
        cmd[0] = opcode;
        cmd[1] = byte1;
        put16(cmd + 6, word6);
        put32(cmd + 12, word12);
        return corvane_firmware_command(h, region, nullptr, 0);
    });
}

}  // namespace

// The one getter that still works while the unit is disabled: it reports 0 instead of failing with
// kApiBbuDisabled.
int32_t api_get_bbu_online_state(ApiHandle c, int32_t* state) {
    return dispatch(c, kFamCorvane9, kKnownWith9, [&](int32_t) {
        uint8_t v = 0;
        if (corvane_get_param(controllerOf(c), &v, 1, kBbuTable, kOnlineId, 1) != 0) return -1;
        *state = v;
        return 0;
    });
}

int32_t api_get_bbu_status_word(ApiHandle c, uint32_t* word) {
    return bbu(c, kOnline, [&](ApiHandle, uint32_t w) {
        *word = w;
        return 0;
    });
}
// Presence is read under the gate below it: a missing module reads as 0 here, and
// api_get_bbu_battery_present fails without a module but reports 0 for a missing battery.
int32_t api_get_bbu_present(ApiHandle c, int32_t* present) {
    return fromWord(c, kOnline, present,
                    [](uint32_t w) { return (w & kBbuModulePresent) ? 1 : 0; });
}
int32_t api_get_bbu_battery_present(ApiHandle c, int32_t* present) {
    return fromWord(c, kModule, present,
                    [](uint32_t w) { return (w & kBbuBatteryPresent) ? 1 : 0; });
}
// Reports 8, the bit's own value, rather than 1.
int32_t api_get_bbu_ready(ApiHandle c, int32_t* ready) {
    return fromWord(c, kModule, ready, [](uint32_t w) { return (w & kBbuReady) ? 8 : 0; });
}
int32_t api_get_bbu_voltage_status(ApiHandle c, int32_t* status) {
    return fromWord(c, kBattery, status, [](uint32_t w) { return scale(w, 4); });
}
int32_t api_get_bbu_temperature_status(ApiHandle c, int32_t* status) {
    return fromWord(c, kBattery, status, [](uint32_t w) { return scale(w, 8); });
}
int32_t api_get_bbu_status_flag_11(ApiHandle c, int32_t* flag) {
    return fromWord(c, kBattery, flag, [](uint32_t w) { return (w & kBbuFlag11) ? 1 : 0; });
}
int32_t api_get_bbu_status_flag_14(ApiHandle c, int32_t* flag) {
    return fromWord(c, kBattery, flag, [](uint32_t w) { return (w & kBbuFlag14) ? 1 : 0; });
}

// Parameter 18 is one byte taken as signed: raw 0xF6 becomes -10.
int32_t api_get_bbu_temperature(ApiHandle c, int32_t* celsius) {
    int32_t raw;
    if (number(c, kBattery, 18, 1, &raw) != 0) return -1;
    *celsius = int32_t(int8_t(uint8_t(raw)));
    return 0;
}

int32_t api_get_bbu_serial(ApiHandle c, char t[32]) {
    return text(c, kModule, 3, 20, t, 32);
}
int32_t api_get_bbu_firmware_version(ApiHandle c, char t[32]) {
    return text(c, kModule, 4, 16, t, 32);
}
int32_t api_get_bbu_bootloader_version(ApiHandle c, char t[32]) {
    return text(c, kModule, 5, 16, t, 32);
}
int32_t api_get_bbu_pcb_revision(ApiHandle c, int32_t* rev) {
    return number(c, kModule, 6, 1, rev);
}
int32_t api_get_bbu_info_text(ApiHandle c, char t[64]) {
    return text(c, kModule, 7, 32, t, 64);
}
int32_t api_get_bbu_battery_install_date(ApiHandle c, char t[16]) {
    return text(c, kBattery, 8, 12, t, 16);
}
int32_t api_get_bbu_last_capacity_test(ApiHandle c, char t[16]) {
    return text(c, kBattery, 9, 12, t, 16);
}
int32_t api_get_bbu_backup_capacity(ApiHandle c, int32_t* hours) {
    return number(c, kBattery, 10, 1, hours);
}
int32_t api_get_bbu_value_11(ApiHandle c, int32_t* value) {
    return number(c, kBattery, 11, 1, value);
}
int32_t api_get_bbu_value_16(ApiHandle c, int32_t* value) {
    return number(c, kModule, 16, 2, value);
}
// A code outside 0..9 is still a success, reported as -1; for example 12 gives -1.
int32_t api_get_bbu_status(ApiHandle c, int32_t* status) {
    int32_t v;
    if (number(c, kModule, kStatusCodeId, 1, &v) != 0) return -1;
    *status = (v >= 0 && v <= 9) ? v : -1;
    return 0;
}

int32_t api_enable_bbu(ApiHandle c) {
    return setOnline(c, 1);
}
int32_t api_disable_bbu(ApiHandle c) {
    return setOnline(c, 0);
}
int32_t api_start_bbu_test(ApiHandle c) {
    return command(c, kBattery, kOpBbuTest, 2, 1, 0);
}
int32_t api_send_bbu_command_24(ApiHandle c) {
    return command(c, kModule, kOpBbuRequest, 5, 24, 1);
}
int32_t api_init_bbu(ApiHandle) {
    return 0;
}

}  // namespace vk
