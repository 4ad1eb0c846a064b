// What the test tools print when the library fails: the last error's text.
#pragma once

#include <cstdio>

#include "vk_cli/access/errors/error_record.h"

namespace vktool {

inline int printLastError() {
    vk::ApiErrorRecord r;
    vk::api_get_last_error(&r);
    std::printf("%s\n", r.text);
    return 1;
}

}  // namespace vktool
