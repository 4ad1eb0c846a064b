#include "vk_cli/core/api_error.h"

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"

VK_Exception lastApiError() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return VK_Exception(record.text);
}

void throwLastApiError() {
    throw lastApiError();
}

bool readIfSupported(int32_t rc) {
    if (rc == 0) return true;
    if (lastApiCode() == vk::kApiNotSupported) return false;
    throwLastApiError();
}

namespace {
bool g_failedRead = false;
}

void noteFailedRead() {
    g_failedRead = true;
}

bool failedReadNoted() {
    return g_failedRead;
}

int32_t lastApiCode() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return record.api_code;
}
