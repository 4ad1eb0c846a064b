// Drive slots of an enclosure: status and identify, singly and by list.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// kListMax sizes the local result arrays of the list functions. kLockTimeoutMs is the driver lock
// wait, and kSlotOperationLength is the size of the SAF-TE slot-operation write.
constexpr int kListMax = 128;
constexpr uint32_t kLockTimeoutMs = 5000;
constexpr int32_t kSlotOperationLength = 64;

enum : uint8_t {
    // Buffer ids for SAF-TE: 0x04 is read for slot status, and 0x12 is placed as byte 0 of a
    // slot-operation write.
    kSafteSlotStatus = 0x04,
    kSafteSlotOperation = 0x12,
};

// The slot's element in page 2: the sub-enclosure of byte 5 and its slot
// elements straight from the record.
int32_t slotElement(ApiHandle slot, uint8_t* page, int32_t* at) {
    EnclosureRecord* r = encl_record_of(encl_cache(), slot);
    if (r == nullptr || !r->valid()) return encl_no_record(r);
    // A sub-enclosure byte the record does not hold names no slot.
    if (slot.b[5] >= r->subCount) return err_api(kApiNoElement);
    if (encl_sub_read(*r, slot.b[5], false) != 0) return -1;
    const SubEnclosureRecord& s = r->sub[slot.b[5]];
    if (encl_ses_read_page(encl_cache(), slot, 2, page, kPageBufferSize) != 0) return -1;
    *at =
        encl_element_offset(page, int32_t(s.firstIndex[0]), s.count[0], encl_element_number(slot));
    // A negative offset from encl_element_offset means the element was not found in the page.
    return *at < 0 ? -1 : 0;
}

// SAF-TE: the configuration, the index checked against its slot count, and
// the device slot status buffer.
int32_t safteSlots(ApiHandle slot, SafteConfig* cfg, uint8_t* buf) {
    if (encl_safte_config(slot, cfg) != 0) return -1;
    // A slot index at or past cfg->slots gets kApiNoSlot before any buffer is read.
    if (slot.b[2] >= cfg->slots) return err_api(kApiNoSlot);
    return encl_safte_read_buffer(encl_cache(), slot, kSafteSlotStatus, buf, kPageBufferSize);
}

uint32_t bigEndian32(const uint8_t* p) {
    // For example, the bytes 01 02 03 04 give 0x01020304.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int32_t safteFlags(ApiHandle slot, uint32_t* flags) {
    SafteConfig cfg;
    uint8_t buf[kPageBufferSize];
    if (safteSlots(slot, &cfg, buf) != 0) return -1;
    *flags = safte_slot_flags(bigEndian32(buf + 4 * slot.b[2]));
    return 0;
}

template <class Fn>
int32_t slotWalk(const ApiHandleList128& slots, Fn&& fn) {
    // Runs under encl_bulk with kSlotRule. Each array-device element found for the list is passed
    // to fn as (list index, element bytes).
    return encl_bulk(kSlotRule, slots, [&] {
        uint8_t page[kPageBufferSize];
        return encl_walk_list(encl_cache(), slots.handles, slots.count, kSesArrayDevice, page, fn);
    });
}

}  // namespace

uint32_t ses_slot_flags(const uint8_t e[4]) {
    // The low four bits of byte 0 are the element status code. Code 1 yields 0x9; otherwise bit 3
    // of byte 2 yields 0x2, then bit 2 yields 0x4, and the first match wins.
    if ((e[0] & 0x0F) == 1) return 0x9;
    if (e[2] & 0x08) return 0x2;
    if (e[2] & 0x04) return 0x4;
    return 0;
}

uint32_t safte_slot_flags(uint32_t word) {
    // Unlike the SES mapping, these bits combine. For example, word 0x5 gives 0x1 | 0x8 = 0x9, and
    // bit 0x2 sets both 0x2 and 0x4.
    uint32_t f = 0;
    if (word & 0x1) f |= 0x1;
    if (word & 0x4) f |= 0x8;
    if (word & 0x2) f |= 0x6;
    return f;
}

int32_t api_get_slot_count(ApiHandle enclosure, int32_t* count) {
    return encl_on_enclosure(
        enclosure,
        [&] {
            EnclosureRecord* r = encl_record_of(encl_cache(), enclosure);
            if (r == nullptr || !r->valid()) return encl_no_record(r);
            int32_t n = 0;
            const uint8_t subs = encl_subs_read(*r);
            // SES counts the slot elements (count[0]) of every sub-enclosure that encl_subs_read
            // reports. SAF-TE takes the configured slot count.
            for (int i = 0; i < subs; ++i) n += r->sub[i].count[0];
            *count = n;
            return 0;
        },
        [&] {
            SafteConfig cfg;
            if (encl_safte_config(enclosure, &cfg) != 0) return -1;
            *count = cfg.slots;
            return 0;
        });
}

int32_t api_get_slot_list(ApiHandle enclosure, ApiHandleList128* out) {
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_slot_count(enclosure, n); },
        api_make_slot_handle);
}

int32_t api_get_slot_status(ApiHandle slot, uint32_t* flags) {
    return encl_on_element(
        kSlotRule, slot,
        [&] {
            uint8_t page[kPageBufferSize];
            int32_t at;
            if (slotElement(slot, page, &at) != 0) return -1;
            *flags = ses_slot_flags(page + at);
            return 0;
        },
        [&] { return safteFlags(slot, flags); });
}

int32_t api_get_slot_status_list(ApiHandleList128 slots, uint32_t* flags, uint32_t size) {
    // size is in bytes, 4 per slot. A negative count is treated as 0.
    if (flags == nullptr || size < 4 * uint32_t(std::max(slots.count, 0)))
        return err_api(kApiBadArgument);
    uint32_t out[kListMax] = {};
    if (slotWalk(slots, [&](int32_t i, const uint8_t* e) { out[i] = ses_slot_flags(e); }) != 0)
        return -1;
    // Copies at most the 512 bytes of out. Entries past the walked slots stay 0.
    std::memcpy(flags, out, std::min<uint32_t>(size, sizeof out));
    return 0;
}

int32_t api_get_slot_identify(ApiHandle slot, uint8_t* identify) {
    return encl_on_element(
        kSlotRule, slot,
        [&] {
            uint8_t page[kPageBufferSize];
            int32_t at;
            if (slotElement(slot, page, &at) != 0) return -1;
            *identify = (page[at + 2] >> 1) & 1;
            return 0;
        },
        [&] {
            SafteConfig cfg;
            uint8_t buf[kPageBufferSize];
            if (safteSlots(slot, &cfg, buf) != 0) return -1;
            *identify = buf[4 * cfg.slots + 1 + slot.b[2]] != 0 ? 1 : 0;
            return 0;
        });
}

int32_t api_set_slot_identify(ApiHandle slot, int32_t on) {
    uint8_t value = uint8_t(on);
    return encl_on_element(
        kSlotRule, slot,
        [&] {
            uint8_t page[kPageBufferSize];
            int32_t at;
            if (slotElement(slot, page, &at) != 0) return -1;
            uint8_t* e = page + at;
            // Sets bit 7 of byte 0 and clears bits 4 and 5 before writing the page back. Identify
            // is set only when on is exactly 1; any other value clears it.
            e[0] = uint8_t((e[0] & 0xCF) | 0x80);
            e[2] = value == 1 ? uint8_t(e[2] | 0x02) : uint8_t(e[2] & ~0x02);
            // Byte 0 of the page written back is set to page code 2.
            page[0] = 0x02;
            return encl_ses_write_page(encl_cache(), slot, page, encl_page_size(page));
        },
        [&] {
            ApiHandle ctl = controllerOf(slot);
            // rc from either the read or the write is passed to corvane_unlock_after, which is
            // reached on every path once the lock is held.
            if (corvane_lock_driver(ctl, kLockTimeoutMs) != 0) return -1;
            uint32_t f = 0;
            int32_t rc = safteFlags(slot, &f);
            if (rc == 0) {
                f &= 7;
                uint8_t op[kSlotOperationLength] = {kSafteSlotOperation, slot.b[2]};
                // Flag bit 0x2 stays at 0x2, flag bit 0x4 moves to 0x1, and 0x4 is added when on.
                // For example, f = 0x6 with on gives 2 | 1 | 4 = 7.
                op[2] = uint8_t((f & 2) | ((f >> 2) & 1) | (value != 0 ? 4 : 0));
                rc = encl_safte_write_buffer(encl_cache(), slot, op, kSlotOperationLength);
            }
            return corvane_unlock_after(ctl, rc);
        });
}

int32_t api_get_slot_identify_list(ApiHandleList128 slots, uint8_t* identify, uint32_t size) {
    // size is in bytes, one per slot. A negative count is treated as 0, and entries past the
    // walked slots are returned as 0.
    if (identify == nullptr || size < uint32_t(std::max(slots.count, 0)))
        return err_api(kApiBadArgument);
    uint8_t out[kListMax] = {};
    if (slotWalk(slots, [&](int32_t i, const uint8_t* e) { out[i] = (e[2] >> 1) & 1; }) != 0)
        return -1;
    std::memcpy(identify, out, std::min<uint32_t>(size, kListMax));
    return 0;
}

}  // namespace vk
