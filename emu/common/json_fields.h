// Readers for scenario fields: numbers written as JSON numbers or as texts
// ("0x1F", "31"), texts, octal modes and errno names. Failures throw
// ScenarioError with the field's path. Shared by every emulated family.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace emucommon {

using Json = nlohmann::ordered_json;

// A scenario that cannot be used: "<field path>: <problem>".
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what);

inline std::string at(const std::string& where, const char* key) {
    return where + "." + key;
}
inline std::string at(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// The member, or null when it is absent or JSON null.
const Json* member(const Json& obj, const char* key);
// The member as an object / array; an empty one when absent.
const Json& objectOrEmpty(const Json& obj, const char* key, const std::string& where);
const Json& arrayOrEmpty(const Json& obj, const char* key, const std::string& where);

// A whole number written as a JSON number or as a text: decimal ("31",
// "017" is 17) or hexadecimal after "0x" ("0x1F"), with an optional sign;
// white space around the text is passed over. The one reading of a number
// field in every family's scenario. False for anything else: a fraction, a
// word ("soon"), true, an empty text, and a value beyond 64 bits (which
// tooLarge tells apart).
bool wholeNumberText(const std::string& s, int64_t& out);
// A text that wholeNumberText would read but for its size.
bool tooLargeText(const std::string& s);
template <class J>
bool wholeNumber(const J& v, int64_t& out) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.template get<int64_t>();
        return true;
    }
    return v.is_string() && wholeNumberText(v.template get_ref<const std::string&>(), out);
}
// A JSON number beyond 64 bits written without a fraction or exponent is
// read as a floating-point number: whether one is a whole number beyond
// 64 bits, and its digits.
bool wholeBeyond64(double d);
std::string digitsOf(double d);

// A number of the scenario that no field can hold and whose floating-point
// reading would not say what was written (a whole number beyond 64 bits,
// 1e400 beyond the range of a double): parseScenario keeps it as this
// binary value holding the number as written, so that a field refuses it
// quoting those digits and a write-back writes them as they were.
constexpr uint8_t kNumberAsWritten = 0x4E;
template <class J>
bool numberAsWritten(const J& v, std::string* digits = nullptr) {
    if (!v.is_binary() || !v.get_binary().has_subtype() ||
        v.get_binary().subtype() != kNumberAsWritten)
        return false;
    if (digits) digits->assign(v.get_binary().begin(), v.get_binary().end());
    return true;
}
// A whole number too large for 64 bits, as a JSON number or as a text.
template <class J>
bool tooLarge(const J& v) {
    if (numberAsWritten(v)) return true;
    if (v.is_number_unsigned())
        return v.template get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
    if (v.is_number_float()) return wholeBeyond64(v.template get<double>());
    return v.is_string() && tooLargeText(v.template get_ref<const std::string&>());
}
// A value quoted in a problem: a text or a number as written (a number the
// JSON reader took as a floating-point one, by its digits).
template <class J>
std::string quoted(const J& v) {
    if (v.is_string()) return v.template get<std::string>();
    if (std::string digits; numberAsWritten(v, &digits)) return digits;
    return v.is_number_float() ? digitsOf(v.template get<double>()) : v.dump();
}
// What is wrong with a number field's value against lo..hi ("expected an
// integer", "value 300 outside 0..255", the value quoted as written), or
// nothing when it is a whole number within them (then in `out`).
template <class J>
std::string numberProblem(const J& v, int64_t lo, int64_t hi, int64_t& out) {
    auto range = [&] { return " outside " + std::to_string(lo) + ".." + std::to_string(hi); };
    if (tooLarge(v)) return "value " + quoted(v) + range();
    if (!wholeNumber(v, out)) return "expected an integer";
    if (out < lo || out > hi) return "value " + std::to_string(out) + range();
    return {};
}

// The whole number at obj[key], or `def` when it is absent, null or no whole
// number: how a request reads a field the load has checked already (with
// integer), so that a number written as text means what it says there too.
template <class J>
int64_t numberOr(const J& obj, const char* key, int64_t def) {
    if (!obj.is_object()) return def;
    auto it = obj.find(key);
    int64_t n = 0;
    return it != obj.end() && wholeNumber(*it, n) ? n : def;
}

// A number field and the values it holds: a row of a section's table.
struct NumberField {
    const char* key;
    int64_t lo, hi;
};
// Each field of the table that the object gives (as integer() reads it);
// what is no object holds none.
void checkNumbers(const Json& obj, const std::string& where, std::span<const NumberField> fields);
void checkNumbers(const Json& obj, const std::string& where,
                  std::initializer_list<NumberField> fields);

// A whole number (as wholeNumber reads it) within lo..hi.
int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi);
int64_t integer(const Json& obj, const char* key, const std::string& where, int64_t def, int64_t lo,
                int64_t hi);
// A 64-bit word (a host id, a serial number): a whole number from INT64_MIN
// to UINT64_MAX, as JSON number or text; those above INT64_MAX are taken as
// the word's bits, the negative ones as their two's complement.
uint64_t word64(const Json& v, const std::string& where);
std::string text(const Json& obj, const char* key, const std::string& where,
                 const std::string& def = {});
// A text that holds no NUL: the fixed fields a reply copies it into would
// end it there, so what the author wrote would not be what is read.
std::string textWithoutNul(const Json& obj, const char* key, const std::string& where,
                           const std::string& def = {});
// A text of hexadecimal digit pairs (bytes written out).
std::string hexText(const Json& obj, const char* key, const std::string& where);
bool flag(const Json& obj, const char* key, const std::string& where, bool def);
// A file mode: an octal text ("0600") or a number.
uint32_t mode(const Json& obj, const char* key, const std::string& where, uint32_t def);
// An errno: a number or a name ("EIO", "EACCES", ...).
int errnoValue(const Json& v, const std::string& where);
int errnoField(const Json& obj, const char* key, const std::string& where, int def);

}  // namespace emucommon
