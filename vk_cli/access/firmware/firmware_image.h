// Firmware images of the Corvane controllers: the image header, the
// compatibility record, the checks and the chunked download.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// The first 64 bytes of an image file, little-endian.
struct FirmwareImageHeader {
    uint16_t reserved0;
    uint16_t reserved2;
    uint32_t image_size;  // length of the whole image file in bytes
    uint32_t reserved8;
    uint32_t architecture;  // must equal the controller's
    uint16_t reserved16;
    uint16_t reserved18;
    uint16_t version_second;  // version triple: (srl_a, version_second, version_third)
    uint16_t version_third;
    uint16_t srl_a;  // firmware SRL of the image
    uint16_t srl_b;  // its second SRL value
    uint32_t magic;
    uint8_t reserved32[16];
    char version_text[16];  // not terminated inside the field
};
static_assert(sizeof(FirmwareImageHeader) == 64);
static_assert(offsetof(FirmwareImageHeader, image_size) == 4);
static_assert(offsetof(FirmwareImageHeader, architecture) == 12);
static_assert(offsetof(FirmwareImageHeader, version_second) == 20);
static_assert(offsetof(FirmwareImageHeader, srl_a) == 24);
static_assert(offsetof(FirmwareImageHeader, srl_b) == 26);
static_assert(offsetof(FirmwareImageHeader, magic) == 28);
static_assert(offsetof(FirmwareImageHeader, version_text) == 48);

// What the checks found: whether the library, the driver and the firmware
// can take the image, with the version texts to show beside the verdict.
struct ApiFirmwareCompat {
    uint8_t api_flag;  // 1: the library supports the image's SRL
    char api_version[32];
    uint8_t driver_flag;  // 0 not compatible, 1 compatible, 2 image newer than the driver
    char driver_version[128];
    uint8_t firmware_flag;  // always 1
    char current_firmware[32];
    char new_firmware[16];  // not terminated inside the field
    uint8_t reserved211;
    uint8_t reserved212[15];
};
static_assert(sizeof(ApiFirmwareCompat) == 227);
static_assert(offsetof(ApiFirmwareCompat, driver_flag) == 33);
static_assert(offsetof(ApiFirmwareCompat, driver_version) == 34);
static_assert(offsetof(ApiFirmwareCompat, firmware_flag) == 162);
static_assert(offsetof(ApiFirmwareCompat, current_firmware) == 163);
static_assert(offsetof(ApiFirmwareCompat, new_firmware) == 195);

constexpr uint32_t kFirmwareMagic = 0xBADDECAF;
constexpr uint32_t kFirmwareHeaderSize = sizeof(FirmwareImageHeader);
constexpr uint32_t kFirmwareChunkSize = 8192;
constexpr uint8_t kOpDownloadFirmware = 0x56;
// Firmware SRLs this library supports, and the SRL from which an image needs
// a PCI Express controller.
constexpr uint16_t kApiSrlLowest = 24, kApiSrlHighest = 29;
constexpr uint16_t kSrlNeedsPciExpress = 36;
// Controller error codes of a download.
constexpr int32_t kCtlNextImageBuffer = 0x231;
constexpr int32_t kCtlImageChecksum = 0x234;

int32_t fw_read_image_header(const char* file_name, FirmwareImageHeader* header);
int32_t fw_check_image_size(const char* file_name, const FirmwareImageHeader* header);
int32_t fw_check_magic(const FirmwareImageHeader* header);
int32_t fw_check_architecture(ApiHandle controller, const FirmwareImageHeader* header);
int32_t fw_build_compat_record(ApiHandle controller, const FirmwareImageHeader* header,
                               int32_t image_size, ApiFirmwareCompat* record);
int32_t fw_image_check_report(ApiHandle controller, const FirmwareImageHeader* header);

int32_t fw_download_pass(ApiHandle controller, const uint8_t* image, uint32_t size);
int32_t fw_download_image(ApiHandle controller, const uint8_t* image, uint32_t size);

}  // namespace vk
