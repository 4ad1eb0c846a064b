// Unit lifecycle of the older controllers: create, import, delete and export,
// verify and rebuild.
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

#include <cstring>
#include <limits>

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/errors/first_failure.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_awareness.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

namespace vk {

namespace {

// Create subtracts this from the smallest drive before sizing members, so 10000 blocks leave 7952.
// A rebuild replacement must exceed the smallest member by the same amount.
constexpr uint64_t kReservedBlocks = 2048;  // kept back at the end of every member
// The data_length sent for RAID-0, mirror and RAID-5 creates; descriptor_length gives how much of
// it is filled.
constexpr uint32_t kStripedBuffer = 204;    // 16 member records and the unit record
// The data_length sent for RAID-10 creates.
constexpr uint32_t kMirroredBuffer = 312;   // 8 mirrors
// The only stripe code a RAID-5 accepts, in both tarsis_check_stripe and the descriptor build.
constexpr uint32_t kRaid5Stripe = 7;
// Bit 0 of the unit flags: a unit with it set is announced to the OS on create and import, and
// before removal.
constexpr uint8_t kFlagOsVisible = 0x01;
// Values of arg7 in the verify packet: start on an ok unit, stop on a verifying one.
constexpr uint8_t kVerifyStart = 0x01, kVerifyStop = 0x80;
// Modes given to tarsis_unit_task: resume for verify and for pausing or resuming a rebuild, and
// start or start-ignoring-ECC for a new rebuild.
constexpr uint8_t kModeResume = 0, kModeStart = 2, kModeStartIgnoreEcc = 3;
// Record capacities are 32 bits wide. limited clamps a total before putRecord casts it, so 3
// members of 2000000000 blocks give 4294967295 instead of a wrapped value.
constexpr uint64_t kCapacityLimit = 0xFFFFFFFFu;

uint64_t limited(uint64_t v) {
    return v > kCapacityLimit ? kCapacityLimit : v;
}

// Fills one record: member count, configuration, byte 2 (stripe code or port), byte 3 (member
// index) and the 32-bit capacity at byte 8. Bytes 4 to 7 keep what was there, which is zero after
// the build's memset.
void putRecord(uint8_t* r, uint8_t count, uint8_t config, uint8_t byte2, uint8_t byte3,
               uint32_t capacity) {
    r[0] = count;
    r[1] = config;
    r[2] = byte2;
    r[3] = byte3;
    put32(r + 8, capacity);
}

// Single and spare units are never announced; other kinds only when bit 0 of their flags is set.
bool osVisible(uint32_t type, uint8_t flags) {
    return type != kTarsisSingle && type != kTarsisSpare && (flags & kFlagOsVisible);
}

// Per-drive checks of a create; a single-drive unit on a drive is deleted.
int32_t claimDrive(const ApiHandleList128& drives, int32_t i) {
    const ApiHandle& d = drives.handles[i];
    if (d.controller() != drives.handles[0].controller()) return err_api(kApiMixedControllers);
    for (int32_t j = 0; j < drives.count; ++j)
        if (j != i && drives.handles[j].port() == d.port()) return err_api(kApiDuplicateDrive);
    uint8_t status = 0;
    if (tarsis_get_drive_status(d, &status) != 0) return -1;
    if (status != kTarsisPortStatusReady) return err_api(kApiCreatePortEmpty);
    ApiHandle unit = ApiHandle::blank();
    if (tarsis_get_drive_unit(d, &unit) != 0) return -1;
    if (unit.unitNumber() == kTarsisNoUnit) return 0;
    uint32_t type;
    if (unit.depth() == 1 && tarsis_get_unit_type(unit, &type) == 0 && type == kTarsisSingle) {
        tarsis_remove_unit(unit, 0, kTarsisDeleteUnit);  // its result does not matter
        return 0;
    }
    return err_api(kApiDriveInOtherUnit);
}

// The member position to rebuild and the unit (or mirror) that holds it,
// from the configuration and member bitmap of the unit's own record.
int32_t rebuildPosition(ApiHandle* unit, uint8_t* position, uint8_t* subunit) {
    TarsisDescriptor d;
    if (tarsis_load_descriptor(*unit, &d) != 0) return -1;
    const uint8_t* r = d.record();
    uint8_t config = r[1];
    *subunit = 0;
    // These kinds keep one bit per member in bytes 3 and 4, and the lowest set bit is the member
    // to rebuild. A unit already rebuilding is refused.
    if (config == kTarsisRaid1 || config == kTarsisMirror || config == kTarsisRaid5) {
        uint8_t status;
        if (tarsis_get_unit_status(*unit, &status) != 0) return -1;
        if (status == kTarsisStatusRebuilding) return err_api(kApiUnitRebuilding);
        uint32_t bitmap = get16(r + 3);
        // For a mirror handle with b[5] = 1, two members (r[0] = 2) and bit 1 set, position
        // becomes 1 * 2 + 1 = 3 and subunit becomes 1.
        for (uint8_t bit = 0; bit < 16; ++bit) {
            if ((bitmap >> bit) & 1u) {
                *position = bit;
                // The controller numbers members over the whole unit: a
                // mirror of a RAID-10 named by its own handle rebuilds the
                // member it would through the unit, never one of mirror 0.
                if (unit->depth() == 2 && d.bytes[1] == kTarsisRaid10) {
                    *subunit = unit->b[5];
                    *position = uint8_t(*subunit * r[0] + bit);
                }
                return 0;
            }
        }
        // No bit is set, so there is nothing to rebuild.
        return err_api(kApiUnitOk);
    }
    // Only a whole RAID-10 reaches the mirror scan below; any other kind fails with
    // kApiRebuildConfig.
    if (config != kTarsisRaid10) return err_api(kApiRebuildConfig);
    bool rebuilding = false;
    // The bound on i keeps the scan inside the status bytes, which end where the mirror records
    // begin.
    for (uint32_t i = 0; i < r[0] && kTarsisMirrorStatusBase + i < kTarsisMirrorBase; ++i) {
        // OR with 3 lifts a raw byte to the top of its four-wide range, as kStatusRanges does:
        // 0xEC to 0xEF become 0xEF, and 0xDC to 0xDF become 0xDF.
        uint8_t s = r[kTarsisMirrorStatusBase + i] | 3;
        if (s == kTarsisStatusRebuilding) rebuilding = true;
        // Only degraded mirrors are searched; a rebuilding one is only remembered for the final
        // error.
        if (s != kTarsisStatusDegraded) continue;
        uint32_t mirror = kTarsisMirrorBase + kTarsisMirrorSize * i;
        // The mirror's record must lie inside the loaded descriptor.
        if (d.offset + mirror + kTarsisRecordSize > d.length) return err_api(kApiUnitDescriptor);
        uint32_t count = r[mirror];
        uint32_t bitmap = get16(r + mirror + 3);
        // The first set bit of the first degraded mirror is taken: mirror 2 with 2 members and bit
        // 0 set gives position 4 and subunit 2.
        for (uint32_t j = 0; j < count && j < 16; ++j) {
            if ((bitmap >> j) & 1u) {
                *position = uint8_t(i * count + j);
                *subunit = uint8_t(i);
                // Rewrites the handle to depth 2, naming mirror i.
                unit->b[3] = 2;
                unit->b[5] = uint8_t(i);
                return 0;
            }
        }
        // A degraded mirror with no set bit returns kApiUnitOk without looking at later mirrors.
        return err_api(kApiUnitOk);
    }
    // No degraded mirror was found: any rebuilding mirror gives kApiUnitRebuilding, and none gives
    // kApiUnitOk.
    return err_api(rebuilding ? kApiUnitRebuilding : kApiUnitOk);
}

// The smallest capacity among the unit records that hold the drives of a unit.
int32_t smallestMember(ApiHandle unit, uint64_t* smallest) {
    ApiHandleList128 drives;
    if (tarsis_get_unit_drive_list(unit, &drives) != 0) return -1;
    *smallest = std::numeric_limits<uint64_t>::max();
    for (int32_t i = 0; i < drives.count; ++i) {
        // Entries with port 0xFF hold no drive and are skipped.
        if (drives.handles[i].port() == 0xFF) continue;
        ApiHandle holder = ApiHandle::blank();
        if (tarsis_get_drive_unit(drives.handles[i], &holder) != 0) return -1;
        uint32_t blocks[2];
        if (tarsis_get_unit_capacity(holder, blocks) != 0) return -1;
        uint64_t c = uint64_t(blocks[1]) << 32 | blocks[0];
        if (c < *smallest) *smallest = c;
    }
    return 0;
}

// Pause and resume act only on a rebuilding unit, and send the task in resume mode for sub-unit 0.
int32_t rebuildTask(ApiHandle unit, uint8_t task) {
    uint8_t status;
    if (tarsis_get_unit_status(unit, &status) != 0) return -1;
    if (status != kTarsisStatusRebuilding) return err_api(kApiNotRebuildingUnit);
    return tarsis_unit_task(controllerOf(unit), unit.unitNumber(), task, kModeResume, 0);
}

}  // namespace

// Returns 1 for the kinds a create accepts; otherwise it records kApiConfigNotSupported and
// returns 0. RAID-1 is not among the accepted kinds.
int32_t tarsis_check_unit_type(uint32_t type) {
    switch (type) {
        case kTarsisRaid0:
        case kTarsisMirror:
        case kTarsisRaid5:
        case kTarsisRaid10:
        case kTarsisSingle:
        case kTarsisSpare:
        case kTarsisJbod:
            return 1;
    }
    err_api(kApiConfigNotSupported);
    return 0;
}

// Counts per kind: RAID-0 at least 2, mirror exactly 2, RAID-5 at least 3, RAID-10 an even number
// from 4, and every other kind exactly 1. A wrong count records kApiDriveCount and returns 0.
int32_t tarsis_check_drive_count(uint32_t type, int32_t n) {
    bool ok = false;
    switch (type) {
        case kTarsisRaid0:
            ok = n >= 2;
            break;
        case kTarsisMirror:
            ok = n == 2;
            break;
        case kTarsisRaid5:
            ok = n >= 3;
            break;
        case kTarsisRaid10:
            ok = n >= 4 && n % 2 == 0;
            break;
        default:
            ok = n == 1;
    }
    // Member records of one create descriptor: 16 drives, or 8 mirrors.
    if (ok && n > int32_t(kTarsisPorts)) ok = false;
    if (!ok) err_api(kApiDriveCount);
    return ok ? 1 : 0;
}

// RAID-0 and RAID-10 take stripe codes 4 to 11, and RAID-5 only code 7. Any other kind passes
// whatever code it is given.
int32_t tarsis_check_stripe(uint32_t type, uint32_t s) {
    bool ok = true;
    if (type == kTarsisRaid0 || type == kTarsisRaid10) ok = s >= 4 && s <= 11;
    if (type == kTarsisRaid5) ok = s == kRaid5Stripe;
    if (!ok) err_api(kApiStripeSize);
    return ok ? 1 : 0;
}

// Sizes each member from the smallest drive less kReservedBlocks, then rounds the unit total down
// to whole stripe rows. For RAID-0 with 3 drives, code 5 and 1000 usable blocks: row 3 << 5 = 96,
// total 3000 / 96 * 96 = 2976, and each member gets 992.
int32_t tarsis_build_create_descriptor(uint32_t type, uint32_t s, const uint64_t* capacities,
                                       const uint8_t* ports, uint32_t n,
                                       TarsisCreateDescriptor* out) {
    // Bytes that no record fills stay zero.
    std::memset(out, 0, sizeof *out);
    if (n == 0 || n > kTarsisPorts) return err_api(kApiDriveCount);
    uint64_t smallest = capacities[0];
    for (uint32_t i = 1; i < n; ++i)
        if (capacities[i] < smallest) smallest = capacities[i];
    // A drive no larger than the reserve leaves 0 usable blocks.
    uint64_t usable = smallest > kReservedBlocks ? smallest - kReservedBlocks : 0;
    uint8_t* b = out->data;
    // Writes the unit record with n members, then member i at kTarsisRecordSize * (i + 1) as a
    // single unit holding ports[i] and index i. descriptor_length covers only those records, so 3
    // drives give 48 bytes.
    auto striped = [&](uint8_t config, uint8_t stripe, uint64_t total, uint64_t member) {
        putRecord(b, uint8_t(n), config, stripe, 0, uint32_t(total));
        for (uint32_t i = 0; i < n; ++i)
            putRecord(b + kTarsisRecordSize * (i + 1), 0, kTarsisSingle, ports[i], uint8_t(i),
                      uint32_t(member));
        out->data_length = kStripedBuffer;
        out->descriptor_length = uint16_t(kTarsisRecordSize * (n + 1));
        return 0;
    };
    switch (type) {
        case kTarsisRaid0: {
            // A code above 31 is refused before it is used as a shift.
            if (s > 31) return err_api(kApiStripeSize);
            uint64_t row = uint64_t(n) << s;
            uint64_t total = limited(n * usable) / row * row;
            return striped(kTarsisRaid0, uint8_t(s), total, total / n);
        }
        // Each mirror member holds the whole usable size.
        case kTarsisMirror: {
            uint64_t total = limited(usable);
            return striped(kTarsisMirror, 0, total, total);
        }
        case kTarsisRaid5: {
            if (s != kRaid5Stripe) return err_api(kApiStripeSize);
            // One member's worth of blocks is left out of the total. 3 drives of 1000 usable
            // blocks give row 2 << 7 = 256, total 2000 / 256 * 256 = 1792, and 896 per member.
            uint64_t row = uint64_t(n - 1) << kRaid5Stripe;
            uint64_t total = limited((n - 1) * usable) / row * row;
            return striped(kTarsisRaid5, kRaid5Stripe, total, total / (n - 1));
        }
        // Pairs the drives into n / 2 mirrors, with drives 2i and 2i + 1 in mirror i. The unit
        // record counts mirrors, and every mirror status byte starts at 0xFF, a raw ok. Each
        // mirror record sits at kTarsisMirrorBase + kTarsisMirrorSize * i, followed by its two
        // member records.
        case kTarsisRaid10: {
            if (s < 4 || s > 11) return err_api(kApiStripeSize);
            uint32_t m = n / 2;
            uint64_t row = uint64_t(m) << s;
            uint64_t total = limited(m * usable) / row * row;
            putRecord(b, uint8_t(m), kTarsisRaid10, uint8_t(s), 0, uint32_t(total));
            b[12] = 0xFF;
            b[13] = 0;
            std::memset(b + kTarsisMirrorStatusBase, 0xFF,
                        kTarsisMirrorBase - kTarsisMirrorStatusBase);
            for (uint32_t i = 0; i < m; ++i) {
                uint8_t* mirror = b + kTarsisMirrorBase + kTarsisMirrorSize * i;
                putRecord(mirror, 2, kTarsisMirror, 0, 0, uint32_t(usable));
                for (uint32_t j = 0; j < 2; ++j)
                    putRecord(mirror + kTarsisRecordSize * (j + 1), 0, kTarsisSingle,
                              ports[2 * i + j], uint8_t(j), uint32_t(total / m));
            }
            out->data_length = kMirroredBuffer;
            out->descriptor_length = uint16_t(kTarsisMirrorBase + 18 * n);
            return 0;
        }
        // A single-drive kind gets one record with the port in byte 2 and the first drive's own
        // capacity, clamped but with no blocks reserved.
        case kTarsisSingle:
        case kTarsisSpare:
        case kTarsisJbod:
            putRecord(b, 0, uint8_t(type), ports[0], 0, uint32_t(limited(capacities[0])));
            out->data_length = kTarsisDescriptorMax;
            out->descriptor_length = kTarsisRecordSize;
            return 0;
    }
    // Type codes outside the switch fail with kApiBadConfiguration.
    return err_api(kApiBadConfiguration);
}

// Checks kind, count and stripe, claims every drive, reads capacities and ports, then sends the
// built descriptor to the first drive's controller. Every drive is claimed before any capacity is
// read, so a single unit deleted by a claim stays gone if a later step fails.
int32_t tarsis_create_unit(const ApiHandleList128* drives, int32_t type_code, int32_t stripe_code,
                           uint8_t make_os_aware, ApiHandle* unit) {
    uint32_t type = uint32_t(type_code), stripe = uint32_t(stripe_code);
    if (!tarsis_check_unit_type(type)) return -1;
    if (!tarsis_check_drive_count(type, drives->count)) return -1;
    if (!tarsis_check_stripe(type, stripe)) return -1;
    uint32_t n = uint32_t(drives->count);
    uint64_t capacities[kTarsisPorts];
    uint8_t ports[kTarsisPorts];
    for (uint32_t i = 0; i < n; ++i)
        if (claimDrive(*drives, int32_t(i)) != 0) return -1;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t blocks[2];
        if (tarsis_get_drive_capacity(drives->handles[i], blocks) != 0) return -1;
        // The two capacity words combine as high word shifted 32 above low word.
        capacities[i] = uint64_t(blocks[1]) << 32 | blocks[0];
        ports[i] = drives->handles[i].port();
    }
    TarsisCreateDescriptor d;
    if (tarsis_build_create_descriptor(type, stripe, capacities, ports, n, &d) != 0) return -1;
    ApiHandle ctl = controllerOf(drives->handles[0]);
    ApiHandle created;
    if (tarsis_send_create_unit(ctl, d.data_length, d.data, d.descriptor_length, &created) != 0)
        return -1;
    // The caller's handle is kept so it can be put back if the new unit is removed again.
    const ApiHandle given = *unit;
    *unit = created;
    tarsis_enable_unit_write_cache(created);  // best effort
    // A read that fails from here on leaves the unit made, and named in `unit`.
    uint8_t flags;
    if (tarsis_get_unit_flags(created, &flags) != 0) return -1;
    // The OS is told only when asked and when the unit is visible. If the announcement fails, the
    // new unit is removed again.
    if (make_os_aware && osVisible(type, flags) && os_notify_unit_change(ctl, created, 1) != 0) {
        // Keep the recorded reason while the unit goes again; a unit that
        // went is no longer named.
        ApiErrorRecord why;
        std::memcpy(&why, &err_record(), sizeof why);
        if (tarsis_send_remove_unit(created, kTarsisDeleteUnit) == 0) *unit = given;
        err_clear();
        err_set(why.flags, why.api_code, why.os_errno, why.driver_code, why.controller_code,
                why.detail, nullptr);
        return -1;
    }
    return 0;
}

// Takes the controller's unit list before and after the import. Each drive is checked and handed
// to the controller one at a time, and units whose numbers were not in the first list count as
// imported.
int32_t tarsis_import_unit(const ApiHandleList128* drives, uint8_t make_os_aware,
                           ApiHandleList128* units) {
    if (drives->count <= 0) return err_api(kApiNoDrives);
    // Only the first 128 entries are looked at.
    int32_t n = drives->count > int32_t(ApiHandleList128::capacity) ? 128 : drives->count;
    ApiHandle ctl = controllerOf(drives->handles[0]);
    ApiHandleList128 before;
    if (tarsis_get_unit_list(ctl, &before) != 0) return -1;
    for (int32_t i = 0; i < n; ++i) {
        const ApiHandle& d = drives->handles[i];
        if (d.controller() != drives->handles[0].controller())
            return err_api(kApiImportMixedControllers);
        for (int32_t j = 0; j < n; ++j)
            if (j != i && drives->handles[j].port() == d.port())
                return err_api(kApiImportDuplicate);
        uint8_t status = 0;
        if (tarsis_get_drive_status(d, &status) != 0) return -1;
        // Status bit 0x80 must be set or the port counts as empty, and bit 0x01 must be set or the
        // drive counts as in error.
        if (!(status & 0x80)) return err_api(kApiImportPortEmpty);
        if (!(status & 0x01)) return err_api(kApiImportDriveError);
        ApiHandle holder = ApiHandle::blank();
        if (tarsis_get_drive_unit(d, &holder) != 0) return -1;
        if (holder.unitNumber() != kTarsisNoUnit) return err_api(kApiDriveInUse);
        // Each drive goes alone as a one-bit port mask, so port 3 gives 0x8. A check that fails on
        // a later drive leaves the earlier drives already imported.
        if (tarsis_import_drives(ctl, 1u << d.port()) != 0) return -1;
    }
    ApiHandleList128 after;
    if (tarsis_get_unit_list(ctl, &after) != 0) return -1;
    // The controller has made the units already: every one stays in the
    // answer, and the first flags read or announcement that fails is the
    // result once the others are done.
    FirstFailure failed;
    ApiHandleList128 found;
    found.clear();
    int32_t nFound = 0;
    for (int32_t i = 0; i < after.count; ++i) {
        bool old = false;
        // A unit counts as old when its number was in the first list.
        for (int32_t j = 0; j < before.count; ++j)
            old = old || before.handles[j].unitNumber() == after.handles[i].unitNumber();
        if (old) continue;
        found.append(after.handles[i], nFound);
        // Without OS awareness, flags are not read.
        if (!make_os_aware) continue;
        uint8_t flags;
        if (tarsis_get_unit_flags(after.handles[i], &flags) != 0) {
            failed.note();
            continue;
        }
        if ((flags & kFlagOsVisible) && os_notify_unit_change(ctl, after.handles[i], 1) != 0)
            failed.note();
    }
    found.count = nFound;
    *units = found;
    return failed.answer();
}

// Type and flags are read while the unit still exists. The OS is told before the controller
// removes the unit, and a failed announcement leaves the unit in place.
int32_t tarsis_remove_unit(ApiHandle unit, uint8_t make_os_aware, uint8_t mode) {
    ApiHandle ctl = controllerOf(unit);
    if (err_api_if_absent(tarsis_unit_exists(ctl, unit.unitNumber()), kApiNoUnitToDelete) != 0)
        return -1;
    uint32_t type;
    uint8_t flags;
    if (tarsis_get_unit_type(unit, &type) != 0) return -1;
    if (tarsis_get_unit_flags(unit, &flags) != 0) return -1;
    if (make_os_aware && osVisible(type, flags) && os_notify_unit_change(ctl, unit, 0) != 0)
        return -1;
    return tarsis_send_remove_unit(unit, mode);
}

// Only RAID-5, RAID-1, mirror and RAID-10 units verify. Task 1 stops a verify in progress, task 0
// starts one on an ok unit, and any other pairing fails with kApiVerifyMode.
int32_t tarsis_unit_verify(ApiHandle unit, int32_t task) {
    uint32_t type;
    if (tarsis_get_unit_type(unit, &type) != 0) return -1;
    if (type != kTarsisRaid5 && type != kTarsisRaid1 && type != kTarsisMirror &&
        type != kTarsisRaid10)
        return err_api(kApiVerifyConfig);
    uint8_t status;
    if (tarsis_get_unit_status(unit, &status) != 0) return -1;
    uint8_t action;
    if (task == 1 && status == kTarsisStatusVerifying) {
        action = kVerifyStop;
    } else if (task == 0 && status == kTarsisStatusOk) {
        action = kVerifyStart;
    } else {
        return err_api(kApiVerifyMode);
    }
    TarsisCommandPacket p = tarsis_packet(kTarsisOpVerify, kTarsisSizePlain);
    p.unit = unit.unitNumber();
    p.arg7 = action;
    if (tarsis_send(unit, p, nullptr, 0) != 0) return -1;
    // A stop returns once sent; a start is followed by the rebuild task in resume mode for
    // sub-unit 0.
    if (task != 0) return 0;
    return tarsis_unit_task(controllerOf(unit), unit.unitNumber(), kTarsisTaskRebuild, kModeResume,
                            0);
}

// The order is: the unit must not be ok, the member to rebuild is found, a replacement unit is
// made or checked, its size is checked, and then the member is replaced and the rebuild task
// started.
int32_t tarsis_rebuild_unit(ApiHandle unit, ApiHandle drive, uint8_t ignore_ecc) {
    uint8_t status;
    if (tarsis_get_unit_status(unit, &status) != 0) return -1;
    if (status == kTarsisStatusOk) return err_api(kApiUnitOk);
    ApiHandle target = unit;
    uint8_t position = 0, subunit = 0;
    if (rebuildPosition(&target, &position, &subunit) != 0) return -1;

    ApiHandle replacement = ApiHandle::blank();
    if (tarsis_get_drive_unit(drive, &replacement) != 0) return -1;
    // A drive in no unit is first made a single unit, without an OS announcement. If a later check
    // fails, that unit remains.
    if (replacement.unitNumber() == kTarsisNoUnit) {
        ApiHandleList128 one;
        one.clear();
        one.handles[0] = drive;
        one.count = 1;
        if (tarsis_create_unit(&one, kTarsisSingle, 0, 0, &replacement) != 0) return -1;
    } else {
        uint32_t type;
        if (tarsis_get_unit_type(replacement, &type) != 0) return -1;
        // A drive already in a unit may serve only as a whole single or spare unit.
        if (replacement.depth() != 1 || (type != kTarsisSingle && type != kTarsisSpare))
            return err_api(kApiReplacementConfig);
    }
    uint64_t smallest;
    if (smallestMember(target, &smallest) != 0) return -1;
    uint32_t blocks[2];
    if (tarsis_get_drive_capacity(drive, blocks) != 0) return -1;
    uint64_t capacity = uint64_t(blocks[1]) << 32 | blocks[0];
    // The first test keeps the subtraction from wrapping. With a smallest member of 7952 blocks,
    // the drive needs at least 10000.
    if (capacity < kReservedBlocks || capacity - kReservedBlocks < smallest)
        return err_api(kApiReplacementSmall);
    ApiHandle ctl = controllerOf(unit);
    // The replace names the unit number and the position rebuildPosition found.
    if (tarsis_replace_unit_member(ctl, unit.unitNumber(), position, replacement.unitNumber()) != 0)
        return -1;
    // The task starts on the sub-unit rebuildPosition chose.
    return tarsis_unit_task(ctl, unit.unitNumber(), kTarsisTaskRebuild,
                            ignore_ecc ? kModeStartIgnoreEcc : kModeStart, subunit);
}

int32_t tarsis_pause_unit_rebuild(ApiHandle unit) {
    return rebuildTask(unit, kTarsisTaskPauseRebuild);
}

// Resuming sends the rebuild task itself, in resume mode.
int32_t tarsis_resume_unit_rebuild(ApiHandle unit) {
    return rebuildTask(unit, kTarsisTaskRebuild);
}

}  // namespace vk
