// Enclosure and element handles: builders, splitters and decoders, and the
// placing of an SES element within its sub-enclosure.
#include <cstring>

#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/api_errors.h"

namespace vk {

namespace {

// Builds, splits and decodes the fixed byte layout of enclosure and element handles. Byte 0 is the
// kind, 1 the controller, 2 the element index, 4 the enclosure position plus kEnclosureTargetBase
// and 7 the protocol; for SES elements, 3 and 5 hold the index within a sub-enclosure and that
// sub-enclosure's number. The ElementKind table gives each kind its index limit, error and SES
// type, so one builder, splitter and decoder serve all six kinds. Building an SES element handle
// runs encl_resolve_element_index through the dispatcher, which walks cached per-sub-enclosure
// counts. kNone in byte 4 marks a handle without an enclosure.
constexpr uint8_t kNone = 0xFF;

// Each element kind: its highest index, its error, its SES type.
struct ElementKind {
    uint8_t kind;
    // This is the largest index accepted for a new handle; kNone is accepted in addition.
    uint8_t maxIndex;
    int32_t error;
    uint8_t sesType;
};
constexpr ElementKind kFan{kHandleFan, 15, kApiBadFanId, kSesCooling};
constexpr ElementKind kSupply{kHandlePowerSupply, 15, kApiBadSupplyId, kSesPowerSupply};
constexpr ElementKind kDoor{kHandleDoorLock, 15, kApiBadDoorId, kSesDoorLock};
constexpr ElementKind kAlarm{kHandleAlarm, 15, kApiBadAlarmId, kSesAlarm};
constexpr ElementKind kSlot{kHandleSlot, 127, kApiBadSlotId, kSesArrayDevice};
constexpr ElementKind kSensor{kHandleTempSensor, 31, kApiBadSensorId, kSesTempSensor};
const ElementKind kKinds[] = {kFan, kSupply, kDoor, kAlarm, kSlot, kSensor};

// Linear search of kKinds; the enclosure, unit and every other non-element kind give nullptr.
const ElementKind* kindOf(uint8_t kind) {
    for (const ElementKind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

int32_t makeElement(const ElementKind& k, ApiHandle enclosure, uint8_t index, ApiHandle* out) {
    // uint8_t arithmetic wraps, so a byte 4 below kEnclosureTargetBase becomes a large position
    // and is rejected.
    uint8_t position = uint8_t(enclosure.b[4] - kEnclosureTargetBase);
    if (enclosure.b[1] > 15 || position > 15) return err_api(kApiBadEnclosureId);
    if (index > k.maxIndex && index != kNone) return err_api(k.error);
    // The new handle keeps the enclosure's controller, position and protocol bytes.
    ApiHandle h = enclosure;
    h.b[0] = k.kind;
    h.b[2] = index;
    // Only SES handles get a sub-enclosure placement; if resolving fails, *out is left unwritten.
    if (h.b[7] == kProtocolSes && disp_resolve_element_index(&h) != 0) return -1;
    *out = h;
    return 0;
}

int32_t split(const ElementKind& k, ApiHandle h, uint8_t* controller, uint8_t* enclosure,
              uint8_t* index) {
    if (h.b[0] != k.kind) return err_api(k.error);
    // A handle with no enclosure reports kNone for all three outputs.
    if (h.b[4] == kNone) {
        *controller = *enclosure = *index = kNone;
        return 0;
    }
    *controller = h.b[1];
    *enclosure = uint8_t(h.b[4] - kEnclosureTargetBase);
    *index = h.b[2];
    return 0;
}

uint8_t globalIndex(ApiHandle h) {
    if (h.b[4] == kNone) return kNone;
    // The controller's low nibble times 16 plus the position: controller 2 and position 3 give 35.
    return uint8_t((h.b[1] & 0x0F) * 16 + uint8_t(h.b[4] - kEnclosureTargetBase));
}

int32_t decode(const ElementKind& k, ApiHandle h, uint8_t* index, uint8_t* element) {
    if (h.b[0] != k.kind) return err_api(k.error);
    *index = globalIndex(h);
    // A slot handle without an enclosure names no slot either.
    *element = (k.kind == kHandleSlot && h.b[4] == kNone) ? kNone : h.b[2];
    return 0;
}

}  // namespace

int32_t api_make_enclosure_handle(uint8_t controller, uint8_t enclosure, ApiHandle* out) {
    // Enclosure kNone makes a controller-only handle with no position or protocol set.
    if (controller > 15 || (enclosure > 15 && enclosure != kNone))
        return err_api(kApiBadEnclosureId);
    // Starting blank means every byte not set below, including the protocol when the query fails,
    // keeps blank()'s value.
    ApiHandle h = ApiHandle::blank();
    h.b[0] = kHandleEnclosure;
    h.b[1] = controller;
    if (enclosure != kNone) {
        h.b[4] = uint8_t(enclosure + kEnclosureTargetBase);
        ApiHandle ctl;
        uint8_t protocol;
        // Without an answer the protocol stays unknown; the handle is still made.
        if (api_make_controller_handle(controller, &ctl) == 0 &&
            api_query_enclosure_protocol(ctl, &protocol) == 0)
            h.b[7] = protocol;
    }
    *out = h;
    return 0;
}

int32_t api_make_fan_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kFan, e, i, out);
}
int32_t api_make_power_supply_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kSupply, e, i, out);
}
int32_t api_make_door_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kDoor, e, i, out);
}
int32_t api_make_alarm_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kAlarm, e, i, out);
}
int32_t api_make_slot_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kSlot, e, i, out);
}
int32_t api_make_temp_sensor_handle(ApiHandle e, uint8_t i, ApiHandle* out) {
    return makeElement(kSensor, e, i, out);
}

int32_t api_get_element_enclosure(ApiHandle element, ApiHandle* out) {
    // Only the kind byte is rewritten, so the index and sub-enclosure bytes carry over; the input
    // kind is not checked.
    element.b[0] = kHandleEnclosure;
    *out = element;
    return 0;
}

int32_t api_split_fan_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kFan, h, c, e, i);
}
int32_t api_split_power_supply_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kSupply, h, c, e, i);
}
int32_t api_split_door_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kDoor, h, c, e, i);
}
int32_t api_split_alarm_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kAlarm, h, c, e, i);
}
int32_t api_split_slot_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kSlot, h, c, e, i);
}
int32_t api_split_temp_sensor_handle(ApiHandle h, uint8_t* c, uint8_t* e, uint8_t* i) {
    return split(kSensor, h, c, e, i);
}

int32_t disp_resolve_element_index(ApiHandle* h) {
    // dispatch applies the family rule before the index is resolved.
    return dispatch(*h, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return encl_resolve_element_index(h); });
}

int32_t encl_resolve_element_index(ApiHandle* h) {
    // Non-SES handles are left as built.
    if (h->b[7] != kProtocolSes) return 0;
    EnclosureRecord* r = encl_record_of(encl_cache(), *h);
    if (r == nullptr || !r->valid()) return encl_no_record(r);
    // With a single sub-enclosure no placement is needed, and bytes 3 and 5 keep the enclosure
    // handle's values.
    if (r->subCount <= 1) return 0;
    const ElementKind* k = kindOf(h->b[0]);
    // A kind not in kKinds, or one without an SES type slot, fails with kApiNoElement.
    int slot = k ? encl_type_slot(k->sesType) : -1;
    if (slot < 0) return err_api(kApiNoElement);
    uint32_t index = h->b[2], total = 0;
    const uint8_t read = encl_subs_read(*r);
    int i = 0;
    // Finds the sub-enclosure whose running count of this type first exceeds the index. With
    // counts 4 and 6 and index 7, 4 is not above 7 but 10 is, so the element is sub-enclosure 1,
    // index 7-4=3.
    for (; i < read; ++i) {
        uint32_t here = r->sub[i].count[slot];
        if (total + here > index) break;
        total += here;
    }
    // Past the sub-enclosures read, the element may be one of the first
    // that could not be.
    if (i == read && read < r->subCount) return encl_sub_read(*r, uint8_t(read), false);
    // Byte 3 receives the index within the sub-enclosure found, and byte 5 its number.
    h->b[3] = uint8_t(index - total);
    h->b[5] = uint8_t(i);
    return 0;
}

int32_t api_get_enclosure_index(ApiHandle h, uint8_t* index) {
    // Uses the same controller*16+position scheme as the element decoders.
    if (h.b[0] != kHandleEnclosure) return err_api(kApiBadEnclosureId);
    *index = globalIndex(h);
    return 0;
}

int32_t api_decode_enclosure_handle(ApiHandle h, uint8_t* controller, uint8_t* enclosure) {
    if (h.b[0] != kHandleEnclosure) return err_api(kApiBadEnclosureId);
    // Controller-only handles decode to kNone for both outputs.
    if (h.b[4] == kNone) {
        *controller = *enclosure = kNone;
        return 0;
    }
    *controller = h.b[1];
    *enclosure = uint8_t(h.b[4] - kEnclosureTargetBase);
    return 0;
}

int32_t api_decode_fan_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kFan, h, x, e);
}
int32_t api_decode_power_supply_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kSupply, h, x, e);
}
int32_t api_decode_door_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kDoor, h, x, e);
}
int32_t api_decode_alarm_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kAlarm, h, x, e);
}
int32_t api_decode_slot_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kSlot, h, x, e);
}
int32_t api_decode_temp_sensor_handle(ApiHandle h, uint8_t* x, uint8_t* e) {
    return decode(kSensor, h, x, e);
}

}  // namespace vk
