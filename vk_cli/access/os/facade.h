// The OS facade: what the back ends use of the OS layer.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Corvane driver header at the start of the ioctl buffer.
struct DriverCommandHeader {
    uint32_t control_code;
    uint32_t driver_status;
    uint32_t reserved[3];
    uint32_t data_length;
};
// Six 32-bit fields with no padding make 24 bytes; the assertion stops a layout change from
// silently moving whatever follows the header in the ioctl buffer.
static_assert(sizeof(DriverCommandHeader) == 24);

// Driver control codes.
enum : uint32_t {
    kCtlCompatInfo = 0x101,
    kCtlEventNewest = 0x102,
    kCtlEventOldest = 0x103,
    kCtlEventNext = 0x104,
    kCtlEventPrevious = 0x105,
    kCtlLock = 0x106,
    kCtlUnlock = 0x107,
    kCtlFirmware = 0x108,
};

// Driver statuses.
enum : uint32_t {
    kDrvNotLocked = 0x1001,
    kDrvAlreadyLocked = 0x1002,
    kDrvNoMoreEvents = 0x1003,
    kDrvAenClobber = 0x1004,
};

constexpr uint32_t kCorvaneRegionSize = 1024;
// Leaves 1024 - 128 = 896 bytes of the region for the firmware command.
constexpr uint32_t kCorvaneCommandOffset = 128;  // firmware command within the region
constexpr uint32_t kTarsisPacketSize = 512;
constexpr int kCorvaneBusyAttempts = 1000;

int32_t os_get_controller_list(ApiHandleList16* out);
int32_t os_open_controller(ApiHandle h, int* fd);
int32_t os_close_controller(int fd);
int32_t os_get_controller_family(ApiHandle h);
int32_t os_is_vm_driver(ApiHandle h);

int32_t os_mgr_tarsis_ioctl(int* fd, uint8_t packet[512], void* data, uint32_t length,
                            uint8_t request);
// unused1 and unused2 default to 0, and os_send_corvane_command never passes them.
int32_t os_mgr_corvane_ioctl(int* fd, DriverCommandHeader* header, uint8_t region[1024], void* data,
                             uint32_t length, uint8_t unused1 = 0, uint8_t unused2 = 0);
inline int32_t os_send_tarsis_command(int* fd, uint8_t packet[512], void* data, uint32_t length,
                                      uint8_t request) {
    return os_mgr_tarsis_ioctl(fd, packet, data, length, request);
}
inline int32_t os_send_corvane_command(int* fd, DriverCommandHeader* header, uint8_t region[1024],
                                       void* data, uint32_t length) {
    return os_mgr_corvane_ioctl(fd, header, region, data, length);
}

// Little-endian helpers for wire buffers.
inline void put16(uint8_t* p, uint32_t v) {
    // Only the low 16 bits of v are kept: 0x1234 becomes bytes 0x34, 0x12.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    // Byte i holds bits 8i to 8i+7, so 0x01020304 becomes bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t get16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t get32(const uint8_t* p) {
    // Each byte is widened to uint32_t before its shift, so 0xFF << 24 is done in unsigned
    // arithmetic and never overflows a promoted int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace vk
