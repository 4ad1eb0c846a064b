// The scenario's controller section: identity and family, node, drives,
// units, parameter values, the feature sections, the driver lock and faults.
#include <algorithm>
#include <cerrno>
#include <set>

#include "emu/vk/battery.h"
#include "emu/vk/drive_failure.h"
#include "emu/vk/drives.h"
#include "emu/vk/events.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/firmware_texts.h"
#include "emu/vk/flash.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/port_scan.h"
#include "emu/vk/scenario_sections.h"
#include "emu/vk/schedules.h"
#include "emu/vk/tarsis_units.h"
#include "emu/vk/units.h"

namespace vkemu {

using namespace fields;

namespace {

// The longest log the host takes: its buffer of 32768 bytes keeps a NUL.
constexpr size_t kLogLimit = 32767;
constexpr int kFamilyOnPhys = 8;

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
            p.bytes.push_back(static_cast<uint8_t>(integer(v[i], at(where, i), 0, 255)));
    } else if (v.is_object() && v.size() == 1 && v.contains("hex") && v["hex"].is_string()) {
        p.form = ParamValue::Form::Hex;
        std::string bytes = hexBytes(v["hex"].get_ref<const std::string&>(), where);
        p.bytes.assign(bytes.begin(), bytes.end());
    } else {
        fail(where, "expected a number, a text, an array of bytes or {\"hex\": ...}");
    }
    return p;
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
    std::string type = fields::text(f, "type", where, "");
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
        // Without an error word: one that no caller takes for an answer.
        out.type = Fault::Type::FirmwareError;
        out.error = tarsis ? uint16_t{kTarsisSizeMismatch} : uint16_t{kErrSizeMismatch};
    } else if (type == "param") {
        out.type = Fault::Type::Param;
        out.error = tarsis ? uint16_t{kTarsisNoParamIndex} : uint16_t{kErrNoParamIndex};
        if (!member(f, "table") || !member(f, "id"))
            fail(where, "a param fault needs \"table\" and \"id\"");
    } else if (type == "open") {
        out.type = Fault::Type::Open;
        out.err = ENXIO;
    } else if (type == "reply") {
        out.type = Fault::Type::Reply;
        out.keep = static_cast<uint32_t>(integer(f, "bytes", where, 0, 0, 0xFFFFFFFF));
        if (auto v = optInteger(f, "fill", where, 0, 255)) out.fill = static_cast<uint8_t>(*v);
    } else if (type == "endless_events") {
        out.type = Fault::Type::EndlessEvents;
        out.step = static_cast<uint32_t>(integer(f, "step", where, 1, 0, 0xFFFF));
    } else {
        fail(at(where, "type"),
             "expected busy, errno, driver_status, lock_refused, firmware_error, param, open, "
             "reply or endless_events");
    }
    if (const Json* e = member(f, "errno")) out.err = errnoValue(*e, at(where, "errno"));
    if (auto v = optInteger(f, "code", where, 0, 0xFFFFFFFF)) out.code = static_cast<uint32_t>(*v);
    if (auto v = optInteger(f, "opcode", where, 0, 255)) out.opcode = static_cast<uint8_t>(*v);
    if (auto v = optInteger(f, "table", where, 0, 0xFFFF)) {
        uint16_t t = static_cast<uint16_t>(*v);
        out.table = tarsis ? t : corvaneCanonicalTable(t | 0x8000);
    }
    if (auto v = optInteger(f, "id", where, 0, 0xFFFF)) out.id = static_cast<uint16_t>(*v);
    std::string op = fields::text(f, "op", where, "");
    if (op == "get") {
        out.op = Fault::Op::Get;
    } else if (op == "set") {
        out.op = Fault::Op::Set;
    } else if (!op.empty()) {
        fail(at(where, "op"), "expected get or set");
    }
    if (out.type == Fault::Type::DriverStatus)
        out.status = static_cast<uint32_t>(integer(f, "status", where, out.status, 1, 0xFFFFFFFF));
    if (out.type == Fault::Type::FirmwareError || out.type == Fault::Type::Param) {
        out.error = static_cast<uint16_t>(integer(f, "error", where, out.error, 0, 0xFFFF));
        out.status = static_cast<uint32_t>(integer(f, "status", where, 1, 1, 255));
        const char* known = tarsis ? tarsisErrorText(out.error) : corvaneErrorText(out.error);
        out.description = fields::text(f, "description", where, known);
        out.text = fields::text(f, "text", where, "");
    }
    out.count = integer(f, "count", where, -1, -1, INT64_MAX);
    if (out.count == 0) fail(at(where, "count"), "expected -1 (always) or a positive count");
    out.skip = integer(f, "skip", where, 0, 0, INT64_MAX);
    c.faults.push_back(std::move(out));
}

// The driver by prefix, the generation and the family (from the family, or
// from architecture and bus as the host software decides it).
void compileFamily(const Json& cj, const std::string& w, const std::vector<Driver>& drivers,
                   Controller& c) {
    std::optional<int64_t> family = optInteger(cj, "family", w, -1, 9);
    std::string prefix = fields::text(cj, "prefix", w, family && *family == 3 ? "vke" : "vka");
    size_t d = drivers.size();
    for (size_t k = 0; k < drivers.size(); ++k)
        if (drivers[k].prefix == prefix) d = k;
    if (d == drivers.size()) fail(at(w, "prefix"), "no driver with prefix " + prefix);
    c.driver = d;
    c.gen = prefix == "vke" ? Generation::Tarsis : Generation::Corvane;

    if (c.gen == Generation::Tarsis) {
        if (family && *family != 3) fail(at(w, "family"), "a vke controller is family 3");
        c.family = 3;
    } else {
        if (family && *family == 3) fail(at(w, "family"), "family 3 needs prefix vke");
        const FamilyDefaults* fd = nullptr;
        for (const FamilyDefaults& f : kFamilyDefaults)
            if (family && f.family == *family) fd = &f;
        if (family && !fd && *family != -1) fail(at(w, "family"), "expected 3, 4, 6, 7, 8 or 9");
        auto arch = optInteger(cj, "architecture", w, 0, 0xFFFFFFFF);
        if (!fd && !arch) fail(w, "a Corvane controller needs \"family\" or \"architecture\"");
        c.architecture = static_cast<uint32_t>(arch ? *arch : fd->architecture);
        c.bus = static_cast<uint32_t>(integer(cj, "bus", w, fd ? fd->bus : 0, 0, 0xFFFFFFFF));
        c.srl = static_cast<uint32_t>(integer(cj, "srl", w, fd ? fd->srl : 0, 0, 0xFFFFFFFF));
        c.family = familyOf(c.architecture, c.bus);
        if (family && *family != c.family)
            fail(w, "architecture " + std::to_string(c.architecture) + " and bus " +
                        hexName(c.bus) + " make family " + std::to_string(c.family) + ", not " +
                        std::to_string(*family));
    }
}

// The node that reaches the controller: the VM driver's own major per node,
// else the driver's major and a minor in discovery order.
void compileNode(const Json& cj, const std::string& w, const Driver& drv,
                 ControllerNumbering& numbering, Controller& c) {
    if (drv.vm) {
        int node = static_cast<int>(integer(cj, "node", w, c.host, 0, 99));
        c.major = static_cast<uint32_t>(integer(cj, "major", w, drv.major + node, 1, 4095));
        c.minor = 0;
        c.node = node;
    } else {
        if (auto m = optInteger(cj, "minor", w, 0, 255)) {
            c.minor = static_cast<uint32_t>(*m);
        } else {
            int n = numbering.cursor[c.driver]++;
            if (n > 15) fail(w, "more than 16 controllers on driver " + drv.name);
            c.minor = static_cast<uint32_t>(numbering.descending ? 15 - n : n);
        }
        c.major = static_cast<uint32_t>(drv.major);
        c.node = static_cast<int>(c.minor);
    }
}

void compileIdentity(const Json& cj, const std::string& w, Controller& c) {
    c.model = fields::text(cj, "model", w, "VK-F" + std::to_string(c.family));
    c.serial = fields::text(cj, "serial", w, "VK" + std::to_string(100000 + c.host));
    c.firmware = versionBytes(fields::text(cj, "firmware", w, "1.00.00.001"));
    c.bios = fields::text(cj, "bios", w, "BIOS 1.00.001");
    c.monitor = fields::text(cj, "monitor", w, "MON 1.00.001");
    c.pcb = fields::text(cj, "pcb", w, "Rev 001");
    c.achip = fields::text(cj, "achip", w, "1.0");
    c.pchip = fields::text(cj, "pchip", w, "1.0");
    c.memory = static_cast<uint32_t>(integer(cj, "memory", w, 256u << 20, 0, 0xFFFFFFFF));
    c.carveSize = static_cast<uint64_t>(integer(cj, "carve_size", w, 2048, 1, 0xFFFFFFFF));
    c.log = fields::text(cj, "controller_log", w, "");
    if (c.log.size() > kLogLimit) fail(at(w, "controller_log"), "longer than 32767 bytes");
}

// What only a request reads of a controller (a configuration a drive
// carries) stays in the scenario as written, and the request reads it
// there: null in it has no meaning either, save a member slot of a `ports`
// list, so it is refused at the load.
void refuseNulls(const Json& v, const std::string& where, bool slots = false) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string w = at(where, it.key().c_str());
            if (it->is_null()) fail(w, "expected a value, not null");
            refuseNulls(*it, w, it.key() == "ports");
        }
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].is_null() && !slots) fail(at(where, i), "expected a value, not null");
            refuseNulls(v[i], at(where, i));
        }
    }
}

// The Tarsis event words ("aens"), each read whole by the request that
// takes it from the queue: the event's code in the low byte, which is never
// 0 (the word that tells the queue is empty), the unit or port in the high
// one.
void checkEventWords(const Json& cj, const std::string& w) {
    const Json& words = arrayOrEmpty(cj, "aens", w);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string ww = at(at(w, "aens"), i);
        if ((integer(words[i], ww, 0, 0xFFFF) & 0xFF) == 0)
            fail(ww, "code 0 is no event: the queue would read empty there");
    }
}

// What a Tarsis drive carries of a unit exported from it: read again when
// the drive is imported, so its numbers are held to their ranges now.
void checkCarried(const Json& drive, const std::string& dw) {
    const Json* carried = member(drive, "carries");
    if (carried == nullptr) return;
    const std::string w = at(dw, "carries");
    if (!carried->is_object()) fail(w, "expected an object");
    refuseNulls(*carried, w);
    integer(*carried, "unit", w, 0, 0, 15);
    integer(*carried, "status", w, 0, 0, 255);
    const Json& ports = arrayOrEmpty(*carried, "ports", w);
    for (size_t p = 0; p < ports.size(); ++p)
        if (!ports[p].is_null()) integer(ports[p], at(at(w, "ports"), p), 0, 15);
}

void compileDrives(const Json& cj, const std::string& w, int portLimit, Controller& c) {
    c.driveAt.fill(-1);
    const Json& drives = arrayOrEmpty(cj, "drives", w);
    int highest = -1;
    for (size_t k = 0; k < drives.size(); ++k) {
        std::string dw = at(at(w, "drives"), k);
        if (!drives[k].is_object()) fail(dw, "expected an object");
        Drive dr;
        dr.port = static_cast<int>(integer(drives[k], "port", dw, -1, 0, portLimit - 1));
        if (dr.port < 0) fail(at(dw, "port"), "missing");
        if (c.driveAt[static_cast<size_t>(dr.port)] >= 0)
            fail(at(dw, "port"), "port " + std::to_string(dr.port) + " used twice");
        dr.model = fields::text(drives[k], "model", dw, "VKD-1000");
        dr.serial =
            fields::text(drives[k], "serial", dw, "D" + std::to_string(c.host * 1000 + dr.port));
        dr.firmware = fields::text(drives[k], "firmware", dw, "1.00");
        checkDriveFailure(drives[k], dw);
        if (c.gen == Generation::Tarsis) checkCarried(drives[k], dw);
        dr.capacity =
            static_cast<uint64_t>(integer(drives[k], "capacity", dw, 1953525168, 0, INT64_MAX));
        dr.status = statusField(drives[k], dw, kDriveStatus);
        // A drive on the port that the controller has not detected (yet, or
        // since it was removed) shows no drive until a port scan.
        dr.detected = flag(drives[k], "detected", dw, true);
        if (!dr.detected) dr.status = 0;
        compileDrive(drives[k], dw, c, dr);
        compileDrivePhy(drives[k], dw, dr);
        dr.stats = compileDriveStats(drives[k], dw);
        c.driveAt[static_cast<size_t>(dr.port)] = static_cast<int16_t>(c.drives.size());
        highest = std::max(highest, dr.port);
        c.drives.push_back(std::move(dr));
    }
    int defPorts = std::max(4, (highest + 4) / 4 * 4);
    c.ports =
        static_cast<int>(integer(cj, "ports", w, std::min(defPorts, portLimit), 0, portLimit));
}

void compileUnits(const Json& cj, const std::string& w, int portLimit, Controller& c) {
    const Json& units = arrayOrEmpty(cj, "units", w);
    int unitLimit = c.gen == Generation::Tarsis ? 16 : 32;
    std::set<int> unitsSeen;
    for (size_t k = 0; k < units.size(); ++k) {
        std::string uw = at(at(w, "units"), k);
        if (!units[k].is_object()) fail(uw, "expected an object");
        Unit u;
        u.number = static_cast<int>(integer(units[k], "unit", uw, -1, 0, unitLimit - 1));
        if (u.number < 0) fail(at(uw, "unit"), "missing");
        if (!unitsSeen.insert(u.number).second) fail(at(uw, "unit"), "unit number used twice");
        u.status = statusField(units[k], uw, kUnitStatus);
        if (c.gen == Generation::Tarsis) {
            compileTarsisUnit(units[k], uw, c, u);
            c.units.push_back(std::move(u));
            continue;
        }
        const Json& ports = arrayOrEmpty(units[k], "ports", uw);
        for (size_t p = 0; p < ports.size(); ++p) {
            if (ports[p].is_null()) {  // a member slot whose drive is gone
                u.ports.push_back(-1);
                continue;
            }
            int port =
                static_cast<int>(integer(ports[p], at(at(uw, "ports"), p), 0, portLimit - 1));
            int16_t di = c.driveAt[static_cast<size_t>(port)];
            if (di < 0) fail(at(at(uw, "ports"), p), "no drive on port " + std::to_string(port));
            Drive& dr = c.drives[static_cast<size_t>(di)];
            if (dr.unit >= 0) fail(at(at(uw, "ports"), p), "drive already in a unit");
            dr.unit = u.number;
            u.ports.push_back(port);
        }
        compileUnit(units[k], uw, c, u);
        c.units.push_back(std::move(u));
    }
}

// A configuration a drive carries from elsewhere ("foreign"): the
// description of the unit an import makes of it as written, its ports the
// drive's own unless given. It is read by the rules of a unit, by its shape
// alone, so that no import makes a unit the next load refuses: whether its
// drives (its source's too) are there and free is for the import to find,
// and what the controller holds now is no part of the check.
void checkForeign(Controller& c, const Json& drive, const std::string& dw) {
    const Json* foreign = member(drive, "foreign");
    if (foreign == nullptr) return;
    const std::string fw = at(dw, "foreign");
    if (!foreign->is_object()) fail(fw, "expected an object");
    refuseNulls(*foreign, fw);
    Json unit = *foreign;
    if (!unit.contains("ports")) unit["ports"] = Json::array({drive["port"]});
    Unit u;
    u.status = statusField(unit, fw, kUnitStatus);
    const Json& ports = arrayOrEmpty(unit, "ports", fw);
    const int portLimit = c.gen == Generation::Tarsis ? 16 : 128;
    std::set<int> named;
    for (size_t p = 0; p < ports.size(); ++p) {
        if (ports[p].is_null()) {  // a member slot whose drive is gone
            u.ports.push_back(-1);
            continue;
        }
        const std::string pw = at(at(fw, "ports"), p);
        const int port = static_cast<int>(integer(ports[p], pw, 0, portLimit - 1));
        if (port >= c.ports && c.driveAt[static_cast<size_t>(port)] < 0)
            fail(pw, "no port " + std::to_string(port) + " on the controller");
        if (!named.insert(port).second) fail(pw, "port named twice");
        u.ports.push_back(port);
    }
    compileUnit(unit, fw, c, u, true);
    // The drive carrying it is one of its members: a configuration of none
    // would be imported as a unit of no drives.
    if (ports.empty() && c.gen == Generation::Corvane)
        fail(at(fw, "ports"), "a unit needs at least one drive");
}

// Explicit parameter values.
void compileParams(const Json& cj, const std::string& w, Controller& c) {
    const Json& params = objectOrEmpty(cj, "params", w);
    for (const auto& [tkey, ids] : params.items()) {
        std::string tw = at(w, "params") + "." + tkey;
        int64_t t = integer(Json(tkey), tw, 0, 0xFFFF);
        uint16_t table = c.gen == Generation::Tarsis
                             ? static_cast<uint16_t>(t)
                             : corvaneCanonicalTable(static_cast<uint16_t>(t | 0x8000));
        if (!ids.is_object()) fail(tw, "expected an object of id: value");
        for (const auto& [ikey, value] : ids.items()) {
            std::string iw = tw + "." + ikey;
            uint16_t id = static_cast<uint16_t>(integer(Json(ikey), iw, 0, 0xFFFF));
            c.params[paramKey(table, id)] = paramValue(value, iw);
        }
    }
}

void compileLock(const Json& cj, const std::string& w, Controller& c) {
    const Json& lock = objectOrEmpty(cj, "lock", w);
    c.lock.held = flag(lock, "held", at(w, "lock"), false);
    c.lock.timeoutMs =
        static_cast<uint32_t>(integer(lock, "timeout", at(w, "lock"), 0, 0, 0xFFFFFFFF));
    c.lock.sinceMs = integer(lock, "since", at(w, "lock"), 0, 0, INT64_MAX);
}

}  // namespace

Controller compileController(const Json& cj, size_t index, const std::vector<Driver>& drivers,
                             ControllerNumbering& numbering) {
    std::string w = at(std::string("controllers"), index);
    if (!cj.is_object()) fail(w, "expected an object");
    Controller c;
    c.index = index;
    c.host = static_cast<int>(integer(cj, "host", w, -1, 0, 1 << 20));
    if (c.host < 0) fail(at(w, "host"), "missing");
    if (!numbering.hosts.insert(c.host).second)
        fail(at(w, "host"), "host " + std::to_string(c.host) + " used twice");
    compileFamily(cj, w, drivers, c);
    compileNode(cj, w, drivers[c.driver], numbering, c);
    int portLimit = c.gen == Generation::Tarsis ? 16 : 128;
    compileIdentity(cj, w, c);
    compileDrives(cj, w, portLimit, c);
    compileUnits(cj, w, portLimit, c);
    const Json& drives = arrayOrEmpty(cj, "drives", w);
    for (size_t k = 0; k < drives.size(); ++k) checkForeign(c, drives[k], at(at(w, "drives"), k));
    compileParams(cj, w, c);
    c.events = compileEvents(cj, w);
    c.battery = compileBattery(cj, w);
    c.schedule = compileSchedule(cj, w);
    c.autoDetectOff = compileAutoDetect(cj, w, c.ports);
    c.enclosures = compileEnclosures(cj, w);
    c.perf = compileMonitor(cj, w);
    c.capture = compileCapture(cj, w);
    c.flash = compileFlash(cj, w);
    // A family-8 controller reaches its drives through phys: one per port
    // unless the scenario lists them.
    c.phys = compilePhys(cj, w, c.family == kFamilyOnPhys ? static_cast<size_t>(c.ports) : 0);
    for (Drive& dr : c.drives)  // a drive sits on the phy of its port unless told otherwise
        if (dr.phy < 0 && static_cast<size_t>(dr.port) < c.phys.size()) dr.phy = dr.port;
    compileLock(cj, w, c);
    // Percent per second at which the tasks a command starts run.
    integer(cj, "task_rate", w, 0, 0, 100);
    checkEventWords(cj, w);
    const Json& faults = arrayOrEmpty(cj, "faults", w);
    for (size_t k = 0; k < faults.size(); ++k) compileFault(c, faults[k], at(at(w, "faults"), k));
    return c;
}

}  // namespace vkemu
