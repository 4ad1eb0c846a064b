// Readers for scenario fields: numbers written as JSON numbers or as texts
// ("0x1F", "31"), texts, octal modes and errno names. Failures throw
// ScenarioError with the field's path. Shared by every emulated family.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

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

// A whole number written as a JSON number or as a text ("0x1F", "31", "017"
// octal): the one reading of a number field in every family's scenario.
// False for anything else: a fraction, a word ("soon"), true, an empty text.
bool wholeNumberText(const std::string& s, int64_t& out);
template <class J>
bool wholeNumber(const J& v, int64_t& out) {
    if (v.is_number_integer()) {
        out = v.is_number_unsigned() ? static_cast<int64_t>(v.template get<uint64_t>())
                                     : v.template get<int64_t>();
        return true;
    }
    return v.is_string() && wholeNumberText(v.template get_ref<const std::string&>(), out);
}

// A whole number (as wholeNumber reads it) within lo..hi.
int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi);
int64_t integer(const Json& obj, const char* key, const std::string& where, int64_t def, int64_t lo,
                int64_t hi);
std::string text(const Json& obj, const char* key, const std::string& where,
                 const std::string& def = {});
bool flag(const Json& obj, const char* key, const std::string& where, bool def);
// A file mode: an octal text ("0600") or a number.
uint32_t mode(const Json& obj, const char* key, const std::string& where, uint32_t def);
// An errno: a number or a name ("EIO", "EACCES", ...).
int errnoValue(const Json& v, const std::string& where);
int errnoField(const Json& obj, const char* key, const std::string& where, int def);

}  // namespace emucommon
