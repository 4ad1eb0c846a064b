// Unit lifecycle and drive changes of the older controllers (family 3):
// creation from create-unit descriptors, import, delete and export,
// maintenance, write cache, drive add and remove and the controller rescan.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

int32_t tarsis_create_unit(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                           uint8_t make_os_aware, ApiHandle* unit);
// The units the import made, in unit list order, each announced to the OS
// when asked and its flags allow it. A failed flags read or announcement
// leaves every unit in the list and gives -1 with the first failure's error.
int32_t tarsis_import_unit(const ApiHandleList128* drives, uint8_t make_os_aware,
                           ApiHandleList128* units);
// Mode 128 deletes, 0 exports.
int32_t tarsis_remove_unit(ApiHandle unit, uint8_t make_os_aware, uint8_t mode);
// Task 0 starts, 1 stops.
int32_t tarsis_unit_verify(ApiHandle unit, int32_t task);
int32_t tarsis_rebuild_unit(ApiHandle unit, ApiHandle drive, uint8_t ignore_ecc);
int32_t tarsis_pause_unit_rebuild(ApiHandle unit);
int32_t tarsis_resume_unit_rebuild(ApiHandle unit);
int32_t tarsis_flush_unit(ApiHandle unit);
int32_t tarsis_enable_unit_write_cache(ApiHandle unit);
int32_t tarsis_disable_unit_write_cache(ApiHandle unit);
int32_t tarsis_add_drive(ApiHandle port, ApiHandle* drive);
int32_t tarsis_remove_drive(ApiHandle drive);
// Scans the ports that hold no usable drive and imports what it finds; 0,
// or -1 with the first failure: a port list or status that cannot be read
// ends it; a failed scan or import once every port and drive was tried (the
// units found stay in the list; then, as after a unit whose drives cannot be
// read, no drive is listed free).
int32_t tarsis_rescan_controller(ApiHandle controller, uint8_t make_os_aware,
                                 ApiHandleList128* units, ApiHandleList128* drives);

// The create checks return 1 when the value passes, else 0 after recording
// their API error.
int32_t tarsis_check_unit_type(uint32_t type);
int32_t tarsis_check_drive_count(uint32_t type, int32_t count);
int32_t tarsis_check_stripe(uint32_t type, uint32_t stripe);

// A create-unit descriptor built from the drives' capacities and ports.
struct TarsisCreateDescriptor {
    uint8_t data[512];
    uint32_t data_length;        // 204, 312 or 512 bytes sent
    uint16_t descriptor_length;  // bytes that describe the unit
};
int32_t tarsis_build_create_descriptor(uint32_t type, uint32_t stripe, const uint64_t* capacities,
                                       const uint8_t* ports, uint32_t count,
                                       TarsisCreateDescriptor* out);

}  // namespace vk
