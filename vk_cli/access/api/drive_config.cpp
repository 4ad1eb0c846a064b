#include "vk_cli/access/api/drive_config.h"

#include <initializer_list>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/errors/first_failure.h"
#include "vk_cli/access/errors/scan_tally.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

namespace vk {

namespace {

using namespace desc;

constexpr uint8_t kOpRemoveDrive = 0x0A;
constexpr uint32_t kWithTarsis = kFamCorvane | kFamTarsis;
constexpr uint8_t kDriveKnown = 0x80;          // status: the controller has a drive on the port
constexpr uint8_t kDriveStatusCfgFail = 0xE8;  // status a rescan leaves alone
constexpr uint8_t kUnitFlagsKept = 0x83;       // a unit with none of these is dropped by a rescan

bool oneOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (v == s) return true;
    return false;
}

int32_t sendRemoveDrive(ApiHandle drive) {
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpRemoveDrive;
    cmd[1] = 2;
    cmd[7] = drive.port();
    return corvane_firmware_command(controllerOf(drive), region, nullptr, 0);
}

// Whether removing a member drive keeps its unit usable, by the parent's kind.
int32_t memberRemovable(ApiHandle node, ApiHandle parent, uint32_t parent_type) {
    uint8_t member = 0;
    if (parent_type == kRaid6) {
        Raid6Status s;
        if (corvane_get_raid6_status(parent, &s) != 0) return -1;
        for (uint8_t v : {s.unit_status, s.group_status})
            if (oneOf(v, {kUnitOk, kUnitInitializing, kUnitVerifying})) return 0;
        if (api_get_unit_status(node, &member) != 0) return -1;
        return member == kUnitOk ? err_api(kApiRemoveInvalid) : 0;
    }
    uint8_t status = 0;
    if (api_get_unit_status(parent, &status) != 0) return -1;
    if (status == kUnitRecovery) return err_api(kApiRemoveDuringRecovery);
    if (oneOf(status, {kUnitOk, kUnitInitializing, kUnitVerifying})) return 0;
    if (api_get_unit_status(node, &member) != 0) return -1;
    if (member == kUnitVerifying) return err_api(kApiRemoveDuringVerify);
    if (member == kUnitOk) return err_api(kApiRemoveInvalid);  // the last good copy of its data
    return 0;
}

// The ports with a drive, or all ports; -1 when a read for it failed.
int32_t portList(ApiHandle controller, bool with_drive_only, ApiHandleList128* list) {
    list->clear();
    int32_t n = 0;
    uint8_t ports = 0;
    if (!with_drive_only && corvane_get_param(controller, &ports, 1, table::kControllerSettings,
                                              kParamPortCount, 1) != 0)
        return -1;
    for (uint32_t p = 0; p < 128; ++p) {
        bool take = p < ports;
        if (with_drive_only) {
            int32_t there = corvane_port_has_drive(controller, uint8_t(p));
            if (there < 0) return -1;
            take = there == 1;
        }
        ApiHandle h;
        if (take && api_make_port_handle(controller.controller(), uint8_t(p), &h) == 0)
            list->append(h, n);
    }
    list->count = n;
    return 0;
}

// A free drive the controller knows, or an unknown port that a scan makes
// known: 1, else 0; -1 when a read the answer rests on failed. A scan that
// fails leaves the port out and goes into `failed`: the drive behind it may
// be there all the same.
int32_t candidate(ApiHandle controller, const ApiHandle& port, ScanTally& scans,
                  FirstFailure& failed) {
    uint8_t status = 0;
    if (corvane_read_drive_status(controller, port.port(), &status) != 0) return -1;
    if (status & kDriveKnown) {
        if (status == kDriveStatusCfgFail) return 0;
        // A controller without drive flags has no free drive to find.
        uint8_t flags = 0;
        if (api_get_drive_flags(port, &flags) != 0)
            return err_get_api_code() == kApiNotSupported ? 0 : -1;
        if (!(flags & 0x01)) return 0;
        ApiHandle owner;
        uint8_t c, l3, unit, l1, l2;
        if (corvane_get_drive_unit(port, &owner) != 0 ||
            api_decode_unit_handle(owner, &c, &l3, &unit, &l1, &l2) != 0)
            return -1;
        return unit == 0xFF ? 1 : 0;
    }
    ApiHandle drive;
    int32_t rc = corvane_add_drive(port, &drive);
    scans.note(rc);
    if (rc != 0) {
        // A port that shows something other than a known drive is left alone.
        if (err_get_api_code() != kApiPortInUse) failed.note();
        return 0;
    }
    if (corvane_read_drive_status(controller, port.port(), &status) != 0) return -1;
    return (status & kDriveKnown) ? 1 : 0;
}

// Drops a unit the controller marks as gone and takes its drives out, so
// that the port scan finds them again. A drive that is no longer there needs
// nothing.
void dropUnit(ApiHandle unit, const ApiHandleList128& members, FirstFailure& failed) {
    if (corvane_remove_unit(unit, 0, kRemoveDrop) != 0) {
        failed.note();
        return;
    }
    for (int32_t k = 0; k < members.count; ++k) {
        if (members.handles[k].port() == 0xFF) continue;
        if (corvane_remove_drive(members.handles[k]) != 0 &&
            err_get_api_code() != kApiRemovePortEmpty)
            failed.note();
    }
}

// The drives of the units found; false when a unit's drive list cannot be
// read (that failure goes into `failed`).
bool drivesOf(const ApiHandleList128& units, ApiHandleList128* used, FirstFailure& failed) {
    used->clear();
    int32_t u = 0;
    bool all = true;
    for (int32_t i = 0; i < units.count; ++i) {
        ApiHandleList128 members;
        if (api_get_unit_drive_list(units.handles[i], &members) != 0) {
            failed.note();
            all = false;
            continue;
        }
        for (int32_t k = 0; k < members.count; ++k)
            if (members.handles[k].port() != 0xFF) used->append(members.handles[k], u);
    }
    used->count = u;
    return all;
}

}  // namespace

int32_t corvane_scan_ports(ApiHandle controller, const uint8_t bitmap[32]) {
    return corvane_port_scan(controllerOf(controller), bitmap, 0);
}

int32_t corvane_add_drive(ApiHandle port, ApiHandle* drive) {
    ApiHandle ctl = controllerOf(port);
    int32_t there = corvane_port_has_drive(ctl, port.port());
    if (there < 0) return -1;
    if (there) return err_api(kApiPortInUse);
    if (port.port() >= 128) return err_api(kApiScanBadPort);
    uint8_t bitmap[32] = {};
    bitmap[port.port() / 8] = uint8_t(1u << (port.port() & 7));
    if (corvane_scan_ports(ctl, bitmap) != 0) return -1;
    return api_make_drive_handle(ctl.controller(), port.port(), drive);
}

int32_t corvane_remove_drive(ApiHandle drive) {
    if (err_api_if_absent(corvane_port_has_drive(controllerOf(drive), drive.port()),
                          kApiRemovePortEmpty) != 0)
        return -1;
    ApiHandle node;
    if (corvane_get_drive_unit(drive, &node) != 0) return -1;
    if (node.unitNumber() == 0xFF) return sendRemoveDrive(drive);
    uint32_t type = 0;
    if (api_get_unit_type(node, &type) != 0) return -1;
    if (unit_depth(node) == 1) {
        // A drive that is a spare or disk unit by itself: drop the unit first.
        if (!oneOf(type, {kDisk, kSpare, kDisk2})) return err_api(kApiRemoveDriveFailed);
        if (corvane_remove_unit(node, 0, kRemoveDrop) != 0) return -1;
        return sendRemoveDrive(drive);
    }
    if (type != kDisk && type != kDisk2) return err_api(kApiPortBusy);
    ApiHandle parent;
    uint32_t parent_type = 0;
    if (!unit_handle_parent(node, &parent)) return err_api(kApiRemoveInvalid);
    if (api_get_unit_type(parent, &parent_type) != 0) return -1;
    if (!oneOf(parent_type, {kRaid1, kRaid1b, kRaid5, kRaid6})) return err_api(kApiRemoveInvalid);
    if (memberRemovable(node, parent, parent_type) != 0) return -1;
    return sendRemoveDrive(drive);
}

// Steps that change the controller (drops, drive removals, scans, the import)
// go on past a failure; a read the next step rests on ends the rescan. Either
// way the rescan answers the first failure, and the units the controller
// made stay in `units`; `drives` then holds no drive it cannot show is free.
int32_t corvane_rescan_controller(ApiHandle controller, uint8_t make_os_aware,
                                  ApiHandleList128* units, ApiHandleList128* drives) {
    ApiHandle ctl = controllerOf(controller);
    ScanTally scans;
    FirstFailure failed;
    ApiHandleList128 with_drive, all_ports, unit_list;
    if (portList(ctl, true, &with_drive) != 0) return -1;
    // These ports hold drives the controller knows already: a refusal here
    // finds nothing less.
    if (with_drive.count > 0) scans.note(corvane_rescan_port_list(&with_drive));
    if (portList(ctl, false, &all_ports) != 0 || api_get_unit_list(ctl, &unit_list) != 0) return -1;
    units->clear();
    drives->clear();
    units->count = drives->count = 0;

    for (int32_t i = 0; i < unit_list.count; ++i) {
        const ApiHandle& u = unit_list.handles[i];
        uint8_t flags = 0;
        ApiHandleList128 members;
        if (api_get_unit_flags(u, &flags) != 0 || api_get_unit_drive_list(u, &members) != 0)
            return -1;
        if (flags == 0 || (flags & kUnitFlagsKept)) continue;
        dropUnit(u, members, failed);
    }

    ApiHandleList128 found;
    found.clear();
    int32_t n = 0;
    for (int32_t i = 0; i < all_ports.count; ++i) {
        int32_t take = candidate(ctl, all_ports.handles[i], scans, failed);
        if (take < 0) return -1;
        if (take) found.append(all_ports.handles[i], n);
    }
    found.count = n;
    if (scans.allRefused()) {
        err_restore(scans.first);
        return -1;
    }
    if (n == 0) return failed.answer();

    ApiHandleList128 imported;
    imported.clear();
    imported.count = 0;
    int32_t rc = corvane_import_units(&found, make_os_aware, &imported);
    *units = imported;
    if (rc != 0) {
        failed.note();
        return failed.answer();
    }
    // Which drives a unit holds that cannot be read is not known: then no
    // drive is shown free.
    ApiHandleList128 used;
    if (!drivesOf(imported, &used, failed)) return failed.answer();
    ApiHandleList128 free_drives;
    free_drives.clear();
    int32_t f = 0;
    for (int32_t i = 0; i < n; ++i) {
        bool taken = false;
        for (int32_t k = 0; k < used.count && !taken; ++k)
            taken = used.handles[k].port() == found.handles[i].port();
        if (!taken) free_drives.append(found.handles[i], f);
    }
    free_drives.count = f;
    *drives = free_drives;
    return failed.answer();
}

int32_t api_add_drive(ApiHandle port, ApiHandle* drive) {
    return dispatch(port, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_add_drive(port, drive) : corvane_add_drive(port, drive);
    });
}

int32_t api_remove_drive(ApiHandle drive) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_remove_drive(drive) : corvane_remove_drive(drive);
    });
}

int32_t api_remove_unit(ApiHandle unit, uint8_t make_os_aware) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t) {
        ApiHandleList128 members;
        if (api_get_unit_drive_list(unit, &members) != 0) return -1;
        if (api_export_unit(unit, make_os_aware) != 0) return -1;
        int32_t rc = 0;
        for (int32_t i = 0; i < members.count; ++i) {
            uint8_t c = 0, d = 0;
            if (api_decode_drive_handle(members.handles[i], &c, &d) != 0) return -1;
            if (d != 0xFF && api_remove_drive(members.handles[i]) != 0) rc = -1;
        }
        return rc;
    });
}

int32_t api_rescan_controller(ApiHandle controller, uint8_t make_os_aware, ApiHandleList128* units,
                              ApiHandleList128* drives) {
    if (units == nullptr || drives == nullptr) return err_api(kApiBadArgument);
    return dispatch(controller, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis
                   ? tarsis_rescan_controller(controller, make_os_aware, units, drives)
                   : corvane_rescan_controller(controller, make_os_aware, units, drives);
    });
}

int32_t api_get_reserved_flag(ApiHandle h, uint32_t, uint32_t, uint8_t* flag) {
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) {
        *flag = 0;
        return 0;
    });
}

}  // namespace vk
