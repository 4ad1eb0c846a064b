// Firmware image check and download.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/firmware/firmware_image.h"

namespace vk {

// Reads the file's header and checks the image size before building the compatibility record; the
// third argument is ignored.
int32_t api_check_firmware_image(ApiHandle controller, const char* file_name, int32_t unused,
                                 ApiFirmwareCompat* out);
int32_t api_check_firmware_header(ApiHandle controller, const FirmwareImageHeader* header,
                                  int32_t image_size, int32_t unused, ApiFirmwareCompat* out);
// A negative size is refused with an API error before either back end is reached.
int32_t api_download_firmware_image(ApiHandle controller, const void* image, int32_t size);
int32_t api_download_firmware_file(ApiHandle controller, const char* file_name);
// Tarsis controllers get 0 without any check.
int32_t api_report_firmware_image(ApiHandle controller, const FirmwareImageHeader* header,
                                  int32_t unused);

}  // namespace vk
