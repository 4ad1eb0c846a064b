// Corvane parameter tables, the driver lock and small shared helpers.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

enum : uint8_t {
    kOpGetParam = 0x52,
    kOpSetParam = 0x53,
    kOpPortScan = 0x06,
};

// Size in bytes of parameter id of a table; 0 when it is not defined.
uint32_t param_size(uint16_t table, uint16_t id);

int32_t corvane_get_param(ApiHandle h, void* buffer, uint32_t buffer_size, uint16_t table,
                          uint16_t id, uint32_t size);
int32_t corvane_set_param(ApiHandle h, const void* value, uint32_t value_size, uint16_t table,
                          uint16_t id, uint32_t size);
// The same, with the size taken from the parameter size table.
int32_t corvane_read_param(ApiHandle h, void* buffer, uint32_t buffer_size, uint16_t table,
                           uint16_t id);
int32_t corvane_write_param(ApiHandle h, const void* value, uint16_t table, uint16_t id);

int32_t corvane_lock_driver(ApiHandle h, uint32_t timeout_ms);
int32_t corvane_unlock_driver(ApiHandle h);
// Releases the driver lock after work that answered rc: rc, or -1 with the
// release's error when the work went through but the lock stayed taken.
int32_t corvane_unlock_after(ApiHandle h, int32_t rc);

// 3 on hosts whose machine is "x86_64" or "ppc64", else 2.
uint8_t corvane_host_word_count();

// Whether a drive sits on the port (bit 7 of its byte in the drive status
// array) or the port is known at all (its byte not 0): 1 yes, 0 no (also for
// port 128 and up), -1 when the array could not be read (the reason in the
// last-error record). A failed read never passes for an empty port.
int32_t corvane_port_has_drive(ApiHandle controller, uint8_t port);
int32_t corvane_port_is_known(ApiHandle controller, uint8_t port);

// A list of port handles as a 32-byte bitmap with its controller handle;
// 1 for an empty list, -1 (API error 24) for a bad entry.
int32_t corvane_port_bitmap(const ApiHandleList128* list, ApiHandle* controller,
                            uint8_t bitmap[32]);
int32_t corvane_rescan_port_list(const ApiHandleList128* list);
int32_t corvane_set_port_list_auto_detect(const ApiHandleList128* list, uint8_t mode);
// Port scan / auto-detect command (opcode 0x06) with a port bitmap.
int32_t corvane_port_scan(ApiHandle controller, const uint8_t bitmap[32], uint8_t mode);

int32_t corvane_get_driver_compat_info(ApiHandle h, uint8_t out[128]);

// Sends one firmware command (control code 0x108) on an open node:
// command is written at region offset 128.
int32_t corvane_send_firmware(int* fd, uint8_t region[1024], void* data, uint32_t length);
// Opens the controller's node, sends one firmware command, closes the node.
int32_t corvane_firmware_command(ApiHandle h, uint8_t region[1024], void* data, uint32_t length);

int32_t os_trim_whitespace(char* text);

}  // namespace vk
