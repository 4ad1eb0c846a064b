// Capability bits and unit limits derived from the controller's family.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/vk/scenario.h"

namespace vkemu {

// True when the parameter is one of them; its value is in out.
bool capabilityParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size);

}  // namespace vkemu
