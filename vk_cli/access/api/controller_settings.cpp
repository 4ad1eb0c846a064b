/*
 * Implements the controller-wide settings API on top of the corvane parameter calls. Most policy
 * functions map to a Policy record (table, id and serving families) and go through getPolicy and
 * setPolicy. The rest run a small lambda through dispatch, which is given the families that serve
 * the call and kKnownFamilies. Rebuild and verify rates go to tarsis_* calls on the Tarsis family
 * and to the task table otherwise, where a rate write may also rewrite the paired mode byte. Mode
 * calls pass through taskModeDispatch's family and firmware check instead, and multi-byte values
 * are packed with put16/put32 and read back with get32.
 */
#include "vk_cli/access/api/controller_settings.h"

#include <cstring>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"

namespace vk {

namespace {

// Table that holds task rates, task modes, selftest flags and setting 8; kSettingsTable holds the
// policy bytes, spin-up and stagger, coercion and LUN size.
constexpr uint16_t kTaskTable = 0x840C;
constexpr uint16_t kSettingsTable = 0x403;
// Used when the firmware SRL cannot be read; it is not above kSrlTaskModes, so corvaneSetRate then
// leaves the mode byte alone.
constexpr uint32_t kSrlDefault = 30;
constexpr uint32_t kSrlTaskModes = 36;  // task modes need firmware above this
constexpr uint8_t kLowLatencyRateLimit = 170;
constexpr int32_t kErrParamIndex = 0x10C;

// One on/off policy byte of the controller.
struct Policy {
    uint16_t table;
    uint16_t id;
    // Family mask handed to dispatch as the families that serve this policy.
    uint32_t served;
};
constexpr Policy kExportJbod = {kSettingsTable, 17, kFamCorvane};
constexpr Policy kDegradeCacheOff = {kSettingsTable, 18, fam(kFamilyCorvane)};
constexpr Policy kIgnoreFua = {kSettingsTable, 22, fam(kFamilyCorvane)};
constexpr Policy kForceDriveCache = {kSettingsTable, 23, kFamCorvane};
constexpr Policy kMultiLun = {kSettingsTable, 24, kFamCorvane};
// LBA reordering is the one policy kept in table 10 rather than kSettingsTable.
constexpr Policy kLbaReordering = {10, 5, kFamCorvane};
constexpr Policy kAvMode = {kSettingsTable, 10, kFamCorvane};
constexpr Policy kAutoRebuild = {kSettingsTable, 28, kFamCorvane};
// Mode-page control is served by the kFamErraltHalvane mask instead of kFamCorvane.
constexpr Policy kModePageControl = {kSettingsTable, 52, kFamErraltHalvane};

// Sends a single byte with both the buffer size and the wire argument set to 1 and returns the
// corvane result unchanged.
int32_t writeByte(ApiHandle h, uint16_t table, uint16_t id, uint8_t v) {
    return corvane_set_param(controllerOf(h), &v, 1, table, id, 1);
}

// Reads into a zeroed 8-byte buffer and decodes only its first four bytes with get32, so bytes a
// short parameter does not fill stay zero; any nonzero corvane result becomes -1 and leaves *out
// untouched.
int32_t readWord(ApiHandle h, uint16_t table, uint16_t id, uint32_t wire, uint32_t* out) {
    uint8_t v[8] = {};
    if (corvane_get_param(controllerOf(h), v, sizeof v, table, id, wire) != 0) return -1;
    *out = get32(v);
    return 0;
}

// Reads the byte straight into the caller's value; the family number dispatch passes in is ignored
// because every policy uses the same corvane call.
int32_t getPolicy(ApiHandle h, const Policy& p, uint8_t* value) {
    return dispatch(h, p.served, kKnownFamilies, [&](int32_t) {
        return corvane_get_param(controllerOf(h), value, 1, p.table, p.id, 1);
    });
}

// Same routing as getPolicy, writing the given byte through writeByte.
int32_t setPolicy(ApiHandle h, const Policy& p, uint8_t value) {
    return dispatch(h, p.served, kKnownFamilies,
                    [&](int32_t) { return writeByte(h, p.table, p.id, value); });
}

// Falls back to kSrlDefault on a failed read instead of reporting the error, so unknown firmware
// is treated as too old for task modes.
uint32_t firmwareSrl(ApiHandle h) {
    uint32_t srl;
    if (corvane_get_firmware_srl(controllerOf(h), &srl) != 0) srl = kSrlDefault;
    return srl;
}

// Low-latency mode byte that goes with a rate byte.
uint8_t lowLatencyMode(uint8_t rateByte) {
    // Example: rate 1 gives byte 220 and mode 2; rate 2 gives exactly 170, which is not above the
    // limit, so mode 1; rates 3 to 5 also give mode 1.
    return rateByte > kLowLatencyRateLimit ? 2 : 1;
}

// Validates the rate before touching the controller, writes the rate byte, then keeps the mode
// byte in step on firmware above kSrlTaskModes. The rate byte is already written when the later
// mode read or write fails, so a -1 can leave the new rate in place.
int32_t corvaneSetRate(ApiHandle h, uint16_t rateId, uint16_t modeId, const int32_t* rate) {
    if (*rate < 1 || *rate > 5) return err_api(kApiBadTaskRate);
    uint8_t v = rate_to_byte(*rate);
    if (writeByte(h, kTaskTable, rateId, v) != 0) return -1;
    if (firmwareSrl(h) <= kSrlTaskModes) return 0;
    uint32_t mode;
    if (readWord(h, kTaskTable, modeId, 1, &mode) != 0) return -1;
    if (mode != 1 && mode != 2) return 0;  // adaptive
    uint8_t wanted = lowLatencyMode(v);
    // Writes only when the stored mode differs: going from rate 2 (mode 1) to rate 1 rewrites the
    // mode to 2.
    if (mode == wanted) return 0;
    return writeByte(h, kTaskTable, modeId, wanted);
}

// The stored byte is converted back with byte_to_rate, whose division truncates.
int32_t corvaneGetRate(ApiHandle h, uint16_t rateId, int32_t* rate) {
    uint32_t v;
    if (readWord(h, kTaskTable, rateId, 1, &v) != 0) return -1;
    *rate = byte_to_rate(uint8_t(v));
    return 0;
}

// Task modes exist on families 7 and 8 with firmware SRL above 36.
template <class Serve>
int32_t taskModeDispatch(ApiHandle h, Serve&& serve) {
    // Only kFamilyErraltSXBus and kFamilyHalvane reach serve, and only when the SRL can be read
    // and exceeds kSrlTaskModes. A failed SRL read returns -1 here, unlike firmwareSrl's fallback.
    // Other known families get kApiNotSupported and unknown ones -1.
    int32_t family = os_get_controller_family(h);
    if (family == kFamilyErraltSXBus || family == kFamilyHalvane) {
        uint32_t srl;
        if (corvane_get_firmware_srl(controllerOf(h), &srl) != 0) return -1;
        if (srl > kSrlTaskModes) return serve();
        return err_api(kApiNotSupported);
    }
    if (familyIn(family, kKnownFamilies)) return err_api(kApiNotSupported);
    return -1;
}

// Mode 0 clears the mode byte; any other value is not written as given but derived from the
// current rate byte, so a stored rate byte of 220 yields mode 2.
int32_t corvaneSetMode(ApiHandle h, uint16_t rateId, uint16_t modeId, int32_t mode) {
    if (mode == 0) return writeByte(h, kTaskTable, modeId, 0);
    uint32_t v;
    if (readWord(h, kTaskTable, rateId, 1, &v) != 0) return -1;
    return writeByte(h, kTaskTable, modeId, lowLatencyMode(uint8_t(v)));
}

int32_t corvaneGetMode(ApiHandle h, uint16_t modeId, uint8_t* mode) {
    uint32_t v;
    if (readWord(h, kTaskTable, modeId, 1, &v) != 0) return -1;
    *mode = v != 0 ? 1 : 0;
    return 0;
}

// Dispatched read of a parameter up to four bytes wide; callers narrow the 32-bit result to their
// own type.
int32_t getNumber(ApiHandle h, uint32_t served, uint16_t table, uint16_t id, uint32_t wire,
                  uint32_t* out) {
    return dispatch(h, served, kKnownFamilies,
                    [&](int32_t) { return readWord(h, table, id, wire, out); });
}

int32_t setStagger(ApiHandle h, uint32_t served, uint16_t id, int32_t limit, int32_t seconds) {
    return dispatch(h, served, kKnownFamilies, [&](int32_t) {
        // The check runs only when dispatch invokes the lambda and accepts 0 through limit
        // inclusive.
        if (seconds < 0 || seconds > limit) return err_api(kApiBadStaggerTime);
        return writeByte(h, kSettingsTable, id, uint8_t(seconds));
    });
}

// The handle only selects the family through dispatch; the port list and mode byte go to
// corvane_set_port_list_auto_detect unchanged.
int32_t portAutoDetect(ApiHandle h, const ApiHandleList128* ports, uint8_t mode) {
    return dispatch(h, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvane_set_port_list_auto_detect(ports, mode); });
}

}  // namespace

int32_t api_get_controller_export_jbod(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kExportJbod, v);
}
int32_t api_enable_controller_export_jbod(ApiHandle c) {
    return setPolicy(c, kExportJbod, 1);
}
int32_t api_disable_controller_export_jbod(ApiHandle c) {
    return setPolicy(c, kExportJbod, 0);
}

int32_t api_get_controller_degrade_cache_off(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kDegradeCacheOff, v);
}
int32_t api_enable_controller_degrade_cache_off(ApiHandle c) {
    return setPolicy(c, kDegradeCacheOff, 1);
}
int32_t api_disable_controller_degrade_cache_off(ApiHandle c) {
    return setPolicy(c, kDegradeCacheOff, 0);
}

int32_t api_get_controller_ignore_fua(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kIgnoreFua, v);
}
int32_t api_enable_controller_ignore_fua(ApiHandle c) {
    return setPolicy(c, kIgnoreFua, 1);
}
int32_t api_disable_controller_ignore_fua(ApiHandle c) {
    return setPolicy(c, kIgnoreFua, 0);
}

int32_t api_get_controller_force_drive_cache(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kForceDriveCache, v);
}
int32_t api_enable_controller_force_drive_cache(ApiHandle c) {
    return setPolicy(c, kForceDriveCache, 1);
}
int32_t api_disable_controller_force_drive_cache(ApiHandle c) {
    return setPolicy(c, kForceDriveCache, 0);
}

int32_t api_get_controller_multi_lun_policy(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kMultiLun, v);
}
int32_t api_enable_controller_multi_lun_policy(ApiHandle c) {
    return setPolicy(c, kMultiLun, 1);
}
int32_t api_disable_controller_multi_lun_policy(ApiHandle c) {
    return setPolicy(c, kMultiLun, 0);
}

int32_t api_get_controller_lba_reordering(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kLbaReordering, v);
}
int32_t api_enable_controller_lba_reordering(ApiHandle c) {
    return setPolicy(c, kLbaReordering, 1);
}
int32_t api_disable_controller_lba_reordering(ApiHandle c) {
    return setPolicy(c, kLbaReordering, 0);
}

int32_t api_get_controller_av_mode(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kAvMode, v);
}
int32_t api_disable_controller_av_mode(ApiHandle c) {
    return setPolicy(c, kAvMode, 0);
}
// Unlike api_enable_controller_av_mode, this writes only the AV byte and leaves LBA reordering as
// it is.
int32_t api_enable_controller_av_mode_only(ApiHandle c) {
    return setPolicy(c, kAvMode, 1);
}

int32_t api_enable_controller_av_mode(ApiHandle c) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        // The AV byte goes first; if that write fails, nothing else is tried.
        if (writeByte(c, kAvMode.table, kAvMode.id, 1) != 0) return -1;
        if (writeByte(c, kLbaReordering.table, kLbaReordering.id, 0) == 0) return 0;
        // Firmware without LBA reordering has nothing to turn off.
        if (err_record().controller_code == kErrParamIndex) {
            // err_clear drops the recorded failure so the returned 0 is not paired with a stale
            // controller code.
            err_clear();
            return 0;
        }
        // Any other failure of the LBA write returns -1 with AV mode already switched on.
        return -1;
    });
}

int32_t api_get_controller_auto_rebuild(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kAutoRebuild, v);
}
int32_t api_set_controller_auto_rebuild(ApiHandle c, int32_t v) {
    // No range check: the value is narrowed to its low byte, so 257 is written as 1.
    return setPolicy(c, kAutoRebuild, uint8_t(v));
}
int32_t api_get_controller_mode_page_control(ApiHandle c, uint8_t* v) {
    return getPolicy(c, kModePageControl, v);
}
int32_t api_set_controller_mode_page_control(ApiHandle c, int32_t v) {
    return setPolicy(c, kModePageControl, uint8_t(v));
}

int32_t api_get_controller_rebuild_rate(ApiHandle c, int32_t* rate) {
    // Tarsis controllers use their own rate call; the corvane path reads task-table id 5.
    return dispatch(c, kFamTarsis | kFamCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_rebuild_rate(c, rate);
        return corvaneGetRate(c, 5, rate);
    });
}
int32_t api_set_controller_rebuild_rate(ApiHandle c, const int32_t* rate) {
    return dispatch(c, kFamTarsis | kFamCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_set_controller_rebuild_rate(c, rate);
        // Rebuild rate id 5 pairs with mode id 13; verify uses 6 and 14, and the mode functions
        // below use the same pairs.
        return corvaneSetRate(c, 5, 13, rate);
    });
}
int32_t api_get_controller_verify_rate(ApiHandle c, int32_t* rate) {
    return dispatch(c, kFamTarsis | kFamCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_controller_verify_rate(c, rate);
        return corvaneGetRate(c, 6, rate);
    });
}
int32_t api_set_controller_verify_rate(ApiHandle c, const int32_t* rate) {
    return dispatch(c, kFamTarsis | kFamCorvane, kKnownFamilies, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_set_controller_verify_rate(c, rate);
        return corvaneSetRate(c, 6, 14, rate);
    });
}

int32_t api_get_controller_rebuild_mode(ApiHandle c, uint8_t* mode) {
    // There is no Tarsis path: support rests only on the family and firmware checks in
    // taskModeDispatch.
    return taskModeDispatch(c, [&] { return corvaneGetMode(c, 13, mode); });
}
int32_t api_set_controller_rebuild_mode(ApiHandle c, int32_t mode) {
    return taskModeDispatch(c, [&] { return corvaneSetMode(c, 5, 13, mode); });
}
int32_t api_get_controller_verify_mode(ApiHandle c, uint8_t* mode) {
    return taskModeDispatch(c, [&] { return corvaneGetMode(c, 14, mode); });
}
int32_t api_set_controller_verify_mode(ApiHandle c, int32_t mode) {
    return taskModeDispatch(c, [&] { return corvaneSetMode(c, 6, 14, mode); });
}

int32_t api_get_controller_selftest_flags(ApiHandle c, uint16_t* flags) {
    uint32_t v;
    // Read as a 2-byte parameter and narrowed to 16 bits.
    if (getNumber(c, kFamCorvane, kTaskTable, 9, 2, &v) != 0) return -1;
    *flags = uint16_t(v);
    return 0;
}
int32_t api_set_controller_selftest_flags(ApiHandle c, const uint16_t* flags) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v[2];
        // put16 packs the flags into the two bytes sent by the 2-byte write.
        put16(v, *flags);
        return corvane_set_param(controllerOf(c), v, 2, kTaskTable, 9, 2);
    });
}
int32_t api_get_controller_task_setting_8(ApiHandle c, uint16_t* value) {
    uint32_t v;
    if (getNumber(c, kFamCorvane, kTaskTable, 8, 2, &v) != 0) return -1;
    *value = uint16_t(v);
    return 0;
}

int32_t api_get_controller_spinups(ApiHandle c, int32_t* count) {
    uint32_t v;
    if (getNumber(c, kFamCorvane, kSettingsTable, 7, 1, &v) != 0) return -1;
    *count = int32_t(v);
    return 0;
}
int32_t api_set_controller_spinups_allowed(ApiHandle c, int32_t count) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        int32_t ports;
        // The port count is read on each call and bounds the value: with 8 ports, 1 to 8 are
        // accepted and 0 or 9 give kApiBadSpinups.
        if (corvane_get_port_count(c, &ports) != 0) return -1;
        if (count <= 0 || count > ports) return err_api(kApiBadSpinups);
        return writeByte(c, kSettingsTable, 7, uint8_t(count));
    });
}

int32_t api_get_controller_stagger_time(ApiHandle c, int32_t* seconds) {
    uint32_t v;
    if (getNumber(c, kFamCorvane, kSettingsTable, 8, 1, &v) != 0) return -1;
    *seconds = int32_t(v);
    return 0;
}
int32_t api_set_controller_stagger_time(ApiHandle c, int32_t seconds) {
    // Accepts 0 to 60 seconds.
    return setStagger(c, kFamCorvane, 8, 60, seconds);
}
int32_t api_get_controller_stagger_time_ext(ApiHandle c, int32_t* value) {
    uint32_t v;
    if (getNumber(c, kFamErraltHalvane, kSettingsTable, 42, 1, &v) != 0) return -1;
    *value = int32_t(v);
    return 0;
}
int32_t api_set_controller_stagger_time_ext(ApiHandle c, int32_t value) {
    // The ext variant uses id 42, the kFamErraltHalvane mask and a limit of 30.
    return setStagger(c, kFamErraltHalvane, 42, 30, value);
}

int32_t api_get_controller_coercion_factor(ApiHandle c, int32_t* factor) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v[8] = {};
        if (corvane_get_param(controllerOf(c), v, sizeof v, kSettingsTable, 21, 8) != 0) return -1;
        // Rebuilds the 64-bit value from two 32-bit halves, low half first, then divides by
        // kCoercionUnit: halves 705032704 and 1 give 5000000000, so factor 5.
        uint64_t stored = uint64_t(get32(v)) | uint64_t(get32(v + 4)) << 32;
        *factor = int32_t(uint32_t(stored / kCoercionUnit));
        return 0;
    });
}
int32_t api_set_controller_coercion_factor(ApiHandle c, uint32_t factor) {
    // The 1..100 range is checked before dispatch, so a bad factor is rejected without consulting
    // the family.
    if (factor == 0 || factor > 100) return err_api(kApiBadArgument);
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        // Factors above 4 exceed 32 bits once scaled (5 × 10^9 > 4294967295), so the value is
        // split across two put32 calls.
        uint64_t stored = uint64_t(factor) * kCoercionUnit;
        uint8_t v[8];
        put32(v, uint32_t(stored));
        put32(v + 4, uint32_t(stored >> 32));
        return corvane_set_param(controllerOf(c), v, 8, kSettingsTable, 21, 8);
    });
}

int32_t api_get_controller_lun_size(ApiHandle c, uint32_t size[2]) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v[8] = {};
        if (corvane_get_param(controllerOf(c), v, sizeof v, kSettingsTable, 29, 8) != 0) return -1;
        // size[0] receives the low half and size[1] the high half, the same order in which
        // api_set_controller_lun_size writes low and high.
        size[0] = get32(v);
        size[1] = get32(v + 4);
        return 0;
    });
}
int32_t api_set_controller_lun_size(ApiHandle c, uint32_t low, uint32_t high) {
    return dispatch(c, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v[8];
        put32(v, low);
        put32(v + 4, high);
        return corvane_set_param(controllerOf(c), v, 8, kSettingsTable, 29, 8);
    });
}

int32_t api_enable_port_auto_detect(ApiHandle c, const ApiHandleList128* ports) {
    // Enable passes mode 0 and disable passes mode 1.
    return portAutoDetect(c, ports, 0);
}
int32_t api_disable_port_auto_detect(ApiHandle c, const ApiHandleList128* ports) {
    return portAutoDetect(c, ports, 1);
}

int32_t api_controller_setting_unsupported(ApiHandle) {
    // Reports kApiNotSupported for any handle without consulting the family.
    return err_api(kApiNotSupported);
}

}  // namespace vk
