// The library's last error as the test tools print it: "error: " and its text.
#pragma once

#include <cstdio>

#include "vk_cli/access/errors/error_record.h"

namespace vktool {

inline int printLastError() {
    vk::ApiErrorRecord r;
    vk::api_get_last_error(&r);
    std::printf("error: %s\n", r.text);
    return 1;
}

}  // namespace vktool
