/*
 * Answers read-only controller queries by family: dispatch picks the family, and each callback
 * sends Tarsis to a tarsis_* call and the rest to Corvane parameter reads on
 * controllerOf(controller). Identity texts are read into a zeroed 64-byte local, trimmed, and
 * copied out at their buffer size, while counts and numbers are little-endian reads zero-extended
 * into a word. Limits add a third path for kFamilyHalvane. Logs read a length setting, clamp it to
 * the caller's buffer and clear that buffer before the read. Media scans reach only Tarsis and
 * skip dispatch.
 */
#include "vk_cli/access/api/controller_info.h"

#include <cstring>

#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"

namespace vk {

namespace {

constexpr uint32_t kTarsisCorvane = kFamTarsis | kFamCorvane;
constexpr uint32_t kTarsisCorvane9 = kFamTarsis | kFamCorvane9;

using TarsisText = int32_t (*)(ApiHandle, char*);

// wire is the length asked of the controller, and buffer is both the read's capacity and the exact
// count copied to the caller, so buffer may not exceed 64, the size of corvaneText's local.
struct TextSource {
    uint16_t id;      // of the controller information table
    uint32_t wire;    // bytes the controller sends
    uint32_t buffer;  // bytes handed to the caller
};

int32_t corvaneText(ApiHandle controller, const TextSource& src, char* text) {
    // Zeroed so that a reply shorter than the buffer, as in every shown case (e.g. 16 of 64 for
    // the model), stays terminated.
    char local[64] = {};
    if (corvane_get_param(controllerOf(controller), local, src.buffer, table::kControllerInfo,
                          src.id, src.wire) != 0)
        return -1;
    // Trimmed before the copy; a failed read returns before it, leaving the caller's text
    // untouched.
    os_trim_whitespace(local);
    std::memcpy(text, local, src.buffer);
    return 0;
}

// Callers pick the family sets: achip and bios texts use kTarsisCorvane with kKnownFamilies, the
// others the 9 sets.
int32_t identityText(ApiHandle controller, char* text, uint32_t served, uint32_t known,
                     const TextSource& src, TarsisText tarsis) {
    return dispatch(controller, served, known, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis(controller, text);
        return corvaneText(controller, src, text);
    });
}

// A number of `wire` bytes read into a zeroed word.
int32_t corvaneNumber(ApiHandle controller, uint16_t table, uint16_t id, uint32_t wire,
                      uint32_t* out) {
    uint8_t v[4] = {};
    // With wire 2, bytes 0x34 0x12 give 0x1234; the unread high bytes stay zero.
    if (corvane_get_param(controllerOf(controller), v, sizeof v, table, id, wire) != 0) return -1;
    *out = get32(v);
    return 0;
}

int32_t corvaneCount(ApiHandle controller, uint16_t table, uint16_t id, uint32_t wire,
                     int32_t* out) {
    uint32_t v;
    // Every caller asks for 1 or 2 bytes, so the signed result lies in 0..65535.
    if (corvaneNumber(controller, table, id, wire, &v) != 0) return -1;
    *out = int32_t(v);
    return 0;
}

// Family 8 keeps its own limit; the others answer with the port count.
int32_t limit(ApiHandle controller, uint16_t id, int32_t* count) {
    // Tarsis also answers with its port count, so outside kFamilyHalvane all three limits give the
    // same number.
    return dispatch(controller, kTarsisCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_port_count(controller, count);
        if (family == kFamilyHalvane)
            return corvaneCount(controller, table::kControllerSettings, id, 2, count);
        return corvane_get_port_count(controller, count);
    });
}

int32_t corvaneLog(ApiHandle controller, uint16_t id, char* buffer) {
    ApiHandle ctl = controllerOf(controller);
    uint8_t lengthBytes[2] = {};
    // Used when the length setting cannot be read.
    uint32_t length = kControllerLogDefaultLength;
    if (corvane_get_param(ctl, lengthBytes, sizeof lengthBytes, table::kControllerSettings,
                          kSettingsLogLength, 2) == 0)
        length = get16(lengthBytes);
    // The caller's buffer is the bound, whatever length the controller claims,
    // and its last byte is kept for the terminator: a log is always a string.
    if (length > kControllerLogSize - 1) length = kControllerLogSize - 1;
    // Cleared before the read so bytes past a short reply are zero and nothing stale reaches the
    // caller.
    std::memset(buffer, 0, kControllerLogSize);
    // The capacity is the whole buffer; the clamped length is only what is asked for.
    return corvane_get_param(ctl, buffer, kControllerLogSize, table::kControllerSettings, id,
                             length);
}

int32_t mediaScan(ApiHandle controller, int32_t (*tarsis)(ApiHandle)) {
    // Any non-Tarsis family, known or not, gets kApiNotSupported.
    if (os_get_controller_family(controller) == kFamilyTarsis) return tarsis(controller);
    return err_api(kApiNotSupported);
}

}  // namespace

// A one-byte parameter, so the count lies in 0..255.
int32_t corvane_get_port_count(ApiHandle controller, int32_t* count) {
    return corvaneCount(controller, table::kControllerSettings, kParamPortCount, 1, count);
}

int32_t api_get_controller_model(ApiHandle c, char* text) {
    // Only the model uses a 64-byte buffer, of which 16 bytes are asked for.
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {8, 16, 64},
                        tarsis_get_controller_model);
}
int32_t api_get_controller_serial(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {9, 20, 32},
                        tarsis_get_controller_serial);
}
int32_t api_get_controller_pcb_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {5, 8, 32},
                        tarsis_get_controller_pcb_version);
}
int32_t api_get_controller_achip_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane, kKnownFamilies, {6, 8, 32},
                        tarsis_get_controller_achip_version);
}
int32_t api_get_controller_pchip_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {7, 8, 32},
                        tarsis_get_controller_pchip_version);
}
int32_t api_get_controller_firmware_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {3, 16, 32},
                        tarsis_get_controller_firmware_version);
}
int32_t api_get_controller_bios_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane, kKnownFamilies, {4, 16, 32},
                        tarsis_get_controller_bios_version);
}
int32_t api_get_controller_monitor_version(ApiHandle c, char* text) {
    return identityText(c, text, kTarsisCorvane9, kKnownWith9, {2, 16, 32},
                        tarsis_get_controller_monitor_version);
}

int32_t api_get_controller_port_count(ApiHandle c, int32_t* count) {
    return dispatch(c, kTarsisCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_port_count(c, count);
        return corvane_get_port_count(c, count);
    });
}

int32_t api_get_controller_drive_count(ApiHandle c, int32_t* count) {
    return dispatch(c, kTarsisCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_drive_count(c, count);
        // Drive and unit counts come from their own summary tables as 2-byte values.
        return corvaneCount(c, table::kDriveSummary, kParamDriveCount, 2, count);
    });
}

int32_t api_get_controller_unit_count(ApiHandle c, int32_t* count) {
    return dispatch(c, kTarsisCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_unit_count(c, count);
        return corvaneCount(c, table::kUnitSummary, kParamUnitCount, 2, count);
    });
}

int32_t api_get_controller_memory_size(ApiHandle c, uint32_t* bytes) {
    return dispatch(c, kTarsisCorvane9, kKnownWith9, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_memory_size(c, bytes);
        // Returned unsigned from four bytes, with no signed conversion.
        return corvaneNumber(c, table::kControllerInfo, kInfoMemorySize, 4, bytes);
    });
}

int32_t api_get_controller_bus_info(ApiHandle c, uint32_t* bus) {
    // No Tarsis path; the family is ignored.
    return dispatch(c, kFamErraltHalvane | fam(kFamilyCorvane9), kKnownWith9, [&](int32_t) {
        return corvaneNumber(c, table::kControllerSettings, kSettingsBusWord, 4, bus);
    });
}

int32_t api_get_controller_max_units(ApiHandle c, int32_t* count) {
    return limit(c, kSettingsMaxUnits, count);
}
int32_t api_get_controller_max_active_units(ApiHandle c, int32_t* count) {
    return limit(c, kSettingsMaxActiveUnits, count);
}
int32_t api_get_controller_max_drives_per_unit(ApiHandle c, int32_t* count) {
    return limit(c, kSettingsMaxDrivesPerUnit, count);
}
int32_t api_get_controller_unit_limit(ApiHandle c, int32_t* count) {
    // The unit limit aliases max units, and the drive limit aliases the port count.
    return api_get_controller_max_units(c, count);
}
int32_t api_get_controller_drive_limit(ApiHandle c, int32_t* count) {
    return api_get_controller_port_count(c, count);
}

int32_t api_get_controller_diag_log(ApiHandle c, char* buffer) {
    return dispatch(c, kTarsisCorvane9, kKnownWith9, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_diag_log(c, buffer);
        return corvaneLog(c, kSettingsDiagLog, buffer);
    });
}

// Unlike the diag log, it has no Tarsis path.
int32_t api_get_controller_log(ApiHandle c, char* buffer) {
    return dispatch(c, kFamCorvane9, kKnownWith9,
                    [&](int32_t) { return corvaneLog(c, kSettingsLog, buffer); });
}

int32_t api_commit_controller(ApiHandle c) {
    // Sends nothing to the controller; it only checks that the family is known.
    return familyIn(os_get_controller_family(c), kKnownFamilies) ? 0 : -1;
}

int32_t api_start_controller_media_scan(ApiHandle c) {
    return mediaScan(c, tarsis_start_controller_media_scan);
}
int32_t api_stop_controller_media_scan(ApiHandle c) {
    return mediaScan(c, tarsis_stop_controller_media_scan);
}

int32_t api_controller_query_unsupported(ApiHandle) {
    // Fails for every controller.
    return err_api(kApiNotSupported);
}

}  // namespace vk
