// Changes to the units of a controller, made as the firmware makes them: on a
// copy of the controller's description, which then replaces the machine as a
// whole (so descriptor lists, LUNs and drive membership are derived afresh).
#pragma once

#include <cstdint>
#include <vector>

#include "emu/vk/handlers.h"

namespace vkemu {

// The controller's description, to be changed and committed.
struct UnitEdit {
    CorvaneCall& call;
    Json ctl;  // copy of the controller's document

    explicit UnitEdit(CorvaneCall& c);
    Json& units();
    Json* unit(int number);
    Json* drive(int port);
    // Lowest unit number not in use, -1 when all 32 are.
    int freeNumber();
    // Index of the unit in `units()` holding the port, -1 none.
    int unitHolding(int port);
    // Takes a unit out, with the parameter values written for it.
    void removeUnit(int number);
    // Replaces the machine; false (with a firmware error) when the changed
    // description is not a machine the firmware could hold.
    bool commit();
};

// Whether a unit description has the type `name` ("spare", "raid5", ...).
bool isType(const Json& unit, const char* name);
// The number of a unit description, -1 when it has none.
int64_t unitNumber(const Json& unit);
// Ports of a unit description (-1 for a member slot whose drive is gone).
std::vector<int> unitPorts(const Json& unit);
// Whether the port has a drive the controller knows and that is usable.
bool driveUsable(const Controller& c, int port);
// Whether the controller's model has the port in no unit.
bool driveFree(const Controller& c, int port);

// The states of a unit that carry a status: the sub-units of a RAID-10 or
// RAID-50 (created when absent), else the unit itself and its RAID-6 status groups.
std::vector<Json*> unitStates(Json& unit);
// Member index within its state of the unit's member slot i.
int memberInState(const Json& unit, size_t i);
// Whether a unit of this type keeps its data when one member is gone.
bool redundantType(const Json& unit);
// A state back to normal: status, progress and task fields removed.
void clearState(Json& state);
// A state that starts a background task of this status.
// A running task moves on by `rate` percent per second of the host's clock
// from `now`; rate 0 holds it where it is.
void startTask(Json& state, const char* status, int member, bool running, int rate, int64_t now);

// The unit description a configuration (20-byte entries) asks for; 0, or the
// firmware error word. `volumes` tells whether LUN entries may follow.
uint16_t decodeUnitConfig(const uint8_t* data, size_t entries, bool volumes, Json& unit);

// Percent per second at which a task started by a command runs (controller
// field "task_rate").
int taskRate(const Json& ctl);
// The host's clock in seconds: the scenario's fixed time, else the wall clock.
int64_t hostSeconds(const CorvaneCall& call);

}  // namespace vkemu
