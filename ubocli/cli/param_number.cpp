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

// One level of an expression up to and including its ")". Operators apply
// left to right with no precedence; 64-bit arithmetic wraps (`overflow`
// notes it, and the caller refuses the value), and a division by zero or of
// the smallest number by -1 (both trap in hardware) fails.
bool Evaluate(const char* s, int& i, int64_t& result, int depth, bool& overflow) {
    if (depth > 256) return false;  // bounds the recursion on "((((..."
    uint64_t acc = 0;
    char pending = 0;
    for (;;) {
        SkipBlanks(s, i);
        if (s[i] == '\0') return false;
        int64_t v = 0;
        if (s[i] == '(') {
            ++i;
            if (!Evaluate(s, i, v, depth + 1, overflow)) return false;
        } else if (!CParamInt::ScanNumber(s, i, v, &overflow)) {
            return false;
        }
        const int64_t a = static_cast<int64_t>(acc);
        int64_t r = 0;
        switch (pending) {
            case 0:
                acc = static_cast<uint64_t>(v);
                break;
            case '+':
                overflow = __builtin_add_overflow(a, v, &r) || overflow;
                acc = static_cast<uint64_t>(r);
                break;
            case '-':
                overflow = __builtin_sub_overflow(a, v, &r) || overflow;
                acc = static_cast<uint64_t>(r);
                break;
            case '*':
                overflow = __builtin_mul_overflow(a, v, &r) || overflow;
                acc = static_cast<uint64_t>(r);
                break;
            case '/': {
                if (v == 0 || (a == std::numeric_limits<int64_t>::min() && v == -1)) return false;
                acc = static_cast<uint64_t>(a / v);
                break;
            }
            default:
                return false;
        }
        SkipBlanks(s, i);
        if (s[i] == '\0') return false;
        pending = s[i++];
        if (pending == ')') {
            result = static_cast<int64_t>(acc);
            return true;
        }
    }
}

}  // namespace

bool CParamInt::ScanNumber(const char* s, int& i, int64_t& value, bool* overflow) {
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
    const uint64_t magnitude = acc[radix];
    value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    // A positive number up to 2^64 - 1 is its 64-bit pattern (identifiers
    // are written so, in hex); beyond 64 bits, or a negative one below the
    // smallest, it does not fit.
    const uint64_t smallest = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
    if (overflow != nullptr && (over[radix] || (negative && magnitude > smallest)))
        *overflow = true;
    i = p;
    return true;
}

bool CParamInt::ParseExpression(const char* text, int& pos, int64_t& value) {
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
    int64_t v = 0;
    bool wrapped = false;
    if (!Evaluate(extent.c_str(), i, v, 0, wrapped) || wrapped) return false;
    // The closing bracket that ended the top level must be the appended one.
    if (i != static_cast<int>(extent.size())) return false;
    value = v;
    pos += end;
    return true;
}

void CParamInt::FormatInteger(int64_t value, CCliString& out) {
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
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
    out.Format("%s%s ", value < 0 ? "-" : "", digits);
}

bool CParamInt::Parse(const CCliString& line, int& pos) {
    return ParseExpression(line.CStr(), pos, value_);
}

void CParamInt::FormatValue() {
    FormatInteger(value_, valueText_);
}

std::unique_ptr<CParamBase> CParamInt::Clone() const {
    return std::make_unique<CParamInt>(*this);
}

}  // namespace ubo
