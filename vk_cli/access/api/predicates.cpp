/*
 * Reads the controller's firmware SRL, a 4-byte value in the controller info table, and turns it
 * into feature answers. The corvane_ readers go to the controller directly, while
 * disp_get_firmware_srl first passes through the shared dispatch with a family set that includes
 * family 9. The public predicates report 1 only when the SRL is strictly above their threshold of
 * 35 or 36. The phy and basic-verify checks also depend on the controller family.
 */
#include "vk_cli/access/api/predicates.h"

#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"

namespace vk {

namespace {

// SRL reported when the controller refuses the firmware SRL query.
constexpr uint32_t kOlderFirmwareSrl = 30;

// SRL 36 gives 1 against threshold 35 and 0 against 36; if the read fails, supported is left
// untouched.
int32_t above(ApiHandle h, uint32_t threshold, int32_t* supported) {
    uint32_t srl;
    if (disp_get_firmware_srl(h, &srl) != 0) return -1;
    *supported = srl > threshold ? 1 : 0;
    return 0;
}

}  // namespace

int32_t corvane_get_firmware_srl(ApiHandle controller, uint32_t* srl) {
    uint8_t v[4];
    if (corvane_get_param(controller, v, sizeof v, table::kControllerInfo, kInfoFirmwareSrl, 4) !=
        0)
        return -1;
    *srl = get32(v);
    return 0;
}

int32_t corvane_get_layout_srl(ApiHandle controller, uint32_t* srl) {
    if (corvane_get_firmware_srl(controller, srl) == 0) return 0;
    // Only the controller's refusal tells of older firmware.
    if (!(err_record().flags & kErrController)) return -1;
    *srl = kOlderFirmwareSrl;
    return 0;
}

int32_t disp_get_firmware_srl(ApiHandle controller, uint32_t* srl) {
    return dispatch(controller, kFamCorvane9, kKnownWith9,
                    [&](int32_t) { return corvane_get_firmware_srl(controller, srl); });
}

int32_t disp_has_phy_support(ApiHandle controller, int32_t* supported) {
    int32_t family = os_get_controller_family(controller);
    // Only family 7 depends on firmware: above SRL 35 it has phys; a failed read reports 0 and
    // returns -1.
    if (family == kFamilyErraltSXBus) {
        uint32_t srl;
        if (corvane_get_firmware_srl(controller, &srl) != 0) {
            *supported = 0;
            return -1;
        }
        *supported = srl > 35 ? 1 : 0;
        return 0;
    }
    *supported = family == kFamilyHalvane ? 1 : 0;
    return 0;
}

int32_t api_get_controller_firmware_srl(ApiHandle controller, uint32_t* srl) {
    return disp_get_firmware_srl(controller, srl);
}
int32_t api_is_tavrel_supported(ApiHandle c, int32_t* s) {
    return above(c, 35, s);
}
int32_t api_is_dpo_policy_supported(ApiHandle c, int32_t* s) {
    return above(c, 35, s);
}
int32_t api_is_ext_drive_stats_supported(ApiHandle c, int32_t* s) {
    return above(c, 35, s);
}
int32_t api_is_phy_supported(ApiHandle c, int32_t* s) {
    return above(c, 35, s);
}
int32_t api_is_read_cache_supported(ApiHandle c, int32_t* s) {
    return above(c, 36, s);
}
int32_t api_is_task_mode_supported(ApiHandle c, int32_t* s) {
    return above(c, 36, s);
}

int32_t api_is_basic_verify_supported(ApiHandle controller, int32_t* supported) {
    int32_t family = os_get_controller_family(controller);
    // Families outside 7 and 8 report 0 and succeed; for those two, a failed SRL read leaves
    // supported unset.
    if (!familyIn(family, kFamErraltHalvane)) {
        *supported = 0;
        return 0;
    }
    uint32_t srl;
    if (corvane_get_firmware_srl(controller, &srl) != 0) return -1;
    *supported = srl > 35 ? 1 : 0;
    return 0;
}

}  // namespace vk
