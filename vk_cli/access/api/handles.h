// Object handles and handle lists of the access library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk {

// Kind byte (byte 0) of a handle.
enum ApiHandleKind : uint8_t {
    kHandleController = 1,
    kHandleUnit = 2,
    kHandleDrive = 3,  // a drive, or the port it sits on
    kHandleEnclosure = 4,
    kHandleFan = 5,
    kHandlePowerSupply = 6,
    kHandleDoorLock = 7,
    kHandleAlarm = 8,
    kHandleSlot = 9,
    kHandleRaid6Member = 11,
    kHandleLun = 12,
    kHandleTempSensor = 13,
    kHandlePhy = 14,
};

// An 8-byte address of an object. It crosses every function boundary by
// value as two 32-bit little-endian words (bytes 0-3, then bytes 4-7); bytes
// a kind does not use hold 0xFF.
struct ApiHandle {
    uint8_t b[8];

    static ApiHandle blank() { return ApiHandle{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; }
    // A handle of the kinds addressed by (controller, index): drive, port, phy.
    static ApiHandle of(uint8_t kind, uint8_t controller, uint8_t index) {
        ApiHandle h = blank();
        h.b[0] = kind;
        h.b[1] = controller;
        h.b[2] = index;
        return h;
    }
    static ApiHandle fromWords(uint32_t w0, uint32_t w1) {
        ApiHandle h;
        for (int i = 0; i < 4; ++i) {
            h.b[i] = static_cast<uint8_t>(w0 >> (8 * i));
            h.b[4 + i] = static_cast<uint8_t>(w1 >> (8 * i));
        }
        return h;
    }
    uint32_t word(int index) const {
        const uint8_t* p = b + 4 * index;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint8_t kind() const { return b[0]; }
    uint8_t controller() const { return b[1]; }
    // Drive, port and phy handles: the port (or phy) number.
    uint8_t port() const { return b[2]; }
    // RAID-6 member and LUN handles: the member's (or LUN's) index.
    uint8_t index() const { return b[2]; }
    // Unit handles: how many levels of the unit tree the address holds (1-4).
    uint8_t depth() const { return b[3]; }
    // Unit handles: the top-level unit number.
    uint8_t unitNumber() const { return b[4]; }
    bool operator==(const ApiHandle& o) const {
        for (int i = 0; i < 8; ++i)
            if (b[i] != o.b[i]) return false;
        return true;
    }
};
static_assert(sizeof(ApiHandle) == 8);

// The controller of any handle: the same bytes with the controller kind.
inline ApiHandle controllerOf(ApiHandle h) {
    h.b[0] = kHandleController;
    return h;
}

// N handles followed by an i32 count of valid ones. Valid handles are packed
// from entry 0; every byte after them up to the count is 0xFF.
template <size_t N>
struct ApiHandleList {
    ApiHandle handles[N];
    int32_t count;

    static constexpr size_t capacity = N;
    // Fills the whole record with 0xFF, as producers do before writing.
    void clear() {
        uint8_t* p = reinterpret_cast<uint8_t*>(this);
        for (size_t i = 0; i < sizeof(*this); ++i) p[i] = 0xFF;
    }
    // Appends a handle and keeps the count; false when the list is full.
    bool append(const ApiHandle& h, int32_t& n) {
        if (n < 0 || static_cast<size_t>(n) >= N) return false;
        handles[n++] = h;
        return true;
    }
};
using ApiHandleList16 = ApiHandleList<16>;
using ApiHandleList32 = ApiHandleList<32>;
using ApiHandleList128 = ApiHandleList<128>;
static_assert(sizeof(ApiHandleList16) == 132 && offsetof(ApiHandleList16, count) == 128);
static_assert(sizeof(ApiHandleList32) == 260 && offsetof(ApiHandleList32, count) == 256);
static_assert(sizeof(ApiHandleList128) == 1028 && offsetof(ApiHandleList128, count) == 1024);

// Builders. Each returns 0, or -1 after recording one API error.
int32_t api_make_controller_handle(uint8_t controller, ApiHandle* out);
int32_t api_make_unit_handle(uint8_t controller, uint8_t level3, uint8_t unit, uint8_t level1,
                             uint8_t level2, ApiHandle* out);
int32_t api_make_drive_handle(uint8_t controller, uint8_t drive, ApiHandle* out);
int32_t api_make_port_handle(uint8_t controller, uint8_t port, ApiHandle* out);
int32_t api_make_phy_handle(uint8_t controller, uint8_t phy, ApiHandle* out);

// Decoders: the kind byte is checked, every other byte returned as stored.
int32_t api_decode_controller_handle(ApiHandle h, uint8_t* controller);
int32_t api_decode_unit_handle(ApiHandle h, uint8_t* controller, uint8_t* level3, uint8_t* unit,
                               uint8_t* level1, uint8_t* level2);
int32_t api_decode_drive_handle(ApiHandle h, uint8_t* controller, uint8_t* drive);
int32_t api_decode_port_handle(ApiHandle h, uint8_t* controller, uint8_t* port);
int32_t api_decode_phy_handle(ApiHandle h, uint8_t* controller, uint8_t* phy);

}  // namespace vk
