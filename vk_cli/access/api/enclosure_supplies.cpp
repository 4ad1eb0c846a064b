// Power supplies of an enclosure.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// kNotInstalled is SES status code 5. kRequestedOn and kOff are bits of element byte 3.
constexpr int kListMax = 16;
constexpr uint8_t kNotInstalled = 5;
constexpr uint8_t kRequestedOn = 0x20, kOff = 0x10;

// The status code is the low four bits of byte 0.
uint8_t code(const uint8_t e[4]) {
    return e[0] & 0x0F;
}
uint8_t fault(const uint8_t e[4]) {
    // The fault value is bits 1 to 3 of byte 2, giving 0 to 7. For example, byte 2 = 0x0A gives 5.
    return (e[2] >> 1) & 7;
}

int32_t supplyElement(ApiHandle s, uint8_t e[4]) {
    return encl_read_element_status(encl_cache(), s, kSesPowerSupply, e);
}

template <class Fn>
int32_t supplyWalk(const ApiHandleList16& supplies, Fn&& fn) {
    return encl_bulk(kSupplyRule, supplies, [&] {
        uint8_t page[kPageBufferSize];
        return encl_walk_list(encl_cache(), supplies.handles, supplies.count, kSesPowerSupply, page,
                              fn);
    });
}

// Asks the supply to switch on or off and reads back whether it did.
int32_t switchSupply(ApiHandle supply, bool on) {
    // Only SES enclosures can switch a supply; the other path gets encl_unsupported. The element
    // is located in page 2, changed, written back, and then read again to confirm the change.
    return encl_on_element(
        kSupplyRule, supply,
        [&] {
            EnclosureRecord* cache = encl_cache();
            int32_t first, count;
            if (encl_find_element_type(cache, supply, kSesPowerSupply, &first, &count) != 0)
                return -1;
            uint8_t page[kPageBufferSize];
            if (encl_ses_read_page(cache, supply, 2, page, kPageBufferSize) != 0) return -1;
            int32_t at = encl_element_offset(page, first, count, encl_element_number(supply));
            if (at < 0) return -1;
            uint8_t e[4];
            std::memcpy(e, page + at, 4);
            // A supply that is not installed cannot be switched.
            if (code(e) == kNotInstalled) return err_api(kApiNoSupply);
            e[0] = uint8_t((e[0] & 0xCF) | 0x80);
            e[3] = uint8_t((e[3] & ~kRequestedOn) | (on ? kRequestedOn : 0));
            // Every byte past the 8-byte header is zeroed, so the written page carries only this
            // element's control bytes.
            std::memset(page + 8, 0, kPageBufferSize - 8);
            std::memcpy(page + at, e, 4);
            page[0] = 0x02;
            if (encl_ses_write_page(cache, supply, page, encl_page_size(page)) != 0) return -1;
            uint8_t s[4];
            if (supplyElement(supply, s) != 0) return -1;
            bool requested = s[3] & kRequestedOn, off = s[3] & kOff;
            // The switch counts only when the read-back shows the requested-on bit equal to on and
            // the off bit opposite to it. For example, switching on needs requested = 1 and off =
            // 0; anything else gives kApiNotSupported.
            if (requested != on || off == on) return err_api(kApiNotSupported);
            return 0;
        },
        encl_unsupported);
}

}  // namespace

uint8_t ses_supply_status(const uint8_t e[4]) {
    // The checks run in order: not installed gives 2, byte 3 bit 0x40 gives 1, off gives 3, status
    // code 1 gives 0, and anything else gives 128. A code-1 supply that is off therefore reports
    // 3.
    if (code(e) == kNotInstalled) return 2;
    if (e[3] & 0x40) return 1;
    if (e[3] & kOff) return 3;
    if (code(e) == 1) return 0;
    return 128;
}

int32_t api_get_power_supply_count(ApiHandle enclosure, int32_t* count) {
    return encl_count(enclosure, kSesPowerSupply, count,
                      [](const SafteConfig& c) { return c.supplies; });
}

int32_t api_get_power_supply_list(ApiHandle enclosure, ApiHandleList16* out) {
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_power_supply_count(enclosure, n); },
        api_make_power_supply_handle);
}

int32_t api_get_power_supply_status(ApiHandle supply, uint8_t* status) {
    return encl_on_element(
        kSupplyRule, supply,
        [&] {
            return encl_with_element(supply, kSesPowerSupply, [&](const uint8_t* e) -> int32_t {
                *status = ses_supply_status(e);
                return 0;
            });
        },
        [&] {
            *status = 0;
            return 0;
        });
}

int32_t api_get_power_supply_fault(ApiHandle supply, uint8_t* out) {
    return encl_on_element(
        kSupplyRule, supply,
        [&] {
            return encl_with_element(supply, kSesPowerSupply, [&](const uint8_t* e) -> int32_t {
                if (code(e) == kNotInstalled) return err_api(kApiNoSupply);
                *out = fault(e);
                return 0;
            });
        },
        encl_unsupported);
}

int32_t api_get_power_supply_identify(ApiHandle supply, uint8_t* identify) {
    return encl_on_element(
        kSupplyRule, supply,
        [&] { return encl_get_element_ident(encl_cache(), supply, kSesPowerSupply, identify); },
        encl_unsupported);
}

int32_t api_set_power_supply_identify(ApiHandle supply, int32_t) {
    // Setting a supply's identify is never carried out. A wrong handle kind gives kApiBadSupplyId,
    // a known family gives kApiNotSupported, and any other family returns -1 without an error set
    // here.
    if (supply.kind() != kHandlePowerSupply) return err_api(kApiBadSupplyId);
    return familyIn(os_get_controller_family(supply), kKnownFamilies) ? err_api(kApiNotSupported)
                                                                      : -1;
}

int32_t api_set_power_supply_on(ApiHandle supply) {
    return switchSupply(supply, true);
}
int32_t api_set_power_supply_off(ApiHandle supply) {
    return switchSupply(supply, false);
}

int32_t api_get_power_supply_power_state(ApiHandle supply, int32_t* state) {
    uint8_t status;
    if (api_get_power_supply_status(supply, &status) != 0) return -1;
    *state = status == 0 ? 0 : status == 3 ? 1 : 128;
    return 0;
}

int32_t api_get_power_supply_status_list(ApiHandleList16 supplies, uint8_t* status,
                                         uint32_t status_size, uint8_t* faults,
                                         uint32_t fault_size) {
    uint32_t n = uint32_t(std::max(supplies.count, 0));
    if (status == nullptr || faults == nullptr || status_size < n || fault_size < n)
        return err_api(kApiBadArgument);
    // Status entries the walk does not reach stay 128. Faults stay 0, including for supplies that
    // are not installed.
    uint8_t st[kListMax], fl[kListMax] = {};
    std::memset(st, 128, sizeof st);
    int32_t rc = supplyWalk(supplies, [&](int32_t i, const uint8_t* e) {
        st[i] = ses_supply_status(e);
        if (code(e) != kNotInstalled) fl[i] = fault(e);
    });
    if (rc != 0) return -1;
    std::memcpy(status, st, std::min<uint32_t>(status_size, kListMax));
    std::memcpy(faults, fl, std::min<uint32_t>(fault_size, kListMax));
    return 0;
}

int32_t api_get_power_supply_identify_list(ApiHandleList16 supplies, uint8_t* identify,
                                           uint32_t size) {
    if (identify == nullptr || size < uint32_t(std::max(supplies.count, 0)))
        return err_api(kApiBadArgument);
    uint8_t out[kListMax] = {};
    // The identify state is bit 7 of byte 1.
    if (supplyWalk(supplies, [&](int32_t i, const uint8_t* e) { out[i] = e[1] >> 7; }) != 0)
        return -1;
    std::memcpy(identify, out, std::min<uint32_t>(size, kListMax));
    return 0;
}

}  // namespace vk
