// Texts that come from hardware (models, serial numbers, versions) reach the
// terminal: a faulty or hostile device must not send control sequences
// through them.
#pragma once

#include <cstring>
#include <string>

// The text up to its first NUL (at most size bytes), every byte outside
// printable ASCII shown as "?"; a text of several lines keeps its line
// breaks and tabs when asked.
inline std::string deviceText(const char* text, size_t size, bool keepLineBreaks = false) {
    std::string out;
    if (text == nullptr) return out;
    size_t length = strnlen(text, size);
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        const bool layout = keepLineBreaks && (c == '\n' || c == '\t');
        out += (c >= 0x20 && c < 0x7F) || layout ? static_cast<char>(c) : '?';
    }
    return out;
}

// Turns every CR LF into LF.
inline std::string withUnixLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}
