// The Tarsis back end.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

int32_t tarsis_get_driver_version(ApiHandle h, char out[128]);

}  // namespace vk
