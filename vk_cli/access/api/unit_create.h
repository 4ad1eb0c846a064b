// Unit creation, import and deletion: new units from a drive list, units
// found on drives brought into the configuration, and units taken out of it.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Remove-unit modes.
enum : uint8_t {
    kRemoveDrop = 0x00,
    kRemoveExport = 0x40,
    kRemoveDelete = 0x80,
};

// API error 2 unless the controller's capability bits offer RAID-6.
int32_t corvane_check_raid6(ApiHandle h);
// The status byte of a port from the drive status array; -1 when it cannot be read.
int32_t corvane_read_drive_status(ApiHandle h, uint8_t port, uint8_t* status);

// Corvane back end. With `target` set, `unit` names the existing unit to
// reconfigure; otherwise it receives the new unit's handle.
int32_t corvane_create_unit(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                            uint8_t make_os_aware, ApiHandle* unit, int32_t group_size,
                            uint8_t target, const uint64_t* volumes_kb, int32_t volume_count);
int32_t corvane_import_units(const ApiHandleList128* drives, uint8_t make_os_aware,
                             ApiHandleList128* units);
int32_t corvane_remove_unit(ApiHandle unit, uint8_t make_os_aware, uint8_t mode);
// Units of `now` whose number is in no handle of `before` and that are not
// disk units, in list order; each announced to the OS when asked and its
// flags allow it. A unit whose type cannot be read is kept in the list (but
// not announced); the first read or notification that fails gives -1 with
// its error after all the others were done.
int32_t corvane_collect_new_units(const ApiHandleList128& before, const ApiHandleList128& now,
                                  uint8_t make_os_aware, ApiHandleList128* out);

int32_t api_create_unit(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                        uint8_t make_os_aware, ApiHandle* unit);
int32_t api_create_unit_grouped(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                uint8_t make_os_aware, ApiHandle* unit, int32_t group_size);
int32_t api_create_unit_with_capacity(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                      uint8_t make_os_aware, ApiHandle* unit, uint32_t size_low,
                                      uint32_t size_high);
int32_t api_create_unit_grouped_with_capacity(const ApiHandleList128* drives, int32_t type,
                                              int32_t stripe, uint8_t make_os_aware,
                                              ApiHandle* unit, int32_t group_size,
                                              uint32_t size_low, uint32_t size_high);
int32_t api_create_unit_with_volumes(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                                     uint8_t make_os_aware, ApiHandle* unit,
                                     const uint64_t* volumes_kb, int32_t volume_count);
int32_t api_create_unit_grouped_with_volumes(const ApiHandleList128* drives, int32_t type,
                                             int32_t stripe, uint8_t make_os_aware, ApiHandle* unit,
                                             int32_t group_size, const uint64_t* volumes_kb,
                                             int32_t volume_count);
int32_t api_import_unit(const ApiHandleList128* drives, uint8_t make_os_aware,
                        ApiHandleList128* units);
int32_t api_delete_unit(ApiHandle unit, uint8_t make_os_aware);
int32_t api_export_unit(ApiHandle unit, uint8_t make_os_aware);

}  // namespace vk
