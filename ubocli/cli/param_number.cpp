// Integer parameters: the expression extent and evaluator, the number
// scanner with its radix suffixes and multipliers, and the grouped text.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ubocli/cli/params.h"

namespace ubo {
namespace {

constexpr int kRadixes[] = {2, 8, 10, 16};  // one accumulator each
constexpr int kRadix2 = 0, kRadix8 = 1, kRadix10 = 2, kRadix16 = 3;

bool IsOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

void SkipBlanks(const char* s, int& i) {
    while (s[i] == ' ' || s[i] == '\t') ++i;
}

// The value of a digit character, or -1.
int DigitValue(char c, bool& hexLetter) {
    hexLetter = false;
    if (c >= '0' && c <= '9') return c - '0';
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) {
        hexLetter = true;
        return FoldCase(c) - 'a' + 10;
    }
    return -1;
}

int MultiplierShift(char c) {
    switch (FoldCase(c)) {
        case 'k':
            return 10;
        case 'm':
            return 20;
        case 'g':
            return 30;
        case 't':
            return 40;
        default:
            return 0;
    }
}

// Exact values: every number and every step of an expression is held
// without wrapping, so a value that reaches the parameter is the one the
// expression means. A step whose magnitude needs more than 64 bits fails.
using Exact = __int128;
constexpr Exact kMostMagnitude = static_cast<Exact>(std::numeric_limits<uint64_t>::max());

bool WithinBound(Exact v) {
    return v <= kMostMagnitude && v >= -kMostMagnitude;
}

uint64_t Magnitude(Exact v) {
    return static_cast<uint64_t>(v < 0 ? -v : v);
}

// One number at `s + i`, exactly; `wide` is set when its magnitude needs
// more than 64 bits (the value is then meaningless).
bool ScanExact(const char* s, int& i, Exact& value, bool& wide) {
    int p = i;
    if (!(s[p] >= '0' && s[p] <= '9') && s[p] != '-') return false;
    bool negative = false;
    if (s[p] == '-') {
        negative = true;
        ++p;
        if (IsValueDelimiter(s[p])) return false;
    }
    int radix = kRadix10;
    bool hexPrefix = false;
    if (s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        p += 2;
        radix = kRadix16;
        hexPrefix = true;
        if (IsValueDelimiter(s[p])) return false;
    }
    uint64_t acc[4] = {0, 0, 0, 0};
    bool over[4] = {false, false, false, false};
    bool digits = false, hexLetters = false, suffix = false, multiplier = false;
    for (; !IsValueDelimiter(s[p]); ++p) {
        const char c = s[p];
        bool letter = false;
        const int d = DigitValue(c, letter);
        if (d >= 0) {
            if (suffix || multiplier) return false;
            for (int r = 0; r < 4; ++r) {
                uint64_t scaled = 0;
                const bool o =
                    __builtin_mul_overflow(acc[r], static_cast<uint64_t>(kRadixes[r]), &scaled) ||
                    __builtin_add_overflow(scaled, static_cast<uint64_t>(d), &acc[r]);
                over[r] = over[r] || o;
            }
            digits = true;
            hexLetters = hexLetters || letter;
            continue;
        }
        const char f = FoldCase(c);
        if (f == 'h' || f == 'o' || f == 'z') {
            if (suffix || multiplier) return false;
            if (hexPrefix && f != 'h') return false;
            radix = f == 'h' ? kRadix16 : f == 'o' ? kRadix8 : kRadix2;
            suffix = true;
            continue;
        }
        const int shift = MultiplierShift(c);
        if (shift == 0 || multiplier) return false;
        for (int r = 0; r < 4; ++r) {
            over[r] = over[r] || (acc[r] >> (64 - shift)) != 0;
            acc[r] <<= shift;
        }
        multiplier = true;
    }
    // A sign, prefix or suffix without a digit is no number: reading it as 0
    // would act on a value nobody typed.
    if (!digits) return false;
    if (hexLetters && radix != kRadix16) return false;
    const Exact magnitude = static_cast<Exact>(acc[radix]);
    value = negative ? -magnitude : magnitude;
    wide = wide || over[radix];
    i = p;
    return true;
}

// One level of an expression up to and including its ")". Operators apply
// left to right with no precedence, on exact values; a step beyond 64 bits
// of magnitude (`wide` notes it, and the caller refuses the value) and a
// division by zero fail.
bool Evaluate(const char* s, int& i, Exact& result, int depth, bool& wide) {
    if (depth > 256) return false;  // bounds the recursion on "((((..."
    Exact acc = 0;
    char pending = 0;
    for (;;) {
        SkipBlanks(s, i);
        if (s[i] == '\0') return false;
        Exact v = 0;
        if (s[i] == '(') {
            ++i;
            if (!Evaluate(s, i, v, depth + 1, wide)) return false;
        } else if (!ScanExact(s, i, v, wide)) {
            return false;
        }
        if (wide) return false;
        switch (pending) {
            case 0:
                acc = v;
                break;
            case '+':
                acc += v;
                break;
            case '-':
                acc -= v;
                break;
            case '*': {
                // Both magnitudes fit in 64 bits: a product past the bound is
                // found before it is formed.
                const uint64_t a = Magnitude(acc), b = Magnitude(v);
                if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
                    wide = true;
                    return false;
                }
                // In 64 bits (it fits): no 128-bit multiplication to check.
                const Exact product = static_cast<Exact>(a * b);
                acc = (acc < 0) != (v < 0) ? -product : product;
                break;
            }
            case '/': {
                if (v == 0) return false;
                const Exact q = static_cast<Exact>(Magnitude(acc) / Magnitude(v));
                acc = (acc < 0) != (v < 0) ? -q : q;  // truncates toward zero
                break;
            }
            default:
                return false;
        }
        if (!WithinBound(acc)) {
            wide = true;
            return false;
        }
        SkipBlanks(s, i);
        if (s[i] == '\0') return false;
        pending = s[i++];
        if (pending == ')') {
            result = acc;
            return true;
        }
    }
}

}  // namespace

bool CParamInt::ScanNumber(const char* s, int& i, int64_t& value, bool* overflow) {
    Exact v = 0;
    bool wide = false;
    if (!ScanExact(s, i, v, wide)) return false;
    value = static_cast<int64_t>(static_cast<uint64_t>(v));
    if (overflow != nullptr && (wide || v < std::numeric_limits<int64_t>::min())) *overflow = true;
    return true;
}

bool CParamInt::ParseExpression(const char* text, int& pos, int64_t& value, bool* pattern) {
    // The extent: at the outer level a value delimiter other than an
    // operator ends it; inside brackets everything belongs to it.
    const char* s = text + pos;
    int end = 0, depth = 0;
    while (s[end] != '\0') {
        const char c = s[end];
        if (c == '(') {
            ++depth;
        } else if (depth == 0 && IsValueDelimiter(c) && !IsOperatorChar(c)) {
            break;
        } else if (c == ')') {
            --depth;
        }
        ++end;
    }
    if (depth != 0) return false;
    std::string extent(s, static_cast<size_t>(end));
    extent.push_back(')');
    int i = 0;
    Exact v = 0;
    bool wide = false;
    if (!Evaluate(extent.c_str(), i, v, 0, wide) || wide) return false;
    // The closing bracket that ended the top level must be the appended one.
    if (i != static_cast<int>(extent.size())) return false;
    bool asPattern = false;
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) {
        // Only a positive number standing alone, where the caller takes one,
        // keeps its 64-bit pattern (an identifier written in hex); anything
        // else past the signed range is a value no 64-bit parameter holds.
        int n = 0;
        Exact alone = 0;
        bool aloneWide = false;
        if (pattern == nullptr || v < 0 || !ScanExact(extent.c_str(), n, alone, aloneWide) ||
            n != end)
            return false;
        asPattern = true;
    }
    value = static_cast<int64_t>(static_cast<uint64_t>(v));
    if (pattern != nullptr) *pattern = asPattern;
    pos += end;
    return true;
}

namespace {

// The grouped text of a sign and a magnitude.
void FormatGrouped(bool negative, uint64_t magnitude, CCliString& out) {
    unsigned groups[7];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned>(magnitude % 1000);
        magnitude /= 1000;
    } while (magnitude != 0);
    char digits[40];
    int len = std::snprintf(digits, sizeof digits, "%u", groups[n - 1]);
    for (int g = n - 2; g >= 0; --g)
        len += std::snprintf(digits + len, sizeof digits - static_cast<size_t>(len), ",%03u",
                             groups[g]);
    out.Format("%s%s ", negative ? "-" : "", digits);
}

}  // namespace

void CParamInt::FormatInteger(int64_t value, CCliString& out) {
    FormatGrouped(value < 0,
                  value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), out);
}

bool CParamInt::Parse(const CCliString& line, int& pos) {
    bool pattern = false;
    if (!ParseExpression(line.CStr(), pos, value_, &pattern)) return false;
    pattern_ = pattern;
    return true;
}

void CParamInt::FormatValue() {
    // A number above the signed range is shown as typed, not as the
    // negative number its pattern would read as.
    if (pattern_)
        FormatGrouped(false, static_cast<uint64_t>(value_), valueText_);
    else
        FormatInteger(value_, valueText_);
}

std::unique_ptr<CParamBase> CParamInt::Clone() const {
    return std::make_unique<CParamInt>(*this);
}

}  // namespace ubo
