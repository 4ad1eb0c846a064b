// Units of the older (Tarsis) controllers: 16 units, each described by a
// descriptor of 12-byte unit records that the firmware derives from the
// scenario's description (type, ports, stripe, members to rebuild, mirror
// statuses), and the commands that create, import, remove, rebuild and
// verify them.
#pragma once

#include <cstdint>
#include <string>

#include "emu/vk/handlers.h"
#include "emu/vk/scenario.h"

namespace vkemu {

// Reads a Tarsis unit's description beyond its number and status: type,
// ports (null for a member whose drive has gone), stripe (KiB), capacity,
// rebuild (member positions), mirrors (RAID-10 statuses), progress
// (percent by sub-unit), write_cache. Claims the drives of its ports.
// Throws ScenarioError naming the field.
void compileTarsisUnit(const Json& j, const std::string& where, Controller& c, Unit& u);

// The unit's descriptor as the controller hands it out (parameter 6 of
// table 0x300 + unit).
Bytes tarsisDescriptor(const Controller& c, const Unit& u);

// Table 0x300 + unit ids 5 (descriptor length + 3), 6 and 7 (write cache);
// false when the unit does not exist or the id is not one of them.
bool tarsisUnitParam(const Controller& c, int unit, uint16_t id, uint8_t* out, size_t size);

// The unit with this number, or null.
Unit* tarsisUnit(Controller& c, int number);

// Puts an event word (code, and the unit or port it is about) at the end of
// the controller's event queue.
void pushTarsisEvent(Scenario& sc, Controller& c, uint8_t code, int about);

// Command handlers.
void tarsisCreateUnit(TarsisCall& call);     // 0x54
void tarsisRemoveUnit(TarsisCall& call);     // 0x15
void tarsisImportDrives(TarsisCall& call);   // 0x07
void tarsisScanPort(TarsisCall& call);       // 0x06
void tarsisRemovePort(TarsisCall& call);     // 0x0A
void tarsisReplaceMember(TarsisCall& call);  // 0x09
void tarsisUnitTask(TarsisCall& call);       // 0x17
void tarsisVerify(TarsisCall& call);         // 0x05
void tarsisFlushUnit(TarsisCall& call);      // 0x0E

}  // namespace vkemu
