// Fans and door locks of an enclosure.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// Answers fan and door-lock queries for enclosure handles. encl_on_element picks, under kFanRule
// or kDoorRule, either an SES branch that decodes a four-byte element status or a SAF-TE branch
// that reads one raw byte from the status buffer. Single getters read one element each. The list
// getters walk a whole handle list through fanWalk with one page buffer, fill preset local arrays
// and copy a bounded prefix to the caller. Counts and lists come from encl_count and
// encl_make_list. Every fan and door setter, and the door identify getter, returns an error
// without building any enclosure command.
constexpr uint8_t kNotInstalled = 5;
constexpr int kListMax = 16;

// Status code is the low four bits of byte 0; callers compare it against kNotInstalled and 1.
uint8_t code(const uint8_t e[4]) {
    return e[0] & 0x0F;
}
// Speed is eleven bits, the low three of byte 1 above byte 2: e[1]=0x02 and e[2]=0x58 give
// 2*256+88=600, which the rpm getters report as 6000.
int32_t speed(const uint8_t e[4]) {
    return (e[1] & 0x07) * 256 + e[2];
}

// Refusals of operations no fan offers: kind, family, nothing sent.
int32_t refuseFan(ApiHandle fan) {
    if (fan.kind() != kHandleFan) return err_api(kApiBadFanId);
    int32_t family = os_get_controller_family(fan);
    // Families in kKnownFamilies get kApiNotSupported; for any other family this returns -1
    // without setting an API error here.
    return familyIn(family, kKnownFamilies) ? err_api(kApiNotSupported) : -1;
}

// SAF-TE: the element's status byte at `offset(cfg) + index`, after checking
// the index against the configuration's count.
template <class Count, class Offset>
int32_t safteByte(ApiHandle h, int32_t missing, Count&& count, Offset&& offset, uint8_t* out) {
    SafteConfig cfg;
    if (encl_safte_config(h, &cfg) != 0) return -1;
    // The index in byte 2 counts from 0, so a value equal to the configured count is already past
    // the end.
    if (h.b[2] >= count(cfg)) return err_api(missing);
    uint8_t buf[kPageBufferSize];
    // The element's byte lies at offset(cfg) plus the index within this buffer.
    if (encl_safte_status(h, buf) != 0) return -1;
    *out = buf[offset(cfg) + h.b[2]];
    return 0;
}

}  // namespace

// Checks run in order, so a not-installed code wins over the flag bits, and bit 0x40 of byte 3
// wins over 0x10; code 1 with neither bit gives 0, and any other case gives 0x80.
uint8_t ses_fan_status(const uint8_t e[4]) {
    if (code(e) == kNotInstalled) return 2;
    if (e[3] & 0x40) return 1;
    if (e[3] & 0x10) return 3;
    if (code(e) == 1) return 0;
    return 0x80;
}

int32_t api_get_fan_count(ApiHandle enclosure, int32_t* count) {
    // kSesCooling picks the SES element type to count; the lambda supplies the SAF-TE count from
    // the configuration's fan field.
    return encl_count(enclosure, kSesCooling, count, [](const SafteConfig& c) { return c.fans; });
}

int32_t api_get_fan_list(ApiHandle enclosure, ApiHandleList16* out) {
    // The count callback sizes the list, and api_make_fan_handle builds each entry from the
    // enclosure handle and its position.
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_fan_count(enclosure, n); },
        api_make_fan_handle);
}

int32_t api_get_fan_status(ApiHandle fan, uint8_t* status) {
    return encl_on_element(
        kFanRule, fan,
        [&] {
            return encl_with_element(fan, kSesCooling, [&](const uint8_t* e) -> int32_t {
                *status = ses_fan_status(e);
                return 0;
            });
        },
        [&] {
            // SAF-TE fan bytes start at offset 0 of the status buffer, and the raw byte is
            // returned without the ses_fan_status mapping.
            return safteByte(
                fan, kApiNoFan, [](const SafteConfig& c) { return c.fans; },
                [](const SafteConfig&) { return 0; }, status);
        });
}

int32_t api_get_fan_speed_step(ApiHandle fan, uint8_t* step) {
    return encl_on_element(
        kFanRule, fan,
        [&] {
            return encl_with_element(fan, kSesCooling, [&](const uint8_t* e) -> int32_t {
                // A missing fan is reported as kApiNoFan rather than as step 0.
                if (code(e) == kNotInstalled) return err_api(kApiNoFan);
                *step = e[3] & 0x07;
                return 0;
            });
        },
        encl_unsupported);
}

int32_t api_get_fan_rpm(ApiHandle fan, int32_t* rpm) {
    return encl_on_element(
        kFanRule, fan,
        [&] {
            return encl_with_element(fan, kSesCooling, [&](const uint8_t* e) -> int32_t {
                if (code(e) == kNotInstalled) return err_api(kApiNoFan);
                // Running without a reported speed: the enclosure gives codes only.
                if (speed(e) == 0 && (e[3] & 0x07) != 0 && code(e) == 1)
                    return err_api(kApiNotSupported);
                *rpm = speed(e) * 10;
                return 0;
            });
        },
        encl_unsupported);
}

int32_t api_get_fan_identify(ApiHandle fan, uint8_t* identify) {
    return encl_on_element(
        kFanRule, fan,
        [&] { return encl_get_element_ident(encl_cache(), fan, kSesCooling, identify); },
        encl_unsupported);
}

int32_t api_get_fan_power_state(ApiHandle fan, int32_t* state) {
    uint8_t status;
    // Status 0 becomes 0, status 3 becomes 1, and anything else becomes 128, including not
    // installed (2); SAF-TE raw bytes pass through the same mapping.
    if (api_get_fan_status(fan, &status) != 0) return -1;
    *state = status == 0 ? 0 : status == 3 ? 1 : 128;
    return 0;
}

int32_t api_set_fan_speed_step(ApiHandle fan, uint8_t) {
    return refuseFan(fan);
}
int32_t api_set_fan_identify(ApiHandle fan, uint8_t) {
    return refuseFan(fan);
}
int32_t api_set_fan_on(ApiHandle fan) {
    return refuseFan(fan);
}
int32_t api_set_fan_off(ApiHandle fan) {
    return refuseFan(fan);
}

namespace {

// One page read per run of one sub-enclosure; fn(position, element).
template <class Fn>
int32_t fanWalk(const ApiHandleList16& fans, Fn&& fn) {
    // encl_bulk applies kFanRule to the whole list, and the walk inside shares one page buffer
    // across every element.
    return encl_bulk(kFanRule, fans, [&] {
        uint8_t page[kPageBufferSize];
        return encl_walk_list(encl_cache(), fans.handles, fans.count, kSesCooling, page, fn);
    });
}

}  // namespace

int32_t api_get_fan_status_list(ApiHandleList16 fans, uint8_t* status, uint32_t capacity) {
    // A negative count is treated as 0, so only a null buffer fails then; capacity counts bytes,
    // one per fan.
    if (status == nullptr || capacity < uint32_t(std::max(fans.count, 0)))
        return err_api(kApiBadArgument);
    uint8_t out[kListMax];
    // Positions the walk never visits stay 0x80.
    std::memset(out, 0x80, sizeof out);
    if (fanWalk(fans, [&](int32_t i, const uint8_t* e) { out[i] = ses_fan_status(e); }) != 0)
        return -1;
    // At most 16 bytes are copied, so with a capacity above the list count the 0x80 filler follows
    // the real entries.
    std::memcpy(status, out, std::min<uint32_t>(capacity, kListMax));
    return 0;
}

int32_t api_get_fan_speed_list(ApiHandleList16 fans, uint8_t* steps, uint32_t step_capacity,
                               int32_t* rpms, uint32_t rpm_capacity) {
    uint32_t n = uint32_t(std::max(fans.count, 0));
    // At least one output is required, and the rpm capacity is in bytes, four per fan: 3 fans need
    // 12.
    if ((steps == nullptr && rpms == nullptr) || (steps && step_capacity < n) ||
        (rpms && rpm_capacity < 4 * n))
        return err_api(kApiBadArgument);
    uint8_t stepOut[kListMax];
    int32_t rpmOut[kListMax] = {};
    std::memset(stepOut, 0x80, sizeof stepOut);
    int32_t rc = fanWalk(fans, [&](int32_t i, const uint8_t* e) {
        // Not-installed fans keep step 0x80 and rpm 0.
        if (code(e) == kNotInstalled) return;
        stepOut[i] = e[3] & 0x07;
        rpmOut[i] = speed(e) * 10;
    });
    if (rc != 0) return -1;
    if (steps) std::memcpy(steps, stepOut, std::min<uint32_t>(step_capacity, kListMax));
    // Both copies stop at the local arrays' sizes: 16 steps and 64 rpm bytes.
    if (rpms) std::memcpy(rpms, rpmOut, std::min<uint32_t>(rpm_capacity, 4 * kListMax));
    return 0;
}

int32_t api_get_fan_identify_list(ApiHandleList16 fans, uint8_t* identify, uint32_t capacity) {
    if (identify == nullptr || capacity < uint32_t(std::max(fans.count, 0)))
        return err_api(kApiBadArgument);
    uint8_t out[kListMax] = {};
    // Identify is the top bit of byte 1; positions the walk does not visit stay 0.
    if (fanWalk(fans, [&](int32_t i, const uint8_t* e) { out[i] = e[1] >> 7; }) != 0) return -1;
    std::memcpy(identify, out, std::min<uint32_t>(capacity, kListMax));
    return 0;
}

// --- door locks ------------------------------------------------------------

int32_t api_get_door_count(ApiHandle enclosure, int32_t* count) {
    // SAF-TE offers at most one door, counted when the configuration's door field is nonzero.
    return encl_count(enclosure, kSesDoorLock, count,
                      [](const SafteConfig& c) { return c.door ? 1 : 0; });
}

int32_t api_get_door_list(ApiHandle enclosure, ApiHandleList16* out) {
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_door_count(enclosure, n); },
        api_make_door_handle);
}

int32_t api_get_door_status(ApiHandle door, int32_t* status) {
    return encl_on_element(
        kDoorRule, door,
        [&] {
            uint8_t e[4];
            // Not installed gives 2, code 1 gives bit 0 of byte 3, and any other code gives 128.
            if (encl_read_element_status(encl_cache(), door, kSesDoorLock, e) != 0) return -1;
            *status = code(e) == kNotInstalled ? 2 : code(e) == 1 ? (e[3] & 1) : 128;
            return 0;
        },
        [&] {
            uint8_t b;
            // The door byte follows the fan, supply and slot bytes, so 2 fans, 2 supplies and 8
            // slots put door 0 at byte 12.
            if (safteByte(
                    door, kApiNoDoor, [](const SafteConfig& c) { return c.door; },
                    [](const SafteConfig& c) { return c.fans + c.supplies + c.slots; }, &b) != 0)
                return -1;
            *status = b;
            return 0;
        });
}

// The enclosure is never asked to lock, unlock or identify a door.
int32_t api_lock_door(ApiHandle) {
    return err_api(kApiNotSupported);
}
int32_t api_unlock_door(ApiHandle) {
    return err_api(kApiNotSupported);
}
int32_t api_set_door_identify(ApiHandle, uint8_t) {
    return err_api(kApiNotSupported);
}
int32_t api_get_door_identify(ApiHandle, uint8_t*) {
    return err_api(kApiNotSupported);
}

}  // namespace vk
