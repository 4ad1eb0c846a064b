// Which slot a controller port's drive sits in and back, and the identify
// indicator of ports and units reached through their slots.
#include <cstring>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// Marks "none" in drive-table bytes and port bytes. kPorts caps port numbers and sizes the drive
// status array read in api_get_slot_port.
constexpr uint8_t kNone = 0xFF;
constexpr int kPorts = 128;

// Drive table: the enclosure (0-15) and slot (0-127) a drive sits in, 0xFF none.
enum : uint16_t {
    kParamDriveEnclosure = 30,
    kParamDriveSlot = 31,
};

// Reads one byte of parameter id from the port's drive table into out. It returns nonzero when the
// read fails.
int32_t driveByte(ApiHandle ctl, uint8_t port, uint16_t id, uint8_t* out) {
    return corvane_get_param(ctl, out, 1, table::drive(port), id, 1);
}

// Rejects a port when the controller's port count cannot be read, and a port that is kNone, at or
// past that count, or past 128. For example, with 8 ports, port 8 gets kApiBadPortId.
int32_t checkPort(ApiHandle ctl, uint8_t port) {
    int32_t ports = 0;
    if (corvane_get_port_count(ctl, &ports) != 0) return -1;
    if (port == kNone || port >= ports || port >= kPorts) return err_api(kApiBadPortId);
    return 0;
}

// SES: the drive's own parameters name its enclosure and slot.
int32_t sesPortSlot(ApiHandle ctl, uint8_t port, uint8_t protocol, ApiHandle* out) {
    // A port with no drive has no slot, so this reports kApiPortNotInSlot rather than reading the
    // drive table.
    if (err_api_if_absent(corvane_port_has_drive(ctl, port), kApiPortNotInSlot) != 0) return -1;
    uint8_t controller;
    // Controllers above 15 are refused because the controller number indexes the enclosure cache
    // below.
    if (api_decode_controller_handle(ctl, &controller) != 0 || controller > 15)
        return err_api(kApiBadPortId);
    uint8_t e, s;
    if (driveByte(ctl, port, kParamDriveEnclosure, &e) != 0) return -1;
    // An enclosure of kNone or above 15 means the drive does not sit in any enclosure slot.
    if (e == kNone || e > 15) return err_api(kApiPortNotInSlot);
    if (driveByte(ctl, port, kParamDriveSlot, &s) != 0) return -1;
    if (s == kNone || s >= 128) return err_api(kApiPortNotInSlot);
    EnclosureRecord* cache = encl_cache();
    // Each controller owns kEnclosurePositions records. For example, controller 2 and enclosure 3
    // use cache[2 * kEnclosurePositions + 3].
    EnclosureRecord& r = cache[controller * kEnclosurePositions + e];
    ApiHandle enclosure;
    if (!r.valid()) {
        // Not listed yet in this process: find and record this enclosure.
        // As for the enclosure list: a read that fails is no answer that
        // the enclosure is not there.
        uint8_t modes[32];
        // Reads one LUN-mode byte per enclosure position. Since e is at most 15, modes[e] is
        // always within the 32 bytes.
        if (corvane_get_param(ctl, modes, sizeof modes, kEnclosureTable, kParamLunModes, 32) != 0)
            return -1;
        int32_t luns = 0;
        // A negative result is a failed probe and 0 means the position is empty. Anything else
        // lets the record be built with the LUN count the probe found.
        int32_t present = encl_probe_position(cache, ctl, e, protocol, modes[e], &luns);
        if (present < 0) return -1;
        if (present == 0) return err_api(kApiPortNotInSlot);
        if (api_make_enclosure_handle(controller, e, &enclosure) != 0) return -1;
        // Bytes 7 and 6 of the enclosure handle carry the protocol and LUN mode that
        // encl_build_record stores.
        enclosure.b[7] = protocol;
        enclosure.b[6] = modes[e];
        encl_build_record(cache, &enclosure, luns);
    } else {
        if (api_make_enclosure_handle(controller, e, &enclosure) != 0) return -1;
        // For a cached enclosure, the record supplies the LUN mode. The LUN of its first
        // sub-enclosure goes into byte 5.
        enclosure.b[6] = r.lunMode;
        enclosure.b[5] = r.sub[0].lun;
    }
    return api_make_slot_handle(enclosure, s, out);
}

// SAF-TE: the status buffer of each enclosure lists the SCSI id in each slot.
int32_t saftePortSlot(ApiHandle h, ApiHandle* out) {
    uint8_t controller, port;
    if (api_decode_port_handle(h, &controller, &port) != 0) return -1;
    ApiHandle ctl = controllerOf(h);
    if (checkPort(ctl, port) != 0) return -1;
    // Preset as a slot handle of this controller. When no slot lists the port, it is returned as
    // it is with status 0, and throughSlot treats byte 2 equal to kNone as "not in a slot".
    ApiHandle result = ApiHandle::blank();
    result.b[0] = kHandleSlot;
    result.b[1] = controller;
    ApiHandleList16 enclosures;
    if (encl_list_enclosures(encl_cache(), ctl, &enclosures) != 0) return -1;
    for (int32_t k = 0; k < enclosures.count; ++k) {
        ApiHandle enc = enclosures.handles[k];
        SafteConfig cfg;
        uint8_t buf[kPageBufferSize];
        // A failed configuration or status read of any enclosure ends the whole search with -1.
        if (encl_safte_config(enc, &cfg) != 0 || encl_safte_status(enc, buf) != 0) return -1;
        for (int j = 0; j < cfg.slots; ++j) {
            // The status buffer holds fan bytes, then supply bytes, then one SCSI-id byte per
            // slot. With 2 fans and 3 supplies, slot 0 is buf[5].
            if (buf[cfg.fans + cfg.supplies + j] != port) continue;
            uint8_t c, e;
            if (api_decode_enclosure_handle(enc, &c, &e) != 0) return -1;
            // The first enclosure and slot whose byte equals the port wins.
            if (api_make_slot_handle(enc, uint8_t(j), &result) != 0) return -1;
            *out = result;
            return 0;
        }
    }
    *out = result;
    return 0;
}

// Passes kFamCorvane and kFamTarsis to dispatch and ignores the int32_t that dispatch hands to its
// callback.
template <class Serve>
int32_t mappingRule(ApiHandle h, Serve&& serve) {
    return dispatch(h, kFamCorvane, kFamTarsis, [&](int32_t) { return serve(); });
}

}  // namespace

// Byte 2 of the port handle is the port number. The controller's enclosure protocol picks the
// path: SES reads the drive's own table, and any other value takes the SAF-TE slot search.
int32_t api_get_port_slot(ApiHandle port, ApiHandle* slot) {
    return mappingRule(port, [&] {
        ApiHandle ctl = controllerOf(port);
        if (checkPort(ctl, port.b[2]) != 0) return -1;
        uint8_t protocol = 0;
        if (corvane_get_param(ctl, &protocol, 1, kEnclosureTable, kParamEnclosureProtocol, 1) != 0)
            return -1;
        if (protocol == kProtocolSes) return sesPortSlot(ctl, port.b[2], protocol, slot);
        return saftePortSlot(port, slot);
    });
}

int32_t api_get_slot_port(ApiHandle slot, ApiHandle* port) {
    return mappingRule(slot, [&] {
        // Byte 2 is the slot index. kNone, or any value with bit 7 set, names no slot.
        if (slot.b[2] == kNone || (slot.b[2] & 0x80)) return err_api(kApiNoSlot);
        ApiHandle ctl = controllerOf(slot);
        if (encl_is_ses(slot)) {
            *port = ApiHandle::blank();
            uint8_t status[kPorts];
            // Bit 7 of each port's status byte marks a port to check. Only those ports have their
            // enclosure and slot bytes read.
            if (corvane_get_param(ctl, status, sizeof status, table::kDriveSummary,
                                  kParamDriveStatusArray, kDriveStatusArraySize) != 0)
                return -1;
            for (int p = 0; p < kPorts; ++p) {
                if (!(status[p] & 0x80)) continue;
                uint8_t e, s;
                if (driveByte(ctl, uint8_t(p), kParamDriveEnclosure, &e) != 0) return -1;
                // The slot handle's byte 4 holds the enclosure as an offset from
                // kEnclosureTargetBase. For example, kEnclosureTargetBase + 3 matches drives in
                // enclosure 3.
                if (e == kNone || e > 15 || e != uint8_t(slot.b[4] - kEnclosureTargetBase))
                    continue;
                if (driveByte(ctl, uint8_t(p), kParamDriveSlot, &s) != 0) return -1;
                if (s == kNone || s >= 128 || s != slot.b[2]) continue;
                // The first port whose enclosure and slot both match becomes the port handle.
                return api_make_port_handle(slot.b[1], uint8_t(p), port);
            }
            return err_api(kApiPortNotInSlot);
        }
        SafteConfig cfg;
        if (encl_safte_config(slot, &cfg) != 0) return -1;
        // An index at or past the configured slot count is refused before the status buffer is
        // read.
        if (slot.b[2] >= cfg.slots) return err_api(kApiNoSlot);
        uint8_t buf[kPageBufferSize];
        if (encl_safte_status(slot, buf) != 0) return -1;
        // The port number is the SCSI-id byte stored for this slot, taken at the same offset
        // saftePortSlot searches.
        return api_make_port_handle(slot.b[1], buf[cfg.fans + cfg.supplies + slot.b[2]], port);
    });
}

namespace {

template <class Fn>
int32_t throughSlot(ApiHandle port, Fn&& fn) {
    // Only drive handles are accepted. The slot is found through api_get_port_slot, and a SAF-TE
    // search that matched nothing, seen as byte 2 equal to kNone, becomes kApiPortNotInSlot.
    if (port.kind() != kHandleDrive) return err_api(kApiBadPortId);
    return dispatch(port, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        ApiHandle slot;
        if (api_get_port_slot(port, &slot) != 0) return -1;
        if (slot.b[2] == kNone) return err_api(kApiPortNotInSlot);
        return fn(slot);
    });
}

template <class Fn>
int32_t eachUnitPort(ApiHandle unit, Fn&& fn) {
    // Walks at most 128 drives of the unit and skips ports numbered kNone. The first failing fn
    // stops the walk with -1, leaving earlier ports already handled.
    if (unit.kind() != kHandleUnit) return err_api(kApiBadUnitId);
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        ApiHandleList128 drives;
        if (api_get_unit_drive_list(unit, &drives) != 0) return -1;
        for (int32_t i = 0; i < drives.count && i < 128; ++i) {
            uint8_t c, p;
            if (api_decode_port_handle(drives.handles[i], &c, &p) != 0) return -1;
            if (p == kNone) continue;
            if (fn(drives.handles[i]) != 0) return -1;
        }
        return 0;
    });
}

}  // namespace

int32_t api_get_port_identify(ApiHandle port, uint8_t* identify) {
    return throughSlot(port, [&](ApiHandle slot) { return api_get_slot_identify(slot, identify); });
}

int32_t api_set_port_identify(ApiHandle port, int32_t on) {
    return throughSlot(port, [&](ApiHandle slot) { return api_set_slot_identify(slot, on); });
}

int32_t api_get_unit_identify(ApiHandle unit, uint8_t* identify) {
    // Starts at 1 and drops to 0 once any port reads 0, so 1 means every port's indicator is on.
    // For example, ports reading 1, 0, 1 give 0. A unit with no usable ports reports 1, and
    // identify is written only on success.
    uint8_t state = 1;
    int32_t rc = eachUnitPort(unit, [&](ApiHandle port) {
        uint8_t v = 0;
        if (api_get_port_identify(port, &v) != 0) return -1;
        state = (state && v) ? 1 : 0;
        return 0;
    });
    if (rc == 0) *identify = state;
    return rc;
}

int32_t api_set_unit_identify(ApiHandle unit, int32_t on) {
    // Ports are set in list order. A failure part-way leaves the earlier ports already changed.
    return eachUnitPort(unit, [&](ApiHandle port) { return api_set_port_identify(port, on); });
}

}  // namespace vk
