// The library's wide strings: 32-bit characters ended by a 0 character, as
// the wide public routines take adapter and machine names. n counts
// characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ubo {

// Copy at most n units and stop after the terminator; answer the number of
// characters before the terminator, or n when none was met.
size_t WideFromNarrow(wchar_t* dst, const char* src, size_t n);  // bytes widened as signed
size_t NarrowFromWide(char* dst, const wchar_t* src, size_t n);  // the low byte of each
size_t WideStrLen(const wchar_t* s);
wchar_t* WideStrUpper(wchar_t* s);  // ASCII letters only
wchar_t* WideStrLower(wchar_t* s);
long WideStrToLong(const wchar_t* s);  // decimal, as strtol reads the low bytes
wchar_t* WideStrNCopy(wchar_t* dst, const wchar_t* src, size_t n);
wchar_t* WideStrCopy(wchar_t* dst, const wchar_t* src);
// 1, -1 or 0, comparing characters as signed 32-bit values.
int32_t WideStrNCompare(const wchar_t* a, const wchar_t* b, size_t n);
int32_t WideStrCompare(const wchar_t* a, const wchar_t* b);
wchar_t* WideStrCat(wchar_t* dst, const wchar_t* src);
// Appends while the destination index is below n, its whole capacity; the
// terminator only when it fits.
wchar_t* WideStrNCat(wchar_t* dst, const wchar_t* src, size_t n);

}  // namespace ubo
