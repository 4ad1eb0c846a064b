// The enclosure as a whole: identification, serial number, help text, status
// and identify indicator.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/api_errors.h"

namespace vk {

namespace {

// Reads and sets properties of a whole enclosure. Every entry point except
// api_is_identify_supported goes through onEnclosure: it checks the handle kind, applies the
// family rule via dispatch, then runs an SES or a SAF-TE branch chosen by protocol byte 7. SES
// branches read the cached EnclosureRecord, loading sub-enclosures on demand, or send SCSI INQUIRY
// and SES page reads through the cache. SAF-TE branches succeed without output, give a fixed value
// or report kApiNotSupported. api_is_identify_supported answers by handle kind and, for SES
// enclosures only, probes the indicator by toggling it.
constexpr char kAmiVendor[] = "AMI     ";
// At most this many serial bytes are copied, whatever length the page reports.
constexpr uint32_t kSerialMax = 128;
// Size of every VPD reply buffer; it is also passed as the transfer length.
constexpr int32_t kVpdBuffer = 512;

// Values written by api_get_enclosure_status; 5 equals the raw not-installed code, so that code
// passes through unchanged.
enum : uint32_t {
    kStatusFail = 2,
    kStatusWarning = 3,
    kStatusNotInstalled = 5,
    kStatusUnknown = 6,
};

bool isSes(ApiHandle h) {
    return h.b[7] == kProtocolSes;
}

// Kind check, then the enclosure rule, then the protocol's branch.
template <class Ses, class Safte>
int32_t onEnclosure(ApiHandle h, Ses&& ses, Safte&& safte) {
    // The kind is checked before dispatch, so a wrong handle never reaches the family rule.
    if (h.kind() != kHandleEnclosure) return err_api(kApiBadEnclosureId);
    return dispatch(h, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return isSes(h) ? ses() : safte(); });
}

int32_t unsupported() {
    return err_api(kApiNotSupported);
}

// A field of sub-enclosure 0 with its NUL; `revision` when the field may
// come from its revision INQUIRY.
int32_t recordText(ApiHandle h, char* out, size_t n,
                   const char* (*field)(const SubEnclosureRecord&), bool revision = false) {
    // The SAF-TE branch succeeds without touching out.
    return onEnclosure(
        h,
        [&] {
            EnclosureRecord* r = encl_record_of(encl_cache(), h);
            if (r == nullptr || !r->valid()) return encl_no_record(r);
            if (encl_sub_read(*r, 0, revision) != 0) return -1;
            // Exactly n bytes are copied and then out[n] is written, so out needs n+1 bytes,
            // matching the callers' 9, 17 and 5 byte arrays.
            std::memcpy(out, field(r->sub[0]), n);
            out[n] = '\0';
            return 0;
        },
        [] { return 0; });
}

int32_t inquiryVpd(ApiHandle h, uint8_t page, uint16_t allocation, uint8_t* buf) {
    // Zeroing first leaves any bytes the device does not return as 0.
    std::memset(buf, 0, kVpdBuffer);
    // INQUIRY with the EVPD bit set: byte 2 is the page code and bytes 3 and 4 the allocation
    // length, big-endian, so 0x200 becomes 0x02, 0x00; the rest stay zero.
    uint8_t cdb[16] = {0x12, 0x01, page, uint8_t(allocation >> 8), uint8_t(allocation)};
    return encl_scsi_command(encl_cache(), h, cdb, buf, kVpdBuffer, 0);
}

}  // namespace

int32_t api_get_enclosure_vendor(ApiHandle h, char out[9]) {
    return recordText(h, out, 8, [](const SubEnclosureRecord& s) { return s.vendor; });
}

int32_t api_get_enclosure_product_id(ApiHandle h, char out[17]) {
    return recordText(h, out, 16, [](const SubEnclosureRecord& s) { return s.product; });
}

int32_t api_get_enclosure_product_revision(ApiHandle h, char out[5]) {
    return recordText(
        h, out, 4,
        [](const SubEnclosureRecord& s) {
            // Records whose vendor field matches the constant vendor string take the revision from
            // the INQUIRY copy, which is why this field is read with revision set.
            return std::memcmp(s.vendor, kAmiVendor, 8) == 0 ? s.inquiryRevision : s.revision;
        },
        true);
}

int32_t api_get_enclosure_logical_id(ApiHandle h, uint8_t out[8]) {
    return onEnclosure(
        h,
        [&] {
            EnclosureRecord* r = encl_record_of(encl_cache(), h);
            if (r == nullptr || !r->valid()) return encl_no_record(r);
            if (encl_sub_read(*r, 0, false) != 0) return -1;
            std::memcpy(out, r->sub[0].logicalId, 8);
            return 0;
        },
        unsupported);
}

int32_t api_check_enclosure_elements(ApiHandle h) {
    return onEnclosure(
        h,
        [&] {
            EnclosureRecord* r = encl_record_of(encl_cache(), h);
            if (r == nullptr || !r->valid()) return encl_no_record(r);
            const uint8_t read = encl_subs_read(*r);
            // Each call reads at most one more sub-enclosure, the first one not yet read, and
            // returns 0 once all have been read.
            return read < r->subCount ? encl_sub_read(*r, read, false) : 0;
        },
        [] { return 0; });
}

int32_t api_check_enclosure_part(ApiHandle h) {
    return onEnclosure(
        h,
        [&] {
            EnclosureRecord* r = encl_record_of(encl_cache(), h);
            if (r == nullptr || !r->valid()) return encl_no_record(r);
            // Byte 5 is the sub-enclosure number placed by encl_resolve_element_index.
            return encl_sub_read(*r, h.b[5], false);
        },
        [] { return 0; });
}

int32_t api_get_enclosure_serial_number(ApiHandle h, uint8_t out[128]) {
    return onEnclosure(
        h,
        [&] {
            uint8_t buf[kVpdBuffer];
            // The supported-pages VPD page is read first; its contents are overwritten next, so
            // only its success matters.
            if (inquiryVpd(h, 0x00, 0xFF, buf) != 0) return -1;
            if (inquiryVpd(h, 0x80, 0x200, buf) != 0) return -1;
            // Byte 3 holds the serial length, capped at 128 though it may reach 255; the copy is
            // not NUL-terminated.
            uint32_t n = std::min<uint32_t>(buf[3], kSerialMax);
            std::memcpy(out, buf + 4, n);
            return 0;
        },
        unsupported);
}

int32_t api_get_enclosure_help_text(ApiHandle h, char* out, int32_t* length) {
    return onEnclosure(
        h,
        [&] {
            uint8_t page[kPageBufferSize];
            if (encl_ses_read_page(encl_cache(), h, 0x00, page, kPageBufferSize) != 0) return -1;
            // The page's own length is bounded by the read (encl_ses_read_page).
            int32_t n = encl_page_size(page) - 4;
            // Page 0 lists the supported diagnostic pages from byte 4 on, and the help text page
            // 0x03 must be among them.
            if (std::memchr(page + 4, 0x03, size_t(n)) == nullptr) return err_api(kApiNotSupported);
            if (encl_ses_read_page(encl_cache(), h, 0x03, page, kPageBufferSize) != 0) return -1;
            int32_t e = encl_page_size(page) - 4;
            // *length is the caller's capacity on entry and the text length on return, even on
            // failure: a page body of 36 bytes with a capacity of 20 fails and writes 36.
            if (*length < e) {
                *length = e;
                return err_api(kApiBufferTooSmall);
            }
            // No NUL is appended to the text.
            std::memcpy(out, page + 4, size_t(e));
            *length = e;
            return 0;
        },
        unsupported);
}

int32_t api_get_enclosure_status(ApiHandle h, uint32_t* status) {
    return onEnclosure(
        h,
        [&] {
            *status = kStatusUnknown;
            uint8_t e[4];
            // An enclosure without an enclosure element keeps kStatusUnknown and still succeeds.
            if (encl_read_element_status(encl_cache(), h, kSesEnclosure, e) != 0)
                return err_get_api_code() == kApiNoElement ? 0 : -1;
            uint32_t code = e[0] & 0x0F;
            // Not installed passes through as 5; otherwise bit 1 of byte 2 gives fail, checked
            // before bit 0, which gives warning, and with neither bit the raw code stays.
            if (code != kStatusNotInstalled) {
                if (e[2] & 0x02)
                    code = kStatusFail;
                else if (e[2] & 0x01)
                    code = kStatusWarning;
            }
            *status = code;
            return 0;
        },
        [&] {
            *status = 1;
            return 0;
        });
}

int32_t api_set_enclosure_identify(ApiHandle h, int32_t value) {
    // Any value other than 1 turns the indicator off.
    return onEnclosure(
        h,
        [&] { return encl_set_element_ident(encl_cache(), h, kSesEnclosure, value == 1 ? 1 : 0); },
        unsupported);
}

int32_t api_get_enclosure_identify(ApiHandle h, uint8_t* identify) {
    return onEnclosure(
        h, [&] { return encl_get_element_ident(encl_cache(), h, kSesEnclosure, identify); },
        unsupported);
}

int32_t api_is_identify_supported(ApiHandle h, int32_t* answer) {
    // Kinds outside this set fail before dispatch.
    switch (h.kind()) {
        case kHandleUnit:
        case kHandleDrive:
        case kHandleEnclosure:
        case kHandleFan:
        case kHandlePowerSupply:
        case kHandleDoorLock:
        case kHandleAlarm:
        case kHandleSlot:
        case kHandleTempSensor:
            break;
        default:
            return err_api(kApiBadElementId);
    }
    return dispatch(h, kFamErraltHalvane, kKnownFamilies, [&](int32_t) -> int32_t {
        // Units, drives and slots answer yes without a probe, other element kinds answer no, and
        // only enclosures go on.
        switch (h.kind()) {
            case kHandleUnit:
            case kHandleDrive:
            case kHandleSlot:
                *answer = 1;
                return 0;
            case kHandleEnclosure:
                break;
            default:
                *answer = 0;
                return 0;
        }
        if (!isSes(h)) {
            *answer = 0;
            return 0;
        }
        // Probe: switch the indicator on, see whether it shows, put it back.
        uint8_t before = 0, after = 0;
        EnclosureRecord* cache = encl_cache();
        // The state is read first so the last set can restore it; the answer is yes only when the
        // read-back after setting shows 1.
        if (encl_get_element_ident(cache, h, kSesEnclosure, &before) != 0) return -1;
        if (encl_set_element_ident(cache, h, kSesEnclosure, 1) != 0) return -1;
        if (encl_get_element_ident(cache, h, kSesEnclosure, &after) != 0) return -1;
        if (encl_set_element_ident(cache, h, kSesEnclosure, before) != 0) return -1;
        *answer = after == 1 ? 1 : 0;
        return 0;
    });
}

}  // namespace vk
