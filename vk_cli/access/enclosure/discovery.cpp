// Enclosure discovery: the 16 positions of a controller probed with INQUIRY,
// and the record of each SES enclosure built from its configuration page.
#include <cerrno>
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/os/read_cache.h"

namespace vk {

namespace {

constexpr int32_t kInquiryBuffer = 2048;
constexpr char kSafteVendor[] = "Ostrane ";
constexpr char kSafteSignature[] = "SAF-TE";
constexpr char kAmiVendor[] = "AMI     ";
// The controller's words for a command its firmware never ran: it refused
// the command packet or its scatter-gather list, found no memory for it, or
// found the packet or the list too long. Such a word says nothing about the
// address the command named. Any other word is the firmware's answer from
// that address, and a probe takes it for nothing there, whichever word a
// controller gives for an empty address (a SAS open failure, sense data from
// the target, no logical unit, no enclosure, ...), once it no longer asks
// for the command again (kTryAgain, below).
struct WordRange {
    int32_t first, last;
};
constexpr WordRange kPacketRefused = {0x0100, 0x0108};  // the packet or its list refused
constexpr WordRange kNoMemory = {0x0110, 0x0116};       // no memory for the command
constexpr WordRange kPacketTooLong = {0x0160, 0x0162};  // the packet or its list too long
constexpr WordRange kNeverRan[] = {kPacketRefused, kNoMemory, kPacketTooLong};

bool neverRan(int32_t word) {
    for (const WordRange& r : kNeverRan)
        if (word >= r.first && word <= r.last) return true;
    return false;
}

// The words with which a target that is there asks for the command again: a
// unit attention, which SCSI reports once after a reset, a hot-plug or a
// change of mode pages; an aborted command; and the SAS open rejects that an
// initiator is to retry (as after a rediscovery of the domain). A probe sends
// its INQUIRY again while one of them comes back, kInquiryTries in all, a
// short wait apart; an address that gives one every time still has nothing
// there. No other word is tried again, so an empty address costs one INQUIRY.
constexpr int32_t kTryAgain[] = {
    0x0296,  // Unit Attention
    0x0297,  // Unit Attention Reset
    0x0298,  // Aborted Cmd
    0x029A,  // Unit Attention Mode Page Changed
    0x02B9,  // Open failure - STP Resources busy
    0x02BB,  // Open failure - Pathway blocked
    0x02BC,  // Open failure - Retry
};
constexpr int kInquiryTries = 3;
constexpr unsigned kTryAgainWaitMicroseconds = 10000;

bool tryAgain(int32_t word) {
    for (int32_t w : kTryAgain)
        if (word == w) return true;
    return false;
}

// Standard INQUIRY data holds at least 36 bytes (an additional length of 31
// or more), its peripheral qualifier 0 or 1 for a device. Where no device can
// be, the first byte is 0x7F (qualifier 3, no device type); the other
// qualifiers are reserved.
constexpr uint8_t kLeastAdditionalLength = 31;
constexpr uint8_t kNoDeviceHere = 0x7F;

// Enclosure descriptor of the configuration page, from its offset 8.
constexpr size_t kDescriptorAt = 8;
constexpr size_t kDescriptorFields = 40;  // bytes 0-39 are read

struct SlotRow {
    uint8_t type;
    bool sumCounts;  // false: the count of the last header
};

const SlotRow kSlotRows[] = {
    {kSesDevice, true},       {kSesCooling, true},       {kSesTempSensor, true},
    {kSesPowerSupply, false}, {kSesDoorLock, true},      {kSesAlarm, true},
    {kSesEnclosure, true},    {kSesVoltageSensor, true}, {kSesExpander, true},
};

EnclosureRecord gCache[kEnclosureRecords];

// The key under which a command keeps a controller's enclosure list (no
// parameter table has this number).
constexpr uint16_t kEnclosureListKey = 0xFFFF;

// Id under kEnclosureListKey of the error of a list that failed.
constexpr uint16_t kFailedListId = 1;

// 1: the address answered. 0: nothing is there, as the firmware answered
// with a word of a command it ran, or the target with no device possible
// there. -1 tells nothing, its error kept: a word of a command never run, a
// failure in the OS, the driver or the transport (the command never reached
// the target), or an answer no target gives (it came back spoiled). A word
// that asks for the command again is answered by sending it again (above);
// the first other answer decides. An enclosure whose INQUIRY the firmware
// ran and failed otherwise is thus not found.
int32_t inquire(EnclosureRecord* cache, ApiHandle h, uint8_t lun, uint8_t* buf) {
    for (int tries = 1;; ++tries) {
        if (encl_inquiry(cache, h, buf, kInquiryBuffer, lun) == 0) {
            const uint8_t qualifier = buf[0] >> 5;
            if (buf[0] == kNoDeviceHere) return 0;
            if (buf[4] >= kLeastAdditionalLength && qualifier <= 1) return 1;
            err_clear();
            err_set(kErrOs, 0, EBADMSG, 0, 0, nullptr, nullptr);
            return -1;
        }
        const ApiErrorRecord& error = err_record();
        if (!(error.flags & kErrController) || neverRan(error.controller_code)) return -1;
        if (!tryAgain(error.controller_code) || tries == kInquiryTries) return 0;
        sys::os().usleep(kTryAgainWaitMicroseconds);
    }
}

// 1 when the LUN answers as an enclosure services device, else as inquire().
int32_t sesAnswers(EnclosureRecord* cache, ApiHandle h, uint8_t lun, uint8_t* buf) {
    int32_t answered = inquire(cache, h, lun, buf);
    if (answered <= 0) return answered;
    return (buf[0] & 0x1F) == kEnclosureServicesDevice ? 1 : 0;
}

// The configuration page of a single-LUN enclosure that cannot be read
// leaves the record not valid; it keeps the read's error for the operations
// that need the record.
int32_t keepPageError(EnclosureRecord* r) {
    ApiErrorRecord error = err_record();
    std::memset(r, 0, sizeof *r);
    r->pageError = error;
    r->pageFailed = 1;
    return 0;
}

// A sub-enclosure of a multi-LUN enclosure that cannot be read keeps the
// read's error (one whose page is not read has no elements); the others are
// still read.
void keepSubError(SubEnclosureRecord* s, uint8_t unread) {
    if (unread == kSubPageUnread) {
        std::memset(s->count, 0, sizeof s->count);
        std::memset(s->firstIndex, 0, sizeof s->firstIndex);
    }
    s->unread = unread;
    s->error = err_record();
}

}  // namespace

int encl_type_slot(uint8_t type) {
    if (type == kSesArrayDevice) return 0;
    for (int i = 0; i < kTrackedTypes; ++i)
        if (kSlotRows[i].type == type) return i;
    return -1;
}

EnclosureRecord* encl_cache() {
    return gCache;
}

int32_t encl_no_record(const EnclosureRecord* r) {
    if (r != nullptr && r->pageFailed) {
        err_restore(r->pageError);
        return -1;
    }
    return err_api(kApiNoEnclosure);
}

int32_t encl_sub_read(const EnclosureRecord& r, uint8_t sub, bool revision) {
    if (sub >= kMaxSubEnclosures) return 0;
    const SubEnclosureRecord& s = r.sub[sub];
    if (s.unread == kSubRead || (s.unread == kSubRevisionUnread && !revision)) return 0;
    err_restore(s.error);
    return -1;
}

uint8_t encl_subs_read(const EnclosureRecord& r) {
    uint8_t n = 0;
    while (n < r.subCount && n < kMaxSubEnclosures && r.sub[n].unread != kSubPageUnread) ++n;
    return n;
}

EnclosureRecord* encl_record_of(EnclosureRecord* cache, ApiHandle h) {
    uint8_t position = uint8_t(h.b[4] - kEnclosureTargetBase);
    if (h.b[1] >= 16 || position >= kEnclosurePositions) return nullptr;
    return &cache[h.b[1] * kEnclosurePositions + position];
}

int32_t encl_probe_position(EnclosureRecord* cache, ApiHandle controller, uint8_t position,
                            uint8_t protocol, uint8_t lun_mode, int32_t* lun_count) {
    *lun_count = 0;
    ApiHandle h = controller;
    h.b[4] = uint8_t(position + kEnclosureTargetBase);
    h.b[6] = lun_mode;
    h.b[7] = protocol;
    uint8_t buf[kInquiryBuffer];
    if (protocol == kProtocolSafte) {
        int32_t answered = inquire(cache, h, 0, buf);
        if (answered <= 0) return answered;
        return std::memcmp(buf + 8, kSafteVendor, 8) == 0 ||
               std::memcmp(buf + 44, kSafteSignature, 6) == 0;
    }
    if (protocol != kProtocolSes) return 0;
    if (lun_mode == kLunModeMulti) {
        int32_t n = 0;
        for (; n < kMaxSubEnclosures; ++n) {
            int32_t answered = sesAnswers(cache, h, uint8_t(n), buf);
            if (answered < 0) return -1;
            if (answered == 0) break;
        }
        *lun_count = n;
        return n > 0;
    }
    if (lun_mode == kLunModeSingle) return sesAnswers(cache, h, 0, buf);
    return 0;
}

int32_t encl_parse_configuration(EnclosureRecord* cache, ApiHandle h, SubEnclosureRecord* sub) {
    uint8_t page[kPageBufferSize];
    if (encl_ses_read_page(cache, h, 1, page, kPageBufferSize) != 0) return -1;
    int32_t size = encl_page_size(page);
    const uint8_t* d = page + kDescriptorAt;
    // The descriptor's fields and every type header it announces must lie
    // inside the page as read.
    size_t headersAt = kDescriptorAt + 4 + d[3];
    if (kDescriptorAt + kDescriptorFields > size_t(size) ||
        headersAt + 4 * size_t(d[2]) > size_t(size))
        return err_api(kApiWrongPage);
    std::memcpy(sub->logicalId, d + 4, 8);
    std::memcpy(sub->vendor, d + 12, 8);
    std::memcpy(sub->product, d + 20, 16);
    std::memcpy(sub->revision, d + 36, 4);
    sub->typeHeaderCount = d[2];
    uint32_t position = 0;
    for (uint32_t i = 0; i < sub->typeHeaderCount; ++i) {
        const uint8_t* t = page + headersAt + 4 * i;
        int slot = encl_type_slot(t[0]);
        // A device-slot header without elements is passed over entirely.
        bool ignored = slot == 0 && t[1] == 0;
        if (slot >= 0 && !ignored) {
            if (kSlotRows[slot].sumCounts)
                sub->count[slot] = uint8_t(sub->count[slot] + t[1]);
            else
                sub->count[slot] = t[1];
            sub->firstIndex[slot] = position;
        }
        position += t[1] + 1u;
    }
    return 0;
}

int32_t encl_build_record(EnclosureRecord* cache, ApiHandle* enclosure, int32_t lun_count) {
    EnclosureRecord* r = encl_record_of(cache, *enclosure);
    if (r == nullptr) return 0;
    std::memset(r, 0, sizeof *r);
    ApiHandle h = *enclosure;
    uint8_t lunMode = h.b[6];
    int32_t subs = 0;
    if (lunMode == kLunModeMulti) {
        if (lun_count > kMaxSubEnclosures) lun_count = kMaxSubEnclosures;
        for (int32_t i = 0; i < lun_count; ++i) {
            h.b[5] = uint8_t(i);
            SubEnclosureRecord& s = r->sub[i];
            s.target = h.b[4];
            s.lun = uint8_t(i);
            if (encl_parse_configuration(cache, h, &s) != 0) {
                keepSubError(&s, kSubPageUnread);
                continue;
            }
            if (std::memcmp(s.vendor, kAmiVendor, 8) == 0) {
                // These enclosures give their revision in the INQUIRY data;
                // a LUN where the controller finds nothing keeps none.
                uint8_t buf[kInquiryBuffer];
                int32_t answered = inquire(cache, h, uint8_t(i), buf);
                if (answered < 0) keepSubError(&s, kSubRevisionUnread);
                if (answered > 0) std::memcpy(s.inquiryRevision, buf + 37, 4);
            }
        }
        subs = lun_count;
    } else if (lunMode == kLunModeSingle) {
        h.b[5] = 0;
        r->sub[0].target = h.b[4];
        r->sub[0].lun = 0;
        if (encl_parse_configuration(cache, h, &r->sub[0]) != 0) return keepPageError(r);
        subs = 1;
    } else {
        return 0;
    }
    r->index = uint32_t(h.b[1] * kEnclosurePositions + (h.b[4] - kEnclosureTargetBase));
    r->subCount = uint8_t(subs);
    r->protocol = h.b[7];
    r->lunMode = lunMode;
    r->flags = 1;
    *enclosure = h;
    return 1;
}

int32_t encl_list_enclosures(EnclosureRecord* cache, ApiHandle controller, ApiHandleList16* out) {
    ApiHandleList16 list;
    ApiHandle ctl = controllerOf(controller);
    // Within a command the probes are made once; the records they filled stay.
    if (read_cache_find(ctl.controller(), kEnclosureListKey, 0, sizeof list, &list)) {
        *out = list;
        return 0;
    }
    // So is a list that failed: every caller in the command sees its error.
    ApiErrorRecord failure;
    if (read_cache_find(ctl.controller(), kEnclosureListKey, kFailedListId, sizeof failure,
                        &failure)) {
        err_restore(failure);
        return -1;
    }
    auto fail = [&] {
        read_cache_store(ctl.controller(), kEnclosureListKey, kFailedListId, sizeof(ApiErrorRecord),
                         &err_record());
        return -1;
    };
    list.clear();
    int32_t n = 0;
    uint8_t protocol = 0;
    if (corvane_get_param(ctl, &protocol, 1, kEnclosureTable, kParamEnclosureProtocol, 1) != 0)
        return fail();
    // Without the LUN modes no SES enclosure can be found: an unreadable
    // table fails the list rather than answer that there is none. A SAF-TE
    // probe does not use them.
    uint8_t modes[32];
    if (corvane_get_param(ctl, modes, sizeof modes, kEnclosureTable, kParamLunModes, 32) != 0) {
        if (protocol == kProtocolSes) return fail();
        std::memset(modes, 0, sizeof modes);
    }
    for (uint8_t p = 0; p < kEnclosurePositions; ++p) {
        int32_t luns = 0;
        int32_t present = encl_probe_position(cache, ctl, p, protocol, modes[p], &luns);
        if (present < 0) return fail();
        if (present == 0) continue;
        ApiHandle h = ApiHandle::blank();
        h.b[0] = kHandleEnclosure;
        h.b[1] = ctl.b[1];
        h.b[4] = uint8_t(p + kEnclosureTargetBase);
        h.b[6] = modes[p];
        h.b[7] = protocol;
        encl_build_record(cache, &h, luns);
        list.append(h, n);
    }
    list.count = n;
    read_cache_store(ctl.controller(), kEnclosureListKey, 0, sizeof list, &list);
    *out = list;
    return 0;
}

int32_t encl_count_enclosures(EnclosureRecord* cache, ApiHandle controller, int32_t* count) {
    ApiHandleList16 list;
    if (encl_list_enclosures(cache, controller, &list) != 0) return -1;
    *count = list.count;
    return 0;
}

}  // namespace vk
