// Firmware commands that change the units and drives of a controller.
#pragma once

#include "emu/vk/handlers.h"

namespace vkemu {

void createUnit(CorvaneCall& call);         // 0x74
void reconfigureUnit(CorvaneCall& call);    // 0x6F: migrate, make mirror, split
void importUnits(CorvaneCall& call);        // 0x07
void removeUnit(CorvaneCall& call);         // 0x15
void verifyUnit(CorvaneCall& call);         // 0x05
void attachReplacement(CorvaneCall& call);  // 0x09
void startRebuild(CorvaneCall& call);       // 0x17
void flushUnit(CorvaneCall& call);          // 0x0E
void removeDrive(CorvaneCall& call);        // 0x0A

// A member drive gone from the unit (removed, or failed): its slot stays
// empty; a unit with redundancy left runs degraded, any other stops.
void loseMember(Json& unit, int port);

// The drives on these ports that the controller had not detected become
// known (the detecting half of a port scan); false after a firmware error.
bool detectDrives(CorvaneCall& call, const std::vector<int>& ports);
// A read of the unit's descriptor list brings its running tasks up to the
// host's clock; a task that reaches 100 % ends.
void advanceTasks(CorvaneCall& call, int unit);

}  // namespace vkemu
