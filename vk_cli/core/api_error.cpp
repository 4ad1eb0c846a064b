#include "vk_cli/core/api_error.h"

#include "vk_cli/access/errors/error_record.h"

VK_Exception lastApiError() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return VK_Exception(record.text);
}

void throwLastApiError() {
    throw lastApiError();
}

int32_t lastApiCode() {
    vk::ApiErrorRecord record;
    vk::api_get_last_error(&record);
    return record.api_code;
}
