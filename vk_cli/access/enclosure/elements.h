// Shared frame of the element functions: the order of checks (handle kind,
// family, element index, protocol), element lists, bulk reads and the SAF-TE
// buffers that hold element counts and status bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/api_errors.h"

namespace vk {

// One element kind as its functions check it.
struct ElementRule {
    uint8_t kind;
    int32_t kindError;     // handle of another kind
    uint8_t maxIndex;      // highest element index
    int32_t missingError;  // index 0xFF or above maxIndex
    uint8_t sesType;
};

constexpr ElementRule kFanRule{kHandleFan, kApiBadFanId, 15, kApiNoFan, kSesCooling};
constexpr ElementRule kDoorRule{kHandleDoorLock, kApiBadDoorId, 15, kApiNoDoor, kSesDoorLock};
constexpr ElementRule kAlarmRule{kHandleAlarm, kApiBadAlarmId, 15, kApiNoAlarm, kSesAlarm};
constexpr ElementRule kSlotRule{kHandleSlot, kApiBadSlotId, 127, kApiNoSlot, kSesArrayDevice};
constexpr ElementRule kSensorRule{kHandleTempSensor, kApiBadSensorId, 31, kApiNoSensor,
                                  kSesTempSensor};
constexpr ElementRule kSupplyRule{kHandlePowerSupply, kApiBadSupplyId, 15, kApiNoSupply,
                                  kSesPowerSupply};

inline bool encl_is_ses(ApiHandle h) {
    return h.b[7] == kProtocolSes;
}
inline int32_t encl_unsupported() {
    return err_api(kApiNotSupported);
}

inline bool encl_index_ok(const ElementRule& r, ApiHandle h) {
    return h.b[2] != 0xFF && h.b[2] <= r.maxIndex;
}

// Kind, family, index, then the protocol's branch.
template <class Ses, class Safte>
int32_t encl_on_element(const ElementRule& r, ApiHandle h, Ses&& ses, Safte&& safte) {
    if (h.kind() != r.kind) return err_api(r.kindError);
    return dispatch(h, kFamErraltHalvane, kKnownFamilies, [&](int32_t) -> int32_t {
        if (!encl_index_ok(r, h)) return err_api(r.missingError);
        return encl_is_ses(h) ? ses() : safte();
    });
}

// Kind 4, family, then the protocol's branch.
template <class Ses, class Safte>
int32_t encl_on_enclosure(ApiHandle h, Ses&& ses, Safte&& safte) {
    if (h.kind() != kHandleEnclosure) return err_api(kApiBadEnclosureId);
    return dispatch(h, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return encl_is_ses(h) ? ses() : safte(); });
}

// A bulk read over a list: outputs checked by the caller first; a count
// beyond the list's capacity is refused (API error 122) rather than read past
// the list; the family of the first handle, its index and its protocol (SES
// only) come next.
template <size_t N, class Walk>
int32_t encl_bulk(const ElementRule& r, const ApiHandleList<N>& list, Walk&& walk) {
    if (list.count < 0 || size_t(list.count) > N) return err_api(kApiBadArgument);
    ApiHandle first = list.handles[0];
    return dispatch(first, kFamErraltHalvane, kKnownFamilies, [&](int32_t) -> int32_t {
        if (!encl_index_ok(r, first)) return err_api(r.missingError);
        if (!encl_is_ses(first)) return err_api(kApiNotSupported);
        return walk();
    });
}

// An element list: the count, then one handle per index; nothing is written
// when a handle cannot be made.
template <size_t N, class Count, class Make>
int32_t encl_make_list(ApiHandle enclosure, ApiHandleList<N>* out, Count&& count, Make&& make) {
    uint8_t c, e;
    if (api_decode_enclosure_handle(enclosure, &c, &e) != 0) return -1;
    ApiHandleList<N> list;
    list.clear();
    int32_t total = 0;
    if (count(&total) != 0) return -1;
    int32_t n = 0;
    for (int32_t i = 0; i < total; ++i) {
        ApiHandle h;
        // The builders refuse an index the list has no room for, long before
        // the index would wrap.
        if (make(enclosure, uint8_t(i), &h) != 0) return -1;
        if (!list.append(h, n)) return err_api(kApiBadArgument);
    }
    list.count = n;
    *out = list;
    return 0;
}

// SAF-TE configuration (buffer 0, 64 bytes asked for) and status (buffer 1).
struct SafteConfig {
    uint8_t fans, supplies, slots, door, sensors, alarm, flags;
};
int32_t encl_safte_config(ApiHandle h, SafteConfig* cfg);
int32_t encl_safte_status(ApiHandle h, uint8_t buffer[kPageBufferSize]);

// How many elements of a type an enclosure has: SES from the record, SAF-TE
// from its configuration (`safte` picks the count).
template <class SafteCount>
int32_t encl_count(ApiHandle enclosure, uint8_t sesType, int32_t* count, SafteCount&& safte) {
    return encl_on_enclosure(
        enclosure, [&] { return encl_count_elements(encl_cache(), enclosure, sesType, count); },
        [&] {
            SafteConfig cfg;
            if (encl_safte_config(enclosure, &cfg) != 0) return -1;
            *count = safte(cfg);
            return 0;
        });
}

// Reads the handle's SES status element and hands it to fn, whose result is
// the call's.
template <class Fn>
int32_t encl_with_element(ApiHandle h, uint8_t sesType, Fn&& fn) {
    uint8_t e[4];
    if (encl_read_element_status(encl_cache(), h, sesType, e) != 0) return -1;
    return fn(e);
}

}  // namespace vk
