// The error of a failed access-library call, as the command objects raise
// it: the message text of the library's last-error record.
#pragma once

#include <cstdint>

#include "vk_cli/core/vk_exception.h"

VK_Exception lastApiError();
[[noreturn]] void throwLastApiError();
// The API error code of the library's last-error record.
int32_t lastApiCode();
