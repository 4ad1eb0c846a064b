/*
 * Wide-string helpers built on one copy loop that converts unit by unit and stops after the
 * terminator; the case changes touch only the ASCII letters.
 */
#include "ubocli/api/core/wide_string.h"

#include <cstdlib>
#include <string>

namespace ubo {

namespace {

template <class To, class From, class Convert>
size_t copyUnits(To* dst, const From* src, size_t n, Convert convert) {
    for (size_t i = 0; i < n; ++i) {
        dst[i] = convert(src[i]);
        if (src[i] == 0) return i;
    }
    return n;
}

}  // namespace

size_t WideFromNarrow(wchar_t* dst, const char* src, size_t n) {
    return copyUnits(dst, src, n,
                     [](char c) { return static_cast<wchar_t>(static_cast<signed char>(c)); });
}

size_t NarrowFromWide(char* dst, const wchar_t* src, size_t n) {
    return copyUnits(dst, src, n, [](wchar_t c) { return static_cast<char>(c & 0xFF); });
}

size_t WideStrLen(const wchar_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

wchar_t* WideStrUpper(wchar_t* s) {
    for (wchar_t* p = s; *p; ++p)
        if (*p >= L'a' && *p <= L'z') *p -= L'a' - L'A';
    return s;
}

wchar_t* WideStrLower(wchar_t* s) {
    for (wchar_t* p = s; *p; ++p)
        if (*p >= L'A' && *p <= L'Z') *p += L'a' - L'A';
    return s;
}

long WideStrToLong(const wchar_t* s) {
    std::string narrow;
    // Each unit is cut to its low byte before strtol parses it in base 10; a text with no digits
    // gives 0.
    for (const wchar_t* p = s; *p; ++p) narrow += static_cast<char>(*p & 0xFF);
    return std::strtol(narrow.c_str(), nullptr, 10);
}

wchar_t* WideStrNCopy(wchar_t* dst, const wchar_t* src, size_t n) {
    copyUnits(dst, src, n, [](wchar_t c) { return c; });
    return dst;
}

wchar_t* WideStrCopy(wchar_t* dst, const wchar_t* src) {
    return WideStrNCopy(dst, src, WideStrLen(src) + 1);
}

int32_t WideStrNCompare(const wchar_t* a, const wchar_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int32_t x = static_cast<int32_t>(a[i]), y = static_cast<int32_t>(b[i]);
        // Units compare as signed 32-bit values, and equal texts that end in a shared terminator
        // compare as 0.
        if (x != y) return x > y ? 1 : -1;
        if (x == 0) break;
    }
    return 0;
}

int32_t WideStrCompare(const wchar_t* a, const wchar_t* b) {
    return WideStrNCompare(a, b, static_cast<size_t>(-1));
}

wchar_t* WideStrCat(wchar_t* dst, const wchar_t* src) {
    WideStrCopy(dst + WideStrLen(dst), src);
    return dst;
}

wchar_t* WideStrNCat(wchar_t* dst, const wchar_t* src, size_t n) {
    size_t i = WideStrLen(dst);
    // `n` bounds the index in dst, not the count appended: with dst "ab", src "cde" and n 4, c and
    // d land at 2 and 3 and no terminator is written.
    for (const wchar_t* p = src; i < n; ++p, ++i) {
        dst[i] = *p;
        if (*p == 0) break;
    }
    return dst;
}

}  // namespace ubo
