// Drives and ports of the older controllers: lists, identity, adding and
// removing drives, the controller rescan and the ATA pass-through.
#include <cstring>

#include "vk_cli/access/api/passthrough.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/errors/first_failure.h"
#include "vk_cli/access/errors/scan_tally.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

namespace vk {

namespace {

constexpr uint16_t kAtaNoDataCount = 8;
constexpr uint8_t kAtaSmart = 0xB0;
constexpr uint8_t kAtaIdentify = 0xEC;
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint16_t kSmartLbaMid = 0x4F, kSmartLbaHigh = 0xC2;
constexpr int32_t kPioDataIn = 1;
constexpr int32_t kPageParameterWord = 13;

// A drive text of `wire` bytes into the caller's zeroed buffer of `width`, trimmed.
int32_t driveText(ApiHandle drive, uint8_t id, uint32_t wire, char* out, uint32_t width) {
    // Zeroed first so a failed read leaves an empty string. The copy takes `width` bytes of the
    // 64-byte local, so `width` must stay at or below 64; callers pass 64 and 32, so the text is
    // cut at that width.
    std::memset(out, 0, width);
    char local[64] = {};
    // Each port has its own parameter table at 0x200 plus the port number, and `wire` bytes of it
    // are read into the zeroed local.
    if (tarsis_get_param(controllerOf(drive), uint16_t(kTarsisTableDrive + drive.port()), id, wire,
                         local) != 0)
        return -1;
    os_trim_whitespace(local);
    std::memcpy(out, local, width);
    return 0;
}

// Reads one 512-byte sector with the PIO data-in protocol. A sector count of 1 gives a length of 1
// × 512 = 512, which just passes the pass-through's size check against the 512-byte buffer.
int32_t readPage(ApiHandle drive, uint8_t out[512], uint16_t features, uint16_t mid, uint16_t high,
                 uint8_t command) {
    uint16_t count = 1, sector = 0;
    uint8_t device = 0;
    return tarsis_ata_passthrough(drive, kPioDataIn, kPageParameterWord, &features, &count, &sector,
                                  &mid, &high, &device, &command, out, 512);
}

// Builds a drive handle for the bare port number so that the per-port status byte can be read
// through tarsis_get_drive_status.
int32_t portStatus(ApiHandle controller, uint8_t port, uint8_t* status) {
    ApiHandle h;
    if (api_make_drive_handle(controller.controller(), port, &h) != 0) return -1;
    return tarsis_get_drive_status(h, status);
}

// A linear search by port number only; other bytes of the handles are not compared.
bool listed(const ApiHandleList128& list, uint8_t port) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.handles[i].port() == port) return true;
    return false;
}

}  // namespace

// Walks ports 0..15 and keeps those the controller reports present. A failed presence query aborts
// with -1 and leaves `*out` untouched, because the list is built locally. A handle that cannot be
// made is skipped without error.
int32_t tarsis_get_drive_list(ApiHandle controller, ApiHandleList128* out) {
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    for (uint8_t port = 0; port < kTarsisPorts; ++port) {
        bool present = false;
        if (tarsis_drive_present(controllerOf(controller), port, &present) != 0) return -1;
        ApiHandle h;
        if (present && api_make_drive_handle(controller.controller(), port, &h) == 0)
            list.append(h, n);
    }
    list.count = n;
    *out = list;
    return 0;
}

// The port count is one byte of the controller table. On a failed read `*out` is left as it was;
// otherwise it is cleared and refilled for ports 0..count-1.
int32_t tarsis_get_port_list(ApiHandle controller, ApiHandleList128* out) {
    uint8_t count = 0;
    if (tarsis_get_param(controllerOf(controller), kTarsisTableController, kTarsisIdPortCount, 1,
                         &count) != 0)
        return -1;
    out->clear();
    int32_t n = 0;
    for (uint32_t port = 0; port < count; ++port) {
        ApiHandle h;
        if (api_make_port_handle(controller.controller(), uint8_t(port), &h) == 0)
            out->append(h, n);
    }
    out->count = n;
    return 0;
}

int32_t tarsis_get_drive_status(ApiHandle drive, uint8_t* status) {
    // 0xFF names no port, so the status reads 0 without asking the controller.
    if (drive.port() == 0xFF) {  // no port: nothing to ask
        *status = 0;
        return 0;
    }
    // All 16 port status bytes come in one read, indexed by port. A port of 16 or more yields 0
    // rather than reading past the array.
    uint8_t bytes[kTarsisStatusBytes] = {};
    if (tarsis_get_param(controllerOf(drive), kTarsisTableDrives, kTarsisIdStatusBytes,
                         sizeof bytes, bytes) != 0)
        return -1;
    *status = drive.port() < kTarsisPorts ? bytes[drive.port()] : 0;
    return 0;
}

// The table holds four bytes, so only `blocks[0]` is filled and `blocks[1]` stays 0.
int32_t tarsis_get_drive_capacity(ApiHandle drive, uint32_t blocks[2]) {
    blocks[0] = blocks[1] = 0;
    uint8_t v[4] = {};
    if (tarsis_get_param(controllerOf(drive), uint16_t(kTarsisTableDrive + drive.port()),
                         kTarsisIdDriveCapacity, sizeof v, v) != 0)
        return -1;
    blocks[0] = get32(v);
    return 0;
}

int32_t tarsis_get_drive_model(ApiHandle drive, char out[64]) {
    return driveText(drive, kTarsisIdDriveModel, 40, out, 64);
}

int32_t tarsis_get_drive_serial(ApiHandle drive, char out[32]) {
    return driveText(drive, kTarsisIdDriveSerial, 20, out, 32);
}

int32_t tarsis_get_drive_firmware_version(ApiHandle drive, char out[32]) {
    return driveText(drive, kTarsisIdDriveFirmware, 8, out, 32);
}

// SMART READ DATA, with feature 0xD0 and LBA mid/high set to 0x4F/0xC2 as the ATA SMART command
// requires.
int32_t tarsis_get_drive_smart_data(ApiHandle drive, uint8_t out[512]) {
    return readPage(drive, out, kSmartReadData, kSmartLbaMid, kSmartLbaHigh, kAtaSmart);
}

int32_t tarsis_get_drive_identify_data(ApiHandle drive, uint8_t out[512]) {
    return readPage(drive, out, 0, 0, 0, kAtaIdentify);
}

int32_t tarsis_ata_passthrough(ApiHandle drive, int32_t protocol, int32_t parameter_word,
                               uint16_t* features, uint16_t* sector_count, uint16_t* lba_low,
                               uint16_t* lba_mid, uint16_t* lba_high, uint8_t* device,
                               uint8_t* command, void* data, uint32_t data_size) {
    // A sector count of 0 means 256 sectors: 256 × 512 = 0x20000 bytes. A count of 4 gives 2048
    // bytes.
    uint32_t length = *sector_count == 0 ? 0x20000u : *sector_count * 512u;
    // The transport copies length bytes into and out of data.
    if (data != nullptr && length > data_size) return err_api(kApiBadArgument);
    // With no data buffer the short no-data packet is used, with a count word of 8, and a length
    // of 0 goes to the transport.
    bool withData = data != nullptr;
    TarsisCommandPacket p = tarsis_packet(withData ? kTarsisOpAtaData : kTarsisOpAtaNoData,
                                          withData ? kTarsisSizeAtaData : kTarsisSizeAtaNoData);
    p.byte2 = 0xFF;
    p.unit = drive.port();
    // Only the low two bits of the protocol are kept.
    p.flags = uint8_t(protocol & 3);
    tarsis_set_count(p, withData ? uint16_t(parameter_word) : kAtaNoDataCount);
    // The five registers take 16-bit slots at rest+0..8, and the device and command bytes sit at
    // rest+10 and rest+11.
    uint8_t* r = p.rest;  // task file from packet byte 8
    put16(r + 0, *features);
    put16(r + 2, *sector_count);
    put16(r + 4, *lba_low);
    put16(r + 6, *lba_mid);
    put16(r + 8, *lba_high);
    r[10] = *device;
    r[11] = *command;
    // The packet goes by reference, so the register slots copied back below hold what the
    // transport left there. They are copied back even when the send failed.
    int32_t rc = tarsis_send(drive, p, data, withData ? length : 0);
    *features = uint16_t(get16(r + 0));
    *sector_count = uint16_t(get16(r + 2));
    *lba_low = uint16_t(get16(r + 4));
    *lba_mid = uint16_t(get16(r + 6));
    *lba_high = uint16_t(get16(r + 8));
    *device = r[10];
    *command = r[11];
    return rc;
}

// A port that already holds a drive is refused with kApiPortInUse. The rescan tells this code
// apart from real scan failures.
int32_t tarsis_add_drive(ApiHandle port, ApiHandle* drive) {
    bool present = false;
    if (tarsis_drive_present(controllerOf(port), port.port(), &present) != 0) return -1;
    if (present) return err_api(kApiPortInUse);
    if (tarsis_scan_port(port) != 0) return -1;
    return api_make_drive_handle(port.controller(), port.port(), drive);
}

int32_t tarsis_remove_drive(ApiHandle drive) {
    ApiHandle ctl = controllerOf(drive);
    uint8_t port = drive.port();
    bool present = false;
    if (tarsis_drive_present(ctl, port, &present) != 0) return -1;
    if (!present) return err_api(kApiRemovePortEmpty);
    ApiHandle unit = ApiHandle::blank();
    if (tarsis_get_drive_unit(drive, &unit) != 0) return -1;
    // A drive in no unit needs only its port removed.
    if (unit.unitNumber() == kTarsisNoUnit) return tarsis_remove_port(ctl, port);
    uint8_t depth = unit.depth();
    uint32_t type;
    if (tarsis_get_unit_type(unit, &type) != 0) return -1;
    // Depth 2 or more means the drive is a member inside a unit, and only single or drive-type
    // members may leave.
    if (depth >= 2) {
        // A member of a redundant unit may go while the unit can spare it.
        if (type != kTarsisSingle && type != kTarsisDrive) return err_api(kApiPortBusy);
        ApiHandle parent = unit;
        // The parent handle is derived by lowering the depth and blanking the bytes below it.
        // Depth 2 gives depth 1 with bytes 5..7 set to 0xFF. Depth 3 gives depth 2, keeps the
        // mirror index in byte 5 and sets bytes 6..7 to 0xFF.
        parent.b[3] = uint8_t(depth - 1);
        for (int i = depth + 3; i < 8; ++i) parent.b[i] = 0xFF;
        uint32_t parentType;
        if (tarsis_get_unit_type(parent, &parentType) != 0) return -1;
        if (parentType != kTarsisRaid1 && parentType != kTarsisMirror && parentType != kTarsisRaid5)
            return err_api(kApiRemoveInvalid);
        uint8_t parentStatus, ownStatus;
        if (tarsis_get_unit_status(parent, &parentStatus) != 0) return -1;
        if (tarsis_get_unit_status(unit, &ownStatus) != 0) return -1;
        // A parent that is neither OK, verifying nor initializing cannot spare a member that is
        // itself OK. A member whose own status is not OK may still go.
        if (parentStatus != kTarsisStatusOk && parentStatus != kTarsisStatusVerifying &&
            parentStatus != kTarsisStatusInitializing && ownStatus == kTarsisStatusOk)
            return err_api(kApiRemoveInvalid);
        return tarsis_remove_port(ctl, port);
    }
    // A top-level unit is first exported (mode 0) and only then is its port removed.
    if (type != kTarsisSingle && type != kTarsisSpare && type != kTarsisDrive)
        return err_api(kApiPortBusy);
    if (tarsis_remove_unit(unit, 0, kTarsisExportUnit) != 0) return -1;
    return tarsis_remove_port(ctl, port);
}

// A scan or an import that fails does not stop the others; a read the next
// step rests on ends the rescan. Either way the rescan answers the first
// failure, and the units the controller made stay in `units`; `drives` then
// holds no drive it cannot show is free.
int32_t tarsis_rescan_controller(ApiHandle controller, uint8_t make_os_aware,
                                 ApiHandleList128* units, ApiHandleList128* drives) {
    ApiHandle ctl = controllerOf(controller);
    // Both counts are reset first, so every early return leaves empty lists.
    units->count = 0;
    drives->count = 0;
    ApiHandleList128 ports;
    if (tarsis_get_port_list(ctl, &ports) != 0) return -1;
    ApiHandleList128 kept;
    kept.clear();
    int32_t nKept = 0;
    ScanTally scans;
    FirstFailure failed;
    for (int32_t i = 0; i < ports.count; ++i) {
        uint8_t port = ports.handles[i].port();
        uint8_t status;
        if (portStatus(ctl, port, &status) != 0) return -1;
        // Only ports whose status byte is 0 are scanned.
        if (status != 0) continue;
        ApiHandle drive;
        int32_t rc = tarsis_add_drive(ports.handles[i], &drive);
        // Each scan result is tallied; when allRefused reports true, the first recorded error is
        // restored and returned.
        scans.note(rc);
        if (rc != 0) {
            // The drive behind a failed scan may be there all the same.
            if (err_get_api_code() != kApiPortInUse) failed.note();
            continue;
        }
        // The status is read again after the scan, and only a port now reading 0xFF keeps its
        // drive.
        if (portStatus(ctl, port, &status) != 0) return -1;
        if (status == kTarsisPortStatusReady) kept.append(drive, nKept);
    }
    kept.count = nKept;
    if (scans.allRefused()) {
        err_restore(scans.first);
        return -1;
    }
    // With no ready drive there is nothing to import, and the result is what failed.answer()
    // gives.
    if (nKept == 0) return failed.answer();

    // Each drive is imported alone; a unit the controller made stays in the
    // list also when its import failed afterwards.
    bool importFailed = false;
    units->clear();
    int32_t nUnits = 0;
    // One import call per drive keeps one bad drive from blocking the rest. Only the first unit of
    // each reply is listed.
    for (int32_t i = 0; i < nKept; ++i) {
        ApiHandleList128 one;
        one.clear();
        one.handles[0] = kept.handles[i];
        one.count = 1;
        ApiHandleList128 found;
        found.clear();
        found.count = 0;
        if (tarsis_import_unit(&one, make_os_aware, &found) != 0) {
            failed.note();
            importFailed = true;
        }
        if (found.count > 0) units->append(found.handles[0], nUnits);
    }
    units->count = nUnits;
    // A drive whose import failed, or that a unit of unreadable drive list
    // may hold, is not shown free.
    if (importFailed) return failed.answer();

    // Gathers every member drive of the new units; members whose port byte is 0xFF name no port
    // and are skipped.
    ApiHandleList128 inUnits;
    inUnits.clear();
    int32_t nIn = 0;
    for (int32_t i = 0; i < nUnits; ++i) {
        ApiHandleList128 members;
        // A member list that cannot be read ends the rescan with `drives` still empty.
        if (tarsis_get_unit_drive_list(units->handles[i], &members) != 0) {
            failed.note();
            return failed.answer();
        }
        for (int32_t j = 0; j < members.count; ++j)
            if (members.handles[j].port() != 0xFF) inUnits.append(members.handles[j], nIn);
    }
    inUnits.count = nIn;
    drives->clear();
    int32_t nFree = 0;
    // The free drives are the kept drives minus those found as unit members, matched by port.
    for (int32_t i = 0; i < nKept; ++i)
        if (!listed(inUnits, kept.handles[i].port())) drives->append(kept.handles[i], nFree);
    drives->count = nFree;
    return failed.answer();
}

}  // namespace vk
