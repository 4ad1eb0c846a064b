/*
 * Answers the phy queries and the one phy setter by reading or writing controller parameters:
 * per-phy values live in table 0x80 plus the phy number, which is the handle's port byte. Entries
 * that take a phy handle first check its kind in onPhy. The count, list, port mapping, link
 * getters and the setter are then gated by rulePhy, which always admits family 8 and admits family
 * 7 only when disp_has_phy_support reports phys. The SAS address and device type go through the
 * shared dispatch with their own family sets instead. Mapping between ports and phys does real
 * work only on family 8; other admitted families reuse the handle's bytes and change only its kind
 * byte.
 */
#include "vk_cli/access/api/phys.h"

#include <cstring>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vk {

namespace {

// Table and parameter id of the controller's phy count byte and of its 128-byte port map.
constexpr uint16_t kPhyCountTable = 1, kPhyCountId = 2;
constexpr uint16_t kPortMapTable = 2, kPortMapId = 3;
// Per-phy table 0x80 + phy.
enum : uint16_t {
    kLinkSupported = 2,
    kLinkEnabled = 3,
    kLinkControl = 4,
    kDeviceType = 5,
    kSasAddress = 6,
};
// Marks no phy, no port or no enclosure in the bytes read below.
constexpr uint8_t kNone = 0xFF;
// Bit of a port map byte that is set when a drive is on that port.
constexpr uint8_t kDrivePresent = 0x80;

// Phy 3 reads from table 0x83.
uint16_t phyTable(ApiHandle phy) {
    return uint16_t(0x80 + phy.port());
}

// Any handle is reduced to its controller; one byte is read into out.
int32_t readByte(ApiHandle h, uint16_t table, uint16_t id, uint8_t* out) {
    return corvane_get_param(controllerOf(h), out, 1, table, id, 1);
}

// Family 8, or family 7 whose firmware has phys.
template <class Serve>
int32_t rulePhy(ApiHandle h, Serve&& serve) {
    int32_t family = os_get_controller_family(h);
    if (family == kFamilyHalvane) return serve(family);
    if (family == kFamilyErraltSXBus) {
        int32_t supported = 0;
        if (disp_has_phy_support(controllerOf(h), &supported) != 0) return -1;
        // Family 7 firmware without phys yields kApiNotSupported; a failed support query yields
        // -1.
        return supported ? serve(family) : err_api(kApiNotSupported);
    }
    // Known families without phys get kApiNotSupported; an unknown family gets a plain -1 with no
    // API error set here.
    if (familyIn(family, kKnownFamilies)) return err_api(kApiNotSupported);
    return -1;
}

template <class Serve>
int32_t onPhy(ApiHandle phy, Serve&& serve) {
    // Only the kind is checked; the phy number is range-checked only in the family 8 mapping
    // paths.
    if (phy.kind() != kHandlePhy) return err_api(kApiBadPhyId);
    return serve();
}

// Shared by the three link getters: kind check, family gate, then one byte from the phy's table.
int32_t phyByte(ApiHandle phy, uint16_t id, uint8_t* out) {
    return onPhy(phy, [&] {
        return rulePhy(phy, [&](int32_t) { return readByte(phy, phyTable(phy), id, out); });
    });
}

int32_t readPhyCount(ApiHandle h, uint8_t* count) {
    return readByte(h, kPhyCountTable, kPhyCountId, count);
}

// Family 8: the phy a port's drive is attached to, from the drive itself.
int32_t halvanePortPhy(ApiHandle port, ApiHandle* phy) {
    ApiHandle ctl = controllerOf(port);
    uint8_t ports;
    if (readByte(ctl, table::kControllerSettings, kParamPortCount, &ports) != 0) return -1;
    uint8_t p = port.port();
    // The port must be below both the controller's port count and 128, and must not be 0xFF.
    if (p == kNone || p >= ports || p >= 128) return err_api(kApiBadPortId);
    if (err_api_if_absent(corvane_port_has_drive(ctl, p), kApiPortNotConnected) != 0) return -1;
    // The controller byte goes into the phy handle built below, so it must be in 0..15.
    if (port.controller() == kNone || port.controller() > 15) return err_api(kApiBadPortId);
    uint8_t number;
    // The drive's own table records the phy it sits on; 0xFF or 128 and above means it has no phy.
    if (readByte(ctl, table::drive(p), kDrivePhy, &number) != 0) return -1;
    if (number == kNone || number >= 128) return err_api(kApiPortNotConnected);
    return api_make_phy_handle(port.controller(), number, phy);
}

// Family 8: the drive attached directly (not through an enclosure) to a phy.
int32_t halvanePhyPort(ApiHandle phy, ApiHandle* port) {
    ApiHandle ctl = controllerOf(phy);
    uint8_t count;
    if (readPhyCount(ctl, &count) != 0) return -1;
    uint8_t x = phy.port();
    if (x == kNone || x >= count || x >= 128) return err_api(kApiBadPhyId);
    *port = ApiHandle::blank();
    // One byte per port, fetched in a single read.
    uint8_t map[128];
    if (corvane_get_param(ctl, map, sizeof map, kPortMapTable, kPortMapId, sizeof map) != 0)
        return -1;
    // Ports are scanned in order and the first match wins; any failed drive read ends the whole
    // search with -1.
    for (uint8_t p = 0; p < 128; ++p) {
        if (!(map[p] & kDrivePresent)) continue;
        uint16_t t = table::drive(p);
        uint8_t enclosure, number;
        if (readByte(ctl, t, kDriveEnclosure, &enclosure) != 0) return -1;
        // Drives behind an enclosure are skipped, since they are not directly on this phy.
        if (enclosure != kNone) continue;
        if (readByte(ctl, t, kDrivePhy, &number) != 0) return -1;
        // With 4 phys and x = 2, a drive on port 5 that reports phy 2 yields the port handle
        // (controller, 5).
        if (number != kNone && number < count && number < 128 && number == x)
            return api_make_port_handle(phy.controller(), p, port);
    }
    return err_api(kApiPortNotConnected);
}

}  // namespace

// The count byte is widened, so 0..255 is reported.
int32_t api_get_controller_phy_count(ApiHandle c, int32_t* count) {
    return rulePhy(c, [&](int32_t) {
        uint8_t n;
        if (readPhyCount(c, &n) != 0) return -1;
        *count = n;
        return 0;
    });
}

// The count is read again for every index; a read that fails fails the list
// (a phy is never left out for it).
int32_t api_get_controller_phy_list(ApiHandle c, ApiHandleList128* list) {
    return rulePhy(c, [&](int32_t) {
        ApiHandleList128 out;
        out.clear();
        int32_t n = 0;
        for (uint32_t i = 0; i < 128; ++i) {
            uint8_t count;
            if (readPhyCount(c, &count) != 0) return -1;
            // Count 4 gives highest 3, so indices 0..3 are listed; count 0 also gives highest 0,
            // so phy 0 is still listed.
            uint32_t highest = count > 0 ? count - 1u : 0u;
            if (i > highest) continue;
            out.append(ApiHandle::of(kHandlePhy, c.controller(), uint8_t(i)), n);
        }
        out.count = n;
        // The list is built locally and copied whole, so the caller's list is written only when
        // every read succeeded.
        std::memcpy(list, &out, sizeof out);
        return 0;
    });
}

int32_t api_get_port_phy(ApiHandle port, ApiHandle* phy) {
    return rulePhy(port, [&](int32_t family) {
        if (family == kFamilyHalvane) return halvanePortPhy(port, phy);
        *phy = port;
        phy->b[0] = kHandlePhy;
        return 0;
    });
}

int32_t api_get_phy_port(ApiHandle phy, ApiHandle* port) {
    return onPhy(phy, [&] {
        return rulePhy(phy, [&](int32_t family) {
            // halvanePhyPort's range check covers the phy number only on family 8.
            if (family == kFamilyHalvane) return halvanePhyPort(phy, port);
            *port = phy;
            port->b[0] = kHandleDrive;
            return 0;
        });
    });
}

int32_t api_get_phy_sas_address(ApiHandle phy, uint8_t address[8]) {
    return onPhy(phy, [&] {
        // Only family 8 is served here; family 7 is not admitted even when its firmware has phys.
        return dispatch(phy, fam(kFamilyHalvane), kKnownFamilies, [&](int32_t) {
            // Eight raw bytes are copied into address.
            return corvane_get_param(controllerOf(phy), address, 8, phyTable(phy), kSasAddress, 8);
        });
    });
}

int32_t api_get_phy_device_type(ApiHandle phy, uint8_t* type) {
    return onPhy(phy, [&] {
        // Families 7 and 8 are served without the firmware phy check that rulePhy applies.
        return dispatch(phy, kFamErraltHalvane, kKnownFamilies,
                        [&](int32_t) { return readByte(phy, phyTable(phy), kDeviceType, type); });
    });
}

int32_t api_get_phy_link_speed_supported(ApiHandle phy, uint8_t* speeds) {
    return phyByte(phy, kLinkSupported, speeds);
}
int32_t api_get_phy_link_speed_enabled(ApiHandle phy, uint8_t* speed) {
    return phyByte(phy, kLinkEnabled, speed);
}
int32_t api_get_phy_link_control(ApiHandle phy, uint8_t* control) {
    return phyByte(phy, kLinkControl, control);
}

int32_t api_set_phy_link_control(ApiHandle phy, int32_t control) {
    return onPhy(phy, [&] {
        return rulePhy(phy, [&](int32_t) {
            // Only the low byte of control is written: 258 is stored as 2.
            uint8_t v = uint8_t(control);
            return corvane_set_param(controllerOf(phy), &v, 1, phyTable(phy), kLinkControl, 1);
        });
    });
}

}  // namespace vk
