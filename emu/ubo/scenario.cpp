/*
 * Turns the scenario JSON into checked, typed tables: the shared host section, the driver, the
 * adapters, the character devices, the hosts /proc lists, the /dev nodes and the Drovan adapters,
 * failing on the first bad field. The compiled Scenario keeps the document it came from, so text()
 * writes it back and recompile() rebuilds every table from it. Setters such as setNode and
 * addScsiCommand edit the document and, where a table mirrors it, that table too. Lookups by host
 * or device minor then read only the tables.
 */
#include "emu/ubo/scenario.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "emu/common/default_machines.h"
#include "emu/common/faults.h"
#include "emu/common/field_reads.h"
#include "emu/common/host_section.h"
#include "emu/common/scenario_json.h"
#include "emu/ubo/config_model.h"
#include "emu/ubo/drovan.h"

namespace uboemu {

using namespace emucommon;

namespace {

// Also caps the number of adapters and proc hosts, and the highest minor adapterForMinor accepts.
constexpr int kMaxAdapters = 16;  // the library reaches slots 0 to 15

// A missing type means a character device; major is held to 0..4095 and minor to 0..1048575, and a
// target is required for symlinks only.
Node nodeFrom(const Json& nj, const std::string& w) {
    if (!nj.is_object()) fail(w, "expected an object");
    Node n;
    static const std::pair<const char*, Node::Type> kTypes[] = {
        {"char", Node::Type::Char},
        {"block", Node::Type::Block},
        {"regular", Node::Type::Regular},
        {"directory", Node::Type::Directory},
        {"symlink", Node::Type::Symlink}};
    std::string type = text(nj, "type", w, "char");
    auto it = std::find_if(std::begin(kTypes), std::end(kTypes),
                           [&](const auto& t) { return type == t.first; });
    if (it == std::end(kTypes))
        fail(at(w, "type"), "expected char, block, regular, directory or symlink");
    n.type = it->second;
    n.major = static_cast<uint32_t>(integer(nj, "major", w, 0, 0, 4095));
    n.minor = static_cast<uint32_t>(integer(nj, "minor", w, 0, 0, 1048575));
    // Default permissions follow the type: 0755 for directories, 0777 for symlinks, 0600 for every
    // other node.
    uint32_t def = n.type == Node::Type::Directory ? 0755
                   : n.type == Node::Type::Symlink ? 0777
                                                   : 0600;
    n.mode = mode(nj, "mode", w, def);
    n.target = text(nj, "target", w);
    if (n.type == Node::Type::Symlink && n.target.empty()) fail(at(w, "target"), "missing");
    return n;
}

// The Drovan adapters: each checked whole (emu/ubo/drovan.h); hosts unique.
std::vector<DrovanAdapter> compileDrovan(const Json& doc, const std::vector<Adapter>& others) {
    // The ubo adapters' hosts are seeded first, so a Drovan adapter on the same host as a ubo
    // adapter is refused as used twice.
    std::vector<DrovanAdapter> out;
    const Json& as = arrayOrEmpty(objectOrEmpty(doc, "drovan", "scenario"), "adapters", "drovan");
    std::set<int> hosts;  // SCSI hosts are one numbering for every driver
    for (const Adapter& a : others) hosts.insert(a.host);
    for (size_t i = 0; i < as.size(); ++i) {
        const std::string w = at(std::string("drovan.adapters"), i);
        if (!as[i].is_object()) fail(w, "expected an object");
        drovanemu::checkAdapterNumbers(as[i], w);
        // Only checkAdapter's errors are rewrapped as ScenarioError; checkAdapterNumbers runs
        // outside the try.
        try {
            drovanemu::checkAdapter(as[i], w);
        } catch (const std::exception& e) {
            throw ScenarioError(e.what());
        }
        DrovanAdapter a;
        a.index = i;
        a.driver = emucommon::text(as[i], "driver", w, "moskev");
        // A missing host defaults to 0, so two Drovan adapters without one, or one beside a ubo
        // adapter on host 0, fail as used twice.
        a.host = static_cast<int>(integer(as[i], "host", w, 0, 0, 1 << 20));
        a.major = static_cast<uint32_t>(integer(as[i], "major", w, 240, 1, 4095));
        if (!hosts.insert(a.host).second) fail(at(w, "host"), "used twice");
        // The minor counts the earlier adapters with the same driver, whatever their major: the
        // third "moskev" adapter gets a minor two above the first's.
        for (const DrovanAdapter& b : out) a.minor += b.driver == a.driver ? 1 : 0;
        out.push_back(a);
    }
    return out;
}

// Mode is written as octal text with a leading zero, so 0600 becomes "0600"; major and minor are
// written only for char and block nodes.
Json nodeJson(const Node& n) {
    // Same order as kTypes in nodeFrom; indexing by the enum value is right only while Node::Type
    // declares its types in this order.
    static const char* const kNames[] = {"char", "block", "regular", "directory", "symlink"};
    char mode[8];
    std::snprintf(mode, sizeof mode, "0%o", n.mode);
    Json j = {{"type", kNames[static_cast<int>(n.type)]}, {"mode", mode}};
    if (n.type == Node::Type::Char || n.type == Node::Type::Block) {
        j["major"] = n.major;
        j["minor"] = n.minor;
    }
    if (n.type == Node::Type::Symlink) j["target"] = n.target;
    return j;
}

}  // namespace

std::string Scenario::defaultText() {
    return emucommon::uboDefaultMachine();
}

Scenario Scenario::compile(Json doc) {
    if (!doc.is_object()) fail("scenario", "expected a JSON object");
    // The requests read the family's fields as they stand: a null there is
    // no value, refused here rather than left out here and read otherwise
    // there.
    const NullIsNoValue nullIsNoValue;
    Scenario s;
    // The section both families read, by the rule they share.
    HostSection host = readHostSection(doc, "ubohost");
    s.host_.hostname = std::move(host.hostname);
    s.host_.uid = host.uid;
    s.host_.utcOffset = host.utcOffset;
    s.host_.fixedTime = host.fixedTime;
    s.host_.clockHeld = host.clockHeld;

    const Json& ubo = objectOrEmpty(doc, "ubo", "scenario");
    const Json& d = objectOrEmpty(ubo, "driver", "ubo");
    s.driver_.name = emucommon::text(d, "name", "ubo.driver", "qazraid");
    // The name must be a plain file name: empty or containing a slash is refused.
    if (s.driver_.name.empty() || s.driver_.name.find('/') != std::string::npos)
        fail("ubo.driver.name", "expected a file name");
    s.driver_.major = static_cast<uint32_t>(integer(d, "major", "ubo.driver", 251, 1, 4095));
    s.driver_.loaded = flag(d, "loaded", "ubo.driver", true);
    s.driver_.acceptsLibrary = flag(d, "accepts_library", "ubo.driver", true);
    s.driver_.version =
        static_cast<uint32_t>(integer(d, "version", "ubo.driver", 0x04010400, 0, UINT32_MAX));
    s.driver_.build = static_cast<uint32_t>(integer(d, "build", "ubo.driver", 7420, 0, UINT32_MAX));

    const Json& as = arrayOrEmpty(ubo, "adapters", "ubo");
    if (as.size() > kMaxAdapters) fail("ubo.adapters", "at most 16 adapters");
    std::set<int> hosts;
    for (size_t i = 0; i < as.size(); ++i) {
        std::string w = at(std::string("ubo.adapters"), i);
        if (!as[i].is_object()) fail(w, "expected an object");
        Adapter a;
        a.index = i;
        // A missing host follows the previous adapter's: hosts 5 then none gives 6; the first
        // adapter defaults to 0.
        int def = s.adapters_.empty() ? 0 : s.adapters_.back().host + 1;
        a.host = static_cast<int>(integer(as[i], "host", w, def, 0, 1 << 20));
        if (!hosts.insert(a.host).second) fail(at(w, "host"), "used twice");
        // Faults are checked only when the adapter lists them, against the fault types this family
        // knows.
        if (const Json* f = fieldValue(as[i], "faults", w, FieldKind::Array, "expected an array"))
            checkFaults(*f, at(w, "faults"), {UBOEMU_FAULT_TYPES});
        checkConfig(as[i], a.host, w);
        s.adapters_.push_back(a);
    }
    const Json& cds = arrayOrEmpty(ubo, "char_devices", "ubo");
    for (size_t i = 0; i < cds.size(); ++i) {
        std::string w = at(std::string("ubo.char_devices"), i);
        CharDevice c;
        c.major = static_cast<uint32_t>(integer(cds[i], "major", w, 0, 1, 4095));
        c.name = emucommon::text(cds[i], "name", w);
        if (c.name.empty() || c.name.find('\n') != std::string::npos)
            fail(at(w, "name"), "missing");
        s.charDevices_.push_back(c);
    }

    // The hosts the driver's /proc directory lists: by default its
    // adapters'; given, any hosts, so that a slot may stand without an
    // adapter that answers.
    if (const Json* ph = fieldValue(ubo, "proc_hosts", "ubo", FieldKind::Array,
                                    "expected an array of at most 16 host numbers")) {
        // A host list naming no adapter is allowed, so a slot can appear in /proc without an
        // adapter that answers.
        if (!ph->is_array() || ph->size() > kMaxAdapters)
            fail("ubo.proc_hosts", "expected an array of at most 16 host numbers");
        for (size_t i = 0; i < ph->size(); ++i)
            s.procHosts_.push_back(static_cast<int>(
                integer((*ph)[i], at(std::string("ubo.proc_hosts"), i), 0, 1 << 20)));
    } else {
        for (const Adapter& a : s.adapters_) s.procHosts_.push_back(a.host);
    }
    // Left unset when absent.
    if (ubo.contains("proc_devices"))
        s.procDevicesText_ = emucommon::text(ubo, "proc_devices", "ubo");
    // The commands root wrote to /proc/scsi/scsi, read back as they stand.
    const Json& written = arrayOrEmpty(ubo, "scsi_commands", "ubo");
    // Each entry must be a text; scsiCommands() reads them back in order.
    for (size_t i = 0; i < written.size(); ++i)
        if (!written[i].is_string())
            fail(at(std::string("ubo.scsi_commands"), i), "expected a text");

    const Json& devs = objectOrEmpty(doc, "devices", "scenario");
    for (const auto& [path, nj] : devs.items()) {
        std::string w = "devices." + path;
        fieldValue(devs, path.c_str(), "devices", FieldKind::Object, "expected an object");
        // A path must be "/dev/" plus a name with no further slash, at most 255 bytes long:
        // "/dev/ubo0" passes, "/dev/a/b" and "/dev/" fail.
        if (path.size() <= 5 || path.compare(0, 5, "/dev/") != 0 ||
            path.find('/', 5) != std::string::npos || path.size() > 255)
            fail(w, "nodes are named /dev/<name>");
        s.nodes_[path] = nodeFrom(nj, w);
    }
    // Runs after the ubo adapters so their hosts are known for the uniqueness check.
    s.drovan_ = compileDrovan(doc, s.adapters_);
    // Kept whole so recompile() and text() work from the same fields that were checked.
    s.doc_ = std::move(doc);
    return s;
}

// Hosts are unique after compile, so the first match is the only one.
const Adapter* Scenario::adapterAtHost(int host) const {
    for (const Adapter& a : adapters_)
        if (a.host == host) return &a;
    return nullptr;
}

int Scenario::lowestHost() const {
    // Gives -1 when no hosts are listed; hosts with no adapter count too.
    int low = -1;
    for (int h : procHosts_)
        if (low < 0 || h < low) low = h;
    return low;
}

const Adapter* Scenario::adapterForMinor(uint32_t minor) const {
    int low = lowestHost();
    // Minors count from the lowest /proc host: with hosts {3, 5}, minor 2 gives host 5 and minor 1
    // gives host 4, which has no adapter, so null.
    if (low < 0 || minor >= kMaxAdapters) return nullptr;
    return adapterAtHost(low + static_cast<int>(minor));
}

const DrovanAdapter* Scenario::drovanForNode(uint32_t major, uint32_t minor) const {
    for (const DrovanAdapter& a : drovan_)
        if (a.major == major && a.minor == minor) return &a;
    return nullptr;
}

// The non-const form creates missing keys; the const form uses at() and throws instead.
Json& Scenario::drovanDoc(const DrovanAdapter& a) {
    return doc_["drovan"]["adapters"][a.index];
}
const Json& Scenario::drovanDoc(const DrovanAdapter& a) const {
    return doc_.at("drovan").at("adapters").at(a.index);
}

Json& Scenario::adapterDoc(const Adapter& a) {
    return doc_["ubo"]["adapters"][a.index];
}

void Scenario::recompile() {
    // Compiling into a local first means a throwing compile leaves this scenario untouched.
    Scenario s = compile(doc_);  // on a failure the machine stays as it was
    *this = std::move(s);
}

std::string Scenario::text() const {
    return emucommon::scenarioText(doc_);
}

void Scenario::setNode(const std::string& path, const Node& n) {
    // The document and the node table are both updated, so a later recompile keeps the node.
    doc_["devices"][path] = nodeJson(n);
    nodes_[path] = n;
}

void Scenario::removeNode(const std::string& path) {
    auto it = doc_.find("devices");
    // Only an existing devices object is edited; the node table entry is dropped either way.
    if (it != doc_.end() && it->is_object()) it->erase(path);
    nodes_.erase(path);
}

std::optional<Json> Scenario::takeFault(const Adapter& a, std::initializer_list<const char*> types,
                                        const FaultQuery& q, emucommon::FaultSpent& spent) {
    Json& ad = adapterDoc(a);
    auto it = ad.find("faults");
    // An adapter with no "faults" key yields no fault and leaves spent as it was.
    if (it == ad.end()) return std::nullopt;
    return emucommon::takeFault(*it, types, q, spent);
}

std::vector<std::string> Scenario::scsiCommands() const {
    std::vector<std::string> out;
    if (!doc_.contains("ubo") || !doc_["ubo"].contains("scsi_commands")) return out;
    // Entries that are not texts are skipped.
    for (const Json& line : doc_["ubo"]["scsi_commands"])
        if (line.is_string()) out.push_back(line.get<std::string>());
    return out;
}

void Scenario::addScsiCommand(const std::string& line) {
    Json& list = doc_["ubo"]["scsi_commands"];
    // A missing or non-array list is replaced with an empty array before the append, creating
    // "ubo" if needed.
    if (!list.is_array()) list = Json::array();
    list.push_back(line);
}

}  // namespace uboemu
