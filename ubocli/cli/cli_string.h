// The interpreter's own string: the command line, prompts, context names and
// the intermediate texts of the line engine and the typed parameters live in
// it. A heap text that is always terminated; an empty string owns a one-byte
// buffer holding the terminator.
#pragma once

#include <cstdarg>

namespace ubo {

// States an invariant of the interpreter's code: answers the condition and
// does nothing else (a violated invariant is not reported).
inline bool CliAssert(bool condition) {
    return condition;
}

class CCliString {
  public:
    // Room of the buffer `Format` writes into; longer results are cut.
    static constexpr int kFormatBufferSize = 800;

    CCliString();
    CCliString(const char* text);  // NOLINT: converting on purpose, like the texts it holds
    CCliString(const CCliString& other);
    ~CCliString();

    CCliString& operator=(const CCliString& other);
    CCliString& operator=(const char* text);

    // Replaces the text; `text` may point into this string's own buffer.
    void Assign(const char* text);
    // The text from `offset` on (empty when the offset lies past the end).
    void AssignFrom(const char* text, int offset);
    // The characters from `start` up to, not including, `end`; both are
    // clamped to the text, and an empty range gives an empty string.
    void AssignRange(const char* text, int start, int end);
    // The first n characters (all of them when the text is shorter).
    void AssignN(const char* text, int n);
    // Formats into an 800-byte buffer (cut to 799 characters), then replaces.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    void Append(const char* text);
    void AppendChar(char c);
    // Removes trailing blanks, tabs, carriage returns and line feeds.
    void TrimRight();
    // Advances `position` over blanks and tabs: false when it reaches the end
    // of the text, true when it stops on another character.
    bool SkipBlanks(int& position) const;

    int Length() const { return size_ - 1; }
    const char* CStr() const { return buffer_; }
    char* GetBuffer() { return buffer_; }
    bool Equals(const char* text) const;

  private:
    // Replaces the text with the n characters at `text` (which may lie in
    // the own buffer).
    void Replace(const char* text, int n);

    char* buffer_;
    int size_;  // length + 1
};

}  // namespace ubo
