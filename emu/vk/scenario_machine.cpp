// The scenario's machine-wide sections: the host, the drivers and the /dev
// node table.
#include <cstdlib>

#include "emu/common/host_section.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/os_scsi.h"
#include "emu/vk/scenario_sections.h"

namespace vkemu {

using namespace fields;

namespace {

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

// Builds one driver entry. Each field comes from the scenario, else from the matched standard
// entry, else from a fixed fallback. With no standard match, the name and prefix must be given.
// The major then defaults to -1, which comes back unchecked and is refused as missing just below.
Driver driverFrom(const Json& d, const std::string& where, const StandardDriver* std) {
    Driver out;
    out.prefix = fields::text(d, "prefix", where, std ? std->prefix : "");
    out.name = fields::text(d, "name", where, std ? std->name : "");
    if (out.prefix.empty() || out.name.empty()) fail(where, "a driver needs a name and a prefix");
    out.major = static_cast<int>(integer(d, "major", where, std ? std->major : -1, 1, 4095));
    if (out.major < 0) fail(at(where, "major"), "missing");
    out.loaded = flag(d, "loaded", where, true);
    out.vm = flag(d, "vm", where, std ? std->vm : false);
    out.version = fields::text(d, "version", where, std ? std->version : "1.00.00.000");
    if (out.version.size() > 37) fail(at(where, "version"), "longer than 37 characters");
    if (const Json* s = member(d, "stats")) {
        if (!s->is_string()) fail(at(where, "stats"), "expected a text");
        out.stats = s->get<std::string>();
    }
    // The SRL bounds do not come from the standard entry: every driver defaults to 24 and 37
    // unless the scenario sets them.
    out.srlLow = static_cast<uint16_t>(integer(d, "srl_low", where, 24, 0, 0xFFFF));
    out.srlHigh = static_cast<uint16_t>(integer(d, "srl_high", where, 37, 0, 0xFFFF));
    const Json* ref = member(d, "reference");
    if (ref) {
        // The reference must be exactly three numbers, each within 0..0xFFFF. When it is absent,
        // it becomes {36, 0, 0}.
        if (!ref->is_array() || ref->size() != 3)
            fail(at(where, "reference"), "expected [a, b, c]");
        for (size_t i = 0; i < 3; ++i)
            out.reference[i] =
                static_cast<uint16_t>(integer((*ref)[i], at(at(where, "reference"), i), 0, 0xFFFF));
    } else {
        out.reference = {36, 0, 0};
    }
    // A VM driver's kind defaults to "v", and other drivers default to none. An empty text leaves
    // out.kind as the Driver default, and more than one letter is refused.
    std::string kind = fields::text(d, "kind", where, out.vm ? "v" : "");
    if (kind.size() > 1) fail(at(where, "kind"), "expected one letter");
    if (!kind.empty()) out.kind = kind[0];
    return out;
}

// A given prefix alone decides the match; the name is consulted only when the prefix member is
// absent. For example, {"name": "vn-nv"} picks the vkn entry, but {"prefix": "x", "name": "vn-nv"}
// matches nothing and gets no defaults.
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

}  // namespace

// The "host" member is copied into an otherwise empty object so the shared reader sees only that
// section. Its ScenarioError is rethrown as this namespace's own type, so callers catch one kind
// of error.
Host compileHost(const Json& doc) {
    // The section both families read, by the rule they share.
    emucommon::Json section = emucommon::Json::object();
    if (auto it = doc.find("host"); it != doc.end()) section["host"] = emucommon::Json(*it);
    emucommon::HostSection read;
    try {
        read = emucommon::readHostSection(section, "vkhost");
    } catch (const emucommon::ScenarioError& e) {
        throw ScenarioError(e.what());
    }
    Host host;
    host.sysname = std::move(read.sysname);
    host.kernel = std::move(read.kernel);
    host.version = std::move(read.version);
    host.machine = std::move(read.machine);
    host.hostname = std::move(read.hostname);
    host.uid = read.uid;
    host.utcOffset = read.utcOffset;
    host.fixedTime = read.fixedTime;
    // Any style other than "procfs" or "none" becomes Sysfs, including an unrecognised text.
    host.style = read.style == "procfs" ? Style::Procfs
                 : read.style == "none" ? Style::None
                                        : Style::Sysfs;
    for (const auto& other : read.scsiHosts) host.otherHosts.push_back({other.host, other.stats});
    host.charDevs = std::move(read.charDevices);
    for (const auto& [h, channel, target, lun] : read.scsiDevices)
        host.scsiDevices.push_back({h, channel, target, lun});
    return host;
}

// With a "drivers" array, exactly those drivers exist, in that order, and their positions are what
// compileFamily stores as a controller's driver index. Without the array, all four standard
// drivers are built, and each is marked loaded only if some controller uses it.
std::vector<Driver> compileDrivers(const Json& doc, const Json& controllers) {
    std::vector<Driver> drivers;
    if (const Json* ds = member(doc, "drivers")) {
        if (!ds->is_array()) fail("drivers", "expected an array");
        for (size_t i = 0; i < ds->size(); ++i) {
            std::string w = at(std::string("drivers"), i);
            if (!(*ds)[i].is_object()) fail(w, "expected an object");
            drivers.push_back(driverFrom((*ds)[i], w, standardFor((*ds)[i])));
        }
    } else {
        for (const StandardDriver& sd : kStandardDrivers) {
            Json d = {{"prefix", sd.prefix}};
            bool used = false;
            // A controller with no prefix counts as using vka. If its family is also 3, it counts
            // as using vke too, since compileFamily picks vke for family 3.
            for (const Json& c : controllers) {
                if (c.is_object() && c.contains("prefix") && c["prefix"] == sd.prefix) used = true;
                if (std::string(sd.prefix) == "vka" && c.is_object() && !c.contains("prefix"))
                    used = true;  // a Corvane controller named by family alone
                if (std::string(sd.prefix) == "vke" && c.is_object() && !c.contains("prefix") &&
                    emucommon::numberOr(c, "family", -1) == 3)
                    used = true;
            }
            d["loaded"] = used;
            drivers.push_back(driverFrom(d, "drivers", &sd));
        }
    }
    // compileFamily finds a driver by prefix and keeps the last match, so a repeated prefix is
    // refused here, at the later entry's index. Each pair is compared once.
    for (size_t i = 0; i < drivers.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (drivers[i].prefix == drivers[j].prefix)
                fail(at(std::string("drivers"), i), "prefix " + drivers[i].prefix + " twice");
    return drivers;
}

// Reads the "devices" object into a map keyed by path. Each entry gets a type (default char),
// major and minor, permission bits and an optional symlink target.
std::map<std::string, Node> compileNodes(const Json& doc) {
    std::map<std::string, Node> nodes;
    const std::string top = "scenario";
    const Json& devs = objectOrEmpty(doc, "devices", top);
    for (const auto& [path, nj] : devs.items()) {
        std::string w = "devices." + path;
        // A path must be "/dev/" plus at least one character, with no further slash and at most
        // 255 bytes in all. For example, "/dev/vka0" passes, while "/dev/" and "/dev/a/b" fail.
        if (path.size() <= 5 || path.compare(0, 5, "/dev/") != 0 ||
            path.find('/', 5) != std::string::npos || path.size() > 255)
            fail(w, "nodes are named /dev/<name>");
        if (!nj.is_object()) fail(w, "expected an object");
        Node n;
        std::string type = fields::text(nj, "type", w, "char");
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
        n.major = static_cast<uint32_t>(integer(nj, "major", w, 0, 0, 4095));
        n.minor = static_cast<uint32_t>(integer(nj, "minor", w, 0, 0, 1048575));
        // When no mode is given, directories default to 0755, symlinks to 0777, and all other
        // types to 0600.
        uint32_t defMode = n.type == Node::Type::Directory ? 0755
                           : n.type == Node::Type::Symlink ? 0777
                                                           : 0600;
        if (const Json* m = member(nj, "mode")) {
            int64_t v = 0;
            if (m->is_string()) {
                char* end = nullptr;
                // A text mode is parsed as octal, and any trailing non-octal character is refused.
                // For example, "0600" gives 384, and "0680" stops at '8' and fails. A text mode
                // has no range check of its own; the mask below keeps only the low twelve bits.
                v = std::strtol(m->get_ref<const std::string&>().c_str(), &end, 8);
                if (*end) fail(at(w, "mode"), "expected an octal text such as \"0600\"");
            } else {
                v = integer(*m, at(w, "mode"), 0, 07777);
            }
            n.mode = static_cast<uint32_t>(v) & 07777;
        } else {
            n.mode = defMode;
        }
        n.target = fields::text(nj, "target", w, "");
        // Only a symlink requires a target. Other types read "target" too, defaulting to empty.
        if (n.type == Node::Type::Symlink && n.target.empty())
            fail(w, "a symlink needs \"target\"");
        nodes[path] = n;
    }
    return nodes;
}

}  // namespace vkemu
