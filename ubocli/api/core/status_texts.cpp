/*
 * Maps each status to its catalog message by a linear search of the status table, and reads or
 * replaces that message's text through the catalog. The wide setter first narrows its text in the
 * current locale.
 */
#include "ubocli/api/core/status_texts.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "ubocli/api/core/msg_catalog.h"

namespace ubo {

namespace {

const ORV_STATUS_TEXT_ENTRY* rowOf(ORV_STATUS status) {
    // The first matching row wins, so for a status with two rows the second row is never used.
    for (const ORV_STATUS_TEXT_ENTRY& row : statusTextTable())
        if (row.status == status) return &row;
    return nullptr;
}

}  // namespace

int32_t OrvGetErrorTextA(ORV_STATUS status, char* text) {
    uint32_t size = kErrorTextSize;
    if (const ORV_STATUS_TEXT_ENTRY* row = rowOf(status))
        return MsgGetText(text, size, static_cast<uint32_t>(row->messageId)) == kMsgOk ? 1 : 0;
    // An unknown status still fills `text` with the untranslatable message, yet the call reports
    // 0.
    MsgGetText(text, size, kMsgUntranslatable);
    return 0;
}

int32_t OrvSetErrorTextA(ORV_STATUS status, const char* text) {
    const ORV_STATUS_TEXT_ENTRY* row = rowOf(status);
    if (!row) return 0;
    uint32_t size = kErrorTextSize;
    return MsgSetText(text, size, static_cast<uint32_t>(row->messageId)) == kMsgOk ? 1 : 0;
}

int32_t OrvSetErrorTextW(ORV_STATUS status, const wchar_t* text) {
    // Converted character by character into 319 bytes at most; a character
    // that the locale cannot convert ends the text.
    char narrow[kErrorTextSize] = {};
    size_t used = 0;
    std::mbstate_t state{};
    for (const wchar_t* p = text; p && *p; ++p) {
        char mb[MB_LEN_MAX];
        size_t n = std::wcrtomb(mb, *p, &state);
        // The bound keeps one byte for the terminator: with 318 bytes used, a 2-byte character
        // would reach 320, so it ends the text.
        if (n == static_cast<size_t>(-1) || used + n > kErrorTextSize - 1) break;
        std::memcpy(narrow + used, mb, n);
        used += n;
    }
    narrow[used] = '\0';
    return OrvSetErrorTextA(status, narrow);
}

}  // namespace ubo
