#include "emu/common/json_fields.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace emucommon {

namespace {

struct ErrnoName {
    const char* name;
    int value;
};

constexpr ErrnoName kErrnoNames[] = {
    {"EPERM", EPERM},           {"ENOENT", ENOENT}, {"EINTR", EINTR},         {"EIO", EIO},
    {"ENXIO", ENXIO},           {"EBADF", EBADF},   {"EAGAIN", EAGAIN},       {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},         {"EFAULT", EFAULT}, {"EBUSY", EBUSY},         {"EEXIST", EEXIST},
    {"ENODEV", ENODEV},         {"EINVAL", EINVAL}, {"ENOSPC", ENOSPC},       {"ENOTTY", ENOTTY},
    {"EROFS", EROFS},           {"ENOSYS", ENOSYS}, {"ETIMEDOUT", ETIMEDOUT}, {"ELOOP", ELOOP},
    {"EOPNOTSUPP", EOPNOTSUPP},
};

}  // namespace

void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

const Json* member(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

const Json& objectOrEmpty(const Json& obj, const char* key, const std::string& where) {
    static const Json empty = Json::object();
    const Json* v = member(obj, key);
    if (!v) return empty;
    if (!v->is_object()) fail(at(where, key), "expected an object");
    return *v;
}

const Json& arrayOrEmpty(const Json& obj, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = member(obj, key);
    if (!v) return empty;
    if (!v->is_array()) fail(at(where, key), "expected an array");
    return *v;
}

namespace {

enum class TextNumber { Whole, TooLarge, Other };

TextNumber readText(const std::string& s, int64_t& out) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    const std::string t = s.substr(b, e - b);
    size_t digits = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    int base = 10;
    if (t.size() > digits + 1 && t[digits] == '0' &&
        (t[digits + 1] == 'x' || t[digits + 1] == 'X')) {
        base = 16;
        digits += 2;
    }
    // strtoll would pass over white space or a second sign here.
    if (digits >= t.size() || !std::isxdigit(static_cast<unsigned char>(t[digits])))
        return TextNumber::Other;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(t.c_str(), &end, base);
    if (*end != '\0') return TextNumber::Other;
    if (errno == ERANGE) return TextNumber::TooLarge;
    if (errno != 0) return TextNumber::Other;
    out = n;
    return TextNumber::Whole;
}

}  // namespace

bool wholeNumberText(const std::string& s, int64_t& out) {
    return readText(s, out) == TextNumber::Whole;
}

bool tooLargeText(const std::string& s) {
    int64_t n = 0;
    return readText(s, n) == TextNumber::TooLarge;
}

int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    int64_t n = 0;
    const std::string problem = numberProblem(v, lo, hi, n);
    if (!problem.empty()) fail(where, problem);
    return n;
}

uint64_t word64(const Json& v, const std::string& where) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    int64_t n = 0;
    if (wholeNumber(v, n)) return static_cast<uint64_t>(n);
    if (tooLarge(v)) {
        // Above INT64_MAX: read as the shared reader reads, unsigned.
        const std::string& s = v.get_ref<const std::string&>();
        size_t b = s.find_first_not_of(" \t\n\v\f\r");
        const std::string t = s.substr(b, s.find_last_not_of(" \t\n\v\f\r") + 1 - b);
        const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
        errno = 0;
        char* end = nullptr;
        const unsigned long long u = std::strtoull(t.c_str(), &end, hex ? 16 : 10);
        if (errno == 0 && *end == '\0' && t[0] != '-') return u;
        fail(where, "value " + s + " outside " + std::to_string(INT64_MIN) + ".." +
                        std::to_string(UINT64_MAX));
    }
    fail(where, "expected an integer");
}

int64_t integer(const Json& obj, const char* key, const std::string& where, int64_t def, int64_t lo,
                int64_t hi) {
    const Json* v = member(obj, key);
    return v ? integer(*v, at(where, key), lo, hi) : def;
}

std::string text(const Json& obj, const char* key, const std::string& where,
                 const std::string& def) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_string()) fail(at(where, key), "expected a text");
    return v->get<std::string>();
}

bool flag(const Json& obj, const char* key, const std::string& where, bool def) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(at(where, key), "expected true or false");
    return v->get<bool>();
}

uint32_t mode(const Json& obj, const char* key, const std::string& where, uint32_t def) {
    const Json* m = member(obj, key);
    if (!m) return def;
    if (m->is_string()) {
        const std::string& s = m->get_ref<const std::string&>();
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 8);
        if (s.empty() || *end || v < 0 || v > 07777)
            fail(at(where, key), "expected an octal text such as \"0600\"");
        return static_cast<uint32_t>(v);
    }
    return static_cast<uint32_t>(integer(*m, at(where, key), 0, 07777));
}

int errnoValue(const Json& v, const std::string& where) {
    if (v.is_string())
        for (const ErrnoName& e : kErrnoNames)
            if (v.get_ref<const std::string&>() == e.name) return e.value;
    if (v.is_string() && !std::isdigit(static_cast<unsigned char>(v.get<std::string>()[0])))
        fail(where, "unknown errno name");
    return static_cast<int>(integer(v, where, 1, 4095));
}

int errnoField(const Json& obj, const char* key, const std::string& where, int def) {
    const Json* v = member(obj, key);
    return v ? errnoValue(*v, at(where, key)) : def;
}

}  // namespace emucommon
