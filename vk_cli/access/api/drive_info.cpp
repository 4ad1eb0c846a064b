/*
 * Reads drive and port properties from a controller and sends checked ATA and SCSI commands to
 * drives. Each public api_ function goes through dispatch with a family mask; Tarsis controllers
 * go to the tarsis_ functions, and the other families read Corvane parameter tables through
 * readDriveParam, which picks the table from the drive handle's port. Drive-to-unit relations come
 * from the unit descriptor list: corvane_get_drive_unit walks it to the unit that holds a drive,
 * and corvane_get_unit_drive_list collects the leaf drives under a unit. ATA and SCSI sends are
 * first checked against fixed accept tables, so a command the tables leave out never reaches a
 * passthrough.
 */
#include "vk_cli/access/api/drive_info.h"

#include <cstring>

#include "vk_cli/access/api/passthrough.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

namespace vk {

namespace {

using namespace desc;

// Family mask for calls that have a Tarsis branch; the lambdas compare f with kFamilyTarsis and
// send every other admitted family to the Corvane code.
constexpr uint32_t kWithTarsis = kFamCorvane | kFamTarsis;
// Mask that admits only the Halvane family; only the WWN read uses it.
constexpr uint32_t kHalvaneOnly = fam(kFamilyHalvane);

// The table id comes from the handle's port alone, so drive handles with the same port on one
// controller read the same table.
uint16_t driveTable(ApiHandle h) {
    return table::drive(h.port());
}

// Reads parameter id from the drive's controller into out; param_size supplies the parameter's own
// size next to the buffer size. Every caller treats a nonzero result as failure.
int32_t readDriveParam(ApiHandle drive, void* out, uint32_t size, uint16_t id) {
    return corvane_get_param(controllerOf(drive), out, size, driveTable(drive), id,
                             param_size(driveTable(drive), id));
}

// Reads a text parameter into a zeroed buffer of out_size bytes, trims it and
// copies the whole buffer out.
int32_t readDriveText(ApiHandle drive, char* out, uint32_t out_size, uint16_t id) {
    // 64 bytes is the largest out_size passed here (model 64, serial and firmware 32). Forcing the
    // last byte to NUL ends the string even when the controller fills the buffer, and out receives
    // all out_size bytes, zero padding included.
    char text[64] = {};
    if (readDriveParam(drive, text, out_size, id) != 0) return -1;
    text[out_size - 1] = '\0';
    os_trim_whitespace(text);
    std::memcpy(out, text, out_size);
    return 0;
}

template <class T>
int32_t readDriveValue(ApiHandle drive, uint16_t id, T* out) {
    // Four bytes are read and decoded with get32, then converted to T; the callers here use
    // uint32_t.
    uint8_t v[4] = {};
    if (readDriveParam(drive, v, sizeof v, id) != 0) return -1;
    *out = T(get32(v));
    return 0;
}

int32_t readDriveByte(ApiHandle drive, uint16_t id, uint8_t* out) {
    return readDriveParam(drive, out, 1, id);
}

// Ports 128 and above have no place in the 128-byte status array, so they report 0 without a read;
// otherwise the whole array is fetched and indexed by port, e.g. port 5 gives array[5].
int32_t corvaneDriveStatus(ApiHandle drive, uint8_t* status) {
    uint8_t port = drive.port();
    if (port >= 128) {
        *status = 0;
        return 0;
    }
    uint8_t array[128];
    if (corvane_get_param(controllerOf(drive), array, sizeof array, table::kDriveSummary,
                          kParamDriveStatusArray, kDriveStatusArraySize) != 0)
        return -1;
    *status = array[port];
    return 0;
}

// A firmware SRL above 32 selects the 8-byte capacity parameter. Otherwise, including when the SRL
// read fails and srl is taken as 0, the 4-byte parameter fills only the front of the zeroed
// buffer, so blocks[1] comes out 0.
int32_t corvaneDriveCapacity(ApiHandle drive, uint32_t blocks[2]) {
    uint32_t srl = 0;
    if (corvane_get_firmware_srl(controllerOf(drive), &srl) != 0) srl = 0;
    uint8_t v[8] = {};
    if (srl > 32) {
        if (readDriveParam(drive, v, 8, kDriveCapacity64) != 0) return -1;
    } else if (readDriveParam(drive, v, 4, kDriveCapacity32) != 0) {
        return -1;
    }
    blocks[0] = get32(v);
    blocks[1] = get32(v + 4);
    return 0;
}

// The identify path sends command 0xEC with zero registers; the SMART path sends 0xB0 with feature
// 0xD0 and mid/high 0x4F/0xC2. The 13 matches the word ata_command_parameter_word gives both 0xEC
// and SMART feature 0xD0, and 512 bytes are read into out.
int32_t corvaneSmart(ApiHandle drive, uint8_t out[512], bool identify) {
    uint16_t features = identify ? 0 : 0xD0, count = 1, low = 0;
    uint16_t mid = identify ? 0 : 0x4F, high = identify ? 0 : 0xC2;
    uint8_t device = 0, command = identify ? 0xEC : 0xB0;
    return corvane_ata_passthrough(drive, 1, 13, &features, &count, &low, &mid, &high, &device,
                                   &command, out, 512, 0);
}

}  // namespace

// Command 0xB0 is matched by its feature against kSmartFeatures; every other command is matched by
// its code against kCommands. E.g. (0xEC, any) gives 13, (0xB0, 0xD8) gives 8, (0xB0, 0xD3) fails
// with the SMART error. features is compared whole, so 0x01D0 matches no row.
int32_t ata_command_parameter_word(uint8_t command, uint16_t features) {
    struct Row {
        uint8_t word;
        uint8_t code;
    };
    static const Row kCommands[] = {
        {8, 0x00},  {8, 0x27},  {8, 0x37},  {8, 0x40},  {8, 0x42},  {8, 0x70},
        {8, 0xE1},  {8, 0xE3},  {8, 0xE5},  {8, 0xE7},  {8, 0xEA},  {8, 0xF5},
        {8, 0xF8},  {9, 0x25},  {9, 0x2A},  {9, 0xC8},  {13, 0x20}, {13, 0x24},
        {13, 0x2B}, {13, 0x2F}, {13, 0xE4}, {13, 0xEC}, {15, 0x3F}, {15, 0xE8},
    };
    static const Row kSmartFeatures[] = {
        {8, 0xD2}, {8, 0xD4}, {8, 0xD8}, {8, 0xDA}, {13, 0xD0}, {13, 0xD1}, {13, 0xD5}, {15, 0xD6},
    };
    if (command == 0xB0) {
        for (const Row& r : kSmartFeatures)
            if (r.code == features) return r.word;
        return err_api(kApiSmartNotSupported);
    }
    for (const Row& r : kCommands)
        if (r.code == command) return r.word;
    return err_api(kApiAtaNotSupported);
}

// Listed opcodes pass whatever follows. Three opcodes also need the service action in the low five
// bits of byte 1; a one-byte CDB gets action 0xFF, which none of them accepts. E.g. {0xA3, 0x0C}
// passes because 0x0C lies in 0x0A..0x0F, {0xA3, 0x06} is refused, and {0x9E} alone is refused.
bool scsi_command_accepted(const uint8_t* cdb, int32_t length) {
    if (cdb == nullptr || length < 1) return false;
    static const uint8_t kPlain[] = {0x00, 0x08, 0x12, 0x1A, 0x1C, 0x25, 0x28, 0x2F, 0x37,
                                     0x3C, 0x4D, 0x5A, 0x88, 0x8F, 0xA0, 0xA8, 0xAF, 0xB7};
    uint8_t op = cdb[0];
    uint8_t action = length > 1 ? cdb[1] & 0x1F : 0xFF;
    for (uint8_t p : kPlain)
        if (p == op) return true;
    switch (op) {
        case 0x9E:
            return action == 0x10;
        case 0xA3:
            return action == 0x05 || (action >= 0x0A && action <= 0x0F);
        case 0xAB:
            return action == 0x01;
        default:
            return false;
    }
}

// Starts from a blank unit handle on the drive's controller, so a drive in no unit (unit byte
// 0xFF) returns 0 with that blank handle. The output is written on every path except a failed
// unit-byte read, error paths included, so callers must check the return code first.
int32_t corvane_get_drive_unit(ApiHandle drive, ApiHandle* out) {
    ApiHandle ctl = controllerOf(drive);
    ApiHandle answer = ApiHandle::blank();
    answer.b[0] = kHandleUnit;
    answer.b[1] = drive.controller();
    int32_t rc = -1;
    uint8_t unit;
    // Negative means the probe failed, 0 means the port is empty.
    int32_t there = corvane_port_has_drive(ctl, drive.port());
    if (there < 0) {
        rc = -1;
    } else if (there == 0) {
        rc = err_api(kApiPortEmpty);
    } else if (readDriveByte(drive, kDriveUnit, &unit) != 0) {
        return -1;  // the one path that leaves the output alone
    } else if (unit == 0xFF) {
        rc = 0;
    } else if (api_make_unit_handle(drive.controller(), 0xFF, unit, 0xFF, 0xFF, &answer) == 0) {
        uint8_t list[kBufferSize];
        if (corvane_read_unit_descriptors(answer, list) == 0) {
            DescriptorWalk w;
            corvane_walk_init(&w, drive.controller());
            corvane_walk_start(&w, list, unit);
            const uint8_t* e = nullptr;
            int32_t found = 0;
            rc = corvane_walk_search(drive, &w, &e, &found);
            if (rc == 0) answer = w.handle;
        }
    }
    *out = answer;
    return rc;
}

// A depth-1 migrating unit is listed through its two children, source (0) and destination (1); the
// longer list is returned and a tie goes to the source.
int32_t corvane_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out) {
    uint32_t type;
    if (corvane_get_unit_type(unit, &type) != 0) return -1;
    if (unit.depth() == 1 && type == kMigrating) {
        ApiHandle source, destination;
        ApiHandleList128 a, b;
        unit_handle_child(unit, 0, &source);
        unit_handle_child(unit, 1, &destination);
        if (corvane_get_unit_drive_list(source, &a) != 0) return -1;
        if (corvane_get_unit_drive_list(destination, &b) != 0) return -1;
        *out = b.count > a.count ? b : a;
        return 0;
    }
    uint8_t list[kBufferSize];
    const uint8_t* e;
    if (corvane_read_unit_descriptors(unit, list) != 0) return -1;
    if (corvane_find_descriptor(unit, list, &e) != 0) return -1;
    const uint8_t* end = list + kBufferSize;
    // A depth-1 unit is scanned from its entry to the end of the buffer. A deeper unit without
    // children covers only its own entry. One with children stops at its next sibling, found by
    // adding one to the handle byte for its depth (depth 2 bumps b[5]); with no sibling after e
    // the scan runs to the buffer end.
    if (unit.depth() != 1) {
        if (e[kChildCount] == 0) {
            end = e + kEntrySize;
        } else {
            ApiHandle next = unit;
            next.b[3 + unit.depth()] = uint8_t(next.b[3 + unit.depth()] + 1);
            const uint8_t* sibling;
            if (corvane_find_descriptor(next, list, &sibling) == 0 && sibling > e) end = sibling;
        }
    }
    ApiHandleList128 drives;
    drives.clear();
    int32_t n = 0;
    // Stops at the first entry whose child count is 0xFF and keeps only entries with no children.
    for (const uint8_t* p = e; p + kEntrySize <= end; p += kEntrySize) {
        if (p[kChildCount] == 0xFF) break;
        // Status groups of a RAID-6 unit are no drives.
        if (p[kChildCount] != 0 || p[kType] == kStatusGroup) continue;
        uint8_t port = p[kPort];
        // Ports 128 and up are dropped but 0xFF is kept. A real port is added once; the loop
        // condition skips the duplicate check for 0xFF, so every 0xFF entry is appended. append
        // advances n, and count is set from n at the end.
        if (port != 0xFF && port >= 128) continue;
        bool seen = false;
        for (int32_t i = 0; i < n && port != 0xFF; ++i)
            seen = seen || drives.handles[i].port() == port;
        if (!seen) drives.append(ApiHandle::of(kHandleDrive, unit.controller(), port), n);
    }
    drives.count = n;
    *out = drives;
    return 0;
}

int32_t api_get_drive_list(ApiHandle controller, ApiHandleList128* out) {
    // Non-Tarsis controllers are probed on all 128 ports; a failed probe returns -1 with out
    // cleared and only partly filled.
    return dispatch(controller, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        if (f == kFamilyTarsis) return tarsis_get_drive_list(controller, out);
        ApiHandle ctl = controllerOf(controller);
        out->clear();
        int32_t n = 0;
        for (uint32_t p = 0; p < 128; ++p) {
            int32_t there = corvane_port_has_drive(ctl, uint8_t(p));
            if (there < 0) return -1;
            if (there) out->append(ApiHandle::of(kHandleDrive, ctl.controller(), uint8_t(p)), n);
        }
        out->count = n;
        return 0;
    });
}

int32_t api_get_port_list(ApiHandle controller, ApiHandleList128* out) {
    return dispatch(controller, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        if (f == kFamilyTarsis) return tarsis_get_port_list(controller, out);
        ApiHandle ctl = controllerOf(controller);
        out->clear();
        int32_t n = 0;
        for (uint32_t p = 0; p < 128; ++p) {
            uint8_t ports;
            // The port count is read again on every pass, and ports above count minus one are
            // skipped. A port is listed only when api_make_port_handle succeeds.
            if (corvane_get_param(ctl, &ports, 1, table::kControllerSettings, kParamPortCount, 1) !=
                0)
                return -1;
            uint32_t last = ports > 0 ? ports - 1u : 0u;
            if (p > last) continue;
            ApiHandle h;
            if (api_make_port_handle(ctl.controller(), uint8_t(p), &h) == 0) out->append(h, n);
        }
        out->count = n;
        return 0;
    });
}

int32_t api_get_drive_port(ApiHandle drive, ApiHandle* port) {
    if (drive.kind() != kHandleDrive) return err_api(kApiBadPortId);
    *port = ApiHandle::of(kHandleDrive, drive.controller(), drive.port());
    return 0;
}

int32_t api_get_drive_unit(ApiHandle drive, ApiHandle* unit) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_unit(drive, unit)
                                  : corvane_get_drive_unit(drive, unit);
    });
}

int32_t api_get_unit_drive_list(ApiHandle unit, ApiHandleList128* out) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_drive_list(unit, out)
                                  : corvane_get_unit_drive_list(unit, out);
    });
}

// Sums the drive counts of every unit; a unit whose drive list can't be read adds nothing and
// doesn't fail the call.
int32_t api_get_controller_active_drive_count(ApiHandle controller, int32_t* count) {
    return dispatch(controller, kFamCorvane, kKnownFamilies, [&](int32_t) {
        ApiHandleList128 units;
        if (corvane_get_unit_list(controller, &units) != 0) return -1;
        int32_t total = 0;
        for (int32_t i = 0; i < units.count; ++i) {
            ApiHandleList128 drives;
            if (corvane_get_unit_drive_list(units.handles[i], &drives) == 0) total += drives.count;
        }
        *count = total;
        return 0;
    });
}

int32_t api_get_drive_status(ApiHandle drive, uint8_t* status) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_status(drive, status)
                                  : corvaneDriveStatus(drive, status);
    });
}

int32_t api_get_drive_status_list(const ApiHandleList128& drives, uint8_t* statuses,
                                  uint32_t size) {
    // Checked before dispatch: statuses must hold count bytes and count must fit the list. Every
    // drive is looked up in one summary fetch from the first handle's controller; ports 128 and
    // above report 0.
    int32_t count = drives.count;
    if (statuses == nullptr || count < 0 || count > int32_t(ApiHandleList128::capacity) ||
        size < uint32_t(count))
        return err_api(kApiBadArgument);
    ApiHandle first = drives.handles[0];
    return dispatch(first, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t array[128];
        if (corvane_get_param(controllerOf(first), array, sizeof array, table::kDriveSummary,
                              kParamDriveStatusArray, kDriveStatusArraySize) != 0)
            return -1;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t port = drives.handles[i].port();
            statuses[i] = port < 128 ? array[port] : 0;
        }
        return 0;
    });
}

int32_t api_get_drive_capacity(ApiHandle drive, uint32_t blocks[2]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_capacity(drive, blocks)
                                  : corvaneDriveCapacity(drive, blocks);
    });
}

int32_t api_get_drive_model(ApiHandle drive, char out[64]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_model(drive, out)
                                  : readDriveText(drive, out, 64, kDriveModel);
    });
}

int32_t api_get_drive_serial(ApiHandle drive, char out[32]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_serial(drive, out)
                                  : readDriveText(drive, out, 32, kDriveSerial);
    });
}

int32_t api_get_drive_firmware_version(ApiHandle drive, char out[32]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_firmware_version(drive, out)
                                  : readDriveText(drive, out, 32, kDriveFirmware);
    });
}

int32_t api_get_drive_flags(ApiHandle drive, uint8_t* flags) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveByte(drive, kDriveFlags, flags); });
}

int32_t api_get_drive_queuing_supported(ApiHandle drive, uint8_t* supported) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        return readDriveByte(drive, kDriveQueuingSupported, supported);
    });
}

int32_t api_get_drive_queuing_enabled(ApiHandle drive, uint8_t* enabled) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveByte(drive, kDriveQueuingEnabled, enabled); });
}

int32_t api_get_drive_link_speed_supported(ApiHandle drive, uint8_t* speeds) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t v;
        if (readDriveByte(drive, kDriveLinkSpeeds, &v) != 0) return -1;
        *speeds = v;
        return 0;
    });
}

int32_t api_get_drive_link_speed(ApiHandle drive, uint8_t* speed) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t v;
        if (readDriveByte(drive, kDriveLinkSpeed, &v) != 0) return -1;
        *speed = v;
        return 0;
    });
}

// out[0] gets the supported speeds and out[1] the current speed; if the second read fails, out[0]
// has already been written.
int32_t api_get_drive_link_speeds(ApiHandle drive, uint8_t out[2]) {
    if (api_get_drive_link_speed_supported(drive, &out[0]) != 0) return -1;
    return api_get_drive_link_speed(drive, &out[1]);
}

int32_t api_get_drive_interface(ApiHandle drive, uint8_t* interface) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveByte(drive, kDriveInterface, interface); });
}

int32_t api_get_drive_port_count(ApiHandle drive, uint32_t* count) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveValue(drive, kDrivePortCount, count); });
}

int32_t api_get_drive_connection_count(ApiHandle drive, uint32_t* count) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveValue(drive, kDriveConnections, count); });
}

int32_t api_get_drive_reallocated_sectors(ApiHandle drive, uint32_t* count) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveValue(drive, kDriveReallocated, count); });
}

int32_t api_get_drive_power_on_hours(ApiHandle drive, uint32_t* hours) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveValue(drive, kDrivePowerOnHours, hours); });
}

// The low 16 bits are read as a signed value, so a word of 0xFFF6 gives -10.
int32_t api_get_drive_temperature(ApiHandle drive, int32_t* celsius) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint32_t word;
        if (readDriveValue(drive, kDriveTemperature, &word) != 0) return -1;
        *celsius = int16_t(uint16_t(word));
        return 0;
    });
}

int32_t api_get_drive_spindle_speed(ApiHandle drive, uint32_t* rpm) {
    return dispatch(drive, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return readDriveValue(drive, kDriveRpm, rpm); });
}

int32_t api_get_drive_wwn(ApiHandle drive, uint8_t out[8]) {
    return dispatch(drive, kHalvaneOnly, kKnownFamilies,
                    [&](int32_t) { return readDriveParam(drive, out, 8, kDriveWwn); });
}

int32_t api_get_drive_smart_data(ApiHandle drive, uint8_t out[512]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_smart_data(drive, out)
                                  : corvaneSmart(drive, out, false);
    });
}

int32_t api_get_drive_identify_data(ApiHandle drive, uint8_t out[512]) {
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_drive_identify_data(drive, out)
                                  : corvaneSmart(drive, out, true);
    });
}

int32_t api_send_ata_command_timeout(ApiHandle drive, uint32_t protocol, uint16_t* features,
                                     uint16_t* sector_count, uint16_t* lba_low, uint16_t* lba_mid,
                                     uint16_t* lba_high, uint8_t* device, uint8_t* command,
                                     void* data, uint32_t data_size, uint32_t timeout_seconds) {
    // The command is checked before dispatch, so a refused command reaches no back end; the word
    // found is passed on as the transfer class.
    int32_t word = ata_command_parameter_word(*command, *features);
    if (word < 0) return -1;
    return dispatch(drive, kWithTarsis, kKnownFamilies, [&](int32_t) {
        return disp_send_ata_passthrough(drive, int32_t(protocol), word, features, sector_count,
                                         lba_low, lba_mid, lba_high, device, command, data,
                                         data_size, timeout_seconds);
    });
}

int32_t api_send_ata_command(ApiHandle drive, uint32_t protocol, uint16_t* features,
                             uint16_t* sector_count, uint16_t* lba_low, uint16_t* lba_mid,
                             uint16_t* lba_high, uint8_t* device, uint8_t* command, void* data,
                             uint32_t data_size) {
    return api_send_ata_command_timeout(drive, protocol, features, sector_count, lba_low, lba_mid,
                                        lba_high, device, command, data, data_size, 0);
}

int32_t api_send_drive_scsi_command(ApiHandle drive, uint8_t unused, uint8_t direction,
                                    const uint8_t* cdb, int32_t cdb_length, uint8_t* status,
                                    uint8_t* sense, int32_t sense_length, void* data,
                                    int32_t data_length, uint32_t timeout_seconds) {
    (void)unused;
    // Direction must lie in 0x80..0x83 and the CDB must be 1 to 256 bytes long; any direction but
    // 0x80 needs data with a positive length. Unlike the ATA path, this call goes straight to
    // disp_send_scsi_passthrough without dispatch.
    if (cdb == nullptr || cdb_length < 1 || cdb_length > 256 || direction < 0x80 ||
        direction > 0x83)
        return err_api(kApiBadArgument);
    if (direction != 0x80 && (data == nullptr || data_length <= 0)) return err_api(kApiBadArgument);
    if (!scsi_command_accepted(cdb, cdb_length)) return err_api(kApiScsiNotSupported);
    return disp_send_scsi_passthrough(drive, direction, cdb, cdb_length, status, sense,
                                      sense_length, data, data_length, timeout_seconds);
}

}  // namespace vk
