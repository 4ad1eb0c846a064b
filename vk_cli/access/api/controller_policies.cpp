// Controller policies of families 7 and 8, the link-speed limits and paired
// settings of family 8, the I/O counters and the late controller getters.
#include <cstring>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"

namespace vk {

namespace {

// Holds the I/O counters read by the performance getters, apart from the settings table.
constexpr uint16_t kCounterTable = 9;

// Parameters of table 0x403.
enum : uint16_t {
    kSetting16 = 16,
    kBusWord = 26,
    kPolicy35 = 35,
    kSataLinkLimit = 37,
    kSasLinkLimit = 38,
    kSetting45 = 45,
    kSetting47 = 47,
    kSetting48 = 48,
    kSetting49 = 49,
    kSetting50 = 50,
    kAutoExport = 54,
    kForceHaltTimer = 56,
    kForcePeerRead = 57,
    kPciReset = 58,
};
// The same parameter api_get_controller_serial reads, with the same 20-byte length.
constexpr uint16_t kSerialId = 9;       // table 0x402, 20 bytes
constexpr uint16_t kCapabilityId = 21;  // table 0x402, 8 bytes
constexpr uint16_t kIoTotalId = 2;      // table 9, 2 bytes
constexpr uint16_t kPortCountsId = 3;   // table 9, 512 bytes

// Stored value meaning the timer is off; the getter turns it into enabled 0 and seconds 0.
constexpr uint16_t kHaltTimerOff = 0xFFFF;
// What a kPciResetDefault policy is stored as.
constexpr uint16_t kPciResetStoredDefault = 0x0100;
// Policies serve two families; link limits and the paired settings serve only kFamilyHalvane.
constexpr uint32_t kFamPolicies = fam(kFamilyErraltSXBus) | fam(kFamilyHalvane);
constexpr uint32_t kFamLinkLimits = fam(kFamilyHalvane);
constexpr uint32_t kFamPerformance = kFamErraltHalvane;

// The request length equals the buffer size, so exactly size bytes are asked for.
int32_t readCtl(ApiHandle h, uint16_t table, uint16_t id, void* out, uint32_t size) {
    return corvane_get_param(controllerOf(h), out, size, table, id, size);
}

int32_t writeCtl(ApiHandle h, uint16_t table, uint16_t id, const void* value, uint32_t size) {
    return corvane_set_param(controllerOf(h), value, size, table, id, size);
}

// A setting of `size` little-endian bytes (1, 2 or 4).
int32_t readNumber(ApiHandle h, uint16_t id, uint32_t size, uint32_t* out) {
    // Zeroed so a 1- or 2-byte read is zero-extended: bytes 0x2C 0x01 give 300.
    uint8_t v[4] = {};
    if (readCtl(h, table::kControllerSettings, id, v, size) != 0) return -1;
    *out = get32(v);
    return 0;
}

// All four bytes are filled but only the first size go out, so the value is cut to its low bytes:
// 0x12345 at size 2 is sent as 0x2345.
int32_t writeNumber(ApiHandle h, uint16_t id, uint32_t size, uint32_t value) {
    uint8_t v[4];
    put32(v, value);
    return writeCtl(h, table::kControllerSettings, id, v, size);
}

template <class Serve>
int32_t served(ApiHandle h, uint32_t families, Serve&& serve) {
    // kKnownFamilies is always the known set here; the family is ignored.
    return dispatch(h, families, kKnownFamilies, [&](int32_t) { return serve(); });
}

int32_t getByte(ApiHandle h, uint32_t families, uint16_t id, uint8_t* value) {
    return served(h, families,
                  [&] { return readCtl(h, table::kControllerSettings, id, value, 1); });
}

int32_t setNumber(ApiHandle h, uint32_t families, uint16_t id, uint32_t size, uint32_t value) {
    return served(h, families, [&] { return writeNumber(h, id, size, value); });
}

// A 4-byte value above 0x7FFFFFFF comes back negative.
int32_t getInt(ApiHandle h, uint32_t families, uint16_t id, uint32_t size, int32_t* value) {
    return served(h, families, [&] {
        uint32_t v;
        if (readNumber(h, id, size, &v) != 0) return -1;
        *value = int32_t(v);
        return 0;
    });
}

}  // namespace

// Only selector 1 names a policy (parameter 54). Any other selector is
// refused before the controller is reached, so that a call that reports a
// failure has changed nothing.
int32_t api_get_controller_auto_export(ApiHandle c, int32_t selector, uint8_t* value) {
    // The selector check runs inside dispatch, so an unserved family fails before it.
    return served(c, kFamPolicies, [&] {
        if (selector != 1) return err_api(kApiBadArgument);
        return readCtl(c, table::kControllerSettings, kAutoExport, value, 1);
    });
}
int32_t api_set_controller_auto_export(ApiHandle c, int32_t selector, int32_t value) {
    return served(c, kFamPolicies, [&] {
        if (selector != 1) return err_api(kApiBadArgument);
        // Only the low byte is written: 257 sends 1.
        return writeNumber(c, kAutoExport, 1, uint8_t(value));
    });
}

int32_t api_get_controller_force_halt_timer(ApiHandle c, uint8_t* enabled, uint16_t* seconds) {
    return served(c, kFamPolicies, [&] {
        uint32_t v;
        // For example stored 300 gives enabled 1 and seconds 300, and stored 0 gives enabled 1 and
        // seconds 0.
        if (readNumber(c, kForceHaltTimer, 2, &v) != 0) return -1;
        *enabled = v == kHaltTimerOff ? 0 : 1;
        *seconds = v == kHaltTimerOff ? 0 : uint16_t(v);
        return 0;
    });
}
// The timer is switched off only through the disable call.
int32_t api_set_controller_force_halt_timer(ApiHandle c, int32_t seconds) {
    return served(c, kFamPolicies, [&] {
        // Tested after truncation: 65535 and -1 are both refused, while 65536 becomes 0 and is
        // written.
        if (uint16_t(seconds) == kHaltTimerOff) return err_api(kApiBadArgument);
        return writeNumber(c, kForceHaltTimer, 2, uint16_t(seconds));
    });
}
int32_t api_disable_controller_force_halt_timer(ApiHandle c) {
    return setNumber(c, kFamPolicies, kForceHaltTimer, 2, kHaltTimerOff);
}

int32_t api_get_controller_force_peer_read(ApiHandle c, uint8_t* value) {
    return getByte(c, kFamPolicies, kForcePeerRead, value);
}
int32_t api_enable_controller_force_peer_read(ApiHandle c) {
    return setNumber(c, kFamPolicies, kForcePeerRead, 1, 1);
}
int32_t api_disable_controller_force_peer_read(ApiHandle c) {
    return setNumber(c, kFamPolicies, kForcePeerRead, 1, 0);
}

// "default" is stored as 0x0100; it reads back as the API's default value
// rather than as its low byte, which would say "hard".
int32_t api_get_controller_pci_reset_policy(ApiHandle c, uint8_t* policy) {
    return served(c, kFamPolicies, [&] {
        // Any stored value of 256 or more, not only 0x0100, reads as the default.
        uint32_t v;
        if (readNumber(c, kPciReset, 2, &v) != 0) return -1;
        *policy = v >= 256 ? uint8_t(kPciResetDefault) : uint8_t(v);
        return 0;
    });
}
int32_t api_set_controller_pci_reset_policy(ApiHandle c, int32_t policy) {
    // The policy is cut to its low byte; only kPciResetDefault is remapped, and every other byte
    // is stored as is.
    uint8_t low = uint8_t(policy);
    uint32_t stored = low == kPciResetDefault ? kPciResetStoredDefault : low;
    return setNumber(c, kFamPolicies, kPciReset, 2, stored);
}

int32_t api_get_controller_setting_16(ApiHandle c, int32_t* value) {
    return getInt(c, kFamPolicies, kSetting16, 2, value);
}
int32_t api_set_controller_setting_16(ApiHandle c, int32_t value) {
    return served(c, kFamPolicies, [&] {
        // Stored in two bytes, yet only 1..255 is accepted.
        if (value < 1 || value > 255) return err_api(kApiBadArgument);
        return writeNumber(c, kSetting16, 2, uint32_t(value));
    });
}
int32_t api_get_controller_setting_45(ApiHandle c, int32_t* value) {
    return getInt(c, kFamPolicies, kSetting45, 4, value);
}
int32_t api_set_controller_setting_45(ApiHandle c, int32_t value) {
    // Written as four bytes, so any int32_t goes out unchanged.
    return setNumber(c, kFamPolicies, kSetting45, 4, uint32_t(value));
}

// Lane rate from bits 0x200 (500 MB/s) and 0x100 (250 MB/s); lane count from
// the exact pattern of bits 0x7800.
int32_t api_get_controller_pcie_bandwidth(ApiHandle c, int32_t* mbytes_per_s) {
    return served(c, kFamPolicies, [&] {
        uint32_t bus;
        if (readNumber(c, kBusWord, 4, &bus) != 0) return -1;
        // 0x200 wins when both rate bits are set; with neither, the call fails as not supported.
        int32_t rate = (bus & 0x200) ? 500 : (bus & 0x100) ? 250 : 0;
        if (rate == 0) return err_api(kApiNotSupported);
        int32_t lanes = 0;
        // Exactly one lane bit must be set: 0x1800 matches no case, so lanes stay 0 and the call
        // succeeds with 0. Bus 0x2200 gives 8 lanes at 500, so 4000.
        switch (bus & 0x7800) {
            case 0x0800:
                lanes = 1;
                break;
            case 0x1000:
                lanes = 4;
                break;
            case 0x2000:
                lanes = 8;
                break;
            case 0x4000:
                lanes = 16;
                break;
        }
        *mbytes_per_s = lanes * rate;
        return 0;
    });
}

int32_t api_get_controller_sata_link_limit(ApiHandle c, uint8_t* code) {
    return getByte(c, kFamLinkLimits, kSataLinkLimit, code);
}
int32_t api_set_controller_sata_link_limit(ApiHandle c, int32_t code) {
    // Codes are sent as one byte with no range check.
    return setNumber(c, kFamLinkLimits, kSataLinkLimit, 1, uint8_t(code));
}
int32_t api_get_controller_sas_link_limit(ApiHandle c, uint8_t* code) {
    return getByte(c, kFamLinkLimits, kSasLinkLimit, code);
}
int32_t api_set_controller_sas_link_limit(ApiHandle c, int32_t code) {
    return setNumber(c, kFamLinkLimits, kSasLinkLimit, 1, uint8_t(code));
}

// The getter of the first pair knows selectors 1 and 2 only and fails
// without a record for any other; the other three take any other selector
// as the second parameter of their pair.
int32_t api_get_controller_setting_47_48(ApiHandle c, int32_t selector, int32_t* value) {
    return served(c, kFamLinkLimits, [&] {
        // The selector is cut to a byte first, so 257 selects parameter 47 and 258 parameter 48;
        // any other returns -1 without err_api.
        uint8_t s = uint8_t(selector);
        if (s != 1 && s != 2) return -1;
        uint32_t v;
        if (readNumber(c, s == 1 ? kSetting47 : kSetting48, 4, &v) != 0) return -1;
        *value = int32_t(v);
        return 0;
    });
}
int32_t api_set_controller_setting_47_48(ApiHandle c, int32_t selector, int32_t value) {
    // Any selector whose low byte is not 1, including 0 or 3, writes parameter 48.
    uint16_t id = uint8_t(selector) == 1 ? kSetting47 : kSetting48;
    return setNumber(c, kFamLinkLimits, id, 4, uint32_t(value));
}
int32_t api_get_controller_setting_49_50(ApiHandle c, int32_t selector, int32_t* value) {
    // Same rule: anything but 1 reads parameter 50.
    return getInt(c, kFamLinkLimits, uint8_t(selector) == 1 ? kSetting49 : kSetting50, 4, value);
}
int32_t api_set_controller_setting_49_50(ApiHandle c, int32_t selector, int32_t value) {
    uint16_t id = uint8_t(selector) == 1 ? kSetting49 : kSetting50;
    return setNumber(c, kFamLinkLimits, id, 4, uint32_t(value));
}

int32_t api_get_controller_io_total(ApiHandle c, int16_t* value) {
    return served(c, kFamPerformance, [&] {
        // A stored 0xFFFF comes back as -1, since the two bytes are taken as signed.
        uint8_t v[2] = {};
        if (readCtl(c, kCounterTable, kIoTotalId, v, 2) != 0) return -1;
        *value = int16_t(get16(v));
        return 0;
    });
}
int32_t api_get_port_io_counts(ApiHandle c, uint16_t values[256]) {
    return served(c, kFamPerformance, [&] {
        uint8_t v[512] = {};
        if (readCtl(c, kCounterTable, kPortCountsId, v, sizeof v) != 0) return -1;
        // Port i is at bytes 2i and 2i+1, so the 512 bytes hold 256 counts.
        for (int i = 0; i < 256; ++i) values[i] = uint16_t(get16(v + 2 * i));
        return 0;
    });
}
// Either failure leaves the caller's record zeroed.
int32_t api_get_controller_io_counts(ApiHandle c, ApiIoCounts* counts) {
    // Cleared before dispatch so the record is zeroed even if the lambda never runs.
    std::memset(counts, 0, sizeof *counts);
    return served(c, kFamPerformance, [&] {
        // Results gather here and reach the caller only after both reads succeed; v is reused, the
        // first read filling just 2 bytes.
        ApiIoCounts got = {};
        uint8_t v[512] = {};
        if (readCtl(c, kCounterTable, kIoTotalId, v, 2) != 0) return -1;
        got.total = int16_t(get16(v));
        if (readCtl(c, kCounterTable, kPortCountsId, v, sizeof v) != 0) return -1;
        for (int i = 0; i < 256; ++i) got.ports[i] = uint16_t(get16(v + 2 * i));
        *counts = got;
        return 0;
    });
}

// A drive whose count cannot be read fails the sum with its read's error: a
// sum without it would pass for the controller's count.
int32_t api_get_controller_connection_count(ApiHandle c, int32_t* count) {
    return served(c, kFamCorvane, [&] {
        ApiHandleList128 drives;
        if (api_get_drive_list(c, &drives) != 0) return -1;
        int32_t sum = 0;
        // The loop never passes 128 entries, whatever count says.
        for (int32_t i = 0; i < drives.count && i < 128; ++i) {
            uint8_t v = 0;
            uint16_t t = table::drive(drives.handles[i].port());
            // Each drive's byte comes from that drive's own table, chosen by its port.
            if (readCtl(c, t, kDriveConnections, &v, 1) != 0) return -1;
            // At most 128 × 255 = 32640, well inside int32_t.
            sum += v;
        }
        *count = sum;
        return 0;
    });
}

int32_t api_get_controller_capability_bits(ApiHandle c, uint8_t bits[8]) {
    // Eight raw bytes go straight into the caller's array, with no byte order applied.
    return served(c, kFamCorvane,
                  [&] { return readCtl(c, table::kControllerInfo, kCapabilityId, bits, 8); });
}

int32_t api_get_controller_policy_35(ApiHandle c, uint8_t* value) {
    return getByte(c, kFamCorvane, kPolicy35, value);
}
// Enable writes 1 and disable writes 0, as one byte.
int32_t api_enable_controller_policy_35(ApiHandle c) {
    return setNumber(c, kFamCorvane, kPolicy35, 1, 1);
}
int32_t api_disable_controller_policy_35(ApiHandle c) {
    return setNumber(c, kFamCorvane, kPolicy35, 1, 0);
}

// Only the first 20 bytes of the text are the serial number.
int32_t api_set_controller_serial(ApiHandle c, const char text[32]) {
    return dispatch(c, kFamTarsis | kFamCorvane9, kKnownWith9, [&](int32_t family) {
        // The Tarsis path gets the whole text; only the other families are cut to 20 bytes.
        if (family == kFamilyTarsis) return tarsis_set_controller_serial(c, text);
        uint8_t v[20];
        std::memcpy(v, text, sizeof v);
        return writeCtl(c, table::kControllerInfo, kSerialId, v, sizeof v);
    });
}

}  // namespace vk
