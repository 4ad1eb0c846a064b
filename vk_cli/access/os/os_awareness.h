// OS awareness of units (the SCSI mid-layer's add and remove interfaces) and
// the conversions between controller (UTC) time and local time.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vk {

constexpr int32_t kSecondsPerWeek = 604800;

// Action 1 adds the OS devices of every volume of a unit, 0 removes them.
int32_t os_mgr_notify_unit_change(DriverManager* mgr, ApiHandle controller, ApiHandle unit,
                                  uint8_t action);
// Whether /proc/scsi/scsi lists host:any:target:lun.
int32_t os_mgr_find_scsi_device(DriverManager* mgr, uint8_t host, uint8_t target, uint8_t lun,
                                uint8_t* exists);
// Seconds plus the local UTC offset at that instant.
int32_t os_mgr_time_to_local(DriverManager* mgr, int32_t seconds);
// Minute of the week, controller (UTC) to local and back; 0..10079.
int32_t os_mgr_week_minutes_to_local(DriverManager* mgr, int32_t minute);
int32_t os_mgr_week_minutes_from_local(DriverManager* mgr, int32_t minute);

int32_t os_notify_unit_change(ApiHandle controller, ApiHandle unit, uint8_t action);
int32_t os_time_to_local(int32_t seconds);
int32_t os_week_minutes_to_local(int32_t minute);
int32_t os_week_minutes_from_local(int32_t minute);

}  // namespace vk
