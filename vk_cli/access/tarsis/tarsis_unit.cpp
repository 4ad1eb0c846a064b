// Unit getters of the older controllers: unit status bytes, the records of
// the unit descriptor, progress, and the drives of a unit.
#include "vk_cli/access/tarsis/tarsis_unit.h"

#include <cstring>

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

namespace vk {

namespace {

// Raw bytes this file reports for one member, picked from the member bitmap. Both fall inside
// kStatusRanges, so 0xEF maps to kTarsisStatusDegraded and 0xFF maps to kTarsisStatusOk.
constexpr uint8_t kRawDegraded = 0xEF;
constexpr uint8_t kRawOk = 0xFF;
constexpr uint32_t kProgressValues = 8;  // u16 values of table 0x406 id 2

// An inclusive range of raw status bytes, and the one mapped status every byte in it shares.
struct StatusRange {
    uint8_t low, high, mapped;
};
// Each range is four values wide and ends on its own mapped value, so raw 0xF9 maps to
// kTarsisStatusVerifying and raw 0xDD to kTarsisStatusRebuilding. A nonzero raw byte in no range
// becomes kTarsisStatusOther.
const StatusRange kStatusRanges[] = {
    {0xFC, 0xFF, kTarsisStatusOk},           {0xF8, 0xFB, kTarsisStatusVerifying},
    {0xF4, 0xF7, kTarsisStatusInitializing}, {0xEC, 0xEF, kTarsisStatusDegraded},
    {0xDC, 0xDF, kTarsisStatusRebuilding},
};

// Configurations whose member records follow the unit record one after another, each with its port
// in byte 2. Each member is told apart by one bit of the 16-bit bitmap at bytes 3 and 4.
bool isStriped(uint8_t config) {
    return config == kTarsisRaid0 || config == kTarsisRaid1 || config == kTarsisMirror ||
           config == kTarsisRaid5;
}
// Configurations whose own record holds the one drive's port in byte 2, with no member records
// after it.
bool isSingleDrive(uint8_t config) {
    return config == kTarsisSingle || config == kTarsisSpare || config == kTarsisDrive ||
           config == kTarsisJbod;
}

// The bitmaps are read with get16, so only bits 0 to 15 exist. A larger index answers false
// instead of shifting past the word, so a RAID-10 member at bit 2 * 8 + 1 = 17 reads as not
// flagged.
bool bitSet(uint32_t bitmap, uint32_t bit) {
    return bit < 16 && ((bitmap >> bit) & 1u);
}

// Builds a unit handle on the given controller. The two level arguments name a sub-unit and a
// member of it, and they stay 0xFF when the handle names only the unit.
ApiHandle unitHandle(uint8_t controller, uint8_t unit, uint8_t level1 = 0xFF,
                     uint8_t level2 = 0xFF) {
    ApiHandle h;
    api_make_unit_handle(controller, 0xFF, unit, level1, level2, &h);
    return h;
}

// The statuses of ports or units 0..15 (table 2 or 3, id 3).
int32_t statusBytes(ApiHandle any, uint16_t table, uint8_t out[kTarsisStatusBytes]) {
    // Bytes the controller does not fill stay 0, which tarsis_map_unit_status and
    // tarsis_drive_present both treat as nothing there.
    std::memset(out, 0, kTarsisStatusBytes);
    return tarsis_get_param(controllerOf(any), table, kTarsisIdStatusBytes, kTarsisStatusBytes,
                            out);
}

// Type 12 and 13 units keep no write cache.
int32_t refuseCachelessUnit(ApiHandle unit) {
    uint32_t type;
    // A failed type read returns -1 with the error the descriptor load recorded.
    if (tarsis_get_unit_type(unit, &type) != 0) return -1;
    if (type == kTarsisSingle || type == kTarsisSpare) return err_api(kApiNoWriteCache);
    return 0;
}

// Writes one byte to the unit's own table, numbered kTarsisTableUnit plus the unit number, and
// tarsis_get_unit_write_cache reads the same byte back. Single and spare units are refused before
// anything is sent.
int32_t setWriteCache(ApiHandle unit, uint8_t on) {
    if (refuseCachelessUnit(unit) != 0) return -1;
    return tarsis_set_param(controllerOf(unit), uint16_t(kTarsisTableUnit + unit.unitNumber()),
                            kTarsisIdWriteCache, 1, &on);
}

// Progress of a RAID-1, RAID-5 or mirror record: the value of the sub-unit
// the handle names, in tenths of a percent.
int32_t memberProgress(ApiHandle unit, int32_t* percent) {
    // Sixteen bytes hold the eight 16-bit values, one per sub-unit of the unit.
    uint8_t values[2 * kProgressValues] = {};
    uint32_t index;
    // A whole-unit handle reads value 0, and a sub-unit handle reads the value at its sub-unit
    // number in b[5].
    if (unit.depth() == 1) {
        index = 0;
    } else if (unit.depth() == 2 && unit.b[5] < kProgressValues) {
        index = unit.b[5];
    } else {
        // Deeper handles, and sub-units past the eight values the controller
        // keeps, have no progress.
        return err_api(kApiPercentComplete);
    }
    // The table is read per unit, so the unit number goes as the extra argument. The division by
    // 10 truncates, so a stored 734 gives 73.
    if (tarsis_get_param(controllerOf(unit), kTarsisTableProgress, kTarsisIdProgress, sizeof values,
                         values, unit.unitNumber()) != 0)
        return -1;
    *percent = int32_t(get16(values + 2 * index) / 10);
    return 0;
}

// Progress of a RAID-10 as the mean over its mirrors: a mirror that is verifying, initializing or
// rebuilding adds its own progress, and any other mirror adds 100. With one mirror rebuilding at
// 40 and one ok, the result is (40 + 100) / 2 = 70. When no mirror is running, the result is 0,
// not 100.
int32_t mirroredProgress(ApiHandle unit, int32_t* percent) {
    ApiHandleList128 mirrors;
    mirrors.count = 0;
    tarsis_get_subunit_list(unit, &mirrors);  // as the controller gives it, whatever the result
    // A negative count is treated as no mirrors.
    int32_t n = mirrors.count > 0 ? mirrors.count : 0;
    int32_t sum = 0;
    bool running = false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t status = 0;
        // The status read's result is not checked: on failure status stays 0, and that mirror
        // counts as 100.
        tarsis_get_unit_status(mirrors.handles[i], &status);
        if (status == kTarsisStatusVerifying || status == kTarsisStatusInitializing ||
            status == kTarsisStatusRebuilding) {
            int32_t p;
            // One mirror whose progress cannot be read fails the whole call.
            if (memberProgress(mirrors.handles[i], &p) != 0) return -1;
            sum += p;
            running = true;
        } else {
            sum += 100;
        }
    }
    *percent = running && n > 0 ? sum / n : 0;
    return 0;
}

// Appends the drive handle of a member record at `at` when it lies inside
// the descriptor.
int32_t appendMember(const TarsisDescriptor& d, uint32_t at, uint8_t controller,
                     ApiHandleList128* out, int32_t& n) {
    // The whole record must lie inside the loaded length. A member record cut off by the end of
    // the descriptor fails with kApiUnitDescriptor instead of being read.
    if (at + kTarsisRecordSize > d.length) return err_api(kApiUnitDescriptor);
    ApiHandle h;
    // The port comes from byte 2 of the member record.
    if (api_make_drive_handle(controller, d.bytes[at + 2], &h) != 0) return -1;
    out->append(h, n);
    return 0;
}

}  // namespace

uint8_t tarsis_map_unit_status(uint8_t raw) {
    // Raw 0 stays 0, which tarsis_unit_exists reads as no unit.
    if (raw == 0) return 0;
    for (const StatusRange& r : kStatusRanges)
        if (raw >= r.low && raw <= r.high) return r.mapped;
    return kTarsisStatusOther;
}

// The raw status comes from one of three places, chosen by handle depth. A whole unit reads its
// byte of the unit status table, and a RAID-10 mirror reads its own status byte from the
// descriptor. Every other member is derived from the member bitmap as kRawDegraded or kRawOk.
int32_t tarsis_get_unit_raw_status(ApiHandle unit, uint8_t* raw) {
    uint8_t depth = unit.depth();
    if (depth == 1) {
        uint8_t bytes[kTarsisStatusBytes];
        // Unit numbers at or past kTarsisUnits get 0, so they read as absent.
        if (statusBytes(unit, kTarsisTableUnits, bytes) != 0) return -1;
        *raw = unit.unitNumber() < kTarsisUnits ? bytes[unit.unitNumber()] : 0;
        return 0;
    }
    // The descriptor is loaded through a copy with b[3] set to 1, and the bytes below are read
    // from its start: configuration in byte 1, bitmap in bytes 3 and 4, mirror count in byte 0.
    ApiHandle whole = unit;
    whole.b[3] = 1;
    TarsisDescriptor d;
    if (tarsis_load_descriptor(whole, &d) != 0) return -1;
    uint8_t config = d.bytes[1];
    uint32_t bitmap = get16(d.bytes + 3);
    // The sub-unit number of the handle.
    uint32_t n = unit.b[5];
    // Members of these configurations exist only at depth 2, with one bitmap bit each.
    if (isStriped(config)) {
        if (depth != 2) return err_api(kApiNoSuchSubunit);
        *raw = bitSet(bitmap, n) ? kRawDegraded : kRawOk;
        return 0;
    }
    // Only a RAID-10 has handles at depth 2 (a mirror) and at depth 3 (a member of a mirror), and
    // its mirror count in byte 0 bounds n.
    if (config != kTarsisRaid10 || (depth != 2 && depth != 3)) return err_api(kApiUnitStatus);
    if (n >= d.bytes[0]) return err_api(kApiUnitDescriptor);
    // A mirror has its own status byte. A member of mirror n takes bit 2n plus its index b[6],
    // because each mirror holds two members: mirror 1, member 0 is bit 2.
    if (depth == 2) {
        *raw = d.bytes[kTarsisMirrorStatusBase + n];
    } else {
        *raw = bitSet(bitmap, 2 * n + unit.b[6]) ? kRawDegraded : kRawOk;
    }
    return 0;
}

int32_t tarsis_get_unit_status(ApiHandle unit, uint8_t* status) {
    uint8_t raw;
    if (tarsis_get_unit_raw_status(unit, &raw) != 0) return -1;
    *status = tarsis_map_unit_status(raw);
    return 0;
}

// Asks for the status of unit number `unit` on the controller; any nonzero mapped status counts as
// present.
int32_t tarsis_unit_exists(ApiHandle controller, uint8_t unit) {
    uint8_t status = 0;
    if (tarsis_get_unit_status(unitHandle(controller.controller(), unit), &status) != 0) return -1;
    return status != 0 ? 1 : 0;
}

// Probes each unit number from 0 to kTarsisUnits - 1 in turn. One failed probe returns -1 at once,
// before the count is written.
int32_t tarsis_get_unit_list(ApiHandle controller, ApiHandleList128* out) {
    out->clear();
    int32_t n = 0;
    for (uint8_t u = 0; u < kTarsisUnits; ++u) {
        int32_t there = tarsis_unit_exists(controller, u);
        if (there < 0) return -1;
        if (there) out->append(unitHandle(controller.controller(), u), n);
    }
    out->count = n;
    return 0;
}

// Keeps the low seven bits of the raw status. Bit 0 is what the create, import and delete paths
// read as the OS-visible flag.
int32_t tarsis_get_unit_flags(ApiHandle unit, uint8_t* flags) {
    uint8_t raw;
    if (tarsis_get_unit_raw_status(unit, &raw) != 0) return -1;
    *flags = raw & 0x7F;
    return 0;
}

// Byte 1 of the record the loaded descriptor points at is the configuration.
int32_t tarsis_get_unit_type(ApiHandle unit, uint32_t* type) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    *type = d.record()[1];
    return 0;
}

// The record holds a 32-bit block count at bytes 8 to 11, so the high word is always 0.
int32_t tarsis_get_unit_capacity(ApiHandle unit, uint32_t blocks[2]) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    blocks[0] = get32(d.record() + 8);
    blocks[1] = 0;
    return 0;
}

// Handles are built from the record's count in byte 0. A whole unit gets one handle per sub-unit
// i, and a depth-2 handle keeps its own sub-unit number and adds member i.
int32_t tarsis_get_subunit_list(ApiHandle unit, ApiHandleList128* out) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    uint32_t count = d.record()[0];
    out->clear();
    int32_t n = 0;
    // A deeper handle is refused when its record claims members, and gets an empty list when it
    // claims none.
    if (count > 0 && unit.depth() != 1 && unit.depth() != 2) return err_api(kApiNoSubunits);
    // Sub-unit numbers are path bytes of a handle, which hold 0..31.
    for (uint32_t i = 0; i < count && i < 32; ++i) {
        ApiHandle h = unit.depth() == 1
                          ? unitHandle(unit.controller(), unit.unitNumber(), uint8_t(i))
                          : unitHandle(unit.controller(), unit.unitNumber(), unit.b[5], uint8_t(i));
        out->append(h, n);
    }
    out->count = n;
    return 0;
}

int32_t tarsis_get_subunit_count(ApiHandle unit, int32_t* count) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    *count = d.record()[0];
    return 0;
}

// Only RAID-0, RAID-5 and RAID-10 have a stripe; any other kind reports -1 with success. Byte 2
// holds a shift code, so code 5 gives 1 << 4 = 16.
int32_t tarsis_get_unit_stripe_size(ApiHandle unit, int32_t* kb) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    uint8_t config = d.record()[1];
    uint8_t code = d.record()[2];
    if (config != kTarsisRaid0 && config != kTarsisRaid5 && config != kTarsisRaid10) {
        *kb = -1;
        return 0;
    }
    // A code of 0 (or one past the word) names no stripe the shift can give.
    *kb = code >= 1 && code <= 31 ? int32_t(1u << (code - 1)) : 0;
    return 0;
}

// Reads the byte setWriteCache writes, after the same refusal of single and spare units.
int32_t tarsis_get_unit_write_cache(ApiHandle unit, uint8_t* enabled) {
    if (refuseCachelessUnit(unit) != 0) return -1;
    return tarsis_get_param(controllerOf(unit), uint16_t(kTarsisTableUnit + unit.unitNumber()),
                            kTarsisIdWriteCache, 1, enabled);
}

int32_t tarsis_enable_unit_write_cache(ApiHandle unit) {
    return setWriteCache(unit, 1);
}

int32_t tarsis_disable_unit_write_cache(ApiHandle unit) {
    return setWriteCache(unit, 0);
}

// Single and spare units are refused. The flush is a plain packet naming the unit number, with no
// data.
int32_t tarsis_flush_unit(ApiHandle unit) {
    if (refuseCachelessUnit(unit) != 0) return -1;
    TarsisCommandPacket p = tarsis_packet(kTarsisOpFlushUnit, kTarsisSizePlain);
    p.unit = unit.unitNumber();
    return tarsis_send(unit, p, nullptr, 0);
}

// The unit's kind picks where progress comes from: a per-member value for RAID-1, mirror and
// RAID-5, and the mirror average for RAID-10. Any other kind fails with kApiPercentComplete.
int32_t tarsis_get_unit_progress(ApiHandle unit, int32_t* percent) {
    uint32_t type;
    if (tarsis_get_unit_type(unit, &type) != 0) return -1;
    if (type == kTarsisRaid1 || type == kTarsisMirror || type == kTarsisRaid5)
        return memberProgress(unit, percent);
    if (type == kTarsisRaid10) return mirroredProgress(unit, percent);
    return err_api(kApiPercentComplete);
}

// The existence probe's 1, 0 or -1 goes to err_api_if_absent with kApiDriveListNoUnit, and any
// nonzero return stops here.
int32_t tarsis_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out) {
    if (err_api_if_absent(tarsis_unit_exists(controllerOf(unit), unit.unitNumber()),
                          kApiDriveListNoUnit) != 0)
        return -1;
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unit, &d) != 0) return -1;
    const uint8_t* r = d.record();
    uint8_t config = r[1];
    uint8_t ctl = unit.controller();
    // The list is built locally and copied to out only on success, so a failure leaves out as it
    // was.
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    if (isSingleDrive(config)) {
        // A single-drive unit's port lies in its own record at d.offset.
        if (appendMember(d, d.offset, ctl, &list, n) != 0) return -1;
    } else if (isStriped(config)) {
        // Member i of these configurations sits at d.offset + kTarsisRecordSize * (i + 1).
        for (uint32_t i = 0; i < r[0]; ++i)
            if (appendMember(d, d.offset + kTarsisRecordSize * (i + 1), ctl, &list, n) != 0)
                return -1;
    } else if (config == kTarsisRaid10) {
        // Mirror i's record sits at kTarsisMirrorBase + kTarsisMirrorSize * i from the start of
        // the descriptor. Its byte 0 counts its members, whose records follow it.
        for (uint32_t i = 0; i < r[0]; ++i) {
            uint32_t mirror = kTarsisMirrorBase + kTarsisMirrorSize * i;
            if (mirror + kTarsisRecordSize > d.length) return err_api(kApiUnitDescriptor);
            for (uint32_t j = 0; j < d.bytes[mirror]; ++j)
                if (appendMember(d, mirror + kTarsisRecordSize * (j + 1), ctl, &list, n) != 0)
                    return -1;
        }
    } else {
        return err_api(kApiUnitDriveList);
    }
    list.count = n;
    *out = list;
    return 0;
}

// Reads the port status table. A byte of 0 or 1 means no drive, and ports at or past kTarsisPorts
// read as 0.
int32_t tarsis_drive_present(ApiHandle controller, uint8_t port, bool* present) {
    uint8_t bytes[kTarsisStatusBytes];
    if (statusBytes(controller, kTarsisTableDrives, bytes) != 0) return -1;
    uint8_t b = port < kTarsisPorts ? bytes[port] : 0;
    *present = b != 0 && b != 1;
    return 0;
}

int32_t tarsis_get_drive_unit(ApiHandle drive, ApiHandle* out) {
    // The kind byte is written first, so out is marked as a unit handle on every return path.
    out->b[0] = kHandleUnit;
    uint8_t port = drive.port();
    ApiHandle ctl = controllerOf(drive);
    bool present = false;
    if (tarsis_drive_present(ctl, port, &present) != 0) return -1;
    if (!present) return err_api(kApiPortEmpty);
    uint8_t u = kTarsisNoUnit;
    // The drive's own table, kTarsisTableDrive plus the port, holds the number of the unit that
    // uses the drive.
    if (tarsis_get_param(ctl, uint16_t(kTarsisTableDrive + port), kTarsisIdDriveUnit, 1, &u) != 0)
        return -1;
    if (u == kTarsisNoUnit) {
        // With no unit, every byte after the kind byte is 0xFF.
        std::memset(out->b + 1, 0xFF, 7);
        return 0;
    }
    TarsisDescriptor d;
    if (tarsis_load_descriptor(unitHandle(drive.controller(), u), &d) != 0) return -1;
    uint8_t config = d.bytes[1];
    // The descriptor here is the whole unit's, so record offsets count from its start. A record
    // matches when it fits inside the loaded length and its byte 2 is this port.
    auto holds = [&](uint32_t at) {
        return at + kTarsisRecordSize <= d.length && d.bytes[at + 2] == port;
    };
    // These kinds hold the drive directly, so the whole-unit handle is the answer.
    if (config == kTarsisJbod || config == kTarsisSingle || config == kTarsisSpare) {
        *out = unitHandle(drive.controller(), u);
        return 0;
    }
    // The first member record with this port gives a sub-unit handle with index n; no match fails
    // with kApiDriveFromUnit.
    if (isStriped(config)) {
        for (uint32_t n = 0; n < d.bytes[0]; ++n) {
            if (holds(kTarsisRecordSize * (n + 1))) {
                *out = unitHandle(drive.controller(), u, uint8_t(n));
                return 0;
            }
        }
        return err_api(kApiDriveFromUnit);
    }
    // Searches each mirror's members in order and returns a handle naming mirror i and member j. A
    // mirror record past the loaded length ends the search.
    if (config == kTarsisRaid10) {
        for (uint32_t i = 0; i < d.bytes[0]; ++i) {
            uint32_t mirror = kTarsisMirrorBase + kTarsisMirrorSize * i;
            if (mirror + kTarsisRecordSize > d.length) break;
            for (uint32_t j = 0; j < d.bytes[mirror]; ++j) {
                if (holds(mirror + kTarsisRecordSize * (j + 1))) {
                    *out = unitHandle(drive.controller(), u, uint8_t(i), uint8_t(j));
                    return 0;
                }
            }
        }
        return err_api(kApiDriveFromUnit);
    }
    return 0;  // a unit of another kind: only the kind byte is written
}

}  // namespace vk
