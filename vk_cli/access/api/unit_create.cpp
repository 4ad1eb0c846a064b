/*
 * Creates, imports, deletes and exports units on a controller. The public create calls meet in
 * createFrame, which takes the family from the first drive's controller and hands off to the
 * Tarsis code or to corvane_create_unit. That function checks type, count, stripe and drives,
 * builds a UnitConfig and sends it as a firmware command. It then turns the unit number the
 * firmware writes back into a handle and, when asked, announces the unit to the OS, removing it
 * again if that fails. Import sends a bitmap of drive ports and finds the new units by comparing
 * unit lists taken before and after.
 */
#include "vk_cli/access/api/unit_create.h"

#include <cstring>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/corvane/unit_config.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/errors/first_failure.h"
#include "vk_cli/access/os/os_awareness.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

namespace vk {

namespace {

// Opcodes placed in byte 0 of the firmware command.
constexpr uint8_t kOpCreateUnit = 0x74;
constexpr uint8_t kOpReconfigureUnit = 0x6F;
constexpr uint8_t kOpImportUnits = 0x07;
constexpr uint8_t kOpRemoveUnit = 0x15;
// Families served by the plain creates, by delete and by export; Tarsis goes to its own functions.
constexpr uint32_t kWithTarsis = kFamCorvane | kFamTarsis;
constexpr uint8_t kUnitFlagOsAware = 0x01;

// The command bytes sit at kCorvaneCommandOffset inside the region passed to
// corvane_firmware_command.
uint8_t* command(uint8_t region[kCorvaneRegionSize]) {
    return region + kCorvaneCommandOffset;
}

// Reads the one-byte flags parameter of the unit's own table; bit 0x01 marks a unit that gets an
// OS device.
int32_t unitFlags(ApiHandle unit, uint8_t* flags) {
    return corvane_get_param(controllerOf(unit), flags, 1, table::unit(unit.unitNumber()),
                             kUnitFlags, 1);
}

// Spares and disk units never get an OS device.
bool announced(int32_t type, uint8_t flags) {
    return type != desc::kDisk && type != desc::kSpare && (flags & kUnitFlagOsAware);
}

// The per-drive checks of a create (and of a reconfigure, where drives of the
// target unit pass). A drive that is a disk unit of its own is freed on the way.
int32_t checkDrives(const ApiHandleList128* drives, uint8_t controller, bool target_mode,
                    const ApiHandle* target) {
    // Checks run in order: same controller, no repeated port, drive present (status bit 0x80),
    // drive without error (bit 0x01), and then the unit that owns the drive.
    for (int32_t i = 0; i < drives->count; ++i) {
        const ApiHandle& d = drives->handles[i];
        if (d.controller() != controller) return err_api(kApiMixedControllers);
        for (int32_t j = 0; j < drives->count; ++j)
            if (j != i && drives->handles[j].port() == d.port()) return err_api(kApiDuplicateDrive);
        uint8_t status = 0;
        if (corvane_read_drive_status(d, d.port(), &status) != 0) return -1;
        if (!(status & 0x80)) return err_api(kApiCreatePortEmpty);
        if (!(status & 0x01)) return err_api(kApiDriveError);
        ApiHandle owner;
        if (corvane_get_drive_unit(d, &owner) != 0) return -1;
        // Unit number 0xFF means the drive belongs to no unit.
        if (owner.unitNumber() == 0xFF) continue;
        uint32_t type = 0;
        if (api_get_unit_type(owner, &type) != 0) return -1;
        // A disk unit at depth 1 is deleted here and its result is not checked. If a later drive
        // fails the checks, such deletions stay done.
        if (unit_depth(owner) == 1 && type == desc::kDisk) {
            corvane_remove_unit(owner, 0, kRemoveDelete);  // a disk unit is a free drive
            continue;
        }
        // In a reconfigure, a drive already in the target unit passes.
        if (target_mode && owner.unitNumber() == target->unitNumber()) continue;
        return err_api(kApiDriveInOtherUnit);
    }
    return 0;
}

// Command layout: opcode at byte 0, 3 plus the host word count at byte 1, unit at byte 3, config
// length in bytes at byte 6, and 1 at byte 8. The config area goes as the data.
int32_t sendConfig(ApiHandle controller, uint8_t opcode, uint8_t unit, UnitConfig& config,
                   uint32_t entries, uint8_t* answered_unit) {
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = command(region);
    uint32_t length = entries * config::kEntrySize;
    cmd[0] = opcode;
    cmd[1] = uint8_t(3 + corvane_host_word_count());
    cmd[3] = unit;
    put16(cmd + 6, length);
    cmd[8] = 1;
    if (corvane_firmware_command(controller, region, config.area, length) != 0) return -1;
    *answered_unit = cmd[3];
    return 0;
}

// Reads drives->handles[0], so the list must not be empty; checkDrives and the import loop check
// the other drives' controllers later.
int32_t controllerFamilyOf(const ApiHandleList128* drives, ApiHandle* controller) {
    *controller = controllerOf(drives->handles[0]);
    return os_get_controller_family(*controller);
}

// Frame of the create family: families 3, 4, 6-8 (`corvane_only`: 6-8, with
// API error 2 for 3 and 4).
int32_t createFrame(const ApiHandleList128* drives, int32_t type, int32_t stripe, uint8_t aware,
                    ApiHandle* unit, int32_t group, const uint64_t* volumes, int32_t count,
                    bool volumes_api) {
    if (drives == nullptr || unit == nullptr) return err_api(kApiBadArgument);
    ApiHandle ctl;
    int32_t family = controllerFamilyOf(drives, &ctl);
    // Volume-list creates are served for kFamErraltHalvane and the rest for Corvane and Tarsis;
    // the Tarsis call takes no group size or volumes.
    uint32_t served = volumes_api ? kFamErraltHalvane : kWithTarsis;
    if (familyIn(family, served)) {
        if (family == kFamilyTarsis) return tarsis_create_unit(drives, type, stripe, aware, unit);
        return corvane_create_unit(drives, type, stripe, aware, unit, group, 0, volumes, count);
    }
    // A known family that this path does not serve gets kApiNotSupported; an unknown family
    // returns -1 with no API error set here.
    if (familyIn(family, kKnownFamilies)) return err_api(kApiNotSupported);
    return -1;
}

}  // namespace

int32_t corvane_check_raid6(ApiHandle h) {
    // Bit kCapabilityRaid6 of the first capabilities byte must be set.
    uint8_t caps[kCapabilitiesSize] = {};
    if (corvane_get_param(controllerOf(h), caps, sizeof caps, table::kControllerInfo,
                          kInfoCapabilities, kCapabilitiesSize) != 0 ||
        !(caps[0] & kCapabilityRaid6))
        return err_api(kApiNotSupported);  // also in place of the read's error
    return 0;
}

int32_t corvane_read_drive_status(ApiHandle h, uint8_t port, uint8_t* status) {
    uint8_t array[kDriveStatusArraySize];
    // The port is checked against the array size before the read; the whole status array is then
    // read and one byte picked.
    if (port >= kDriveStatusArraySize) return -1;
    if (corvane_get_param(controllerOf(h), array, sizeof array, table::kDriveSummary,
                          kParamDriveStatusArray, kDriveStatusArraySize) != 0)
        return -1;
    *status = array[port];
    return 0;
}

int32_t corvane_collect_new_units(const ApiHandleList128& before, const ApiHandleList128& now,
                                  uint8_t make_os_aware, ApiHandleList128* out) {
    // The controller has made the units already: every one stays in the
    // answer, and the first read or notification that fails is the result.
    FirstFailure failed;
    // Units are matched by unit number only. A unit whose type cannot be read is kept and the
    // failure noted, while a known disk unit is left out.
    out->clear();
    int32_t n = 0;
    bool typeKnown[ApiHandleList128::capacity] = {};
    for (int32_t i = 0; i < now.count; ++i) {
        const ApiHandle& u = now.handles[i];
        bool known = false;
        for (int32_t k = 0; k < before.count && !known; ++k)
            known = before.handles[k].unitNumber() == u.unitNumber();
        if (known) continue;
        uint32_t type = 0;
        bool read = corvane_get_unit_type(u, &type) == 0;
        if (!read) failed.note();
        if (read && type == desc::kDisk) continue;
        // typeKnown is indexed by the same n that is passed to append, so it runs parallel to the
        // units in out.
        typeKnown[n] = read;
        out->append(u, n);
    }
    out->count = n;
    // Only units with a known type and the OS-aware flag are announced; a failed flag read or
    // notification is noted and the loop goes on.
    if (make_os_aware) {
        for (int32_t i = 0; i < n; ++i) {
            // A unit of unknown type may be a disk unit, which gets no OS device.
            if (!typeKnown[i]) continue;
            uint8_t flags = 0;
            if (unitFlags(out->handles[i], &flags) != 0) {
                failed.note();
                continue;
            }
            if (!(flags & kUnitFlagOsAware)) continue;
            if (os_notify_unit_change(controllerOf(out->handles[i]), out->handles[i], 1) != 0)
                failed.note();
        }
    }
    return failed.answer();
}

int32_t corvane_create_unit(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                            uint8_t make_os_aware, ApiHandle* unit, int32_t group_size,
                            uint8_t target, const uint64_t* volumes_kb, int32_t volume_count) {
    ApiHandle ctl = controllerOf(drives->handles[0]);
    uint8_t c = ctl.controller();
    // RAID 6 needs the capability bit, and a JBOD on Halvane needs drive interface 1 or 5.
    if (type == desc::kRaid6 && corvane_check_raid6(ctl) != 0) return -1;
    if (type == desc::kJbod && os_get_controller_family(ctl) == kFamilyHalvane) {
        uint8_t interface = 0;
        if (api_get_drive_interface(drives->handles[0], &interface) != 0) return -1;
        if (interface != 1 && interface != 5)
            return err_api(kApiJbodSas);  // SATA, direct or enclosed
    }
    int32_t count = drives->count;
    // These argument checks run before any drive is touched, because checkDrives may delete disk
    // units.
    if (count > int32_t(ApiHandleList128::capacity)) return err_api(kApiDriveCount);
    if (int32_t e = unit_config_check_count(type, count)) return err_api(e);
    if (int32_t e = unit_config_check_stripe(type, stripe)) return err_api(e);
    if (volume_count < 0 || (volume_count > 0 && volumes_kb == nullptr))
        return err_api(kApiBadArgument);
    if (checkDrives(drives, c, target != 0, unit) != 0) return -1;

    ConfigLayout layout = unit_config_layout(type);
    if (layout == ConfigLayout::Unknown) return err_api(kApiConfigNotSupported);
    // Reconfiguring a single unit to RAID1b with two drives takes the mirror path instead of a
    // config command.
    if (target && type == desc::kRaid1b) {
        uint32_t current = 0;
        if (api_get_unit_type(*unit, &current) != 0) return -1;
        if (current == desc::kSingle && count == 2) return corvane_mirror_single(*unit, drives);
    }
    // Only a target whose layout is not OneEntry is reconfigured. A target with a OneEntry layout
    // falls through to the create command below and receives the new unit's handle.
    bool reconfigure = target && layout != ConfigLayout::OneEntry;
    UnitConfig config;
    if (unit_config_build(drives, type, stripe, group_size, volumes_kb, volume_count, &config) != 0)
        return -1;
    uint8_t number = 0;
    // A reconfigure sends only the entries before the volumes and leaves *unit as given.
    if (reconfigure)
        return sendConfig(ctl, kOpReconfigureUnit, unit->unitNumber(), config,
                          config.before_volumes, &number);
    // A create sends all entries with unit 0 and reads back the new unit number.
    if (sendConfig(ctl, kOpCreateUnit, 0, config, config.total, &number) != 0) return -1;
    ApiHandle created;
    if (api_make_unit_handle(c, 0xFF, number, 0xFF, 0xFF, &created) != 0)
        return err_api(kApiUnitIdLookup);
    const ApiHandle given = *unit;
    *unit = created;
    // With a target, no flags are read and no OS notice is sent.
    if (target) return 0;
    // A read that fails from here on leaves the unit made, and named in `unit`.
    uint8_t flags = 0;
    if (unitFlags(created, &flags) != 0) return -1;
    // The unit is announced only when its type is neither disk nor spare and the OS-aware flag is
    // set.
    if (make_os_aware && announced(type, flags) && os_notify_unit_change(ctl, created, 1) != 0) {
        // Keep the notification's error while the unit is taken away again;
        // a unit taken away is no longer named.
        ApiErrorRecord saved;
        // Removal may record its own error, so the notification's record is saved, cleared and
        // restored. If removal fails, *unit still names the created unit.
        api_get_last_error(&saved);
        if (corvane_remove_unit(created, 0, kRemoveDelete) == 0) *unit = given;
        err_clear();
        err_set(saved.flags, saved.api_code, saved.os_errno, saved.driver_code,
                saved.controller_code, saved.detail, saved.text);
        return -1;
    }
    return 0;
}

int32_t corvane_import_units(const ApiHandleList128* drives, uint8_t make_os_aware,
                             ApiHandleList128* units) {
    int32_t count = drives->count;
    if (count <= 0) return err_api(kApiNoDrives);
    // Ports must be below 128, so bits can be set only in the first 16 bytes of the 32-byte
    // bitmap; port 10 sets bit 2 of byte 1.
    if (count > int32_t(ApiHandleList128::capacity)) return err_api(kApiBadArgument);
    ApiHandle ctl = controllerOf(drives->handles[0]);
    ApiHandleList128 before;
    // This list, taken before the command, is what corvane_collect_new_units compares the new list
    // against.
    if (api_get_unit_list(ctl, &before) != 0) return -1;
    uint8_t bitmap[32] = {};
    for (int32_t i = 0; i < count; ++i) {
        const ApiHandle& d = drives->handles[i];
        if (d.controller() != ctl.controller()) return err_api(kApiImportMixedControllers);
        for (int32_t j = 0; j < count; ++j)
            if (j != i && drives->handles[j].port() == d.port())
                return err_api(kApiImportDuplicate);
        uint8_t status = 0;
        if (corvane_read_drive_status(d, d.port(), &status) != 0) return -1;
        if (!(status & 0x80) || d.port() >= 128) return err_api(kApiImportPortEmpty);
        ApiHandle owner;
        if (corvane_get_drive_unit(d, &owner) != 0) return -1;
        if (owner.unitNumber() != 0xFF) return err_api(kApiDriveInUse);
        bitmap[d.port() / 8] |= uint8_t(1u << (d.port() & 7));
    }
    uint32_t srl = 0;
    // An SRL above 34 puts 6 in byte 1, otherwise 3. A controller that refuses to tell its SRL is
    // taken as 30 and so gets 3.
    if (corvane_get_layout_srl(ctl, &srl) != 0) return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = command(region);
    cmd[0] = kOpImportUnits;
    cmd[1] = srl > 34 ? 6 : 3;
    std::memcpy(cmd + 8, bitmap, sizeof bitmap);
    if (corvane_firmware_command(ctl, region, nullptr, 0) != 0) return -1;
    ApiHandleList128 now;
    if (api_get_unit_list(ctl, &now) != 0) return -1;
    ApiHandleList128 found;
    int32_t rc = corvane_collect_new_units(before, now, make_os_aware, &found);
    *units = found;
    return rc;
}

int32_t corvane_remove_unit(ApiHandle unit, uint8_t make_os_aware, uint8_t mode) {
    ApiHandle ctl = controllerOf(unit);
    // Existence is checked first. The OS is told the unit is going (0) before the firmware
    // command, so a failed notification leaves the unit in place.
    if (err_api_if_absent(corvane_unit_exists(ctl, unit.unitNumber()), kApiNoUnitToDelete) != 0)
        return -1;
    uint32_t type = 0;
    uint8_t flags = 0;
    if (api_get_unit_type(unit, &type) != 0) return -1;
    if (unitFlags(unit, &flags) != 0) return -1;
    if (make_os_aware && announced(int32_t(type), flags) &&
        os_notify_unit_change(ctl, unit, 0) != 0)
        return -1;
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = command(region);
    cmd[0] = kOpRemoveUnit;
    cmd[1] = 2;
    cmd[3] = unit.unitNumber();
    // mode selects delete or export (kRemoveDelete or kRemoveExport).
    cmd[7] = mode;
    return corvane_firmware_command(ctl, region, nullptr, 0);
}

int32_t api_create_unit(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                        uint8_t make_os_aware, ApiHandle* unit) {
    return createFrame(drives, type, stripe, make_os_aware, unit, 0, nullptr, 0, false);
}

int32_t api_create_unit_grouped(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                uint8_t make_os_aware, ApiHandle* unit, int32_t group_size) {
    return createFrame(drives, type, stripe, make_os_aware, unit, group_size, nullptr, 0, false);
}

int32_t api_create_unit_with_capacity(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                      uint8_t make_os_aware, ApiHandle* unit, uint32_t size_low,
                                      uint32_t size_high) {
    // The two halves form one 64-bit size passed as a single volume; high 1 and low 0 give 2^32.
    uint64_t size = uint64_t(size_high) << 32 | size_low;
    return createFrame(drives, type, stripe, make_os_aware, unit, 0, &size, 1, false);
}

int32_t api_create_unit_grouped_with_capacity(const ApiHandleList128* drives, int32_t type,
                                              int32_t stripe, uint8_t make_os_aware,
                                              ApiHandle* unit, int32_t group_size,
                                              uint32_t size_low, uint32_t size_high) {
    uint64_t size = uint64_t(size_high) << 32 | size_low;
    return createFrame(drives, type, stripe, make_os_aware, unit, group_size, &size, 1, false);
}

int32_t api_create_unit_with_volumes(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                     uint8_t make_os_aware, ApiHandle* unit,
                                     const uint64_t* volumes_kb, int32_t volume_count) {
    // The volume-list forms are served only for kFamErraltHalvane (see createFrame).
    return createFrame(drives, type, stripe, make_os_aware, unit, 0, volumes_kb, volume_count,
                       true);
}

int32_t api_create_unit_grouped_with_volumes(const ApiHandleList128* drives, int32_t type,
                                             int32_t stripe, uint8_t make_os_aware, ApiHandle* unit,
                                             int32_t group_size, const uint64_t* volumes_kb,
                                             int32_t volume_count) {
    return createFrame(drives, type, stripe, make_os_aware, unit, group_size, volumes_kb,
                       volume_count, true);
}

int32_t api_import_unit(const ApiHandleList128* drives, uint8_t make_os_aware,
                        ApiHandleList128* units) {
    // Import does its own argument checks and family choice: Tarsis goes to its own import,
    // Corvane to corvane_import_units, and any other family returns -1.
    if (drives == nullptr || units == nullptr) return err_api(kApiBadArgument);
    if (drives->count <= 0) return err_api(kApiNoDrives);
    ApiHandle ctl;
    int32_t family = controllerFamilyOf(drives, &ctl);
    if (family == kFamilyTarsis) return tarsis_import_unit(drives, make_os_aware, units);
    if (familyIn(family, kFamCorvane)) return corvane_import_units(drives, make_os_aware, units);
    return -1;
}

int32_t api_delete_unit(ApiHandle unit, uint8_t make_os_aware) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        // Tarsis takes 128 for delete and 0 for export; Corvane takes kRemoveDelete or
        // kRemoveExport.
        return f == kFamilyTarsis ? tarsis_remove_unit(unit, make_os_aware, 128)
                                  : corvane_remove_unit(unit, make_os_aware, kRemoveDelete);
    });
}

int32_t api_export_unit(ApiHandle unit, uint8_t make_os_aware) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_remove_unit(unit, make_os_aware, 0)
                                  : corvane_remove_unit(unit, make_os_aware, kRemoveExport);
    });
}

}  // namespace vk
