/*
 * Answers two controller queries by family: the family code of a handle's controller, and its
 * driver version, taken from the Tarsis back end or from the Corvane driver compatibility info.
 */
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/tarsis/tarsis.h"

namespace vk {

int32_t disp_get_controller_family(ApiHandle h, int32_t* family) {
    int32_t f = os_get_controller_family(h);
    // Unlike dispatch, a family outside these sets fails with -1 and records no API error.
    if (!familyIn(f, kFamTarsis | kFamCorvane9)) return -1;
    *family = f;
    return 0;
}

int32_t api_get_controller_family(ApiHandle h, int32_t* family) {
    return disp_get_controller_family(h, family);
}

int32_t api_get_driver_version(ApiHandle h, char out[128]) {
    int32_t f = os_get_controller_family(h);
    if (f == kFamilyTarsis) return tarsis_get_driver_version(h, out);
    if (familyIn(f, kFamCorvane9)) {
        uint8_t info[128];
        if (corvane_get_driver_compat_info(h, info) != 0) return -1;
        std::memcpy(out, info, sizeof info);
        return 0;
    }
    return -1;
}

}  // namespace vk
