/*
 * Turns a scenario JSON document into the indexed model (host, drivers, controllers with their
 * device-node index, /dev nodes), and applies later changes to both that model and the kept
 * document. Compilation first refuses documents nested too deeply. It then reads the host and
 * drivers, numbers and places each controller, and refuses two controllers on one node. The change
 * methods (parameters, fault counters, lock, nodes) find a controller's JSON by
 * `Controller::index`, so the document's controllers array must keep the model's order.
 */
#include "emu/vk/scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "emu/common/default_machines.h"
#include "emu/common/field_reads.h"
#include "emu/common/scenario_json.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/scenario_sections.h"

namespace vkemu {

const char* Scenario::defaultText() {
    return emucommon::vkDefaultMachine();
}

using namespace fields;

namespace {

// A text that reads back exactly: printable characters, then only NULs.
bool textLike(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
    // An empty printable run is refused. "AB\0\0" passes; "A\0B" fails because a non-NUL follows
    // the first NUL.
    if (i == 0) return false;
    for (size_t j = i; j < n; ++j)
        if (p[j] != 0) return false;
    return true;
}

Json paramJson(const ParamValue& p) {
    switch (p.form) {
        case ParamValue::Form::Number: {
            // Number is little-endian over at most 8 bytes: {0x34, 0x12} gives 0x1234 = 4660.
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
    // Hex is the fallback form. Each byte becomes two lowercase digits, high nibble first: {0xAB,
    // 0x01} gives {"hex": "ab01"}.
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : p.bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return Json{{"hex", s}};
}

// The path of the first value nested deeper than the limit, or false. The
// walk stops at the limit, so it never recurses deeper than that.
bool tooDeep(const Json& v, int level, std::string& path) {
    if (!v.is_structured()) return false;
    // Only structured values count against the limit, so a scalar at level 33 passes but an empty
    // object there fails.
    if (level > Scenario::kMaxNesting) return true;
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        if (!tooDeep(*it, level + 1, path)) continue;
        // The path is built outward as the recursion unwinds, so a failing value at doc.a[2]
        // yields ".a[2]".
        path = (v.is_object() ? "." + it.key() : "[" + std::to_string(i) + "]") + path;
        return true;
    }
    return false;
}

}  // namespace

// Keeps this family's depth limit equal to the shared scenario code's.
static_assert(Scenario::kMaxNesting == emucommon::kMaxNesting);

std::string Scenario::text() const {
    // The previous text's size is passed on as the reservation hint for this one.
    std::string out = emucommon::scenarioText(doc_, textSize_);
    textSize_ = out.size();
    return out;
}

const char* styleName(Style s) {
    switch (s) {
        case Style::Procfs:
            return "procfs";
        case Style::Sysfs:
            return "sysfs";
        case Style::None:
            return "none";
    }
    // Reached only for a value outside the enum's three names.
    return "sysfs";
}

int Host::hostWords() const {
    return machine == "x86_64" || machine == "ppc64" ? 3 : 2;
}

bool Host::oldKernel() const {
    long f[3] = {0, 0, 0};
    const char* p = kernel.c_str();
    // Up to three dot-separated numbers are read, and missing fields stay 0. "2.6.18" gives 2, 6,
    // 18 (old); "2.4.30" is not old because 30 > 23.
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
    // A field the load reads is given a value or left out: null is refused,
    // save where it has a meaning of its own (a member slot whose drive is
    // gone, a SCSI host without a stats file), which its reader takes first.
    const emucommon::NullIsNoValue nullIsNoValue;
    std::string deep;
    // The document is level 1. Its path always starts with ".", which substr(1) drops.
    if (tooDeep(doc, 1, deep))
        fail(deep.substr(1), "nested deeper than " + std::to_string(kMaxNesting) + " levels");
    Scenario s;
    s.host = compileHost(doc);

    // Controllers refer to drivers by prefix, so look at them first.
    const Json& ctls = arrayOrEmpty(doc, "controllers", "scenario");
    // This makes the written-back document hold a controllers array even when the input had none.
    if (!doc.contains("controllers")) doc["controllers"] = Json::array();
    s.drivers = compileDrivers(doc, ctls);

    ControllerNumbering numbering;
    // Procfs hosts, and sysfs hosts on an old kernel, number controllers in descending order. Each
    // driver's cursor starts at 0.
    numbering.descending =
        s.host.style == Style::Procfs || (s.host.style == Style::Sysfs && s.host.oldKernel());
    numbering.cursor.assign(s.drivers.size(), 0);
    for (size_t i = 0; i < ctls.size(); ++i) {
        Controller c = compileController(ctls[i], i, s.drivers, numbering);
        // Major and minor are packed into one key; controllerAt looks nodes up by the same
        // packing.
        uint64_t dev = (static_cast<uint64_t>(c.major) << 32) | c.minor;
        if (s.byDevice_.count(dev))
            fail(at(std::string("controllers"), i), "node " + std::to_string(c.major) + ":" +
                                                        std::to_string(c.minor) +
                                                        " already belongs to another controller");
        s.byDevice_[dev] = s.controllers.size();
        s.controllers.push_back(std::move(c));
    }

    s.nodes = compileNodes(doc);
    s.doc_ = std::move(doc);
    return s;
}

Controller* Scenario::controllerAt(uint32_t major, uint32_t minor) {
    auto it = byDevice_.find((static_cast<uint64_t>(major) << 32) | minor);
    if (it == byDevice_.end()) return nullptr;
    Controller& c = controllers[it->second];
    // A controller whose driver is not loaded cannot be reached through its node.
    return drivers[c.driver].loaded ? &c : nullptr;
}

Controller* Scenario::controllerByHost(int host) {
    for (Controller& c : controllers)
        if (c.host == host) return &c;
    return nullptr;
}

void Scenario::setParam(Controller& c, uint32_t key, const uint8_t* value, size_t size) {
    ParamValue& p = c.params[key];
    // An entry with no bytes counts as new, whether just created by operator[] or stored empty.
    bool isNew = p.bytes.empty();
    ParamValue::Form form = isNew ? ParamValue::Form::Hex : p.form;
    // Sizes 1, 2 and 4 are never taken as text, so a 4-byte "ABCD" is stored as a Number. A new
    // 3-byte "AB\0" becomes Text.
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
    // Takes the last existing key that reads as an integer and maps to this canonical table.
    // Corvane keys get bit 0x8000 set before mapping.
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
    // The value is rewritten in the form chosen above, under the id key the author used if one
    // matches.
    ids[iname] = paramJson(p);
}

void Scenario::fireFault(Controller& c, size_t i) {
    Fault& f = c.faults[i];
    // A negative count fires every time and is never used up.
    if (f.count < 0) return;
    Json& arr = controllerDoc(c)["faults"];
    if (--f.count == 0) {
        // The fault is removed from the model and the document at the same index, which keeps the
        // two arrays aligned.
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
    // When the skips run out, the "skip" member is dropped rather than left at 0.
    if (--f.skip == 0) {
        arr[i].erase("skip");
    } else {
        arr[i]["skip"] = f.skip;
    }
}

void Scenario::setLock(Controller& c, const DriverLock& lock) {
    c.lock = lock;
    Json& cj = controllerDoc(c);
    // A released lock leaves no "lock" member in the document.
    if (!lock.held) {
        cj.erase("lock");
        return;
    }
    cj["lock"] = {{"held", true}, {"timeout", lock.timeoutMs}, {"since", lock.sinceMs}};
}

void Scenario::putNode(const std::string& path, const Node& n) {
    nodes[path] = n;
    // Indexed by Node::Type, so this list must follow the enum's order.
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
        // The mode is written as an octal string: 0600 becomes "0600".
        std::snprintf(mode, sizeof mode, "0%o", n.mode);
        j["mode"] = mode;
    }
    doc_["devices"][path] = j;
}

void Scenario::removeNode(const std::string& path) {
    nodes.erase(path);
    auto it = doc_.find("devices");
    // The document's devices entry is touched only if it exists as an object.
    if (it != doc_.end() && it->is_object()) it->erase(path);
}

}  // namespace vkemu
