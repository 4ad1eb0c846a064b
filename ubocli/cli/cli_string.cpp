/*
 * Implements the interpreter's heap string. Every change builds a new buffer of exactly length
 * plus one bytes, copies the text in, terminates it and only then frees the old buffer, so `size_`
 * stays length plus one and a source inside the own buffer survives. Constructors start from the
 * one-byte empty buffer and then assign. The clamping assigners reduce each request to a pointer
 * and a count for `Replace`. A failed allocation throws `std::bad_alloc`.
 */
#include "ubocli/cli/cli_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ubo {

namespace {

// Turns a failed `malloc` into `std::bad_alloc`, so no caller ever holds a null buffer.
char* AllocateText(int size) {
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) throw std::bad_alloc();
    return buffer;
}

// A null text counts as empty, so `Assign(nullptr)` leaves "" rather than failing in `strlen`.
int TextLength(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

}  // namespace

CCliString::CCliString() : buffer_(AllocateText(1)), size_(1) {
    buffer_[0] = '\0';
}

// Delegates first so `buffer_` is a valid allocation before `Assign` frees it.
CCliString::CCliString(const char* text) : CCliString() {
    Assign(text);
}

CCliString::CCliString(const CCliString& other) : CCliString() {
    Replace(other.buffer_, other.Length());
}

CCliString::~CCliString() {
    std::free(buffer_);
}

CCliString& CCliString::operator=(const CCliString& other) {
    if (this != &other) Replace(other.buffer_, other.Length());
    return *this;
}

CCliString& CCliString::operator=(const char* text) {
    Assign(text);
    return *this;
}

void CCliString::Replace(const char* text, int n) {
    // A fresh buffer first: the source may be part of the old one.
    char* fresh = AllocateText(n + 1);
    if (n > 0) std::memcpy(fresh, text, static_cast<size_t>(n));
    fresh[n] = '\0';
    std::free(buffer_);
    buffer_ = fresh;
    size_ = n + 1;
    CliAssert(static_cast<int>(std::strlen(buffer_)) == Length());
}

void CCliString::Assign(const char* text) {
    Replace(text, TextLength(text));
}

// Example: `AssignFrom("disk", 2)` gives "sk". An offset of 4 or more gives "", and a negative
// offset starts at 0.
void CCliString::AssignFrom(const char* text, int offset) {
    const int length = TextLength(text);
    if (offset < 0) offset = 0;
    if (offset >= length) {
        Replace(text, 0);
        return;
    }
    Replace(text + offset, length - offset);
}

// Example: `AssignRange("abcdef", -3, 99)` clamps to 0 and 6 and copies all six characters. Start
// 4 with end 2 gives "".
void CCliString::AssignRange(const char* text, int start, int end) {
    const int length = TextLength(text);
    if (start < 0) start = 0;
    if (end > length) end = length;
    if (start >= end) {
        Replace(text, 0);
        return;
    }
    Replace(text + start, end - start);
}

void CCliString::AssignN(const char* text, int n) {
    AssignRange(text, 0, n);
}

void CCliString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// `vsnprintf` cuts an over-long result at the buffer. A negative return (an encoding error) yields
// an empty string.
void CCliString::FormatV(const char* format, va_list args) {
    char text[kFormatBufferSize];
    // Bounded: a longer result is cut rather than written past the buffer.
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
    Assign(text);
}

// Null or empty text changes nothing and keeps the current buffer. Otherwise the old and added
// texts are copied into one exact-size buffer.
void CCliString::Append(const char* text) {
    const int added = TextLength(text);
    if (added == 0) return;
    const int length = Length();
    char* fresh = AllocateText(length + added + 1);
    std::memcpy(fresh, buffer_, static_cast<size_t>(length));
    std::memcpy(fresh + length, text, static_cast<size_t>(added));
    fresh[length + added] = '\0';
    std::free(buffer_);
    buffer_ = fresh;
    size_ = length + added + 1;
}

void CCliString::AppendChar(char c) {
    if (c == '\0') return;  // a terminator would break the length invariant
    const char text[2] = {c, '\0'};
    Append(text);
}

// Shrinks in place without reallocating: the terminator moves back and `size_` follows it, while
// the allocation keeps its old room.
void CCliString::TrimRight() {
    int length = Length();
    while (length > 0 && std::strchr(" \t\r\n", buffer_[length - 1]) != nullptr) --length;
    buffer_[length] = '\0';
    size_ = length + 1;
}

// Example: for "  ab" from position 0, stops at 2 and answers true. For "  " it stops at 2 and
// answers false.
bool CCliString::SkipBlanks(int& position) const {
    if (position < 0) position = 0;
    while (position < Length() && (buffer_[position] == ' ' || buffer_[position] == '\t')) {
        ++position;
    }
    return position < Length();
}

// A null argument compares as the empty string.
bool CCliString::Equals(const char* text) const {
    return std::strcmp(buffer_, text == nullptr ? "" : text) == 0;
}

}  // namespace ubo
