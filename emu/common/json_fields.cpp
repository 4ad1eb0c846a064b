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

bool wholeNumberText(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    out = n;
    return true;
}

int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    int64_t n = 0;
    if (!wholeNumber(v, n)) fail(where, "expected an integer");
    if (n < lo || n > hi)
        fail(where, "value " + std::to_string(n) + " outside " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    return n;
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
