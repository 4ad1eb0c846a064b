/*
 * Turns a controller's "battery" object into a Battery record, answers table 0x8006 reads from it,
 * and runs opcodes 0x1E and 0x1F. Without the object the record keeps its defaults and has no
 * module; with it, "present" defaults to true. batteryTest alone changes state: starting a test
 * sets the status to testing in both the live record and the scenario document.
 */
#include "emu/vk/battery.h"

#include "emu/vk/field_reader.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

using namespace fields;

// A name's position is its code, matching the 3-bit voltage and temperature fields: "low" is 1 and
// "too-high" is 4.
const char* const kLevels[] = {"ok", "low", "high", "too-low", "too-high"};
const char* const kStatusCodes[] = {"ok",    "none",  "no-battery", "testing", "charging",
                                    "fault", "error", "weak",       "failed",  "unknown"};

// Index of "testing" in kStatusCodes, so the stored code and the name written back agree.
constexpr uint8_t kTesting = 3;

}  // namespace

uint32_t Battery::statusWord() const {
    // Without a module only the scenario's extra bits show, and bit 31 is cleared so they cannot
    // claim a module.
    if (!module) return extraBits & ~0x80000000u;
    uint32_t w = 0x80000000u | extraBits;
    if (pack) w |= 0x40000000u;
    if (ready) w |= 0x08;
    // Extra bits are ORed under the derived bits and cannot clear them. Example: module, pack,
    // ready, voltage low, temperature ok and no extra bits give 0xC0000018.
    w |= static_cast<uint32_t>(voltage & 7) << 4;
    w |= static_cast<uint32_t>(temperatureStatus & 7) << 8;
    return w;
}

Battery compileBattery(const Json& controller, const std::string& where) {
    Battery b;
    const Json* bj = member(controller, "battery");
    if (!bj) return b;
    std::string w = at(where, "battery");
    if (!bj->is_object()) fail(w, "expected an object");
    b.module = flag(*bj, "present", w, true);
    b.pack = flag(*bj, "battery", w, true);
    b.ready = flag(*bj, "ready", w, true);
    b.online = flag(*bj, "enabled", w, true);
    b.voltage = named(*bj, "voltage", w, 0, kLevels, 7);
    b.temperatureStatus = named(*bj, "temperature", w, 0, kLevels, 7);
    b.extraBits = static_cast<uint32_t>(integer(*bj, "status_bits", w, 0, 0, 0xFFFFFFFF));
    b.celsius = static_cast<int8_t>(integer(*bj, "celsius", w, 25, -128, 127));
    b.status = named(*bj, "status", w, 0, kStatusCodes, 255);
    b.pcb = static_cast<uint8_t>(integer(*bj, "pcb", w, 0, 0, 255));
    b.hours = static_cast<uint8_t>(integer(*bj, "capacity_hours", w, 0, 0, 255));
    b.serial = text(*bj, "serial", w);
    b.firmware = text(*bj, "firmware", w);
    b.bootloader = text(*bj, "bootloader", w);
    b.description = text(*bj, "model", w);
    b.installed = text(*bj, "installed", w);
    b.lastTest = text(*bj, "last_test", w);
    return b;
}

bool batteryParam(const Battery& b, uint16_t id, uint8_t* out, size_t size) {
    switch (id) {
        case 2:
            putUint(out, size, b.statusWord());
            return true;
        case 64:
            putUint(out, size, b.online ? 1 : 0);
            return true;
    }
    // Every id below needs a module; ids 2 and 64 above answer without one.
    if (!b.module) return false;
    switch (id) {
        case 3:
            putText(out, size, b.serial);
            return true;
        case 4:
            putText(out, size, b.firmware);
            return true;
        case 5:
            putText(out, size, b.bootloader);
            return true;
        case 6:
            putUint(out, size, b.pcb);
            return true;
        case 7:
            putText(out, size, b.description);
            return true;
        case 8:
            putText(out, size, b.installed);
            return true;
        case 9:
            putText(out, size, b.lastTest);
            return true;
        case 10:
            putUint(out, size, b.hours);
            return true;
        case 18:
            // The signed temperature goes out as its byte, so -5 degrees reads 0xFB.
            putUint(out, size, static_cast<uint8_t>(b.celsius));
            return true;
        case 65:
            putUint(out, size, b.status);
            return true;
    }
    return false;
}

// 0x1E: byte 1 = 2, bytes 6-7 = 1 starts the capacity test (0: the request
// without a test), bytes 12-15 = 0, no data.
void batteryTest(CorvaneCall& call) {
    const uint8_t* cmd = call.command();
    if (cmd[1] != 2 || call.length != 0) return call.firmwareError(kErrSizeMismatch);
    uint16_t word = getU16(cmd + 6);
    // The command fields are checked before the module, so a malformed request is refused even
    // when there is no battery.
    if (word > 1 || getU32(cmd + 12) != 0) return call.firmwareError(kErrInvalidField);
    Battery& b = call.ctl.battery;
    if (!b.module || !b.pack) return call.firmwareError(kErrInvalidField);
    // A request without the test, or a start while a test is already running, succeeds with no
    // change.
    if (word == 0 || b.status == kTesting) return;
    b.status = kTesting;
    call.sc.docOf(call.ctl)["battery"]["status"] = kStatusCodes[kTesting];
    call.changed = true;
}

// 0x1F: byte 1 = 5, bytes 6-7 = 24, bytes 12-15 = 1, no data; the module
// takes it without a visible change.
void batteryRequest(CorvaneCall& call) {
    // Validates only: a well-formed request on a controller with a module succeeds and changes
    // nothing.
    const uint8_t* cmd = call.command();
    if (cmd[1] != 5 || call.length != 0) return call.firmwareError(kErrSizeMismatch);
    if (getU16(cmd + 6) != 24 || getU32(cmd + 12) != 1) return call.firmwareError(kErrInvalidField);
    if (!call.ctl.battery.module) return call.firmwareError(kErrInvalidField);
}

}  // namespace vkemu
