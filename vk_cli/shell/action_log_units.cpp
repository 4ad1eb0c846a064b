// The logged operations on a unit: one library call each, then (log on) the
// line naming the controller and unit of the handle and the outcome.
#include <cstdio>
#include <string>

#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/shell/action_log.h"

namespace {

// The type code that migrateUnit compares against to pick the grouped log line, the only one that
// names drives per subunit.
constexpr int kTypeRaid50 = 8;

// The two numbers of a unit handle that every log line names; the other decoded parts are dropped.
struct UnitNumbers {
    int controller = 0;
    int unit = 0;
};

UnitNumbers numbersOf(vk::ApiHandle u) {
    // All outputs start at zero, so any part the decode does not write is printed as 0.
    uint8_t c = 0, l3 = 0, n = 0, l1 = 0, l2 = 0;
    vk::api_decode_unit_handle(u, &c, &l3, &n, &l1, &l2);
    // Keeps the first decoded part as the controller and the third as the unit; the second, fourth
    // and fifth are unused here.
    return {c, n};
}

// The Tavrel and Pellum words of the library values; "illegal" otherwise.
const char* tavrelWord(uint8_t value) {
    // Value 2 and anything above 3 reach the default, so setTavrel still logs such a value, as
    // "illegal", after passing it to the library unchanged.
    switch (value) {
        case 0:
            return "Disable";
        case 1:
            return "Rebuild";
        case 3:
            return "All";
        default:
            return "illegal";
    }
}

const char* pellumWord(uint8_t mode) {
    // Indexed by the mode itself, so mode 1 gives "balance"; the bound check on the next line
    // keeps mode 3 or more from reading past the three words.
    static const char* const kWords[] = {"protect", "balance", "perform"};  // 0..2
    return mode < 3 ? kWords[mode] : "illegal";
}

// "<operation>(controller=C, unit=U, <name>=<word>): <result>".
std::string unitValueText(const char* operation, vk::ApiHandle u, const char* name,
                          const char* word, const char* result) {
    // The text is built in a 160-byte buffer and snprintf truncates anything longer. For example,
    // ("Set Pellum Mode", a handle of controller 0 unit 2, "mode", "balance", r) gives "Set Pellum
    // Mode(controller=0, unit=2, mode=balance): " followed by r.
    UnitNumbers n = numbersOf(u);
    char text[160];
    snprintf(text, sizeof text, "%s(controller=%d, unit=%d, %s=%s): %s", operation, n.controller,
             n.unit, name, word, result);
    // Converted to std::string here, before the local buffer goes out of scope.
    return text;
}

}  // namespace

// Unit operations whose text carries only the controller and unit numbers.
#define VK_LOGGED_UNIT_OP(method, call, text)                                                    \
    int ActionLog::method(vk::ApiHandle u) {                                                     \
        int result = call(u);                                                                    \
        if (enabled) {                                                                           \
            UnitNumbers n = numbersOf(u);                                                        \
            logf(text "(controller=%d, unit=%d): %s", n.controller, n.unit, resultText(result)); \
        }                                                                                        \
        return result;                                                                           \
    }

// Each expansion defines one ActionLog method that takes only the handle; the library call always
// runs first, and its result is returned whether or not logging is enabled.
VK_LOGGED_UNIT_OP(disableReadCache, vk::api_disable_unit_read_cache, "Disable Read Cache")
VK_LOGGED_UNIT_OP(enableBasicReadCache, vk::api_enable_unit_read_cache_basic,
                  "Enable Basic Read Cache")
VK_LOGGED_UNIT_OP(enableIntelligentReadCache, vk::api_enable_unit_read_cache_intelligent,
                  "Enable Intelligent Read Cache")
VK_LOGGED_UNIT_OP(disableWriteCache, vk::api_disable_unit_write_cache, "Disable Write Cache")
VK_LOGGED_UNIT_OP(enableWriteCache, vk::api_enable_unit_write_cache, "Enable Write Cache")
VK_LOGGED_UNIT_OP(haltOnEccErrors, vk::api_disable_unit_ignore_ecc, "Halt on ECC errors on rebuild")
VK_LOGGED_UNIT_OP(continueOnEccErrors, vk::api_enable_unit_ignore_ecc,
                  "Continue on ECC errors on rebuild")
VK_LOGGED_UNIT_OP(disableAutoVerify, vk::api_disable_unit_auto_verify, "Disable Auto Verify")
VK_LOGGED_UNIT_OP(enableAutoVerify, vk::api_enable_unit_auto_verify, "Enable Auto Verify")
VK_LOGGED_UNIT_OP(flushWriteCache, vk::api_flush_unit_write_cache, "Flush Write Cache")
// The management log has always spelt this one so; readers of old logs match it.
VK_LOGGED_UNIT_OP(verifyUnit, vk::api_start_unit_verify, "Veify Unit")
#undef VK_LOGGED_UNIT_OP

// Unit operations that also name the make-OS-aware flag.
#define VK_LOGGED_UNIT_OS_OP(method, call, text)                                                  \
    int ActionLog::method(vk::ApiHandle u, bool makeOsAware) {                                    \
        int result = call(u, makeOsAware ? 1 : 0);                                                \
        if (enabled)                                                                              \
            log(unitValueText(text, u, "make os aware", yesNo(makeOsAware), resultText(result))); \
        return result;                                                                            \
    }

VK_LOGGED_UNIT_OS_OP(exportUnit, vk::api_export_unit, "Export Unit")
VK_LOGGED_UNIT_OS_OP(removeUnit, vk::api_remove_unit, "Remove Unit")
VK_LOGGED_UNIT_OS_OP(deleteUnit, vk::api_delete_unit, "Delete Unit")
#undef VK_LOGGED_UNIT_OS_OP

int ActionLog::setTavrel(vk::ApiHandle u, uint8_t value) {
    // The library gets the raw value; only the logged word is mapped.
    int result = vk::api_set_unit_tavrel(u, value);
    if (enabled)
        log(unitValueText("Set Tavrel", u, "tv_recovery", tavrelWord(value), resultText(result)));
    return result;
}

int ActionLog::setPellumMode(vk::ApiHandle u, uint8_t mode) {
    // As with setTavrel, modes 0 to 2 are logged by word and any other mode as "illegal".
    int result = vk::api_set_unit_pellum_mode(u, mode);
    if (enabled)
        log(unitValueText("Set Pellum Mode", u, "mode", pellumWord(mode), resultText(result)));
    return result;
}

int ActionLog::splitMirror(vk::ApiHandle u, bool makeOsAware, vk::ApiHandleList128* newUnits) {
    // newUnits goes straight to the library; the log line names only the source unit, not the
    // units the split yields.
    int result = vk::api_split_mirror(u, makeOsAware ? 1 : 0, newUnits);
    if (enabled)
        log(unitValueText("Split Mirror", u, "make os aware", yesNo(makeOsAware),
                          resultText(result)));
    return result;
}

int ActionLog::rebuildUnit(vk::ApiHandle u, const vk::ApiHandleList128* drives, bool ignoreEcc) {
    // A null drive list is passed to the library as it is; the log line then shows an empty
    // drives= field.
    int result = vk::api_rebuild_unit(u, drives, ignoreEcc ? 1 : 0);
    if (enabled) {
        UnitNumbers n = numbersOf(u);
        // Starts empty so that the line still prints when drives is null.
        char driveText[kDriveListTextSize] = "";
        if (drives) driveListText(*drives, driveText);
        logf("Rebuild Unit(controller=%d, unit=%d, drives=%s, ignore ecc=%s): %s", n.controller,
             n.unit, driveText, yesNo(ignoreEcc), resultText(result));
    }
    return result;
}

int ActionLog::migrateUnit(vk::ApiHandle u, const vk::ApiHandleList128* drives, int type,
                           int stripeCode, bool makeOsAware, int drivesPerSubunit) {
    int result =
        vk::api_migrate_unit(u, drives, type, stripeCode, makeOsAware ? 1 : 0, drivesPerSubunit);
    // The text helpers run only when logging is on; the result is already taken and is returned
    // either way.
    if (!enabled) return result;
    UnitNumbers n = numbersOf(u);
    char driveText[kDriveListTextSize] = "";
    if (drives) driveListText(*drives, driveText);
    char typeText[kRaidTypeTextSize] = "";
    raidTypeText(type, typeText);
    char stripe[kStripeTextSize] = "";
    stripeText(type, stripeCode, stripe);
    // A null list counts as zero drives, which never matches the grouped counts.
    int count = drives ? drives->count : 0;
    // Grouped only when the type is kTypeRaid50, the list holds 12, 15 or 16 drives and
    // drivesPerSubunit is nonzero. For example, type 8 with 12 drives and 3 per subunit adds
    // "drives/subunit=3", while 10 drives uses the plain form.
    bool grouped =
        type == kTypeRaid50 && (count == 12 || count == 15 || count == 16) && drivesPerSubunit != 0;
    // The grouped form has always lacked the comma after the controller.
    if (grouped)
        logf(
            "Start Migrate Unit(controller=%d unit=%d, drives=%s, type=%s, stripe=%s, "
            "drives/subunit=%d, make os aware=%s): %s",
            n.controller, n.unit, driveText, typeText, stripe, drivesPerSubunit, yesNo(makeOsAware),
            resultText(result));
    else
        logf(
            "Start Migrate Unit(controller=%d, unit=%d, drives=%s, type=%s, stripe=%s, "
            "make os aware=%s): %s",
            n.controller, n.unit, driveText, typeText, stripe, yesNo(makeOsAware),
            resultText(result));
    return result;
}
