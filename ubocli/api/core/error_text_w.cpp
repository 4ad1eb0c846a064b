// The wide status-text routine: a public routine, and so in the API trace.
#include <cwchar>

#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/status_texts.h"

namespace ubo {

int32_t OrvGetErrorTextW(ORV_STATUS status, wchar_t* text) {
    CApiTrace trace("OrvGetErrorTextW");
    char narrow[kErrorTextSize] = {};
    int32_t result = OrvGetErrorTextA(status, narrow);
    // The catalog's texts are ASCII, which every locale converts one to one.
    std::mbstate_t state{};
    const char* src = narrow;
    size_t n = std::mbsrtowcs(text, &src, kErrorTextSize - 1, &state);
    if (n == static_cast<size_t>(-1)) n = 0;
    text[n] = L'\0';
    return result;
}

}  // namespace ubo
