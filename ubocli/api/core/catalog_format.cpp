/*
 * Formats one catalog message's text with the caller's arguments, stores the result under the
 * template id, and supplies errno texts for such failures.
 */
#include "ubocli/api/core/catalog_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ubocli/api/core/msg_catalog.h"

namespace ubo {

namespace {
constexpr uint32_t kFormatBuffer = 320;
}

int32_t FormatCatalogMessage(uint32_t formatId, uint32_t templateId, ...) {
    char format[kFormatBuffer];
    char templ[kFormatBuffer];
    uint32_t fsize = sizeof format, tsize = sizeof templ;
    // Either lookup failing returns 0 before any argument is read.
    if (MsgGetText(format, fsize, formatId) != kMsgOk) return 0;
    if (MsgGetText(templ, tsize, templateId) != kMsgOk) return 0;
    char text[kFormatBuffer] = {};
    va_list args;
    va_start(args, templateId);
    // Output longer than 319 characters is cut to fit the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    uint32_t size = sizeof text;
    return MsgSetText(text, size, templateId);
}

const char* errnoText(int err) {
    if (err == 0) return "";
    thread_local char buf[128];
    return strerror_r(err, buf, sizeof buf);  // the GNU form: may return a static text
}

}  // namespace ubo
