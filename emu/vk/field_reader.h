// Small readers for scenario fields, shared by the feature files (events,
// battery, schedules, ports, OS devices). Failures throw ScenarioError with
// the field's path.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "emu/common/field_reads.h"
#include "emu/common/json_fields.h"
#include "emu/vk/scenario.h"

namespace vkemu::fields {

[[noreturn]] inline void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

inline std::string at(const std::string& where, const char* key) {
    return where + "." + key;
}
inline std::string at(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// The member, or null when it is absent. A JSON null is absent too, but
// while the load reads the scenario (emucommon::NullIsNoValue) it is given:
// each reader then refuses it as no value of its kind.
inline const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || (it->is_null() && !emucommon::nullIsNoValue())) return nullptr;
    return &*it;
}

// An integer written as a JSON number or as a text ("0x300", "768"); false
// for anything else. Every family reads its numbers so.
inline bool toInt(const Json& v, int64_t& out) {
    return emucommon::wholeNumber(v, out);
}

// An integer (as toInt reads it) within lo..hi.
inline int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    int64_t n = 0;
    const std::string problem = emucommon::numberProblem(v, lo, hi, n);
    if (!problem.empty()) fail(where, problem);
    return n;
}

inline int64_t integer(const Json& obj, const char* key, const std::string& where, int64_t def,
                       int64_t lo, int64_t hi) {
    const Json* v = member(obj, key);
    return v ? integer(*v, at(where, key), lo, hi) : def;
}

inline std::optional<int64_t> optInteger(const Json& obj, const char* key, const std::string& where,
                                         int64_t lo, int64_t hi) {
    const Json* v = member(obj, key);
    if (!v) return std::nullopt;
    return integer(*v, at(where, key), lo, hi);
}

inline std::string text(const Json& obj, const char* key, const std::string& where,
                        const std::string& def = {}) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_string()) fail(at(where, key), "expected a text");
    return v->get<std::string>();
}

inline bool flag(const Json& obj, const char* key, const std::string& where, bool def) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(at(where, key), "expected true or false");
    return v->get<bool>();
}

inline const Json& objectOrEmpty(const Json& parent, const char* key, const std::string& where) {
    static const Json empty = Json::object();
    const Json* v = member(parent, key);
    if (!v) return empty;
    if (!v->is_object()) fail(at(where, key), "expected an object");
    return *v;
}

inline const Json& arrayOrEmpty(const Json& parent, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = member(parent, key);
    if (!v) return empty;
    if (!v->is_array()) fail(at(where, key), "expected an array");
    return *v;
}

inline std::string hexName(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a hex text; spaces, ':' and '-' between digits are allowed.
inline std::string hexBytes(const std::string& hex, const std::string& where) {
    std::string out;
    int hi = -1;
    for (char c : hex) {
        if (c == ' ' || c == ':' || c == '-') continue;
        int d = hexDigit(c);
        if (d < 0) fail(where, "bad hex digit");
        if (hi < 0) {
            hi = d;
        } else {
            out.push_back(static_cast<char>(hi * 16 + d));
            hi = -1;
        }
    }
    if (hi >= 0) fail(where, "odd number of hex digits");
    return out;
}

// Texts that come from the host or a device hold whatever bytes were sent.
// One that is a UTF-8 text stays a JSON text; any other is kept as
// {"hex": "..."}, so that the scenario file carries it byte for byte.
inline Json bytesJson(const std::string& bytes) {
    try {
        (void)Json(bytes).dump();  // the writer's own test of UTF-8
        return bytes;
    } catch (const Json::type_error&) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return Json{{"hex", hex}};
    }
}

// A text field written as a JSON text or as {"hex": "..."}.
inline std::string bytesField(const Json& obj, const char* key, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_object() && v->size() == 1 && v->contains("hex") && (*v)["hex"].is_string())
        return hexBytes((*v)["hex"].get<std::string>(), at(at(where, key), "hex"));
    fail(at(where, key), "expected a text or {\"hex\": ...}");
}

// A value given by name (from `names`, index = value) or by number.
template <size_t N>
uint8_t named(const Json& obj, const char* key, const std::string& where, uint8_t def,
              const char* const (&names)[N], int64_t hi) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (v->is_string())
        for (size_t i = 0; i < N; ++i)
            if (v->get_ref<const std::string&>() == names[i]) return static_cast<uint8_t>(i);
    if (v->is_string() && !v->get_ref<const std::string&>().empty() &&
        !(v->get_ref<const std::string&>()[0] >= '0' &&
          v->get_ref<const std::string&>()[0] <= '9')) {
        std::string list;
        for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        fail(at(where, key), "expected a number or one of " + list);
    }
    return static_cast<uint8_t>(integer(*v, at(where, key), 0, hi));
}

}  // namespace vkemu::fields
