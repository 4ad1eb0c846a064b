// Enclosure services back end: SCSI commands to an enclosure processor through
// the controller's pass-through, enclosure discovery, and the per-position
// record of what an SES enclosure holds.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"

namespace vk {

// Enclosure protocols a controller reports (table 8 parameter 2).
enum : uint8_t {
    kProtocolSafte = 0,
    kProtocolSes = 1,
};

// LUN modes of an SES enclosure position (table 8 parameter 4).
enum : uint8_t {
    kLunModeMulti = 1,   // each LUN 0..7 is a sub-enclosure
    kLunModeSingle = 2,  // LUN 0 only
};

// Parameter table 8 of the controller.
enum : uint16_t {
    kEnclosureTable = 8,
    kParamEnclosureProtocol = 2,  // 1 byte
    kParamEnclosureBlock = 3,     // 1024 bytes, passed through whole
    kParamLunModes = 4,           // 32 bytes, byte n = LUN mode of position n
};

constexpr int kEnclosurePositions = 16;
constexpr int kMaxSubEnclosures = 8;
constexpr uint8_t kEnclosureTargetBase = 64;  // handle byte 4 = position + 64
constexpr int32_t kPageBufferSize = 2048;     // every page and buffer read asks for this
constexpr uint8_t kEnclosureServicesDevice = 0x0D;

// SES element types the library follows, and the slot each takes in
// SubEnclosureRecord::count / firstIndex.
enum : uint8_t {
    kSesDevice = 1,
    kSesPowerSupply = 2,
    kSesCooling = 3,
    kSesTempSensor = 4,
    kSesDoorLock = 5,
    kSesAlarm = 6,
    kSesEnclosure = 14,
    kSesVoltageSensor = 18,
    kSesArrayDevice = 23,
    kSesExpander = 24,
};
constexpr int kTrackedTypes = 9;
// Slot of an element type; -1 when the library does not follow it.
int encl_type_slot(uint8_t type);

struct SubEnclosureRecord {
    uint8_t target;  // position + 64
    uint8_t lun;
    uint8_t logicalId[8];
    char vendor[8];
    char product[16];
    char revision[4];
    char inquiryRevision[4];
    uint32_t typeHeaderCount;
    uint8_t count[kTrackedTypes];
    uint32_t firstIndex[kTrackedTypes];
    // Set when the build could not read this sub-enclosure's configuration
    // page (it then has no elements) or the INQUIRY of its revision; what
    // needs what was not read answers `error`.
    uint8_t unread;  // kSubRead, kSubPageUnread or kSubRevisionUnread
    ApiErrorRecord error;
};

enum : uint8_t {
    kSubRead = 0,
    kSubPageUnread = 1,
    kSubRevisionUnread = 2,
};

struct EnclosureRecord {
    uint32_t index;  // controller x 16 + position
    uint8_t flags;   // bit 0: valid
    uint8_t lunMode;
    uint8_t protocol;
    uint8_t subCount;
    SubEnclosureRecord sub[kMaxSubEnclosures];
    // Set when the last build found the enclosure but could not read a
    // configuration page: the record is not valid and keeps that error.
    uint8_t pageFailed;
    ApiErrorRecord pageError;

    bool valid() const { return flags & 1; }
};

// The 256 records, zero at start, indexed by controller x 16 + position.
constexpr int kEnclosureRecords = 256;
EnclosureRecord* encl_cache();
// The record a handle names (controller byte 1, position byte 4 - 64); null
// when those bytes name none.
EnclosureRecord* encl_record_of(EnclosureRecord* cache, ApiHandle h);
// The answer of an operation that needs a record which is not valid: the
// error of the configuration page that could not be read, else API error 130.
int32_t encl_no_record(const EnclosureRecord* r);
// 0 when sub-enclosure `sub` of a valid record was read; else -1 with the
// error it could not be read with. A sub-enclosure whose configuration page
// was read but not its revision passes unless `revision` is asked for.
int32_t encl_sub_read(const EnclosureRecord& r, uint8_t sub, bool revision);
// How many sub-enclosures, from the first, have their configuration read.
// Elements are numbered across the sub-enclosures in order, so those after
// one whose elements are unknown cannot be numbered: the counts, lists and
// element handles stop there, and an element number beyond those counted
// answers that sub-enclosure's error.
uint8_t encl_subs_read(const EnclosureRecord& r);

// Pass-through (firmware opcode 0x10).
int32_t encl_scsi_command(EnclosureRecord* cache, ApiHandle h, uint8_t cdb[16], void* data,
                          int32_t length, uint8_t lun);
int32_t encl_scsi_command_sense(EnclosureRecord* cache, ApiHandle h, const uint8_t* cdb,
                                int32_t cdb_length, uint8_t* status, uint8_t* sense,
                                int32_t sense_length, void* data, int32_t length, uint8_t lun);
int32_t encl_inquiry(EnclosureRecord* cache, ApiHandle h, void* data, int32_t length, uint8_t lun);

// Raw buffers and pages. Buffers hold at least 2048 bytes.
int32_t encl_safte_read_buffer(EnclosureRecord* cache, ApiHandle h, uint8_t id, uint8_t* buffer,
                               int32_t length);
int32_t encl_safte_write_buffer(EnclosureRecord* cache, ApiHandle h, uint8_t* buffer,
                                int32_t length);
// A page whose code differs from the one asked for, or whose length runs past
// the bytes read, fails with API error 126.
int32_t encl_ses_read_page(EnclosureRecord* cache, ApiHandle h, uint8_t page, uint8_t* buffer,
                           int32_t length);
int32_t encl_ses_write_page(EnclosureRecord* cache, ApiHandle h, uint8_t* buffer, int32_t length);
// Page length (bytes 2-3) + 4 of a page read by encl_ses_read_page.
int32_t encl_page_size(const uint8_t* page);

// Discovery. The probe answers 1 (an enclosure), 0 (none) or -1 when the
// position could not be asked (an INQUIRY failed in the OS, the driver or
// the transport; its error is kept).
int32_t encl_probe_position(EnclosureRecord* cache, ApiHandle controller, uint8_t position,
                            uint8_t protocol, uint8_t lun_mode, int32_t* lun_count);
int32_t encl_build_record(EnclosureRecord* cache, ApiHandle* enclosure, int32_t lun_count);
int32_t encl_parse_configuration(EnclosureRecord* cache, ApiHandle h, SubEnclosureRecord* sub);
int32_t encl_list_enclosures(EnclosureRecord* cache, ApiHandle controller, ApiHandleList16* out);
int32_t encl_count_enclosures(EnclosureRecord* cache, ApiHandle controller, int32_t* count);

// SES element access (pages.cpp).
int32_t encl_find_element_type(EnclosureRecord* cache, ApiHandle h, uint8_t type, int32_t* first,
                               int32_t* count);
// Element number of an element handle within its sub-enclosure.
inline uint8_t encl_element_number(ApiHandle h) {
    return h.b[5] != 0 ? h.b[3] : h.b[2];
}
// Offset in page 2 of element e of a type whose overall element is at
// position `first`; -1 (API error 127 recorded) when e is not below `count`
// or the element lies past the page.
int32_t encl_element_offset(const uint8_t* page, int32_t first, int32_t count, int32_t e);
int32_t encl_read_element_status(EnclosureRecord* cache, ApiHandle h, uint8_t type,
                                 uint8_t element[4]);
int32_t encl_count_elements(EnclosureRecord* cache, ApiHandle h, uint8_t type, int32_t* count);
int32_t encl_set_element_ident(EnclosureRecord* cache, ApiHandle h, uint8_t type, uint8_t value);
int32_t encl_get_element_ident(EnclosureRecord* cache, ApiHandle h, uint8_t type, uint8_t* ident);
int32_t encl_write_alarm_control(EnclosureRecord* cache, ApiHandle h, uint8_t mask,
                                 const uint8_t control[4]);
// SAF-TE: global flag byte 0 bit 0 (the audible alarm) set or cleared under
// the driver lock.
int32_t encl_safte_set_audible(EnclosureRecord* cache, ApiHandle h, bool audible);

// Bulk readers: page 2 read again whenever the sub-enclosure changes along
// the list, then fn(list position, element word) for each handle.
template <class Fn>
int32_t encl_walk_list(EnclosureRecord* cache, const ApiHandle* handles, int32_t n, uint8_t type,
                       uint8_t* page, Fn&& fn);

}  // namespace vk

// --- template definitions -------------------------------------------------

namespace vk {

template <class Fn>
int32_t encl_walk_list(EnclosureRecord* cache, const ApiHandle* handles, int32_t n, uint8_t type,
                       uint8_t* page, Fn&& fn) {
    int32_t first = 0, count = 0;
    for (int32_t i = 0; i < n; ++i) {
        ApiHandle h = handles[i];
        if (i == 0 || h.b[5] != handles[i - 1].b[5]) {
            if (encl_ses_read_page(cache, h, 2, page, kPageBufferSize) != 0) return -1;
            if (encl_find_element_type(cache, h, type, &first, &count) != 0) return -1;
        }
        int32_t at = encl_element_offset(page, first, count, encl_element_number(h));
        if (at < 0) return -1;
        fn(i, page + at);
    }
    return 0;
}

}  // namespace vk
