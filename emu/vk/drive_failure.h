// A drive that fails as a real one does, and the events the firmware posts
// about its units.
//
// A drive of the scenario with "fail_after": N serves N more requests to its
// controller and fails before the next one reaches the firmware (0: the next
// request). The firmware then does what it does for a failed drive: the drive
// shows "device-error", the units that held it lose that member (a unit with
// redundancy left runs degraded, any other stops), the events are queued, and
// a spare that is large enough takes the member's place and rebuilds at the
// controller's task rate (emu/vk/hot_spares.h).
#pragma once

#include <cstdint>
#include <string>

#include "emu/vk/handlers.h"

namespace vkemu {

// Corvane event codes the firmware posts (class 4 of the program's tables).
enum : uint16_t {
    kAenDegradedUnit = 0x0002,
    kAenRebuildCompleted = 0x0005,
    kAenInitializeCompleted = 0x0007,
    kAenDriveError = 0x000A,
    kAenRebuildStarted = 0x000B,
    kAenUnitInoperable = 0x001E,
    kAenVerifyCompleted = 0x002B,
};

// Checks a drive's "fail_after" (a count of requests, 0 or more).
void checkDriveFailure(const Json& drive, const std::string& where);

// Puts a firmware event at the end of the queue of a controller's document,
// with the next sequence id; none once the ids have reached their end,
// 4294967295. Severity by name ("error", "warning", "info").
void queueFirmwareEvent(Json& ctl, uint16_t code, const char* severity,
                        const std::string& parameter, int64_t time);

// A background task of the unit ran to its end: the event the firmware posts
// for it (rebuild, verify or initialize completed). `state` is the unit's or
// sub-unit's state before the task's fields are cleared.
void queueTaskEnd(Json& ctl, int unit, const Json& state, int64_t time);

// The failure of the drive on `port` of a Corvane controller, applied to the
// controller's description held by `call`'s unit edit; false when the
// changed machine could not be built.
bool failCorvaneDrive(CorvaneCall& call, int port);

// The same on a Tarsis controller, in the model and the document.
void failTarsisDrive(Scenario& sc, Controller& c, int port, int64_t now);

// Tarsis verifies and rebuilds started by a command run at the controller's
// task rate ("task_rate", percent per second of the host's clock); brought up
// to the clock before every request. True when the scenario changed.
bool advanceTarsisTasks(Scenario& sc, Controller& c, int64_t now);
// The host's clock in seconds: the scenario's fixed time, else the wall clock.
inline int64_t hostClock(const Call& call) {
    return call.sc.host.fixedTime ? *call.sc.host.fixedTime : call.nowMs / 1000;
}
// A Tarsis task just started on unit `number`: it runs from `now`.
void startTarsisTask(Scenario& sc, Controller& c, int number, int64_t now);

}  // namespace vkemu
