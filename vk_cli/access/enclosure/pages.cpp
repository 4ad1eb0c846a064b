// Elements of SES pages: where an element of a type lies in the status page
// of its sub-enclosure, reading it, and writing its control bits back; and
// the SAF-TE global flags.
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"

namespace vk {

namespace {

constexpr uint8_t kAmiVendor[] = "AMI     ";
constexpr uint8_t kSelect = 0x80;
constexpr size_t kElementsAt = 8;
constexpr uint32_t kLockTimeoutMs = 5000;

enum : uint8_t {
    kSafteGlobalFlags = 0x05,
    kSafteWriteGlobalFlags = 0x15,
};

// Alarm control mask bits and the template bits they carry.
struct AlarmBit {
    uint8_t mask, byte, bit;
};
const AlarmBit kAlarmBits[] = {
    {0x1, 1, 0x80},  // RQST IDENT
    {0x2, 3, 0x40},  // SET MUTE
    {0x4, 3, 0x10},  // SET REMIND
};
constexpr uint8_t kAlarmTone = 0x8;

// Reads page 2 and finds the handle's element in it; its offset in `at`.
int32_t locate(EnclosureRecord* cache, ApiHandle h, uint8_t type, uint8_t* page, int32_t* at) {
    int32_t first = 0, count = 0;
    if (encl_find_element_type(cache, h, type, &first, &count) != 0) return -1;
    if (encl_ses_read_page(cache, h, 2, page, kPageBufferSize) != 0) return -1;
    // The enclosure element is always the first of its type.
    int32_t e = type == kSesEnclosure ? 0 : encl_element_number(h);
    *at = encl_element_offset(page, first, count, e);
    return *at < 0 ? -1 : 0;
}

int32_t sendPage(EnclosureRecord* cache, ApiHandle h, uint8_t* page) {
    page[0] = 0x02;
    return encl_ses_write_page(cache, h, page, encl_page_size(page));
}

}  // namespace

int32_t encl_element_offset(const uint8_t* page, int32_t first, int32_t count, int32_t e) {
    int64_t at = int64_t(kElementsAt) + 4 * (int64_t(first) + 1 + e);
    if (e < 0 || e >= count || at + 4 > encl_page_size(page)) return err_api(kApiNoElement);
    return int32_t(at);
}

int32_t encl_find_element_type(EnclosureRecord* cache, ApiHandle h, uint8_t type, int32_t* first,
                               int32_t* count) {
    EnclosureRecord* r = encl_record_of(cache, h);
    if (r == nullptr || !r->valid()) return encl_no_record(r);
    int slot = encl_type_slot(type);
    if (slot < 0) return err_api(kApiNoElement);
    // A sub-enclosure at or beyond subCount has no elements.
    if (h.b[5] >= r->subCount) {
        *first = 0;
        *count = 0;
        return err_api(kApiNoElement);
    }
    // One that could not be read answers the error it was read with.
    if (encl_sub_read(*r, h.b[5], false) != 0) return -1;
    const SubEnclosureRecord& s = r->sub[h.b[5]];
    *first = int32_t(s.firstIndex[slot]);
    *count = s.count[slot];
    return *count == 0 ? err_api(kApiNoElement) : 0;
}

int32_t encl_read_element_status(EnclosureRecord* cache, ApiHandle h, uint8_t type,
                                 uint8_t element[4]) {
    uint8_t page[kPageBufferSize];
    int32_t at;
    if (locate(cache, h, type, page, &at) != 0) return -1;
    std::memcpy(element, page + at, 4);
    return 0;
}

int32_t encl_count_elements(EnclosureRecord* cache, ApiHandle h, uint8_t type, int32_t* count) {
    EnclosureRecord* r = encl_record_of(cache, h);
    if (r == nullptr || !r->valid()) return encl_no_record(r);
    int slot = encl_type_slot(type);
    if (slot < 0) return err_api(kApiNoElement);
    int32_t n = 0;
    const uint8_t subs = encl_subs_read(*r);
    for (int i = 0; i < subs; ++i) n += r->sub[i].count[slot];
    // These enclosures repeat their door locks and alarms on every LUN.
    const SubEnclosureRecord& last = r->sub[subs ? subs - 1 : 0];
    if ((type == kSesDoorLock || type == kSesAlarm) && std::memcmp(last.vendor, kAmiVendor, 8) == 0)
        n = r->sub[0].count[slot];
    *count = n;
    return 0;
}

int32_t encl_set_element_ident(EnclosureRecord* cache, ApiHandle h, uint8_t type, uint8_t value) {
    uint8_t page[kPageBufferSize];
    int32_t at;
    if (locate(cache, h, type, page, &at) != 0) return -1;
    uint8_t* e = page + at;
    // Drive slots keep their identify request in byte 2 bit 1, the others in
    // byte 1 bit 7.
    bool slot = h.b[0] == kHandleSlot;
    uint8_t* b = slot ? e + 2 : e + 1;
    uint8_t bit = slot ? 0x02 : 0x80;
    e[0] |= kSelect;
    if (value == 1)
        *b |= bit;
    else
        *b &= uint8_t(~bit);
    return sendPage(cache, h, page);
}

int32_t encl_get_element_ident(EnclosureRecord* cache, ApiHandle h, uint8_t type, uint8_t* ident) {
    uint8_t e[4];
    if (encl_read_element_status(cache, h, type, e) != 0) return -1;
    *ident = h.b[0] == kHandleSlot ? (e[2] >> 1) & 1 : (e[1] >> 7) & 1;
    return 0;
}

int32_t encl_write_alarm_control(EnclosureRecord* cache, ApiHandle h, uint8_t mask,
                                 const uint8_t control[4]) {
    uint8_t page[kPageBufferSize];
    int32_t at;
    if (locate(cache, h, kSesAlarm, page, &at) != 0) return -1;
    uint8_t e[4];
    std::memcpy(e, page + at, 4);
    if ((e[0] & 0x0F) == 5) return err_api(kApiNoAlarm);
    e[0] = uint8_t((e[0] & 0xCF) | kSelect);
    for (const AlarmBit& a : kAlarmBits)
        if (mask & a.mask) e[a.byte] = uint8_t((e[a.byte] & ~a.bit) | (control[a.byte] & a.bit));
    uint8_t tone = control[3] & 0x0F;
    if (mask & kAlarmTone) e[3] = tone ? uint8_t(e[3] | tone) : uint8_t(e[3] & 0xF0);
    std::memset(page + kElementsAt, 0, kPageBufferSize - kElementsAt);
    std::memcpy(page + at, e, 4);
    if (sendPage(cache, h, page) != 0) return -1;
    if (locate(cache, h, kSesAlarm, page, &at) != 0) return -1;
    const uint8_t* s = page + at;
    for (const AlarmBit& a : kAlarmBits)
        if ((mask & a.mask) && (s[a.byte] & a.bit) != (control[a.byte] & a.bit))
            return err_api(kApiNotSupported);
    if ((mask & kAlarmTone) && (s[3] & tone) != tone) return err_api(kApiToneNotSupported);
    return 0;
}

int32_t encl_safte_set_audible(EnclosureRecord* cache, ApiHandle h, bool audible) {
    ApiHandle ctl = controllerOf(h);
    if (corvane_lock_driver(ctl, kLockTimeoutMs) != 0) return -1;
    uint8_t buf[kPageBufferSize];
    int32_t rc = encl_safte_read_buffer(cache, h, kSafteGlobalFlags, buf, kPageBufferSize);
    if (rc == 0) {
        uint8_t flags[3] = {buf[0], buf[1], buf[2]};
        flags[0] = audible ? uint8_t(flags[0] | 1) : uint8_t(flags[0] & ~1);
        buf[0] = kSafteWriteGlobalFlags;
        std::memcpy(buf + 1, flags, 3);
        rc = encl_safte_write_buffer(cache, h, buf, kPageBufferSize);
    }
    return corvane_unlock_after(ctl, rc);
}

}  // namespace vk
