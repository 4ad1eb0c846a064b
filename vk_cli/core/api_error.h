// The error of a failed access-library call, as the command objects raise
// it: the message text of the library's last-error record.
#pragma once

#include "vk_cli/core/vk_exception.h"

VK_Exception lastApiError();
[[noreturn]] void throwLastApiError();
