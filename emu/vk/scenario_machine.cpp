// The scenario's machine-wide sections: the host, the drivers and the /dev
// node table.
#include <cstdlib>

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
    out.srlLow = static_cast<uint16_t>(integer(d, "srl_low", where, 24, 0, 0xFFFF));
    out.srlHigh = static_cast<uint16_t>(integer(d, "srl_high", where, 37, 0, 0xFFFF));
    const Json* ref = member(d, "reference");
    if (ref) {
        if (!ref->is_array() || ref->size() != 3)
            fail(at(where, "reference"), "expected [a, b, c]");
        for (size_t i = 0; i < 3; ++i)
            out.reference[i] =
                static_cast<uint16_t>(integer((*ref)[i], at(at(where, "reference"), i), 0, 0xFFFF));
    } else {
        out.reference = {36, 0, 0};
    }
    std::string kind = fields::text(d, "kind", where, out.vm ? "v" : "");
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

}  // namespace

Host compileHost(const Json& doc) {
    Host host;
    const std::string top = "scenario";
    const Json& h = objectOrEmpty(doc, "host", top);
    const std::string hw = "host";
    host.sysname = fields::text(h, "sysname", hw, "Linux");
    host.kernel = fields::text(h, "kernel", hw, "2.6.32-431.el6.i686");
    host.version = fields::text(h, "version", hw, "#1 SMP");
    host.machine = fields::text(h, "machine", hw, "i686");
    host.hostname = fields::text(h, "hostname", hw, "vkhost");
    for (const std::string* t :
         {&host.sysname, &host.kernel, &host.version, &host.machine, &host.hostname})
        if (t->size() > 64) fail(hw, "uname texts hold at most 64 characters");
    host.uid = static_cast<uint32_t>(integer(h, "uid", hw, 0, 0, 0xFFFFFFFE));
    host.utcOffset = static_cast<long>(integer(h, "utc_offset", hw, 0, -86400, 86400));
    if (auto t = optInteger(h, "time", hw, 0, INT64_MAX / 2)) host.fixedTime = *t;
    std::string style = fields::text(h, "style", hw, "sysfs");
    if (style == "procfs") {
        host.style = Style::Procfs;
    } else if (style == "sysfs") {
        host.style = Style::Sysfs;
    } else if (style == "none") {
        host.style = Style::None;
    } else {
        fail(at(hw, "style"), "expected procfs, sysfs or none");
    }
    const Json& hosts = arrayOrEmpty(h, "scsi_hosts", hw);
    for (size_t i = 0; i < hosts.size(); ++i) {
        std::string w = at(at(hw, "scsi_hosts"), i);
        if (!hosts[i].is_object()) fail(w, "expected an object");
        ScsiHost sh;
        sh.host = static_cast<int>(integer(hosts[i], "host", w, -1, 0, 1 << 20));
        if (sh.host < 0) fail(at(w, "host"), "missing");
        // null: no stats file, as when it is left out.
        if (auto st = hosts[i].find("stats"); st != hosts[i].end() && !st->is_null()) {
            if (!st->is_string()) fail(at(w, "stats"), "expected a text or null");
            sh.stats = st->get<std::string>();
        }
        host.otherHosts.push_back(sh);
    }
    const Json& chars = arrayOrEmpty(h, "char_devices", hw);
    for (size_t i = 0; i < chars.size(); ++i) {
        std::string w = at(at(hw, "char_devices"), i);
        if (!chars[i].is_object()) fail(w, "expected {\"major\": n, \"name\": text}");
        int major = static_cast<int>(integer(chars[i], "major", w, -1, 0, 4095));
        std::string name = fields::text(chars[i], "name", w, "");
        if (major < 0 || name.empty()) fail(w, "expected {\"major\": n, \"name\": text}");
        host.charDevs.emplace_back(major, name);
    }
    host.scsiDevices = compileScsiDevices(h, hw);
    return host;
}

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
    for (size_t i = 0; i < drivers.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (drivers[i].prefix == drivers[j].prefix)
                fail(at(std::string("drivers"), i), "prefix " + drivers[i].prefix + " twice");
    return drivers;
}

std::map<std::string, Node> compileNodes(const Json& doc) {
    std::map<std::string, Node> nodes;
    const std::string top = "scenario";
    const Json& devs = objectOrEmpty(doc, "devices", top);
    for (const auto& [path, nj] : devs.items()) {
        std::string w = "devices." + path;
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
                v = integer(*m, at(w, "mode"), 0, 07777);
            }
            n.mode = static_cast<uint32_t>(v) & 07777;
        } else {
            n.mode = defMode;
        }
        n.target = fields::text(nj, "target", w, "");
        if (n.type == Node::Type::Symlink && n.target.empty())
            fail(w, "a symlink needs \"target\"");
        nodes[path] = n;
    }
    return nodes;
}

}  // namespace vkemu
