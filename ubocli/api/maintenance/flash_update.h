// The controller's firmware in its flash memory: read out in 224-byte
// pieces and saved as a flash-image set, written from a set and read back
// to verify it, or compared with a set. The flash request travels as a
// maintenance request (VM_Ioctl) to the adapter's flash object.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_FLASH_READ_NOTHING = 585;
constexpr ORV_STATUS ORV_STS_FLASH_MISMATCH = 587;
constexpr ORV_STATUS ORV_STS_FLASH_VERIFY_FAILED = 588;
constexpr ORV_STATUS ORV_STS_FLASH_BUILD_TOO_OLD = 603;

constexpr uint32_t kFlashObjectId = 0x10610299;
constexpr uint32_t kVmFlashRequest = 82;  // VM_Ioctl sub-command
constexpr uint32_t kFlashPieceBytes = 224;
// The largest flash image a controller holds, and the buffer an update
// reads a set into: a header, a directory of two entries and that image.
constexpr uint32_t kFlashLargestImage = 0x440000;
constexpr uint32_t kFlashImageBufferBytes = 76 + 2 * 20 + kFlashLargestImage;

enum FlashOperation : uint32_t {
    kFlashPciIds = 17,
    kFlashReadBios = 0x120C8,
    kFlashReadFirmware = 0x12078,
    kFlashStartFirmware = 0x1205A,
    kFlashStartBios = 0x1206D,
    kFlashWritePiece = 0x12033,
    kFlashComplete = 0x12066,
};

// Update modes: bit 0 set writes and verifies, clear compares only.
constexpr uint32_t kFlashCompare = 0, kFlashWrite = 1;

ORV_STATUS OrvGetPCIIds(ORV_HANDLE handle, uint16_t* vendor, uint16_t* device, uint16_t* subVendor,
                        uint16_t* subsystem);
// Saves the controller's images as the set `base` (an existing file is
// kept unless `overwrite`); adapter types without a known flash layout
// save nothing and answer 1.
ORV_STATUS OrvSaveFirmwareImage(ORV_HANDLE handle, const char* base, uint32_t overwrite);
// Writes (mode 1) or compares (mode 0) the set that OrvCreateUFIfromFile
// last loaded into `image`.
ORV_STATUS OrvUpdateFlash(const uint8_t* image, uint32_t mode, ORV_HANDLE handle);

// Bytes read into `buffer` from offset 0, in pieces of at most 224 bytes.
uint32_t ReadBiosImage(ORVAPI_CONTEXT& context, uint8_t* buffer, uint32_t length);
uint32_t ReadFlashImage(ORVAPI_CONTEXT& context, uint8_t* buffer, uint32_t length);
// Bytes not sent (0 when the whole image went, and the transfer completed).
uint32_t SendFlashImage(const uint8_t* data, uint32_t length, ORVAPI_CONTEXT& context);
// Bytes not compared; -1 at the first piece that differs.
int32_t CompareFlashImage(const uint8_t* data, uint32_t length, uint32_t readOperation,
                          ORVAPI_CONTEXT& context);

}  // namespace ubo
