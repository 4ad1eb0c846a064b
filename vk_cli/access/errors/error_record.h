// The process-wide last-error record and its rendering.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/errors/api_errors.h"

namespace vk {

// Layers recorded in ApiErrorRecord::flags.
enum : uint32_t {
    kErrApi = 0x1,
    kErrOs = 0x2,
    kErrDriver = 0x4,
    kErrController = 0x8,
    kErrTarsis = 0x10000,
    kErrCorvane = 0x20000,
};

// Message classes of the layers.
enum : uint32_t {
    kClassCorvaneController = 3,
    kClassEvent = 4,
    kClassCorvaneDriver = 6,
    kClassOs = 9,
    kClassApi = 11,
    kClassTarsisController = 14,
    kClassTarsisEvent = 15,
    kClassTarsisDriver = 17,
};

struct ApiErrorRecord {
    uint32_t flags;
    int32_t api_code;
    int32_t os_errno;
    int32_t driver_code;
    int32_t controller_code;
    char detail[128];
    uint32_t text_length;
    char text[1024];
};
static_assert(sizeof(ApiErrorRecord) == 1176);
static_assert(offsetof(ApiErrorRecord, detail) == 20);
static_assert(offsetof(ApiErrorRecord, text_length) == 148);
static_assert(offsetof(ApiErrorRecord, text) == 152);

void err_clear();
void err_set(uint32_t flags, int32_t api_code, int32_t os_errno, int32_t driver_code,
             int32_t controller_code, const char* detail, const char* text);
void err_copy_last(ApiErrorRecord* out, const char* directory, uint8_t language);
void err_reformat(ApiErrorRecord* out, const char* directory, int32_t language);
int32_t err_get_api_code();
// Principal (class, code) of a record: code in the low word, class in the high.
int64_t err_get_message_id(ApiErrorRecord record);
// The live record (read-only view for the library's own use).
const ApiErrorRecord& err_record();
// Puts back a record saved from err_record(), so that a later failure can
// report an earlier one.
void err_restore(const ApiErrorRecord& saved);

// Records one API error after clearing the record; returns -1 for convenience.
int32_t err_api(int32_t api_code);
// For a 1/0/-1 answer to "is it there": 0 when it is; else -1, with API
// error `absent_code` when it is not there, or the read's own failure.
int32_t err_api_if_absent(int32_t there, int32_t absent_code);

int32_t api_get_last_error(ApiErrorRecord* out);
int32_t api_get_last_error_localized(ApiErrorRecord* out, uint8_t language, const char* directory);
const char* api_get_version();
const char* api_get_legal_notice();

}  // namespace vk
