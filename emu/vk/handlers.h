// The firmware and driver as tables of handlers: one small handler per
// control code or opcode, registered with its code and name. A new request
// is a new row; the handler decodes its buffer by byte offset and changes the
// scenario through Scenario's change functions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "emu/vk/bytes.h"
#include "emu/vk/firmware_texts.h"
#include "emu/vk/scenario.h"

namespace vkemu {

// One request on its way through a handler.
struct Call {
    Scenario& sc;
    Controller& ctl;
    uint8_t* buf;          // the caller's ioctl buffer
    uint32_t length;       // L, the data length the buffer carries
    int64_t nowMs;         // wall clock
    bool changed = false;  // set by handlers that changed the scenario
    // Set by handlers that rebuilt the machine from a changed description
    // (units created, reshaped or removed); it replaces the scenario after
    // the handler returns.
    std::unique_ptr<Scenario> replacement;
    // The change is not what the host asked for (a task's progress that a
    // read shows, an event taken from the queue, the driver's lock): when it
    // cannot be saved it is kept, and the request is answered as usual. A
    // change the host asked for is saved before the answer, or refused.
    bool sideEffect = false;
    // The driver's lock taken or given up. Every program goes by it, so it
    // is saved before the answer; one that cannot be is refused in the
    // driver's own words.
    bool driverLock = false;
};

// Corvane buffer: 24-byte driver header at 0, 1024-byte command region at 512
// (128-byte command header, firmware command at 128), data at 1536.
struct CorvaneCall : Call {
    static constexpr size_t kRegion = 512, kCommand = 640, kData = 1536;
    uint8_t* header() const { return buf; }
    uint8_t* region() const { return buf + kRegion; }
    uint8_t* command() const { return buf + kCommand; }
    uint8_t* data() const { return buf + kData; }
    void driverStatus(uint32_t status) const { putU32(buf + 4, status); }
    // Firmware failure: completion status, error word at 22, the description
    // at 26 and a second text after its terminator.
    void firmwareError(uint16_t error, std::string_view description, std::string_view text = {},
                       uint8_t status = 1) const;
    void firmwareError(uint16_t error) const { firmwareError(error, corvaneErrorText(error)); }
};

// The same failure written into a Corvane buffer `buf`.
void putCorvaneError(uint8_t* buf, uint16_t error, std::string_view description,
                     std::string_view text = {}, uint8_t status = 1);

using CorvaneHandler = void (*)(CorvaneCall&);

struct ControlCode {
    uint32_t code;
    const char* name;
    CorvaneHandler handler;
};

struct CorvaneOpcode {
    uint8_t opcode;
    const char* name;
    CorvaneHandler handler;
};

const ControlCode* findControlCode(uint32_t code);
const CorvaneOpcode* findCorvaneOpcode(uint8_t opcode);
// The whole tables, for the request trace and the tables' own checks.
std::span<const ControlCode> controlCodes();
std::span<const CorvaneOpcode> corvaneOpcodes();

// Tarsis buffer: u32 L at 0, the 512-byte packet at 512 (status at packet
// byte 4, flags at 5), data at 1024.
struct TarsisCall : Call {
    static constexpr size_t kPacket = 512, kData = 1024;
    uint8_t flagsIn = 0;  // packet byte 5 as the host sent it (an argument of some commands)
    uint8_t* packet() const { return buf + kPacket; }
    uint8_t* data() const { return buf + kData; }
    // Firmware failure given as flags x 256 + status.
    void fail(uint16_t error) const {
        packet()[4] = static_cast<uint8_t>(error);
        packet()[5] = static_cast<uint8_t>(error >> 8);
    }
};

using TarsisHandler = void (*)(TarsisCall&);

struct TarsisOpcode {
    uint8_t opcode;
    uint8_t request;  // ioctl request number that carries it
    const char* name;
    TarsisHandler handler;
};

const TarsisOpcode* findTarsisOpcode(uint8_t opcode);
std::span<const TarsisOpcode> tarsisOpcodes();

// Parameter values the controller derives from the scenario's description of
// the hardware (identity, drives, units). Writes `size` bytes (zero-padded)
// and returns true when (table, id) is one of them.
bool derivedParam(const Scenario& sc, const Controller& c, uint16_t table, uint16_t id,
                  uint8_t* out, size_t size);

// Reads a parameter from the store: explicit value, else derived value, else
// zeros when the firmware's table defines the id. False when unknown.
bool readParam(const Scenario& sc, const Controller& c, uint16_t table, uint16_t id, uint8_t* out,
               size_t size);

}  // namespace vkemu
