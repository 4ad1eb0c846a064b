/*
 * Packs and unpacks the 8-byte ApiHandle addresses. Each builder validates its numbers, starts
 * from an all-0xFF handle and fills only the bytes its kind uses, recording an API error on bad
 * input. Each decoder checks only the kind byte before returning the stored bytes. Drive and port
 * handles share the kind kHandleDrive, so each of those two decoders accepts the other's handles.
 */
#include "vk_cli/access/api/handles.h"

#include "vk_cli/access/errors/error_record.h"

namespace vk {

int32_t api_make_controller_handle(uint8_t controller, ApiHandle* out) {
    // 16 is accepted as well; it names no controller and later lookups refuse it.
    if (controller > 16) return err_api(kApiBadControllerId);
    ApiHandle h = ApiHandle::blank();
    h.b[0] = kHandleController;
    h.b[1] = controller;
    *out = h;
    return 0;
}

int32_t api_make_unit_handle(uint8_t controller, uint8_t level3, uint8_t unit, uint8_t level1,
                             uint8_t level2, ApiHandle* out) {
    // Unit 0xFF is accepted besides 0-31, just as drive, port and phy 0xFF are accepted below.
    if (controller > 15 || (unit > 31 && unit != 0xFF)) return err_api(kApiBadUnitId);
    ApiHandle h = ApiHandle::blank();
    h.b[0] = kHandleUnit;
    h.b[1] = controller;
    h.b[4] = unit;
    uint8_t depth;
    // Levels are filled top-down, and the first level of 32 or more ends the path; depth counts
    // the unit plus the levels kept. Example: level1 5 and level2 40 store byte 5 = 5, leave bytes
    // 6-7 at 0xFF and set depth 2.
    if (level1 >= 32) {
        depth = 1;
    } else {
        h.b[5] = level1;
        if (level2 >= 32) {
            depth = 2;
        } else {
            h.b[6] = level2;
            if (level3 >= 32) {
                depth = 3;
            } else {
                h.b[7] = level3;
                depth = 4;
            }
        }
    }
    h.b[3] = depth;
    *out = h;
    return 0;
}

int32_t api_make_drive_handle(uint8_t controller, uint8_t drive, ApiHandle* out) {
    if (controller > 15 || (drive >= 128 && drive != 0xFF)) return err_api(kApiBadDriveId);
    *out = ApiHandle::of(kHandleDrive, controller, drive);
    return 0;
}

int32_t api_make_port_handle(uint8_t controller, uint8_t port, ApiHandle* out) {
    if (controller > 15 || (port >= 128 && port != 0xFF)) return err_api(kApiBadPortId);
    *out = ApiHandle::of(kHandleDrive, controller, port);
    return 0;
}

int32_t api_make_phy_handle(uint8_t controller, uint8_t phy, ApiHandle* out) {
    // Errors from the phy builder and the phy decoder use the port id code.
    if (controller > 15 || (phy >= 128 && phy != 0xFF)) return err_api(kApiBadPortId);
    *out = ApiHandle::of(kHandlePhy, controller, phy);
    return 0;
}

int32_t api_decode_controller_handle(ApiHandle h, uint8_t* controller) {
    if (h.b[0] != kHandleController) return err_api(kApiBadControllerId);
    *controller = h.b[1];
    return 0;
}

int32_t api_decode_unit_handle(ApiHandle h, uint8_t* controller, uint8_t* level3, uint8_t* unit,
                               uint8_t* level1, uint8_t* level2) {
    if (h.b[0] != kHandleUnit) return err_api(kApiBadUnitId);
    *controller = h.b[1];
    *level3 = h.b[7];
    *unit = h.b[4];
    *level1 = h.b[5];
    *level2 = h.b[6];
    return 0;
}

int32_t api_decode_drive_handle(ApiHandle h, uint8_t* controller, uint8_t* drive) {
    if (h.b[0] != kHandleDrive) return err_api(kApiBadDriveId);
    *controller = h.b[1];
    *drive = h.b[2];
    return 0;
}

int32_t api_decode_port_handle(ApiHandle h, uint8_t* controller, uint8_t* port) {
    if (h.b[0] != kHandleDrive) return err_api(kApiBadPortId);
    *controller = h.b[1];
    *port = h.b[2];
    return 0;
}

int32_t api_decode_phy_handle(ApiHandle h, uint8_t* controller, uint8_t* phy) {
    if (h.b[0] != kHandlePhy) return err_api(kApiBadPortId);
    *controller = h.b[1];
    *phy = h.b[2];
    return 0;
}

}  // namespace vk
