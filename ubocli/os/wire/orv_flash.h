// The controller's flash memory as the library reads and writes it: the
// flash request of the maintenance interface, the flash-image file set
// (a header and a directory repeated at the start of every file, then the
// images' data), and the flash directory a firmware build carries inside
// its image.
#pragma once

#include "orv_base.h"

// The payload of a flash request (VM_Ioctl sub-command 82).
struct ORV_FLASH_REQUEST {
    orv_u32 offset;  // byte offset in the flash area; PCI ids: vendor | device << 16
    orv_u32 count;   // bytes, at most 224; PCI ids: subsystem vendor | subsystem << 16
    orv_u32 operation;
    orv_u8 data[224];
};
static_assert(sizeof(ORV_FLASH_REQUEST) == 236, "flash request");

// The header of a flash-image set (every file repeats it with its own
// file number).
struct UFI_HEADER {
    char title[32];  // "Telmora User Flash Image B%04d" and 0x1A
    orv_u32 checksum;
    orv_u32 checksumComplement;
    orv_u32 pciVendor;
    orv_u32 pciDevice;
    orv_u32 pciSubVendor;
    orv_u32 pciSubsystem;
    orv_u32 totalLength;  // header, directory and padded data
    orv_u32 fileNumber;   // from 1
    orv_u32 fileCount;
    orv_u32 imageCount;
    orv_u32 build;
};
static_assert(sizeof(UFI_HEADER) == 76, "flash-image header");
static_assert(ORV_OFFSET(UFI_HEADER, totalLength) == 56, "total length");
static_assert(ORV_OFFSET(UFI_HEADER, build) == 72, "build");

struct UFI_DIRECTORY_ENTRY {
    orv_u32 imageId;
    orv_u32 offset;  // from the start of the logical image
    orv_u32 length;
    orv_u32 checksum;  // 16-bit byte sum of the data
    orv_u32 build;     // from the image's own flash directory, else 0
};
static_assert(sizeof(UFI_DIRECTORY_ENTRY) == 20, "flash-image directory entry");

// Where the fields of a flash directory lie inside a firmware image.
enum {
    FLASH_DIR_SIGNATURE_BYTES = 32,
    FLASH_DIR_CHECKSUM = 36,
    FLASH_DIR_BUILD = 44,
    FLASH_DIR_PRESENT_MASK = 116,
    FLASH_DIR_COMPONENTS = 144,
    FLASH_DIR_COMPONENT_BYTES = 64,
    FLASH_DIR_COMPONENT_COUNT = 32,
    FLASH_DIR_BYTES = 144 + 32 * 64,
    FLASH_COMPONENT_OEM_ID = 156,  // byte of the OEM component (kind 5)
};
