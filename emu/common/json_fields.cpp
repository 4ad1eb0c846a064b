/*
 * Reads typed values out of a scenario's JSON, each reader taking the containing object, a key and
 * the path so far, and throwing ScenarioError as "path: problem" when the value does not fit.
 * Keyed readers go through fieldValue, which can note each path read on this thread's innermost
 * FieldReadLog and on a process-wide hook set for tests, and which, inside a NullIsNoValue scope,
 * refuses an explicit null. fieldsNotRead then compares every path a document gives with the set
 * noted, so a load can find fields it never checked. Numbers may be JSON numbers or texts parsed
 * by readText, with ranges judged by numberProblem.
 */
#include "emu/common/json_fields.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "emu/common/field_reads.h"

namespace emucommon {

namespace {

// One row of the table errnoValue matches texts against, exactly as written, case included.
struct ErrnoName {
    const char* name;
    int value;
};

// Only these names are known; any other text that does not start with a digit fails in errnoValue.
constexpr ErrnoName kErrnoNames[] = {
    {"EPERM", EPERM},           {"ENOENT", ENOENT}, {"EINTR", EINTR},         {"EIO", EIO},
    {"ENXIO", ENXIO},           {"EBADF", EBADF},   {"EAGAIN", EAGAIN},       {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},         {"EFAULT", EFAULT}, {"EBUSY", EBUSY},         {"EEXIST", EEXIST},
    {"ENODEV", ENODEV},         {"EINVAL", EINVAL}, {"ENOSPC", ENOSPC},       {"ENOTTY", ENOTTY},
    {"EROFS", EROFS},           {"ENOSYS", ENOSYS}, {"ETIMEDOUT", ETIMEDOUT}, {"ELOOP", ELOOP},
    {"EOPNOTSUPP", EOPNOTSUPP},
};

// When true on this thread, fieldValue refuses a key given as JSON null instead of reading it as
// absent; NullIsNoValue sets it for a scope and restores the earlier value.
thread_local bool t_nullIsNoValue = false;

std::function<void(const FieldRead&)>& fieldReads() {
    // Never freed, so a read noted while statics are being destroyed still finds a live function
    // object.
    static auto* record = new std::function<void(const FieldRead&)>();  // still there at exit
    return *record;
}

// Each log keeps the one before it, so logs nest and must end in reverse order of their start.
thread_local FieldReadLog* t_readLog = nullptr;

// Both sinks may be active at once, and each gets the read; lo and hi stay 0 for kinds without a
// range.
void noteRead(const std::string& path, FieldKind kind, int64_t lo = 0, int64_t hi = 0) {
    if (t_readLog) noteReadOnThisThread(path);
    if (fieldReads()) fieldReads()({path, kind, lo, hi});
}

// Depth first in document order, only object members are listed, not array elements themselves:
// {"files":[{"mode":1}]} under "x" gives "x.files" and "x.files[0].mode".
void givenPaths(const Json& j, const std::string& path, std::vector<std::string>& out) {
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string key = at(path, it.key().c_str());
            out.push_back(key);
            givenPaths(*it, key, out);
        }
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) givenPaths(j[i], at(path, i), out);
}

}  // namespace

// Needs a FieldReadLog active on this thread; noteRead checks for one before calling.
void noteReadOnThisThread(const std::string& path) {
    t_readLog->paths_.insert(path);
}

// True when either sink would take a read, so callers can skip building path strings otherwise.
bool fieldReadsNoted() {
    return t_readLog != nullptr || static_cast<bool>(fieldReads());
}

FieldReadLog::FieldReadLog() : was_(std::exchange(t_readLog, this)) {}
FieldReadLog::~FieldReadLog() {
    t_readLog = was_;
}

// True when key stands as a whole component after a dot, followed by the end, a dot or an index:
// "scenario.files[2].mode" holds "files" at 9, with '.' before and '[' after. A key at the very
// start never matches, nor "files" inside "scenario.myfiles".
bool underKey(const std::string& path, const std::string& key) {
    for (size_t i = path.find(key); i != std::string::npos; i = path.find(key, i + 1)) {
        const size_t end = i + key.size();
        if (i > 0 && path[i - 1] == '.' &&
            (end == path.size() || path[end] == '.' || path[end] == '['))
            return true;
    }
    return false;
}

// Paths the document gives that read lacks, in document order; a document that is no object gives
// none.
std::vector<std::string> fieldsNotRead(const Json& doc, const std::set<std::string>& read) {
    std::vector<std::string> given, out;
    if (!doc.is_object()) return out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        given.push_back("scenario." + it.key());  // as the load names a section
        // Nested paths start from the bare key: section "net" with member "port" gives
        // "scenario.net" and "net.port".
        givenPaths(*it, it.key(), given);
    }
    for (const std::string& p : given)
        if (!read.count(p)) out.push_back(p);
    return out;
}

const Json* fieldValue(const Json& obj, const char* key, const std::string& where, FieldKind kind,
                       const char* expected) {
    // A field's path is spelt out only where a read is noted or refused: a
    // load reads thousands of fields and refuses at most one.
    if (fieldReadsNoted()) noteRead(at(where, key), kind);
    // Only here does an explicit null differ from an absent key; otherwise member() treats both as
    // absent and the caller's default applies.
    if (t_nullIsNoValue && obj.is_object())
        if (auto it = obj.find(key); it != obj.end() && it->is_null())
            fail(at(where, key), expected);
    return member(obj, key);
}

NullIsNoValue::NullIsNoValue() : was_(std::exchange(t_nullIsNoValue, true)) {}
NullIsNoValue::~NullIsNoValue() {
    t_nullIsNoValue = was_;
}

bool nullIsNoValue() {
    return t_nullIsNoValue;
}

void setFieldReadsForTest(std::function<void(const FieldRead&)> record) {
    fieldReads() = std::move(record);
}

void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

const Json* member(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

const Json& objectOrEmpty(const Json& obj, const char* key, const std::string& where) {
    // A function-local static shared by every call, so an absent key still yields a reference that
    // stays valid.
    static const Json empty = Json::object();
    const Json* v = fieldValue(obj, key, where, FieldKind::Object, "expected an object");
    if (!v) return empty;
    if (!v->is_object()) fail(at(where, key), "expected an object");
    return *v;
}

const Json& arrayOrEmpty(const Json& obj, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = fieldValue(obj, key, where, FieldKind::Array, "expected an array");
    if (!v) return empty;
    if (!v->is_array()) fail(at(where, key), "expected an array");
    return *v;
}

namespace {

// Whole fits int64_t; TooLarge is well formed but beyond int64_t; Other is no whole number at all.
enum class TextNumber { Whole, TooLarge, Other };

// Reads a whole number written as text. One too large for int64_t but not
// for uint64_t and not negative is left in `word` (when given).
TextNumber readText(const std::string& s, int64_t& out, uint64_t* word = nullptr) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    const std::string t = s.substr(b, e - b);
    // digits first indexes past an optional sign, then past an optional "0x": "-0x1F" gives 3 and
    // base 16, read as -31; "017" keeps base 10 and reads 17.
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
    if (end != t.c_str() + t.size()) return TextNumber::Other;  // a NUL in it included
    // Only a non-negative text is retried unsigned: "0xFFFFFFFFFFFFFFFF" leaves
    // 18446744073709551615 in word, while one above that makes strtoull set errno and leaves word
    // untouched.
    if (errno == ERANGE) {
        if (word != nullptr && t[0] != '-') {
            errno = 0;
            const unsigned long long u = std::strtoull(t.c_str(), &end, base);
            if (errno == 0) *word = u;
        }
        return TextNumber::TooLarge;
    }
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

// v is already looked up; where is its full path, noted with the range.
int64_t integer(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    noteRead(where, FieldKind::Number, lo, hi);
    int64_t n = 0;
    const std::string problem = numberProblem(v, lo, hi, n);
    if (!problem.empty()) fail(where, problem);
    return n;
}

// -2^63 itself fits int64_t, so only values below it count, as do those at or above 2^63;
// infinities, NaN and fractions never do.
bool wholeBeyond64(double d) {
    constexpr double k2to63 = 9223372036854775808.0;
    return std::isfinite(d) && std::trunc(d) == d && (d >= k2to63 || d < -k2to63);
}

std::string digitsOf(double d) {
    // 400 bytes hold the %.0f form of any finite double, at most 309 digits, plus a sign and the
    // NUL.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
}

// A JSON -1 gives 18446744073709551615 and the text "9223372036854775808" gives 2^63 through
// readText's word.
uint64_t word64(const Json& v, const std::string& where) {
    noteRead(where, FieldKind::Word);
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    // A whole float beyond 64 bits fails here only at or above 2^64 or when negative; a number
    // kept as written always fails.
    if ((v.is_number_float() && wholeBeyond64(v.get<double>()) &&
         (v.get<double>() >= 18446744073709551616.0 || v.get<double>() < 0)) ||
        numberAsWritten(v))
        fail(where, "value " + quoted(v) + " outside " + std::to_string(INT64_MIN) + ".." +
                        std::to_string(UINT64_MAX));
    if (v.is_number_integer()) return static_cast<uint64_t>(v.get<int64_t>());
    int64_t n = 0;
    uint64_t above = 0;  // a text above INT64_MAX: the word's bits
    const TextNumber read =
        v.is_string() ? readText(v.get_ref<const std::string&>(), n, &above) : TextNumber::Other;
    if (read == TextNumber::Whole) return static_cast<uint64_t>(n);
    if (read == TextNumber::Other) fail(where, "expected an integer");
    // above is zero only when the text was negative or beyond UINT64_MAX, since a positive
    // TooLarge text is at least 2^63.
    if (above != 0) return above;
    fail(where, "value " + v.get<std::string>() + " outside " + std::to_string(INT64_MIN) + ".." +
                    std::to_string(UINT64_MAX));
}

int64_t integer(const Json& obj, const char* key, const std::string& where, int64_t def, int64_t lo,
                int64_t hi) {
    const Json* v = fieldValue(obj, key, where, FieldKind::Number, "expected an integer");
    // fieldValue noted the read without a range; this second note carries lo and hi.
    if (fieldReadsNoted()) noteRead(at(where, key), FieldKind::Number, lo, hi);
    if (!v) return def;
    int64_t n = 0;
    const std::string problem = numberProblem(*v, lo, hi, n);
    if (!problem.empty()) fail(at(where, key), problem);
    return n;
}

void checkNumbers(const Json& obj, const std::string& where, std::span<const NumberField> fields) {
    if (!obj.is_object()) return;
    // Only the check matters: the value is dropped, and an absent field passes through its default
    // 0.
    for (const NumberField& f : fields) integer(obj, f.key, where, 0, f.lo, f.hi);
}

void checkNumbers(const Json& obj, const std::string& where,
                  std::initializer_list<NumberField> fields) {
    checkNumbers(obj, where, std::span<const NumberField>(fields.begin(), fields.size()));
}

std::string text(const Json& obj, const char* key, const std::string& where,
                 const std::string& def) {
    const Json* v = fieldValue(obj, key, where, FieldKind::Text, "expected a text");
    if (!v) return def;
    if (!v->is_string()) fail(at(where, key), "expected a text");
    return v->get<std::string>();
}

std::string textWithoutNul(const Json& obj, const char* key, const std::string& where,
                           const std::string& def) {
    std::string t = text(obj, key, where, def);
    if (t.find('\0') != std::string::npos) fail(at(where, key), "expected a text without NUL");
    return t;
}

std::string hexText(const Json& obj, const char* key, const std::string& where) {
    std::string h = text(obj, key, where);
    // An absent field gives the empty default, which passes as zero pairs.
    if (h.size() % 2 != 0 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(at(where, key), "expected pairs of hexadecimal digits");
    return h;
}

bool flag(const Json& obj, const char* key, const std::string& where, bool def) {
    const Json* v = fieldValue(obj, key, where, FieldKind::Flag, "expected true or false");
    if (!v) return def;
    if (!v->is_boolean()) fail(at(where, key), "expected true or false");
    return v->get<bool>();
}

// A text is read as octal and a JSON number as decimal, so "0600" and 384 give the same mode; both
// must lie within 0..07777, that is 4095.
uint32_t mode(const Json& obj, const char* key, const std::string& where, uint32_t def) {
    const Json* m =
        fieldValue(obj, key, where, FieldKind::Mode, "expected an octal text such as \"0600\"");
    if (!m) return def;
    if (m->is_string()) {
        const std::string& s = m->get_ref<const std::string&>();
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 8);
        // strtol stops at the first character that is not an octal digit, so "0x1F" or "0800"
        // fails the end check.
        if (s.empty() || end != s.c_str() + s.size() || v < 0 || v > 07777)
            fail(at(where, key), "expected an octal text such as \"0600\"");
        return static_cast<uint32_t>(v);
    }
    return static_cast<uint32_t>(integer(*m, at(where, key), 0, 07777));
}

// Names are matched first; a text not starting with a digit is an unknown name, the empty text
// too, whose [0] is its terminating NUL; digit texts and numbers go through integer within
// 1..4095.
int errnoValue(const Json& v, const std::string& where) {
    noteRead(where, FieldKind::Errno);
    if (v.is_string())
        for (const ErrnoName& e : kErrnoNames)
            if (v.get_ref<const std::string&>() == e.name) return e.value;
    if (v.is_string() && !std::isdigit(static_cast<unsigned char>(v.get<std::string>()[0])))
        fail(where, "unknown errno name");
    return static_cast<int>(integer(v, where, 1, 4095));
}

int errnoField(const Json& obj, const char* key, const std::string& where, int def) {
    const Json* v =
        fieldValue(obj, key, where, FieldKind::Errno, "expected an errno number or name");
    // Absent or null gives def; otherwise the value is read at its full path.
    return v ? errnoValue(*v, at(where, key)) : def;
}

}  // namespace emucommon
