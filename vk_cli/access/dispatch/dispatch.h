// The family dispatcher rule shared by every public operation.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/facade.h"

namespace vk {

// Sets of families, one bit per family code.
constexpr uint32_t fam(ControllerFamily f) {
    return 1u << f;
}
constexpr uint32_t kFamTarsis = fam(kFamilyTarsis);
constexpr uint32_t kFamErraltHalvane =
    fam(kFamilyErraltSX) | fam(kFamilyErraltSXBus) | fam(kFamilyHalvane);
constexpr uint32_t kFamCorvane = fam(kFamilyCorvane) | kFamErraltHalvane;
constexpr uint32_t kFamCorvane9 = kFamCorvane | fam(kFamilyCorvane9);
// Families an operation knows without serving them get "Feature not supported".
constexpr uint32_t kKnownFamilies = kFamTarsis | kFamCorvane;
constexpr uint32_t kKnownWith9 = kKnownFamilies | fam(kFamilyCorvane9);

inline bool familyIn(int32_t family, uint32_t set) {
    return family >= 0 && family < 32 && ((set >> family) & 1u);
}

// Calls serve(family) for a served family; a known family that is not
// served records API error 2; anything else fails without touching the record.
template <class Serve>
int32_t dispatch(ApiHandle h, uint32_t served, uint32_t known, Serve&& serve) {
    int32_t family = os_get_controller_family(h);
    if (familyIn(family, served)) return serve(family);
    if (familyIn(family, known)) return err_api(kApiNotSupported);
    return -1;
}

int32_t disp_get_controller_family(ApiHandle h, int32_t* family);
int32_t api_get_controller_family(ApiHandle h, int32_t* family);
int32_t api_get_driver_version(ApiHandle h, char out[128]);

}  // namespace vk
