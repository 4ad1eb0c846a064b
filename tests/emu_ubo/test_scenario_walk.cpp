// Every field the family-B load reads, given a value of every kind: null, a
// text, a list, a number beyond 64 bits and -1. The fields are the ones the
// load itself reads from a machine that has every part and from the default
// machine (the readers note each field by its path and kind, given or not),
// so a field the load learns to read is walked here without a row of its
// own, and every field those machines give besides: one that only a request
// reads is walked too, and fails, since the load would take any value
// there. Each value is refused naming the field (or a field within it), or
// is of the kind the field is read as; an entry of a list of objects that
// is no object is refused naming the entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/default_machines.h"
#include "emu/common/field_reads.h"
#include "emu/common/json_fields.h"
#include "emu/common/scenario_json.h"
#include "emu/ubo/scenario.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"

namespace {

using emucommon::FieldKind;
using emucommon::Json;

// A machine with every part the load reads: each kind of container, member,
// fault, job, enclosure and device, and a Drovan adapter with all of its.
constexpr const char* kEveryPart = R"({
  "host": {"hostname": "walk", "uid": 5, "utc_offset": 3600, "time": 1000000, "clock": "held",
           "sysname": "Linux", "kernel": "2.6.32", "version": "#1", "machine": "x86_64",
           "style": "procfs", "scsi_hosts": [{"host": 9}],
           "char_devices": [{"major": 10, "name": "misc"}], "scsi_devices": ["9:0:0:0"]},
  "devices": {"/dev/walk0": {"type": "char", "major": 251, "minor": 0, "mode": "0600"},
              "/dev/walk1": {"type": "symlink", "target": "walk0"}},
  "ubo": {
    "driver": {"name": "qazraid", "major": 251, "loaded": true, "accepts_library": true,
               "version": 67175424, "build": 7420},
    "proc_hosts": [0, 1],
    "proc_devices": "251 qazraid\n",
    "char_devices": [{"major": 10, "name": "misc"}],
    "adapters": [
      {"host": 0,
       "info": {"type": 8, "board_oem": 2, "model": "UBO-2200S", "serial": 4660,
                "container_count": 64, "paused": false, "scsi_method": 1,
                "channels": [{"host_id": 7, "interface": 1, "transfer": 2, "word": 3}],
                "shared_channels": [1],
                "firmware_revision": {"major": 4, "minor": 1, "type": 4, "dash": 0, "build": 7420},
                "hardware_revision": {"major": 1, "minor": 0, "type": 4, "dash": 0, "build": 1},
                "bios_revision": {"major": 4, "minor": 1, "type": 4, "dash": 0, "build": 7420}},
       "pci": {"bus": 2, "slot": 4, "vendor": 4096, "device": 1, "sub_vendor": 1, "sub_device": 2},
       "battery": {"present": true, "voltage": 4000, "serial": 7},
       "flash": {"images": 2, "build": 4700, "oem_id": 34, "directory": true},
       "settings": {"nv0": [255, 0, 0, 0, 0, 0, 0, 0], "value1": 7},
       "config_age": 3, "task_counts": [1, 2], "task_counts_invalid": false,
       "disks": [
         {"bus": 0, "target": 0, "capacity": 2000000, "vendor": "QAZ", "model": "DISK",
          "revision": "1.0", "disk_set": 0, "block_size": 512, "not_ready": [2, 4],
          "smart_page": {"mrie": 4, "interval": 10, "perf": false, "dexcpt": true, "test": false,
                         "logerr": false},
          "smart_fixed": {"perf": true, "dexcpt": false, "test": false, "logerr": false,
                          "mrie": false, "interval": false, "report_count": true},
          "removable": false, "smart": true, "wide": true, "short_info": false,
          "capacity_fails": false, "zero_capacity": false, "killed": false, "ready": true,
          "smart_state_fails": false, "switch": false, "smart_state": 0, "smart_cleared": 1,
          "smart_reports": 2, "fingerprint": 4096,
          "defects": {"primary": 1, "grown": 2, "format": 5},
          "self_test": {"page": [1, 2], "running": false, "failed": false, "supported": true,
                        "hardware_error": false, "progress": 0, "result": 0, "timestamp": 1,
                        "key": 0, "asc": 0, "ascq": 0},
          "failover": 1, "failover_busy": false, "unreadable": false, "mbr_unreadable": false,
          "sw_sector": "00ff", "write_cache": true},
         {"bus": 0, "target": 1, "capacity": 2000000},
         {"bus": 0, "target": 2, "capacity": 2000000}],
       "missing_disks": [{"bus": 1, "target": 5, "forgotten": false}],
       "disk_sets": [{"label": "set", "owner": "self", "shared": "mixed", "creator": 7}],
       "containers": [
         {"number": 0, "type": "volume", "created": "2009-11-02 17:45:06", "label": "data",
          "members": [{"disk": 0, "size": 4000, "start": 128, "known_to": "both",
                       "committed": true, "disk_age": 2, "flags": 64}]},
         {"number": 1, "type": "mirror", "label_hex": "00ff41", "mirror_state": "broken",
          "mirror_partner": 2,
          "mirror_primary": 1, "reconfiguration": {"container": 1, "source": 1},
          "members": [{"disk": 1, "size": 4000}, {"missing_disk": 0, "size": 4000}]},
         {"number": 2, "type": "snapshot",
          "snapshot": {"source": 0, "backing": 3, "forceable": false, "copy_chunks": 4,
                       "info": [1, 2]}},
         {"number": 3, "type": "volume", "members": [{"disk": 2, "size": 4000}]},
         {"number": 4, "type": "stripe", "chunk_sectors": 128},
         {"number": 5, "type": "mirror", "parent": 4, "members": [{"disk": 2, "size": 4000}]},
         {"number": 9, "disk": "sdb", "target": 9}],
       "tasks": [{"id": 1, "job": "morph", "state": "suspended", "container": 0, "total": 100,
                  "done": 1, "stubborn": false,
                  "device": {"bus": 0, "target": 0, "lun": 0}}],
       "enclosures": [{"diagnostic": 1, "id": 5, "temperatures": [30], "alarm": false,
                       "speaker": true, "offline": false, "information_fails": false,
                       "whole_page": false,
                       "fans": [{"state": 1}], "slots": [{"bus": 0, "target": 0, "state": 1}]}],
       "scsi_devices": [{"type": "tape", "bus": 0, "target": 6, "model": "TAPE",
                         "not_ready": [2, 4], "removable": true, "wide": false}],
       "events": [{"event": "paused", "registrations": 2}, {"type": 20, "params": [1, 2]}],
       "faults": [{"type": "errno", "errno": "EIO", "count": 0},
                  {"type": "reply", "code": 83, "reply": 1},
                  {"type": "firmware_reply", "code": 153, "sub": 1, "reply": 0,
                   "words": {"5": 1}},
                  {"type": "srb", "code": 77, "srb_status": 132, "sense": [112]}]},
      {"host": 1, "disks": [{"bus": 0, "target": 0}]}]
  },
  "drovan": {
    "adapters": [
      {"driver": "moskev", "host": 2, "major": 240, "unique_id": 7, "task_step": 10,
       "pci": {"bus": 1, "slot": 2}, "limits": {"channels": 2}, "raid_levels": [0, 1],
       "channels": [
         {"type": "sata", "ports": 4, "devices": [
           {"id": 0, "capacity": 100000, "model": "SATA DISK", "type": 0},
           {"id": 1, "capacity": 100000},
           {"id": 2, "capacity": 100000},
           {"id": 3, "capacity": 100000}]},
         {"type": "scsi", "devices": [
           {"id": 6, "type": "enclosure", "safte": {"fans": 2, "slot_ids": [0, 1]}}]}],
       "arrays": [
         {"raid": "raid1", "unique_id": 4097, "name": "mirror", "status": 0,
          "members": [{"channel": 0, "id": 0, "blocks": 5000, "state": "ok"},
                      {"channel": 0, "id": 1, "blocks": 5000}],
          "task": {"kind": "verify", "total": 100, "done": 5, "rebuild": [1]}},
         {"raid": "single", "members": [{"channel": 0, "id": 2}], "path": [0, 2]},
         {"raid": "spare", "members": [{"channel": 0, "id": 3}]}],
       "events": [{"code": 1, "path": [0, 1], "sense": [112]}],
       "faults": [{"type": "status", "status": 2, "key": 5, "asc": 36, "opcode": 18,
                   "sense": [112, 0, 5]}]}]
  }
})";

// The machines the transcripts write (each JSON text of a here-document that
// is a machine the load takes), so that every field the suite gives is
// walked without a machine kept by hand for it.
std::vector<std::pair<std::string, Json>> suiteMachines() {
    std::vector<std::pair<std::string, Json>> out;
    const std::filesystem::path dir =
        std::filesystem::path(TEST_FIXTURES) / ".." / "e2e" / "ubocli";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".t") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line, end, text;
        bool inside = false;
        for (int n = 1; std::getline(in, line); ++n) {
            if (inside && line == "  > " + end) {
                inside = false;
                try {
                    Json doc = emucommon::parseScenario(text);
                    if (doc.is_object())
                        out.emplace_back(file.filename().string() + ":" + std::to_string(n),
                                         std::move(doc));
                } catch (const std::exception&) {  // a here-document that is no machine
                }
            } else if (inside) {
                text += line.size() > 4 ? line.substr(4) : "";
                text += "\n";
            } else if (const size_t at = line.rfind("<<'JSON'"); line.rfind("  $ ", 0) == 0 &&
                                                                 at != std::string::npos &&
                                                                 at + 8 == line.size()) {
                inside = true;
                end = "JSON";
                text.clear();
            }
        }
    }
    return out;
}

// A path with its entries' numbers left out: "ubo.adapters[].disks[].bus".
std::string folded(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '[')
            while (i + 1 < path.size() && path[i + 1] != ']') ++i;
    }
    return out;
}

// What the load reads at a path: its kinds, and the widest range of its
// numbers.
struct Field {
    std::set<FieldKind> kinds;
    int64_t lo = INT64_MAX;
};

// The JSON pointer of a path as the load names it ("ubo.adapters[0].disks"),
// or none for one outside the document's own sections.
bool pointerOf(std::string path, Json::json_pointer& out) {
    if (path.rfind("scenario.", 0) == 0) path.erase(0, 9);
    static const std::set<std::string> kSections = {"host", "devices", "ubo", "drovan"};
    if (!kSections.count(path.substr(0, path.find_first_of(".["))) || path.find('[') == 0)
        return false;
    out = Json::json_pointer();
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            out.push_back(path.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            if (path[i] == '.') ++i;
            size_t end = path.find_first_of(".[", i);
            if (end == std::string::npos) end = path.size();
            out.push_back(path.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Refused naming the field itself or a field within it.
bool namesField(const std::string& error, const std::string& path) {
    return error.size() > path.size() && error.compare(0, path.size(), path) == 0 &&
           (error[path.size()] == ':' || error[path.size()] == '.' || error[path.size()] == '[');
}

struct Value {
    const char* name;
    Json json;
};

bool fits(const Value& v, const Field& f) {
    if (v.json.is_string()) return f.kinds.count(FieldKind::Text) > 0;
    if (v.json.is_array()) return f.kinds.count(FieldKind::Array) > 0;
    if (v.json.is_number_integer() && v.json.get<int64_t>() == -1)
        return f.kinds.count(FieldKind::Word) > 0 ||
               (f.kinds.count(FieldKind::Number) > 0 && f.lo <= -1);
    return false;  // null, and a number beyond 64 bits, are no field's value
}

// Every key an object of `j` gives, by its path as the load names it.
void givenFields(const Json& j, const std::string& path, std::set<std::string>& out) {
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string p = path + "." + it.key();
            out.insert(p);
            givenFields(*it, p, out);
        }
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            givenFields(j[i], path + "[" + std::to_string(i) + "]", out);
}

TEST(ScenarioWalk, EveryFieldTheLoadReadsTakesOnlyValuesOfItsKind) {
    size_t rows = 0;
    struct Machine {
        std::string name;
        Json doc;
        size_t least;  // fields its load reads at the least
        bool fromSuite = false;
    };
    std::vector<Machine> machines = {
        {"the walk's machine", emucommon::parseScenario(kEveryPart), 200},
        {"the default machine", emucommon::parseScenario(emucommon::uboDefaultMachine()), 50}};
    size_t suite = 0;
    for (auto& [name, doc] : suiteMachines())
        if (ubotest::loadError(doc).empty()) {
            machines.push_back({name, std::move(doc), 0, true});
            ++suite;
        }
    // The transcripts write dozens of machines the load takes.
    EXPECT_GT(suite, 40u);
    std::set<std::string> walked;  // each field once, on the first machine that has it
    for (const Machine& machine : machines) {
        const Json& base = machine.doc;
        std::map<std::string, Field> fields;
        emucommon::setFieldReadsForTest([&](const emucommon::FieldRead& r) {
            Field& f = fields[r.path];
            f.kinds.insert(r.kind);
            if (r.kind == FieldKind::Number) f.lo = std::min(f.lo, r.lo);
        });
        const std::string baseError = ubotest::loadError(base);
        emucommon::setFieldReadsForTest({});
        ASSERT_EQ(baseError, "") << machine.name;
        ASSERT_GT(fields.size(), machine.least) << machine.name;
        // What the machine gives and the load did not read is walked too: a
        // field read by a request alone would take any value here.
        std::set<std::string> given;
        for (auto it = base.begin(); it != base.end(); ++it) {
            given.insert("scenario." + it.key());  // as the load names a section
            givenFields(*it, it.key(), given);
        }
        for (const std::string& path : given) fields.try_emplace(path);

        const std::vector<Value> values = {
            {"null", nullptr},
            {"a text", "soon"},
            {"a list", Json::array()},
            {"2^64", emucommon::parseScenario("[18446744073709551616]")[0]},
            {"-1", -1},
        };
        auto walk = [&](const std::string& path, const Json::json_pointer& at, const Field& f) {
            for (const Value& v : values) {
                Json doc = base;
                doc[at] = v.json;
                const std::string error = ubotest::loadError(std::move(doc));
                ++rows;
                const bool ok =
                    namesField(error, path) || (fits(v, f) && error.rfind("not a", 0) != 0);
                EXPECT_TRUE(ok) << machine.name << ": " << path << ": " << v.name << ": "
                                << (error.empty() ? "loads" : error);
            }
        };
        for (const auto& [path, f] : fields) {
            EXPECT_EQ(path.find("[]"), std::string::npos) << path << ": read without its full path";
            Json::json_pointer at;
            if (path.find("[]") != std::string::npos || !pointerOf(path, at)) continue;
            if (emucommon::underKey(path, "notes")) continue;  // the author's, read by nothing
            // The walk's and the default machine are walked whole; a
            // transcript's machine for what they do not have.
            if (!walked.insert(folded(path)).second && machine.fromSuite) continue;
            walk(path, at, f);
            // Each entry of a list of objects is an object.
            if (f.kinds.count(FieldKind::Array) && base.contains(at) && base[at].is_array())
                for (size_t i = 0; i < base[at].size(); ++i)
                    if (base[at][i].is_object())
                        walk(path + "[" + std::to_string(i) + "]", at / i, Field{});
        }
    }
    RecordProperty("rows", static_cast<int>(rows));
}

// The last key of a field's path: "bus" of "ubo.adapters[0].disks[1].bus".
std::string lastKey(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string key = dot == std::string::npos ? path : path.substr(dot + 1);
    return key.substr(0, key.find('['));
}

// A request reads the machine as it stands. Each key the emulator's own
// code reads or writes in a document (by `value`, `find`, `contains`, `at`,
// `erase`, `[]`, `member`, `numberOr`, `deviceFlag`, `deviceNum`) is one the
// load reads somewhere on the machines the walk walks, so that a field a
// request learns to read is walked too, whether or not a machine gives it.
TEST(ScenarioWalk, EveryKeyTheRequestsReadIsOneTheLoadReads) {
    std::set<std::string> loaded;
    std::vector<Json> docs = {emucommon::parseScenario(kEveryPart),
                              emucommon::parseScenario(emucommon::uboDefaultMachine())};
    for (auto& [name, doc] : suiteMachines()) docs.push_back(std::move(doc));
    emucommon::setFieldReadsForTest(
        [&](const emucommon::FieldRead& r) { loaded.insert(lastKey(r.path)); });
    for (const Json& doc : docs) ubotest::loadError(doc);
    emucommon::setFieldReadsForTest({});
    // Keys of what is no field of the machine: a request's own words, a
    // record of the event store, what the trace prints.
    const std::set<std::string> notFields = {// Names a reader falls back to, given as its default.
                                             "ioctl", "moskev", "sata", "other", "raid0"};
    // The calls a request reads a key of a document with: JSON's own, and
    // the emulator's helpers that take the key (or a section and a key).
    static const std::set<std::string> kReaders = {
        "value",        "find",         "contains",  "at",           "erase",        "member",
        "numberOr",     "deviceFlag",   "deviceNum", "num",          "number",       "has",
        "field",        "adapterField", "infoField", "enclosureNum", "str",          "valueOf",
        "batteryField", "srbField",     "deviceStr", "taskWord",     "settingField", "element",
        "setting",      "section",      "wordOf",    "partOf",       "listOf"};
    // Each key such a call is given as a whole argument ("flash" and
    // "directory" of adapterField(a, "flash", "directory", 1)), and each key
    // of `["key"]`; a key followed by `+` starts keys numbered after it ("nv"
    // of "nv0" to "nv7").
    auto keysRead = [&](const std::string& source) {
        std::vector<std::pair<std::string, bool>> keys;
        auto literalAt = [&](size_t i, size_t& end) {
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
            if (i >= source.size() || source[i] != '"') return std::string();
            end = source.find('"', i + 1);
            const std::string key = source.substr(i + 1, end - i - 1);
            const bool word = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
                return std::islower(static_cast<unsigned char>(c)) ||
                       std::isdigit(static_cast<unsigned char>(c)) || c == '_';
            });
            ++end;
            return word ? key : std::string();
        };
        auto after = [&](size_t i) {
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
            return i < source.size() ? source[i] : '\0';
        };
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '[') {
                size_t end = 0;
                const std::string key = literalAt(i + 1, end);
                if (!key.empty() && (after(end) == ']' || after(end) == '+'))
                    keys.emplace_back(key, after(end) == '+');
                continue;
            }
            if (source[i] != '(' || i == 0) continue;
            size_t b = i;
            while (b > 0 && (std::isalnum(static_cast<unsigned char>(source[b - 1])) ||
                             source[b - 1] == '_'))
                --b;
            if (!kReaders.count(source.substr(b, i - b))) continue;
            // The call's arguments, to its closing parenthesis.
            int depth = 0;
            for (size_t j = i; j < source.size(); ++j) {
                if (source[j] == '"') {
                    j = source.find('"', j + 1);
                    continue;
                }
                if (source[j] == '(') ++depth;
                if (source[j] == ')' && --depth == 0) break;
                if (depth == 1 && (source[j] == '(' || source[j] == ',')) {
                    size_t end = 0;
                    const std::string key = literalAt(j + 1, end);
                    if (!key.empty() &&
                        (after(end) == ',' || after(end) == ')' || after(end) == '+'))
                        keys.emplace_back(key, after(end) == '+');
                }
            }
        }
        return keys;
    };
    auto isLoaded = [&](const std::string& key, bool numbered) {
        if (!numbered) return loaded.count(key) > 0;
        for (auto it = loaded.lower_bound(key); it != loaded.end() && it->rfind(key, 0) == 0; ++it)
            if (it->size() > key.size() &&
                std::isdigit(static_cast<unsigned char>((*it)[key.size()])))
                return true;
        return false;
    };
    const std::filesystem::path dir =
        std::filesystem::path(TEST_FIXTURES) / ".." / ".." / "emu" / "ubo";
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".cpp") continue;
        ++files;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (const auto& [key, numbered] : keysRead(source))
            EXPECT_TRUE(isLoaded(key, numbered) || notFields.count(key))
                << e.path().filename().string() << ": \"" << key << (numbered ? "\"+N" : "\"")
                << " is read by a request and by no load";
    }
    EXPECT_GT(files, 40u);
}

// The cases the walks found, by name: each refused at its own path.
TEST(ScenarioWalk, NamedFieldsAreRefusedAtTheirPath) {
    const struct {
        const char* pointer;
        const char* value;
        const char* error;
    } rows[] = {
        {"/ubo/adapters/0/containers/0/number", "null",
         "ubo.adapters[0].containers[0].number: expected an integer"},
        {"/ubo/adapters/0/containers/0", "7", "ubo.adapters[0].containers[0]: expected an object"},
        {"/ubo/adapters/0/containers/0", "\"soon\"",
         "ubo.adapters[0].containers[0]: expected an object"},
        {"/ubo/adapters/0/containers/0", "null",
         "ubo.adapters[0].containers[0]: expected an object"},
        {"/ubo/adapters/0/containers/0/type", "null",
         "ubo.adapters[0].containers[0].type: expected a text"},
        {"/ubo/adapters/0/containers/0/members", "null",
         "ubo.adapters[0].containers[0].members: expected an array"},
        {"/drovan/adapters/0/arrays/0/unique_id", "null",
         "drovan.adapters[0].arrays[0].unique_id: expected an integer"},
        // Read by a request alone, once: a container's label and its host
        // mapping, a job's kind and state, a queued event's words.
        {"/ubo/adapters/0/containers/0/label", "null",
         "ubo.adapters[0].containers[0].label: expected a text"},
        {"/ubo/adapters/0/containers/0/label", "-1",
         "ubo.adapters[0].containers[0].label: expected a text"},
        {"/ubo/adapters/0/containers/1/label_hex", "\"zz\"",
         "ubo.adapters[0].containers[1].label_hex: expected pairs of hexadecimal digits"},
        {"/ubo/adapters/0/containers/6/number", "\"soon\"",
         "ubo.adapters[0].containers[6].number: expected an integer"},
        {"/ubo/adapters/0/containers/6/target", "null",
         "ubo.adapters[0].containers[6].target: expected an integer"},
        {"/ubo/adapters/0/tasks/0/job", "\"soon\"",
         "ubo.adapters[0].tasks[0].job: expected one of device_zero, device_verify, "
         "device_exercise, device_replace, container_clear, container_copy, mirror_create, "
         "mirror_scrub, raid5_rebuild, raid5_scrub, morph, mirror_rebuild, format_ntfs, "
         "format_fat, snapshot_update, container_verify"},
        {"/ubo/adapters/0/tasks/0/job", "null", "ubo.adapters[0].tasks[0].job: expected a text"},
        {"/ubo/adapters/0/tasks/0/state", "\"soon\"",
         "ubo.adapters[0].tasks[0].state: expected one of running, suspended, finished, "
         "terminated, failed"},
        {"/ubo/adapters/0/events/1/params", "[1, null]",
         "ubo.adapters[0].events[1].params[1]: expected an integer"},
        {"/ubo/adapters/0/events/0/event", "\"soon\"",
         "ubo.adapters[0].events[0].event: expected one of config_change, paused, resumed, "
         "container_added, container_deleted"},
        {"/ubo/adapters/0/disks/0/smart_page", "\"soon\"",
         "ubo.adapters[0].disks[0].smart_page: expected an object"},
        // The words of a list, and what a drive, enclosure or snapshot reports.
        {"/ubo/adapters/0/task_counts", "[1, \"soon\"]",
         "ubo.adapters[0].task_counts[1]: expected an integer"},
        {"/ubo/adapters/0/containers/2/snapshot/info", "[-1]",
         "ubo.adapters[0].containers[2].snapshot.info[0]: value -1 outside 0..4294967295"},
        {"/ubo/adapters/0/disks/0/sw_sector", "\"zz\"",
         "ubo.adapters[0].disks[0].sw_sector: expected pairs of hexadecimal digits"},
        {"/ubo/adapters/0/disks/0/mbr_unreadable", "7",
         "ubo.adapters[0].disks[0].mbr_unreadable: expected true or false"},
        {"/ubo/adapters/0/disks/0/self_test/progress", "\"soon\"",
         "ubo.adapters[0].disks[0].self_test.progress: expected an integer"},
        {"/ubo/adapters/0/disks/0/self_test/result", "16",
         "ubo.adapters[0].disks[0].self_test.result: value 16 outside 0..15"},
        {"/ubo/adapters/0/enclosures/0/offline", "\"yes\"",
         "ubo.adapters[0].enclosures[0].offline: expected true or false"},
        // A field whose value would leave an object out of the listings: a
        // member's parent that is no container, a device of no kind.
        {"/ubo/adapters/0/containers/5/parent", "-1",
         "ubo.adapters[0].containers[5].parent: value -1 outside 0..255"},
        {"/ubo/adapters/0/containers/5/parent", "99",
         "ubo.adapters[0].containers[5].parent: no container 99"},
        {"/ubo/adapters/0/containers/4/parent", "4",
         "ubo.adapters[0].containers[4].parent: a container cannot be a member of itself"},
        {"/ubo/adapters/0/containers/5/parent", "0",
         "ubo.adapters[0].containers[5].parent: a parent must be a container without disks"},
        // A member of what holds no members (a snapshot, a mirror), and a
        // container of neither disks nor members: the listing passes over
        // them.
        {"/ubo/adapters/0/containers/5/parent", "2",
         "ubo.adapters[0].containers[5].parent: a parent must be a volume or stripe set: "
         "container 2 is a snapshot"},
        {"/ubo/adapters/0/containers/4/type", "\"mirror\"",
         "ubo.adapters[0].containers[5].parent: a parent must be a volume or stripe set: "
         "container 4 is a mirror"},
        {"/ubo/adapters/0/containers/5",
         R"({"number": 5, "type": "mirror", "members": [{"disk": 2, "size": 4000}]})",
         "ubo.adapters[0].containers[4]: a stripe with neither disks nor member containers"},
        {"/ubo/adapters/0/containers/3/members", "[]",
         "ubo.adapters[0].containers[3]: a volume with neither disks nor member containers"},
        // A snapshot as a member: its storage is its backing container's.
        {"/ubo/adapters/0/containers/2/parent", "4",
         "ubo.adapters[0].containers[2].parent: a snapshot cannot be a member container"},
        // A Drovan device or member without its id: the requests find it by
        // the id alone.
        {"/drovan/adapters/0/channels/0/devices/0", R"({"capacity": 100000})",
         "drovan.adapters[0].channels[0].devices[0].id: missing"},
        {"/drovan/adapters/0/arrays/0/members/1", R"({"channel": 0, "blocks": 5000})",
         "drovan.adapters[0].arrays[0].members[1].id: missing"},
        {"/ubo/adapters/0/scsi_devices/0/type", "\"xyz\"",
         "ubo.adapters[0].scsi_devices[0].type: expected one of tape, cdrom, processor, saf_te, "
         "enclosure_manager"},
        {"/ubo/adapters/0/scsi_devices/0/type", "7",
         "ubo.adapters[0].scsi_devices[0].type: expected one of tape, cdrom, processor, saf_te, "
         "enclosure_manager"},
        {"/host/hostname", "null", "host.hostname: expected a text"},
        // The host, read by the rule vk_cli-emu reads it by, each field
        // named as there: what that program alone uses was taken here as
        // null, a list or 2^64.
        {"/host/hostname", "\"01234567890123456789012345678901234567890123456789012345678901234\"",
         "host.hostname: at most 64 characters"},
        {"/host/machine", "null", "host.machine: expected a text"},
        {"/host/kernel", "[]", "host.kernel: expected a text"},
        {"/host/sysname", "18446744073709551616", "host.sysname: expected a text"},
        {"/host/style", "\"devfs\"", "host.style: expected procfs, sysfs or none"},
        {"/host/scsi_hosts/0/host", "18446744073709551616",
         "host.scsi_hosts[0].host: value 18446744073709551616 outside 0..1048576"},
        {"/host/char_devices/0", "[10]",
         "host.char_devices[0]: expected {\"major\": n, \"name\": text}"},
        {"/host/scsi_devices/0", "\"9:0:0\"",
         "host.scsi_devices[0]: expected \"host:channel:target:lun\""},
    };
    const Json base = emucommon::parseScenario(kEveryPart);
    for (const auto& row : rows) {
        Json doc = base;
        doc[Json::json_pointer(row.pointer)] = Json::parse(row.value);
        EXPECT_EQ(ubotest::loadError(doc), row.error) << row.pointer << " = " << row.value;
    }
}

}  // namespace
