// Units as the controller holds them: each unit's descriptor list (a
// pre-order tree of 20-byte entries: the unit, its sub-units or RAID-6 status
// groups, its member drives), its LUN list and its parameters, all derived
// from the scenario's description of the unit.
#pragma once

#include <cstdint>
#include <string>

#include "emu/vk/scenario.h"

namespace vkemu {

// Reads the unit's description beyond its number, status and ports (type,
// stripe, capacity, sub-units, groups, progress, name, policies, LUNs, a
// migration's source) and fills u.values. Sets u.status from the sub-units
// when the description gives none. Throws ScenarioError naming the field.
// A `carried` description (one a drive carries, not yet a unit) is read by
// its shape alone: its source's drives need be neither there nor free, only
// ports the controller has, and no drive is marked as the unit's.
void compileUnit(const Json& j, const std::string& where, Controller& c, Unit& u,
                 bool carried = false);

// Table 0x300 + unit: writes `size` bytes (cut or zero-padded) and returns
// true when the unit exists and derives the id.
bool unitParam(const Controller& c, int unit, uint16_t id, uint8_t* out, size_t size);

// Status code of a unit, sub-unit or status group as described (by name or
// number; absent: `def`); 0x11 when it cannot be read.
uint8_t describedStatus(const Json& obj, uint8_t def);

}  // namespace vkemu
