// Unit policies: the read cache and the three Pellum components.
#include "vk_cli/access/api/policies.h"

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vk {

namespace {

// Bit of the unit's cache policy byte that turns the read cache off.
constexpr uint8_t kReadCacheOffBit = 0x01;
// Bit of the second cache flags byte; set selects basic, clear selects intelligent, when the cache
// is on.
constexpr uint8_t kBasicBit = 0x20;
constexpr uint32_t kSrlReadCache = 36;  // the read cache needs firmware above this
// How long to wait for the driver lock, in milliseconds.
constexpr uint32_t kReadCacheLockMs = 5000;
// Component code that pellum_component reports as 2, because it is 256 or above.
constexpr uint16_t kPellumTwo = 0x0100;

uint16_t unitTable(ApiHandle unit) {
    return table::unit(unit.unitNumber());
}

// The size is passed both as the buffer size and as the parameter length.
int32_t readUnit(ApiHandle unit, uint16_t id, void* out, uint32_t size) {
    return corvane_get_param(controllerOf(unit), out, size, unitTable(unit), id, size);
}

int32_t writeUnit(ApiHandle unit, uint16_t id, const void* value, uint32_t size) {
    return corvane_set_param(controllerOf(unit), value, size, unitTable(unit), id, size);
}

// Families 7 and 8 with firmware above SRL 36.
template <class Serve>
int32_t readCacheDispatch(ApiHandle unit, Serve&& serve) {
    int32_t family = os_get_controller_family(unit);
    if (family == kFamilyErraltSXBus || family == kFamilyHalvane) {
        uint32_t srl;
        if (corvane_get_firmware_srl(controllerOf(unit), &srl) != 0) return -1;
        // Strictly above: SRL 36 is refused with kApiNotSupported, SRL 37 is served.
        if (srl > kSrlReadCache) return serve();
        return err_api(kApiNotSupported);
    }
    // Other known families are not supported; an unknown family returns a plain -1.
    if (familyIn(family, kKnownFamilies)) return err_api(kApiNotSupported);
    return -1;
}

// A failed read returns before anything is written; only the one bit changes in the byte written
// back.
int32_t changeBit(ApiHandle unit, uint16_t id, uint8_t bit, bool set) {
    uint8_t v = 0;
    if (readUnit(unit, id, &v, 1) != 0) return -1;
    v = set ? uint8_t(v | bit) : uint8_t(v & ~bit);
    return writeUnit(unit, id, &v, 1);
}

// Both flag bytes are changed under the driver lock: each is a
// read-modify-write that another manager must not interleave with.
int32_t setReadCache(ApiHandle unit, bool off, bool basic) {
    return readCacheDispatch(unit, [&] {
        ApiHandle ctl = controllerOf(unit);
        // If the lock cannot be taken, neither byte is touched.
        if (corvane_lock_driver(ctl, kReadCacheLockMs) != 0) return -1;
        int32_t rc = changeBit(unit, kUnitCachePolicy, kReadCacheOffBit, off);
        // The second byte is changed only when the first change succeeded.
        if (rc == 0) rc = changeBit(unit, kUnitCacheFlags2, kBasicBit, basic);
        // Once the lock is held, the outcome of the changes is handed to corvane_unlock_after on
        // both paths.
        return corvane_unlock_after(ctl, rc);
    });
}

template <class Serve>
int32_t pellumDispatch(ApiHandle unit, Serve&& serve) {
    // Families 7 and 8 are served with no firmware level check, unlike the read cache.
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies, [&](int32_t) { return serve(); });
}

int32_t getComponent(ApiHandle unit, uint16_t id, uint8_t* value) {
    return pellumDispatch(unit, [&] {
        uint8_t v[2] = {};
        if (readUnit(unit, id, v, 2) != 0) return -1;
        *value = pellum_component(uint16_t(get16(v)));
        return 0;
    });
}

int32_t setComponent(ApiHandle unit, uint16_t id, uint16_t code) {
    return pellumDispatch(unit, [&] {
        uint8_t v[2];
        // put16 encodes the 16-bit code into the two bytes written.
        put16(v, code);
        return writeUnit(unit, id, v, 2);
    });
}

int32_t setFirst(ApiHandle unit, uint8_t value) {
    // Parameter 21 is a single byte, written as given.
    return pellumDispatch(unit, [&] { return writeUnit(unit, kUnitPellumA, &value, 1); });
}

// Component codes of a mode in the order they are written: parameter 21,
// then the 16-bit codes of 22 and 23.
struct PellumTriple {
    uint8_t first;
    uint16_t second, third;
};
// Indexed by the Pellum mode value: protection 0, balance 1, performance 2.
constexpr PellumTriple kModes[] = {
    {1, kPellumTwo, 1},           // protection
    {0, kPellumTwo, kPellumTwo},  // balance
    {0, 1, 0},                    // performance
};

}  // namespace

int32_t api_get_unit_read_cache(ApiHandle unit, uint8_t* mode) {
    return readCacheDispatch(unit, [&] {
        uint8_t v = 0;
        if (readUnit(unit, kUnitCachePolicy, &v, 1) != 0) return -1;
        // The off bit decides alone; the second byte is not read when it is set.
        if (v & kReadCacheOffBit) {
            *mode = kReadCacheOff;
            return 0;
        }
        *mode = kReadCacheBasic;
        if (readUnit(unit, kUnitCacheFlags2, &v, 1) != 0) return -1;
        // A clear bit 0x20 with the cache on means intelligent.
        if (!(v & kBasicBit)) *mode = kReadCacheIntelligent;
        return 0;
    });
}
// Gives exactly the same result as api_get_unit_read_cache.
int32_t api_get_unit_read_cache_policy(ApiHandle unit, uint8_t* mode) {
    return api_get_unit_read_cache(unit, mode);
}
int32_t api_enable_unit_read_cache_basic(ApiHandle unit) {
    // Basic: off bit cleared, bit 0x20 set.
    return setReadCache(unit, false, true);
}
int32_t api_enable_unit_read_cache_intelligent(ApiHandle unit) {
    // Intelligent: both bits cleared.
    return setReadCache(unit, false, false);
}
// Bit 0x20 is set as well, so clearing the off bit alone later brings back
// "basic" rather than "intelligent".
int32_t api_disable_unit_read_cache(ApiHandle unit) {
    return setReadCache(unit, true, true);
}

int32_t api_get_unit_pellum_p21(ApiHandle unit, uint8_t* value) {
    // The raw byte is returned, not folded through pellum_component.
    return pellumDispatch(unit, [&] { return readUnit(unit, kUnitPellumA, value, 1); });
}
int32_t api_enable_unit_pellum_p21(ApiHandle unit) {
    return setFirst(unit, 1);
}
int32_t api_disable_unit_pellum_p21(ApiHandle unit) {
    return setFirst(unit, 0);
}
int32_t api_get_unit_pellum_p22(ApiHandle unit, uint8_t* value) {
    return getComponent(unit, kUnitPellumB, value);
}
int32_t api_set_unit_pellum_p22_one(ApiHandle unit) {
    return setComponent(unit, kUnitPellumB, 1);
}
int32_t api_set_unit_pellum_p22_zero(ApiHandle unit) {
    return setComponent(unit, kUnitPellumB, 0);
}
int32_t api_set_unit_pellum_p22_two(ApiHandle unit) {
    return setComponent(unit, kUnitPellumB, kPellumTwo);
}
int32_t api_get_unit_pellum_p23(ApiHandle unit, uint8_t* value) {
    return getComponent(unit, kUnitPellumC, value);
}
int32_t api_set_unit_pellum_p23_one(ApiHandle unit) {
    return setComponent(unit, kUnitPellumC, 1);
}
int32_t api_set_unit_pellum_p23_zero(ApiHandle unit) {
    return setComponent(unit, kUnitPellumC, 0);
}
int32_t api_set_unit_pellum_p23_two(ApiHandle unit) {
    return setComponent(unit, kUnitPellumC, kPellumTwo);
}

// A mode outside 0..2 changes nothing and succeeds; the first failed write
// ends the call with the later components unwritten.
int32_t api_set_unit_pellum_mode(ApiHandle unit, uint8_t mode) {
    if (mode > kPellumPerformance) return 0;
    // Mode 1 (balance) writes 0 to parameter 21, then 0x0100 to both 22 and 23.
    const PellumTriple& t = kModes[mode];
    if (setFirst(unit, t.first) != 0) return -1;
    if (setComponent(unit, kUnitPellumB, t.second) != 0) return -1;
    return setComponent(unit, kUnitPellumC, t.third);
}

}  // namespace vk
