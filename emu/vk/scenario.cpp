#include "emu/vk/scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "emu/vk/drives.h"
#include "emu/vk/firmware_texts.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/port_scan.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

std::string at(const std::string& where, const char* key) {
    return where + "." + key;
}
std::string at(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// Integers come as JSON numbers or as text ("0x300", "768").
bool toInt(const Json& v, int64_t& out) {
    if (v.is_number_integer()) {
        out = v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) return false;
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(s.c_str(), &end, 0);
        if (errno != 0 || *end != '\0') return false;
        out = n;
        return true;
    }
    return false;
}

int64_t intValue(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    int64_t n = 0;
    if (!toInt(v, n)) fail(where, "expected an integer");
    if (n < lo || n > hi)
        fail(where, "value " + std::to_string(n) + " outside " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    return n;
}

const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

int64_t intField(const Json& obj, const char* key, const std::string& where, int64_t def,
                 int64_t lo, int64_t hi) {
    const Json* v = member(obj, key);
    return v ? intValue(*v, at(where, key), lo, hi) : def;
}

std::optional<int64_t> optInt(const Json& obj, const char* key, const std::string& where,
                              int64_t lo, int64_t hi) {
    const Json* v = member(obj, key);
    if (!v) return std::nullopt;
    return intValue(*v, at(where, key), lo, hi);
}

std::string strField(const Json& obj, const char* key, const std::string& where,
                     const std::string& def) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_string()) fail(at(where, key), "expected a text");
    return v->get<std::string>();
}

bool boolField(const Json& obj, const char* key, const std::string& where, bool def) {
    const Json* v = member(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(at(where, key), "expected true or false");
    return v->get<bool>();
}

const Json& objectOrEmpty(const Json& parent, const char* key, const std::string& where) {
    static const Json empty = Json::object();
    const Json* v = member(parent, key);
    if (!v) return empty;
    if (!v->is_object()) fail(at(where, key), "expected an object");
    return *v;
}

const Json& arrayOrEmpty(const Json& parent, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = member(parent, key);
    if (!v) return empty;
    if (!v->is_array()) fail(at(where, key), "expected an array");
    return *v;
}

// errno by name, for fault entries.
const std::pair<const char*, int> kErrnoNames[] = {
    {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EIO", EIO},
    {"ENXIO", ENXIO},   {"EBADF", EBADF},   {"EAGAIN", EAGAIN},
    {"ENOMEM", ENOMEM}, {"EACCES", EACCES}, {"EFAULT", EFAULT},
    {"EBUSY", EBUSY},   {"ENODEV", ENODEV}, {"EINVAL", EINVAL},
    {"ENOTTY", ENOTTY}, {"ENOSPC", ENOSPC}, {"ETIMEDOUT", ETIMEDOUT},
};

int errnoValue(const Json& v, const std::string& where) {
    if (v.is_string()) {
        for (const auto& [name, value] : kErrnoNames)
            if (v.get_ref<const std::string&>() == name) return value;
    }
    int64_t n = 0;
    if (!toInt(v, n) || n <= 0 || n > 4095) fail(where, "expected an errno number or name");
    return static_cast<int>(n);
}

struct NamedByte {
    const char* name;
    uint8_t value;
};

const NamedByte kDriveStatus[] = {
    {"ok", 0xFF},
    {"not-present", 0x00},
    {"offline-jbod", 0x01},
    {"drive-removed", 0x02},
    {"unconv-dcb", 0xD9},
    {"unsupp-dcb", 0xDB},
    {"dcb-data-check", 0xDD},
    {"orphan", 0xDF},
    {"cfg-op-fail", 0xE8},
    {"read-failure", 0xEC},
    {"read-timeout", 0xEE},
    {"device-error", 0xF1},
    {"smart-failure", 0xF5},
    {"ecc-error", 0xF9},
    {"not-supported", 0xFE},
};

const NamedByte kUnitStatus[] = {
    {"ok", 0xFF},         {"verifying", 0xFB}, {"initializing", 0xF7}, {"degraded", 0xEF},
    {"rebuilding", 0xDF}, {"recovery", 0xBF},  {"migrating", 0xAF},    {"inoperable", 0x00},
};

template <size_t N>
uint8_t statusField(const Json& obj, const std::string& where, const NamedByte (&names)[N]) {
    const Json* v = member(obj, "status");
    if (!v) return 0xFF;
    if (v->is_string()) {
        for (const NamedByte& n : names)
            if (v->get_ref<const std::string&>() == n.name) return n.value;
    }
    int64_t n = 0;
    if (!toInt(*v, n) || n < 0 || n > 255) fail(at(where, "status"), "unknown status");
    return static_cast<uint8_t>(n);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ParamValue paramValue(const Json& v, const std::string& where) {
    ParamValue p;
    if (v.is_number_integer()) {
        uint64_t n =
            v.is_number_unsigned() ? v.get<uint64_t>() : static_cast<uint64_t>(v.get<int64_t>());
        p.form = ParamValue::Form::Number;
        p.bytes.resize(8);
        putUint(p.bytes.data(), 8, n);
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        p.form = ParamValue::Form::Text;
        p.bytes.assign(s.begin(), s.end());
    } else if (v.is_array()) {
        p.form = ParamValue::Form::Array;
        for (size_t i = 0; i < v.size(); ++i)
            p.bytes.push_back(static_cast<uint8_t>(intValue(v[i], at(where, i), 0, 255)));
    } else if (v.is_object() && v.size() == 1 && v.contains("hex") && v["hex"].is_string()) {
        p.form = ParamValue::Form::Hex;
        const std::string& s = v["hex"].get_ref<const std::string&>();
        int hi = -1;
        for (char c : s) {
            if (c == ' ' || c == ':' || c == '-') continue;
            int d = hexDigit(c);
            if (d < 0) fail(where, "bad hex digit");
            if (hi < 0) {
                hi = d;
            } else {
                p.bytes.push_back(static_cast<uint8_t>(hi * 16 + d));
                hi = -1;
            }
        }
        if (hi >= 0) fail(where, "odd number of hex digits");
    } else {
        fail(where, "expected a number, a text, an array of bytes or {\"hex\": ...}");
    }
    return p;
}

// A text that reads back exactly: printable characters, then only NULs.
bool textLike(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
    if (i == 0) return false;
    for (size_t j = i; j < n; ++j)
        if (p[j] != 0) return false;
    return true;
}

Json paramJson(const ParamValue& p) {
    switch (p.form) {
        case ParamValue::Form::Number: {
            uint64_t n = 0;
            for (size_t i = 0; i < p.bytes.size() && i < 8; ++i)
                n |= static_cast<uint64_t>(p.bytes[i]) << (8 * i);
            return n;
        }
        case ParamValue::Form::Text: {
            size_t n = 0;
            while (n < p.bytes.size() && p.bytes[n] != 0) ++n;
            return std::string(p.bytes.begin(), p.bytes.begin() + static_cast<long>(n));
        }
        case ParamValue::Form::Array:
            return Json(p.bytes);
        case ParamValue::Form::Hex:
            break;
    }
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : p.bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return Json{{"hex", s}};
}

std::string hexName(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

struct StandardDriver {
    const char* name;
    const char* prefix;
    int major;
    bool vm;
    const char* version;
};

const StandardDriver kStandardDrivers[] = {
    {"vn-xxxx", "vke", 253, false, "1.26.00.039"},
    {"vn-kxxx", "vka", 254, false, "2.26.08.006"},
    {"vn-nv", "vkn", 252, false, "3.26.02.000"},
    {"vn-kxxx_vm40", "vkavm", 240, true, "2.26.08.007"},
};

Driver driverFrom(const Json& d, const std::string& where, const StandardDriver* std) {
    Driver out;
    out.prefix = strField(d, "prefix", where, std ? std->prefix : "");
    out.name = strField(d, "name", where, std ? std->name : "");
    if (out.prefix.empty() || out.name.empty()) fail(where, "a driver needs a name and a prefix");
    out.major = static_cast<int>(intField(d, "major", where, std ? std->major : -1, 1, 4095));
    if (out.major < 0) fail(at(where, "major"), "missing");
    out.loaded = boolField(d, "loaded", where, true);
    out.vm = boolField(d, "vm", where, std ? std->vm : false);
    out.version = strField(d, "version", where, std ? std->version : "1.00.00.000");
    if (out.version.size() > 37) fail(at(where, "version"), "longer than 37 characters");
    if (const Json* s = member(d, "stats")) {
        if (!s->is_string()) fail(at(where, "stats"), "expected a text");
        out.stats = s->get<std::string>();
    }
    out.srlLow = static_cast<uint16_t>(intField(d, "srl_low", where, 24, 0, 0xFFFF));
    out.srlHigh = static_cast<uint16_t>(intField(d, "srl_high", where, 37, 0, 0xFFFF));
    const Json* ref = member(d, "reference");
    if (ref) {
        if (!ref->is_array() || ref->size() != 3)
            fail(at(where, "reference"), "expected [a, b, c]");
        for (size_t i = 0; i < 3; ++i)
            out.reference[i] = static_cast<uint16_t>(
                intValue((*ref)[i], at(at(where, "reference"), i), 0, 0xFFFF));
    } else {
        out.reference = {36, 0, 0};
    }
    std::string kind = strField(d, "kind", where, out.vm ? "v" : "");
    if (kind.size() > 1) fail(at(where, "kind"), "expected one letter");
    if (!kind.empty()) out.kind = kind[0];
    return out;
}

const StandardDriver* standardFor(const Json& d) {
    for (const StandardDriver& s : kStandardDrivers) {
        const Json* p = member(d, "prefix");
        const Json* n = member(d, "name");
        if ((p && p->is_string() && p->get_ref<const std::string&>() == s.prefix) ||
            (!p && n && n->is_string() && n->get_ref<const std::string&>() == s.name))
            return &s;
    }
    return nullptr;
}

// Family of an architecture id and bus word, as the host software decides it.
int familyOf(uint32_t architecture, uint32_t bus) {
    switch (static_cast<int64_t>(architecture) - 4) {
        case 0:
        case 1:
            return 4;
        case 2:
        case 3:
            return (bus & 0x300) ? 7 : 6;
        case 4:
        case 6:
            return 8;
        case 5:
            return 9;
        default:
            return -1;
    }
}

struct FamilyDefaults {
    int family;
    uint32_t architecture, bus, srl;
};

const FamilyDefaults kFamilyDefaults[] = {
    {4, 5, 0x84, 30}, {6, 6, 0x84, 33}, {7, 7, 0x1100, 36}, {8, 8, 0x2200, 37}, {9, 9, 0x2200, 37},
};

void compileFault(Controller& c, const Json& f, const std::string& where) {
    if (!f.is_object()) fail(where, "expected an object");
    Fault out;
    std::string type = strField(f, "type", where, "");
    bool tarsis = c.gen == Generation::Tarsis;
    if (type == "busy") {
        out.type = Fault::Type::Busy;
        out.err = EBUSY;
    } else if (type == "errno") {
        out.type = Fault::Type::Errno;
        if (!member(f, "errno")) fail(where, "an errno fault needs \"errno\"");
    } else if (type == "driver_status") {
        out.type = Fault::Type::DriverStatus;
        if (!member(f, "status")) fail(where, "a driver_status fault needs \"status\"");
    } else if (type == "lock_refused") {
        out.type = Fault::Type::DriverStatus;
        out.code = 0x106;
        out.status = kDrvAlreadyLocked;
    } else if (type == "firmware_error") {
        out.type = Fault::Type::FirmwareError;
        if (!member(f, "error")) fail(where, "a firmware_error fault needs \"error\"");
    } else if (type == "param") {
        out.type = Fault::Type::Param;
        out.error = tarsis ? uint16_t{kTarsisNoParamIndex} : uint16_t{kErrNoParamIndex};
        if (!member(f, "table") || !member(f, "id"))
            fail(where, "a param fault needs \"table\" and \"id\"");
    } else if (type == "open") {
        out.type = Fault::Type::Open;
        out.err = ENXIO;
    } else {
        fail(at(where, "type"),
             "expected busy, errno, driver_status, lock_refused, firmware_error, param or open");
    }
    if (const Json* e = member(f, "errno")) out.err = errnoValue(*e, at(where, "errno"));
    if (auto v = optInt(f, "code", where, 0, 0xFFFFFFFF)) out.code = static_cast<uint32_t>(*v);
    if (auto v = optInt(f, "opcode", where, 0, 255)) out.opcode = static_cast<uint8_t>(*v);
    if (auto v = optInt(f, "table", where, 0, 0xFFFF)) {
        uint16_t t = static_cast<uint16_t>(*v);
        out.table = tarsis ? t : corvaneCanonicalTable(t | 0x8000);
    }
    if (auto v = optInt(f, "id", where, 0, 0xFFFF)) out.id = static_cast<uint16_t>(*v);
    std::string op = strField(f, "op", where, "");
    if (op == "get") {
        out.op = Fault::Op::Get;
    } else if (op == "set") {
        out.op = Fault::Op::Set;
    } else if (!op.empty()) {
        fail(at(where, "op"), "expected get or set");
    }
    if (out.type == Fault::Type::DriverStatus)
        out.status = static_cast<uint32_t>(intField(f, "status", where, out.status, 1, 0xFFFFFFFF));
    if (out.type == Fault::Type::FirmwareError || out.type == Fault::Type::Param) {
        out.error = static_cast<uint16_t>(intField(f, "error", where, out.error, 0, 0xFFFF));
        out.status = static_cast<uint32_t>(intField(f, "status", where, 1, 1, 255));
        const char* known = tarsis ? tarsisErrorText(out.error) : corvaneErrorText(out.error);
        out.description = strField(f, "description", where, known);
        out.text = strField(f, "text", where, "");
    }
    out.count = intField(f, "count", where, -1, -1, INT64_MAX);
    if (out.count == 0) fail(at(where, "count"), "expected -1 (always) or a positive count");
    out.skip = intField(f, "skip", where, 0, 0, INT64_MAX);
    c.faults.push_back(std::move(out));
}

}  // namespace

const char* styleName(Style s) {
    switch (s) {
        case Style::Procfs:
            return "procfs";
        case Style::Sysfs:
            return "sysfs";
        case Style::None:
            return "none";
    }
    return "sysfs";
}

int Host::hostWords() const {
    return machine == "x86_64" || machine == "ppc64" ? 3 : 2;
}

bool Host::oldKernel() const {
    long f[3] = {0, 0, 0};
    const char* p = kernel.c_str();
    for (int i = 0; i < 3 && *p; ++i) {
        f[i] = std::strtol(p, nullptr, 10);
        p = std::strchr(p, '.');
        if (!p) break;
        ++p;
    }
    return f[0] <= 2 && f[1] <= 6 && f[2] <= 23;
}

Scenario Scenario::compile(Json doc) {
    try {
        return compileChecked(std::move(doc));
    } catch (const Json::exception& e) {
        throw ScenarioError(std::string("scenario: ") + e.what());
    }
}

Scenario Scenario::compileChecked(Json doc) {
    if (!doc.is_object()) fail("scenario", "expected a JSON object");
    Scenario s;
    const std::string top = "scenario";

    // Host.
    const Json& h = objectOrEmpty(doc, "host", top);
    const std::string hw = "host";
    s.host.sysname = strField(h, "sysname", hw, "Linux");
    s.host.kernel = strField(h, "kernel", hw, "2.6.32-431.el6.i686");
    s.host.version = strField(h, "version", hw, "#1 SMP");
    s.host.machine = strField(h, "machine", hw, "i686");
    s.host.hostname = strField(h, "hostname", hw, "vkhost");
    for (const std::string* t :
         {&s.host.sysname, &s.host.kernel, &s.host.version, &s.host.machine, &s.host.hostname})
        if (t->size() > 64) fail(hw, "uname texts hold at most 64 characters");
    s.host.uid = static_cast<uint32_t>(intField(h, "uid", hw, 0, 0, 0xFFFFFFFE));
    s.host.utcOffset = static_cast<long>(intField(h, "utc_offset", hw, 0, -86400, 86400));
    if (auto t = optInt(h, "time", hw, 0, INT64_MAX / 2)) s.host.fixedTime = *t;
    std::string style = strField(h, "style", hw, "sysfs");
    if (style == "procfs") {
        s.host.style = Style::Procfs;
    } else if (style == "sysfs") {
        s.host.style = Style::Sysfs;
    } else if (style == "none") {
        s.host.style = Style::None;
    } else {
        fail(at(hw, "style"), "expected procfs, sysfs or none");
    }
    const Json& hosts = arrayOrEmpty(h, "scsi_hosts", hw);
    for (size_t i = 0; i < hosts.size(); ++i) {
        std::string w = at(at(hw, "scsi_hosts"), i);
        if (!hosts[i].is_object()) fail(w, "expected an object");
        ScsiHost sh;
        sh.host = static_cast<int>(intField(hosts[i], "host", w, -1, 0, 1 << 20));
        if (sh.host < 0) fail(at(w, "host"), "missing");
        if (const Json* st = member(hosts[i], "stats")) {
            if (!st->is_string()) fail(at(w, "stats"), "expected a text or null");
            sh.stats = st->get<std::string>();
        }
        s.host.otherHosts.push_back(sh);
    }
    const Json& chars = arrayOrEmpty(h, "char_devices", hw);
    for (size_t i = 0; i < chars.size(); ++i) {
        std::string w = at(at(hw, "char_devices"), i);
        if (!chars[i].is_object()) fail(w, "expected {\"major\": n, \"name\": text}");
        int major = static_cast<int>(intField(chars[i], "major", w, -1, 0, 4095));
        std::string name = strField(chars[i], "name", w, "");
        if (major < 0 || name.empty()) fail(w, "expected {\"major\": n, \"name\": text}");
        s.host.charDevs.emplace_back(major, name);
    }
    s.host.scsiDevices = compileScsiDevices(h, hw);

    // Controllers refer to drivers by prefix, so look at them first.
    const Json& ctls = arrayOrEmpty(doc, "controllers", top);
    if (!doc.contains("controllers")) doc["controllers"] = Json::array();

    // Drivers: given, or the four standard ones, loaded when a controller uses them.
    if (const Json* ds = member(doc, "drivers")) {
        if (!ds->is_array()) fail("drivers", "expected an array");
        for (size_t i = 0; i < ds->size(); ++i) {
            std::string w = at(std::string("drivers"), i);
            if (!(*ds)[i].is_object()) fail(w, "expected an object");
            s.drivers.push_back(driverFrom((*ds)[i], w, standardFor((*ds)[i])));
        }
    } else {
        for (const StandardDriver& sd : kStandardDrivers) {
            Json d = {{"prefix", sd.prefix}};
            bool used = false;
            for (const Json& c : ctls) {
                if (c.is_object() && c.contains("prefix") && c["prefix"] == sd.prefix) used = true;
                if (std::string(sd.prefix) == "vka" && c.is_object() && !c.contains("prefix"))
                    used = true;  // a Corvane controller named by family alone
                if (std::string(sd.prefix) == "vke" && c.is_object() && !c.contains("prefix") &&
                    c.contains("family") && c["family"] == 3)
                    used = true;
            }
            d["loaded"] = used;
            s.drivers.push_back(driverFrom(d, "drivers", &sd));
        }
    }
    for (size_t i = 0; i < s.drivers.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (s.drivers[i].prefix == s.drivers[j].prefix)
                fail(at(std::string("drivers"), i), "prefix " + s.drivers[i].prefix + " twice");

    // Controllers.
    bool descending =
        s.host.style == Style::Procfs || (s.host.style == Style::Sysfs && s.host.oldKernel());
    std::vector<int> cursor(s.drivers.size(), 0);
    std::set<int> hostsSeen;
    for (size_t i = 0; i < ctls.size(); ++i) {
        const Json& cj = ctls[i];
        std::string w = at(std::string("controllers"), i);
        if (!cj.is_object()) fail(w, "expected an object");
        Controller c;
        c.index = i;
        c.host = static_cast<int>(intField(cj, "host", w, -1, 0, 1 << 20));
        if (c.host < 0) fail(at(w, "host"), "missing");
        if (!hostsSeen.insert(c.host).second)
            fail(at(w, "host"), "host " + std::to_string(c.host) + " used twice");

        std::optional<int64_t> family = optInt(cj, "family", w, -1, 9);
        std::string prefix = strField(cj, "prefix", w, family && *family == 3 ? "vke" : "vka");
        size_t d = s.drivers.size();
        for (size_t k = 0; k < s.drivers.size(); ++k)
            if (s.drivers[k].prefix == prefix) d = k;
        if (d == s.drivers.size()) fail(at(w, "prefix"), "no driver with prefix " + prefix);
        c.driver = d;
        const Driver& drv = s.drivers[d];
        c.gen = prefix == "vke" ? Generation::Tarsis : Generation::Corvane;

        if (c.gen == Generation::Tarsis) {
            if (family && *family != 3) fail(at(w, "family"), "a vke controller is family 3");
            c.family = 3;
        } else {
            if (family && *family == 3) fail(at(w, "family"), "family 3 needs prefix vke");
            const FamilyDefaults* fd = nullptr;
            for (const FamilyDefaults& f : kFamilyDefaults)
                if (family && f.family == *family) fd = &f;
            if (family && !fd && *family != -1)
                fail(at(w, "family"), "expected 3, 4, 6, 7, 8 or 9");
            auto arch = optInt(cj, "architecture", w, 0, 0xFFFFFFFF);
            if (!fd && !arch) fail(w, "a Corvane controller needs \"family\" or \"architecture\"");
            c.architecture = static_cast<uint32_t>(arch ? *arch : fd->architecture);
            c.bus = static_cast<uint32_t>(intField(cj, "bus", w, fd ? fd->bus : 0, 0, 0xFFFFFFFF));
            c.srl = static_cast<uint32_t>(intField(cj, "srl", w, fd ? fd->srl : 0, 0, 0xFFFFFFFF));
            c.family = familyOf(c.architecture, c.bus);
            if (family && *family != c.family)
                fail(w, "architecture " + std::to_string(c.architecture) + " and bus " +
                            hexName(c.bus) + " make family " + std::to_string(c.family) + ", not " +
                            std::to_string(*family));
        }

        if (drv.vm) {
            int node = static_cast<int>(intField(cj, "node", w, c.host, 0, 99));
            c.major = static_cast<uint32_t>(intField(cj, "major", w, drv.major + node, 1, 4095));
            c.minor = 0;
            c.node = node;
        } else {
            if (auto m = optInt(cj, "minor", w, 0, 255)) {
                c.minor = static_cast<uint32_t>(*m);
            } else {
                int n = cursor[d]++;
                if (n > 15) fail(w, "more than 16 controllers on driver " + drv.name);
                c.minor = static_cast<uint32_t>(descending ? 15 - n : n);
            }
            c.major = static_cast<uint32_t>(drv.major);
            c.node = static_cast<int>(c.minor);
        }

        int portLimit = c.gen == Generation::Tarsis ? 16 : 128;
        c.model = strField(cj, "model", w, "VK-F" + std::to_string(c.family));
        c.serial = strField(cj, "serial", w, "VK" + std::to_string(100000 + c.host));
        c.firmware = strField(cj, "firmware", w, "1.00.00.001");
        c.bios = strField(cj, "bios", w, "BIOS 1.00.001");
        c.monitor = strField(cj, "monitor", w, "MON 1.00.001");
        c.pcb = strField(cj, "pcb", w, "Rev 001");
        c.achip = strField(cj, "achip", w, "1.0");
        c.pchip = strField(cj, "pchip", w, "1.0");
        c.memory = static_cast<uint32_t>(intField(cj, "memory", w, 256u << 20, 0, 0xFFFFFFFF));

        // Drives.
        c.driveAt.fill(-1);
        const Json& drives = arrayOrEmpty(cj, "drives", w);
        int highest = -1;
        for (size_t k = 0; k < drives.size(); ++k) {
            std::string dw = at(at(w, "drives"), k);
            if (!drives[k].is_object()) fail(dw, "expected an object");
            Drive dr;
            dr.port = static_cast<int>(intField(drives[k], "port", dw, -1, 0, portLimit - 1));
            if (dr.port < 0) fail(at(dw, "port"), "missing");
            if (c.driveAt[static_cast<size_t>(dr.port)] >= 0)
                fail(at(dw, "port"), "port " + std::to_string(dr.port) + " used twice");
            dr.model = strField(drives[k], "model", dw, "VKD-1000");
            dr.serial =
                strField(drives[k], "serial", dw, "D" + std::to_string(c.host * 1000 + dr.port));
            dr.firmware = strField(drives[k], "firmware", dw, "1.00");
            dr.capacity = static_cast<uint64_t>(
                intField(drives[k], "capacity", dw, 1953525168, 0, INT64_MAX));
            dr.status = statusField(drives[k], dw, kDriveStatus);
            compileDrive(drives[k], dw, c, dr);
            c.driveAt[static_cast<size_t>(dr.port)] = static_cast<int16_t>(c.drives.size());
            highest = std::max(highest, dr.port);
            c.drives.push_back(std::move(dr));
        }
        int defPorts = std::max(4, (highest + 4) / 4 * 4);
        c.ports =
            static_cast<int>(intField(cj, "ports", w, std::min(defPorts, portLimit), 0, portLimit));

        // Units.
        const Json& units = arrayOrEmpty(cj, "units", w);
        int unitLimit = c.gen == Generation::Tarsis ? 16 : 32;
        std::set<int> unitsSeen;
        for (size_t k = 0; k < units.size(); ++k) {
            std::string uw = at(at(w, "units"), k);
            if (!units[k].is_object()) fail(uw, "expected an object");
            Unit u;
            u.number = static_cast<int>(intField(units[k], "unit", uw, -1, 0, unitLimit - 1));
            if (u.number < 0) fail(at(uw, "unit"), "missing");
            if (!unitsSeen.insert(u.number).second) fail(at(uw, "unit"), "unit number used twice");
            u.status = statusField(units[k], uw, kUnitStatus);
            const Json& ports = arrayOrEmpty(units[k], "ports", uw);
            for (size_t p = 0; p < ports.size(); ++p) {
                int port =
                    static_cast<int>(intValue(ports[p], at(at(uw, "ports"), p), 0, portLimit - 1));
                int16_t di = c.driveAt[static_cast<size_t>(port)];
                if (di < 0)
                    fail(at(at(uw, "ports"), p), "no drive on port " + std::to_string(port));
                Drive& dr = c.drives[static_cast<size_t>(di)];
                if (dr.unit >= 0) fail(at(at(uw, "ports"), p), "drive already in a unit");
                dr.unit = u.number;
                u.ports.push_back(port);
            }
            compileUnit(units[k], uw, c, u);
            c.units.push_back(std::move(u));
        }

        // Explicit parameter values.
        const Json& params = objectOrEmpty(cj, "params", w);
        for (const auto& [tkey, ids] : params.items()) {
            std::string tw = at(w, "params") + "." + tkey;
            int64_t t = intValue(Json(tkey), tw, 0, 0xFFFF);
            uint16_t table = c.gen == Generation::Tarsis
                                 ? static_cast<uint16_t>(t)
                                 : corvaneCanonicalTable(static_cast<uint16_t>(t | 0x8000));
            if (!ids.is_object()) fail(tw, "expected an object of id: value");
            for (const auto& [ikey, value] : ids.items()) {
                std::string iw = tw + "." + ikey;
                uint16_t id = static_cast<uint16_t>(intValue(Json(ikey), iw, 0, 0xFFFF));
                c.params[paramKey(table, id)] = paramValue(value, iw);
            }
        }

        // Event queue, battery, task schedules, port detection.
        c.events = compileEvents(cj, w);
        c.battery = compileBattery(cj, w);
        c.schedule = compileSchedule(cj, w);
        c.autoDetectOff = compileAutoDetect(cj, w, c.ports);

        // Driver lock.
        const Json& lock = objectOrEmpty(cj, "lock", w);
        c.lock.held = boolField(lock, "held", at(w, "lock"), false);
        c.lock.timeoutMs =
            static_cast<uint32_t>(intField(lock, "timeout", at(w, "lock"), 0, 0, 0xFFFFFFFF));
        c.lock.sinceMs = intField(lock, "since", at(w, "lock"), 0, 0, INT64_MAX);

        // Faults.
        const Json& faults = arrayOrEmpty(cj, "faults", w);
        for (size_t k = 0; k < faults.size(); ++k)
            compileFault(c, faults[k], at(at(w, "faults"), k));

        uint64_t dev = (static_cast<uint64_t>(c.major) << 32) | c.minor;
        if (s.byDevice_.count(dev))
            fail(w, "node " + std::to_string(c.major) + ":" + std::to_string(c.minor) +
                        " already belongs to another controller");
        s.byDevice_[dev] = s.controllers.size();
        s.controllers.push_back(std::move(c));
    }

    // The /dev node table.
    const Json& devs = objectOrEmpty(doc, "devices", top);
    for (const auto& [path, nj] : devs.items()) {
        std::string w = "devices." + path;
        if (path.size() <= 5 || path.compare(0, 5, "/dev/") != 0 ||
            path.find('/', 5) != std::string::npos || path.size() > 255)
            fail(w, "nodes are named /dev/<name>");
        if (!nj.is_object()) fail(w, "expected an object");
        Node n;
        std::string type = strField(nj, "type", w, "char");
        if (type == "char") {
            n.type = Node::Type::Char;
        } else if (type == "block") {
            n.type = Node::Type::Block;
        } else if (type == "regular") {
            n.type = Node::Type::Regular;
        } else if (type == "directory") {
            n.type = Node::Type::Directory;
        } else if (type == "symlink") {
            n.type = Node::Type::Symlink;
        } else {
            fail(at(w, "type"), "expected char, block, regular, directory or symlink");
        }
        n.major = static_cast<uint32_t>(intField(nj, "major", w, 0, 0, 4095));
        n.minor = static_cast<uint32_t>(intField(nj, "minor", w, 0, 0, 1048575));
        uint32_t defMode = n.type == Node::Type::Directory ? 0755
                           : n.type == Node::Type::Symlink ? 0777
                                                           : 0600;
        if (const Json* m = member(nj, "mode")) {
            int64_t v = 0;
            if (m->is_string()) {
                char* end = nullptr;
                v = std::strtol(m->get_ref<const std::string&>().c_str(), &end, 8);
                if (*end) fail(at(w, "mode"), "expected an octal text such as \"0600\"");
            } else {
                v = intValue(*m, at(w, "mode"), 0, 07777);
            }
            n.mode = static_cast<uint32_t>(v) & 07777;
        } else {
            n.mode = defMode;
        }
        n.target = strField(nj, "target", w, "");
        if (n.type == Node::Type::Symlink && n.target.empty())
            fail(w, "a symlink needs \"target\"");
        s.nodes[path] = n;
    }

    s.doc_ = std::move(doc);
    return s;
}

Controller* Scenario::controllerAt(uint32_t major, uint32_t minor) {
    auto it = byDevice_.find((static_cast<uint64_t>(major) << 32) | minor);
    if (it == byDevice_.end()) return nullptr;
    Controller& c = controllers[it->second];
    return drivers[c.driver].loaded ? &c : nullptr;
}

Controller* Scenario::controllerByHost(int host) {
    for (Controller& c : controllers)
        if (c.host == host) return &c;
    return nullptr;
}

void Scenario::setParam(Controller& c, uint32_t key, const uint8_t* value, size_t size) {
    ParamValue& p = c.params[key];
    bool isNew = p.bytes.empty();
    ParamValue::Form form = isNew ? ParamValue::Form::Hex : p.form;
    bool text = size != 1 && size != 2 && size != 4 && textLike(value, size);
    if (isNew) {
        form = text        ? ParamValue::Form::Text
               : size <= 8 ? ParamValue::Form::Number
                           : ParamValue::Form::Hex;
    } else if (form == ParamValue::Form::Text && !text) {
        form = size <= 8 ? ParamValue::Form::Number : ParamValue::Form::Hex;
    } else if (form == ParamValue::Form::Number && size > 8) {
        form = ParamValue::Form::Hex;
    }
    p.form = form;
    p.bytes.assign(value, value + size);

    // The document: keep the author's spelling of table and id where it exists.
    Json& params = controllerDoc(c)["params"];
    if (!params.is_object()) params = Json::object();
    uint16_t table = keyTable(key), id = keyId(key);
    std::string tname, iname;
    for (auto& [k, v] : params.items()) {
        int64_t t = 0;
        if (!toInt(Json(k), t)) continue;
        uint16_t canon = c.gen == Generation::Tarsis
                             ? static_cast<uint16_t>(t)
                             : corvaneCanonicalTable(static_cast<uint16_t>(t | 0x8000));
        if (canon == table) tname = k;
    }
    if (tname.empty()) tname = hexName(table);
    Json& ids = params[tname];
    if (!ids.is_object()) ids = Json::object();
    for (auto& [k, v] : ids.items()) {
        int64_t n = 0;
        if (toInt(Json(k), n) && n == id) iname = k;
    }
    if (iname.empty()) iname = std::to_string(id);
    ids[iname] = paramJson(p);
}

void Scenario::fireFault(Controller& c, size_t i) {
    Fault& f = c.faults[i];
    if (f.count < 0) return;
    Json& arr = controllerDoc(c)["faults"];
    if (--f.count == 0) {
        c.faults.erase(c.faults.begin() + static_cast<long>(i));
        arr.erase(i);
        if (arr.empty()) controllerDoc(c).erase("faults");
    } else {
        arr[i]["count"] = f.count;
    }
}

void Scenario::skipFault(Controller& c, size_t i) {
    Fault& f = c.faults[i];
    Json& arr = controllerDoc(c)["faults"];
    if (--f.skip == 0) {
        arr[i].erase("skip");
    } else {
        arr[i]["skip"] = f.skip;
    }
}

void Scenario::setLock(Controller& c, const DriverLock& lock) {
    c.lock = lock;
    Json& cj = controllerDoc(c);
    if (!lock.held) {
        cj.erase("lock");
        return;
    }
    cj["lock"] = {{"held", true}, {"timeout", lock.timeoutMs}, {"since", lock.sinceMs}};
}

void Scenario::putNode(const std::string& path, const Node& n) {
    nodes[path] = n;
    static const char* names[] = {"char", "block", "regular", "directory", "symlink"};
    Json j = {{"type", names[static_cast<int>(n.type)]}};
    if (n.type == Node::Type::Char || n.type == Node::Type::Block) {
        j["major"] = n.major;
        j["minor"] = n.minor;
    }
    if (n.type == Node::Type::Symlink) {
        j["target"] = n.target;
    } else {
        char mode[8];
        std::snprintf(mode, sizeof mode, "0%o", n.mode);
        j["mode"] = mode;
    }
    doc_["devices"][path] = j;
}

void Scenario::removeNode(const std::string& path) {
    nodes.erase(path);
    auto it = doc_.find("devices");
    if (it != doc_.end() && it->is_object()) it->erase(path);
}

}  // namespace vkemu
