/*
 * Carries out unit maintenance requests: each public api_ function checks its arguments and goes
 * through dispatch, which hands Tarsis controllers to the tarsis_ functions and Corvane
 * controllers to the corvane_ functions here. A Corvane call first checks the unit's type and
 * status through the unit_info getters. It then either rewrites a one-byte parameter in the unit's
 * table 0x300 + unit number, or builds a command in a zeroed region and sends it to the firmware.
 * A multi-drive rebuild remembers each drive it attached, so that on failure it can return them as
 * free drives and still report the first error.
 */
#include "vk_cli/access/api/unit_maintenance.h"

#include <cstring>
#include <initializer_list>

#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

namespace vk {

namespace {

using namespace desc;

// Opcodes go into byte 0 of the command block that unitCommand and mirrorCommand build.
constexpr uint8_t kOpVerifyUnit = 0x05;
constexpr uint8_t kOpAttachReplacement = 0x09;
constexpr uint8_t kOpStartRebuild = 0x17;
constexpr uint8_t kOpFlushUnit = 0x0E;
constexpr uint8_t kOpReconfigureUnit = 0x6F;
constexpr uint8_t kReconfigureMirror = 8;  // command byte 10
// Like kReconfigureMirror, this sub-operation goes into byte 10 of the reconfigure command.
constexpr uint8_t kReconfigureSplit = 2;
// Size of the all-zero data buffer sent with a mirror or split command.
constexpr uint32_t kMirrorDataSize = 1980;
// Family mask that lets dispatch admit both Corvane and Tarsis controllers; the callbacks then
// tell the two apart by the family they are given.
constexpr uint32_t kWithTarsis = kFamCorvane | kFamTarsis;
constexpr uint32_t kWriteCacheLockMs = 5000;
// Mask for the write-cache bit of the kUnitCachePolicy byte; setWriteCache changes only this bit.
constexpr uint8_t kWriteCacheBit = 0x04;

// Linear membership test; with an empty set it returns false.
bool anyOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (v == s) return true;
    return false;
}

// Maps the unit to its own parameter table: unit 3 gives 0x300 + 3 = 0x303.
uint16_t unitTable(ApiHandle unit) {
    return table::unit(unit.unitNumber());
}

// Reads exactly one byte of parameter id from the unit's table on the unit's controller.
int32_t readUnitByte(ApiHandle unit, uint16_t id, uint8_t* value) {
    return corvane_get_param(controllerOf(unit), value, 1, unitTable(unit), id, 1);
}

int32_t writeUnitByte(ApiHandle unit, uint16_t id, uint8_t value) {
    return corvane_set_param(controllerOf(unit), &value, 1, unitTable(unit), id, 1);
}

// A unit command without data: byte 3 the unit, bytes 6 and 7 as given.
int32_t unitCommand(int* fd, ApiHandle unit, uint8_t opcode, uint8_t byte6, uint8_t byte7) {
    // The whole region starts zeroed, so every command byte not set below (2, 4, 5 and 8 onward)
    // is sent as zero.
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = opcode;
    cmd[1] = 2;
    cmd[3] = unit.unitNumber();
    cmd[6] = byte6;
    cmd[7] = byte7;
    // No data buffer goes with this command.
    return corvane_send_firmware(fd, region, nullptr, 0);
}

// Opens the controller for this one command and closes it whatever the result; if the open fails,
// nothing is sent and -1 is returned.
int32_t sendUnitCommand(ApiHandle unit, uint8_t opcode, uint8_t byte6, uint8_t byte7) {
    int fd;
    if (os_open_controller(controllerOf(unit), &fd) != 0) return -1;
    int32_t rc = unitCommand(&fd, unit, opcode, byte6, byte7);
    os_close_controller(fd);
    return rc;
}

// Make-mirror and split: the reconfigure command with a sub-operation in
// byte 10 and a zeroed descriptor area as data.
int32_t mirrorCommand(ApiHandle unit, uint8_t operation, uint8_t disk_unit) {
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpReconfigureUnit;
    cmd[1] = uint8_t(3 + corvane_host_word_count());
    cmd[3] = unit.unitNumber();
    // Byte 11 takes disk_unit: the number of the new single-disk unit when mirroring, 0 when
    // splitting.
    cmd[8] = 1;
    cmd[10] = operation;
    cmd[11] = disk_unit;
    // The data area is sent all zero; only the command bytes carry the request.
    uint8_t data[kMirrorDataSize] = {};
    return corvane_firmware_command(controllerOf(unit), region, data, sizeof data);
}

// A one-drive list.
ApiHandleList128 listOf(const ApiHandle& drive) {
    ApiHandleList128 l;
    // The list is cleared first so that the drive is its only entry.
    l.clear();
    l.handles[0] = drive;
    l.count = 1;
    return l;
}

int32_t makeDiskUnit(const ApiHandle& drive, ApiHandle* disk) {
    ApiHandleList128 one = listOf(drive);
    // Creates a unit of type kDisk from the one drive and writes the new unit's handle to disk.
    return corvane_create_unit(&one, kDisk, 0, 0, disk, 0, 0, nullptr, 0);
}

int32_t setIgnoreEcc(ApiHandle unit, uint8_t value) {
    uint32_t type = 0;
    if (api_get_unit_type(unit, &type) != 0) return -1;
    // Only the listed unit types accept the ECC policy; any other type, such as 3, gives
    // kApiEccPolicyConfig without writing. A failed type read gives -1.
    if (!anyOf(type, {1, 2, 5, 6, 7, 8, 32})) return err_api(kApiEccPolicyConfig);
    return writeUnitByte(unit, kUnitIgnoreEcc, value);
}

int32_t setWriteCache(ApiHandle unit, bool on) {
    ApiHandle ctl = controllerOf(unit);
    // The read-modify-write of the cache byte runs under the driver lock, so that no other change
    // to the same byte can fall between the read and the write.
    if (corvane_lock_driver(ctl, kWriteCacheLockMs) != 0) return -1;
    uint8_t flags = 0;
    int32_t rc = readUnitByte(unit, kUnitCachePolicy, &flags);
    if (rc == 0) {
        // Example: flags 0x03 with on gives 0x07; flags 0x07 with off gives 0x03. The other bits
        // stay as read.
        flags = on ? uint8_t(flags | kWriteCacheBit) : uint8_t(flags & ~kWriteCacheBit);
        rc = writeUnitByte(unit, kUnitCachePolicy, flags);
    }
    // The unlock is given the result of the read or write, and its return value becomes the call's
    // result.
    return corvane_unlock_after(ctl, rc);
}

// Tavrel and Write DPO: families 6-8 from firmware SRL 36.
template <class Access>
int32_t newerFirmwareParam(ApiHandle unit, Access&& access) {
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint32_t srl = 0;
        if (corvane_get_firmware_srl(controllerOf(unit), &srl) != 0) return -1;
        // An SRL of 35 is refused as not supported, while 36 runs access; a failed SRL read gives
        // -1.
        if (srl <= 35) return err_api(kApiNotSupported);
        return access();
    });
}

}  // namespace

int32_t corvane_migrate_unit(ApiHandle unit, const ApiHandleList128* drives, int32_t type,
                             int32_t stripe, uint8_t make_os_aware, int32_t group_size) {
    // A RAID-6 target must pass the controller's RAID-6 check before anything is compared.
    if (type == kRaid6 && corvane_check_raid6(unit) != 0) return -1;
    uint32_t current = 0;
    if (api_get_unit_type(unit, &current) != 0) return -1;
    bool change = current != uint32_t(type);
    // For these unit types the stripe also counts: stripe 7 means 1 << 6 = 64 KB, so a unit that
    // reports 64 KB leaves change unset.
    if (anyOf(current, {0, 5, 6, 7, 8})) {
        int32_t kb = 0;
        if (api_get_unit_stripe_size(unit, &kb) != 0) return -1;
        if (kb != int32_t(1u << ((uint32_t(stripe) - 1) & 31))) change = true;
    }
    ApiHandleList128 have;
    if (api_get_unit_drive_list(unit, &have) != 0) return -1;
    // A target list with fewer drives than the unit has is rejected; a longer list is always a
    // change.
    if (drives->count < have.count) return err_api(kApiTargetMissesDrives);
    if (drives->count > have.count) {
        change = true;
    } else {
        // With equal counts, drives are matched by port, and the first target drive whose port is
        // not among the unit's drives marks a change and ends the loop.
        for (int32_t i = 0; i < drives->count && !change; ++i) {
            bool member = false;
            for (int32_t k = 0; k < have.count && !member; ++k)
                member = have.handles[k].port() == drives->handles[i].port();
            change = !member;
        }
    }
    if (!change) return err_api(kApiSameConfiguration);
    // target starts as the existing unit's handle, so the create call works on that unit rather
    // than on a new one.
    ApiHandle target = unit;
    return corvane_create_unit(drives, type, stripe, make_os_aware, &target, group_size, 1, nullptr,
                               0);
}

int32_t corvane_mirror_single(ApiHandle unit, const ApiHandleList128* drives) {
    const ApiHandle* free_drive = nullptr;
    // Takes the first drive whose owner reports unit number 0xFF, meaning it belongs to no unit. A
    // failed owner lookup ends the call with -1, even when a later drive would have been free.
    for (int32_t i = 0; i < drives->count && !free_drive; ++i) {
        ApiHandle owner;
        if (corvane_get_drive_unit(drives->handles[i], &owner) != 0) return -1;
        if (owner.unitNumber() == 0xFF) free_drive = &drives->handles[i];
    }
    if (!free_drive) return err_api(kApiDriveInOtherUnit);
    ApiHandle disk;
    if (makeDiskUnit(*free_drive, &disk) != 0) return -1;
    // The mirror command names the new single-disk unit's number as the unit to join.
    return mirrorCommand(unit, kReconfigureMirror, disk.unitNumber());
}

int32_t corvane_split_mirror(ApiHandle unit, uint8_t make_os_aware, ApiHandleList128* units) {
    uint32_t type = 0;
    if (api_get_unit_type(unit, &type) != 0) return -1;
    if (type != kRaid1 && type != kRaid1b) return err_api(kApiNotAMirror);
    ApiHandle ctl = controllerOf(unit);
    ApiHandleList128 before, now, found;
    // The unit lists from before and after the split are compared, and the units that appear only
    // afterwards are gathered into found.
    if (api_get_unit_list(ctl, &before) != 0) return -1;
    if (mirrorCommand(unit, kReconfigureSplit, 0) != 0) return -1;
    if (api_get_unit_list(ctl, &now) != 0) return -1;
    int32_t rc = corvane_collect_new_units(before, now, make_os_aware, &found);
    *units = found;
    return rc;
}

int32_t corvane_verify_unit(ApiHandle unit, int32_t task) {
    uint32_t type = 0;
    if (api_get_unit_type(unit, &type) != 0) return -1;
    // A start (task 0) needs a unit that is OK; a stop needs one that is verifying.
    uint8_t wanted = task == 0 ? kUnitOk : kUnitVerifying;
    bool allowed = false;
    if (type == kRaid6) {
        if (corvane_check_raid6(unit) != 0) return -1;
        Raid6Status s;
        if (corvane_get_raid6_status(unit, &s) != 0) return -1;
        // For RAID-6 it is enough that either the unit or its first status group is in the wanted
        // state.
        allowed = s.unit_status == wanted || s.group_status == wanted;
    } else {
        uint8_t status = 0;
        if (api_get_unit_status(unit, &status) != 0) return -1;
        allowed = status == wanted;
    }
    if (!allowed) return err_api(kApiVerifyMode);
    // Byte 7 selects the task: 0x01 starts the verify and 0x80 stops it.
    return sendUnitCommand(unit, kOpVerifyUnit, 0, task == 0 ? 0x01 : 0x80);
}

int32_t corvane_rebuild_unit(ApiHandle unit, const ApiHandle* drive) {
    uint32_t type = 0;
    if (api_get_unit_type(unit, &type) != 0) return -1;
    if (type == kRaid6) {
        if (corvane_check_raid6(unit) != 0) return -1;
        Raid6Status s;
        if (corvane_get_raid6_status(unit, &s) != 0) return -1;
        // For RAID-6, OK and rebuilding are refused only when the unit and the group agree; a
        // degraded unit or group is needed to go on.
        if (s.unit_status == kUnitOk && s.group_status == kUnitOk) return err_api(kApiUnitOk);
        if (s.unit_status == kUnitRebuilding && s.group_status == kUnitRebuilding)
            return err_api(kApiUnitRebuilding);
        if (s.unit_status != kUnitDegraded && s.group_status != kUnitDegraded)
            return err_api(kApiUnitBusy);
    } else {
        uint8_t status = 0;
        if (api_get_unit_status(unit, &status) != 0) return -1;
        if (status == kUnitOk) return err_api(kApiUnitOk);
        if (status == kUnitRebuilding) return err_api(kApiUnitRebuilding);
        if (status != kUnitDegraded) return err_api(kApiUnitBusy);
    }
    ApiHandle owner;
    if (corvane_get_drive_unit(*drive, &owner) != 0) return -1;
    uint8_t replacement = 0;
    // A free drive first becomes a single-disk unit. A drive that already has an owner is accepted
    // only when that owner is a depth-1 disk or spare unit.
    if (owner.unitNumber() == 0xFF) {
        ApiHandle disk;
        if (makeDiskUnit(*drive, &disk) != 0) return -1;
        replacement = disk.unitNumber();
    } else {
        uint32_t owner_type = 0;
        if (api_get_unit_type(owner, &owner_type) != 0) return -1;
        if (unit_depth(owner) != 1 || (owner_type != kDisk && owner_type != kSpare))
            return err_api(kApiReplacementConfig);
        replacement = owner.unitNumber();
    }
    int fd;
    if (os_open_controller(controllerOf(unit), &fd) != 0) return -1;
    // The replacement is attached first, and the rebuild is started on the same open descriptor
    // only if the attach succeeded.
    int32_t rc = unitCommand(&fd, unit, kOpAttachReplacement, replacement, 0);
    if (rc == 0) rc = unitCommand(&fd, unit, kOpStartRebuild, 0x80, 0);
    os_close_controller(fd);
    return rc;
}

int32_t api_migrate_unit(ApiHandle unit, const ApiHandleList128* drives, int32_t type,
                         int32_t stripe, uint8_t make_os_aware, int32_t group_size) {
    // A null list is refused before dispatch, so the back end can read drives without checking it.
    if (drives == nullptr) return err_api(kApiBadArgument);
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        return corvane_migrate_unit(unit, drives, type, stripe, make_os_aware, group_size);
    });
}

int32_t api_split_mirror(ApiHandle unit, uint8_t make_os_aware, ApiHandleList128* units) {
    if (units == nullptr) return err_api(kApiBadArgument);
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvane_split_mirror(unit, make_os_aware, units); });
}

int32_t api_start_unit_verify(ApiHandle unit) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_unit_verify(unit, 0) : corvane_verify_unit(unit, 0);
    });
}

int32_t api_stop_unit_verify(ApiHandle unit) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_unit_verify(unit, 1) : corvane_verify_unit(unit, 1);
    });
}

int32_t api_rebuild_unit(ApiHandle unit, const ApiHandleList128* drives, uint8_t ignore_ecc) {
    // The count is limited to 0..capacity before any handle is read; an empty list returns 0
    // without contacting the controller.
    if (drives == nullptr || drives->count < 0 ||
        drives->count > int32_t(ApiHandleList128::capacity))
        return err_api(kApiBadArgument);
    int32_t family = os_get_controller_family(unit);
    ApiHandleList128 used;
    used.clear();
    int32_t n = 0;
    int32_t rc = 0;
    for (int32_t i = 0; i < drives->count; ++i) {
        const ApiHandle& r = drives->handles[i];
        // The family is read once and chooses the path for every drive; a family that is neither
        // Tarsis nor Corvane fails on the first drive.
        if (family == kFamilyTarsis) {
            rc = tarsis_rebuild_unit(unit, r, ignore_ecc);
        } else if (familyIn(family, kFamCorvane)) {
            // On Corvane the ECC policy is written before each drive's rebuild, and the rebuild is
            // skipped if that write fails.
            rc = setIgnoreEcc(unit, ignore_ecc ? 1 : 0);
            if (rc == 0) rc = corvane_rebuild_unit(unit, &r);
        } else {
            rc = -1;
        }
        if (rc == 0) {
            // used and n record each drive attached so far; the cleanup below undoes only these.
            used.append(r, n);
            continue;
        }
        // Another drive found the unit already rebuilding: the rebuild runs.
        if (err_get_api_code() == 50 && n > 0) return 0;
        // Any other failure, and a code-50 failure on the very first drive, stops the loop and
        // goes to the cleanup.
        break;
    }
    if (rc == 0) return 0;
    // Give the drives used so far back as free drives; the record keeps the
    // reason the rebuild failed.
    ApiErrorRecord failure;
    // The failure record is saved before the remove and add calls, which may set errors of their
    // own.
    api_get_last_error(&failure);
    for (int32_t i = 0; i < n; ++i) {
        ApiHandle added;
        // Removing and then adding each attached drive makes it free again. Example: drives A and
        // B with B failing means A is removed, re-added and -1 is returned.
        api_remove_drive(used.handles[i]);
        api_add_drive(used.handles[i], &added);
    }
    err_clear();
    // Restores the saved record so that the caller sees why the rebuild failed and not an error
    // from the cleanup.
    err_set(failure.flags, failure.api_code, failure.os_errno, failure.driver_code,
            failure.controller_code, failure.detail, failure.text);
    return -1;
}

int32_t api_pause_unit_rebuild(ApiHandle unit) {
    return dispatch(unit, kFamTarsis, kKnownFamilies,
                    [&](int32_t) { return tarsis_pause_unit_rebuild(unit); });
}

int32_t api_resume_unit_rebuild(ApiHandle unit) {
    return dispatch(unit, kFamTarsis, kKnownFamilies,
                    [&](int32_t) { return tarsis_resume_unit_rebuild(unit); });
}

int32_t api_flush_unit_write_cache(ApiHandle unit) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_flush_unit(unit)
                                  : sendUnitCommand(unit, kOpFlushUnit, 0, 0);
    });
}

int32_t api_enable_unit_write_cache(ApiHandle unit) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_enable_unit_write_cache(unit)
                                  : setWriteCache(unit, true);
    });
}

int32_t api_disable_unit_write_cache(ApiHandle unit) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_disable_unit_write_cache(unit)
                                  : setWriteCache(unit, false);
    });
}

int32_t api_enable_unit_ignore_ecc(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return setIgnoreEcc(unit, 1); });
}

int32_t api_disable_unit_ignore_ecc(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return setIgnoreEcc(unit, 0); });
}

int32_t api_enable_unit_auto_verify(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return writeUnitByte(unit, kUnitAutoVerify, 1); });
}

int32_t api_disable_unit_auto_verify(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return writeUnitByte(unit, kUnitAutoVerify, 0); });
}

int32_t api_set_unit_pellum_protection(ApiHandle unit) {
    // The three presets differ only in the mode they pass to api_set_unit_pellum_mode.
    return api_set_unit_pellum_mode(unit, kPellumProtection);
}
int32_t api_set_unit_pellum_balance(ApiHandle unit) {
    return api_set_unit_pellum_mode(unit, kPellumBalance);
}
int32_t api_set_unit_pellum_performance(ApiHandle unit) {
    return api_set_unit_pellum_mode(unit, kPellumPerformance);
}

int32_t api_set_unit_read_cache(ApiHandle unit, uint8_t mode) {
    switch (mode) {
        case 0:
            return api_disable_unit_read_cache(unit);
        case 1:
            return api_enable_unit_read_cache_basic(unit);
        case 2:
            return api_enable_unit_read_cache_intelligent(unit);
        default:
            return err_api(kApiBadArgument);
    }
}

int32_t api_get_unit_tavrel(ApiHandle unit, uint8_t* value) {
    return newerFirmwareParam(unit, [&] { return readUnitByte(unit, kUnitTavrel, value); });
}

int32_t api_set_unit_tavrel(ApiHandle unit, int32_t value) {
    return newerFirmwareParam(unit,
                              [&] { return writeUnitByte(unit, kUnitTavrel, uint8_t(value)); });
}

int32_t api_get_unit_dpo_policy(ApiHandle unit, uint8_t* value) {
    return newerFirmwareParam(unit, [&] { return readUnitByte(unit, kUnitDpoPolicy, value); });
}

int32_t api_set_unit_dpo_policy(ApiHandle unit, int32_t value) {
    return newerFirmwareParam(unit,
                              [&] { return writeUnitByte(unit, kUnitDpoPolicy, uint8_t(value)); });
}

}  // namespace vk
