// The older controllers' units as descriptors of 12-byte records, derived
// from the scenario's description of each unit.
#include "emu/vk/tarsis_units.h"

#include <algorithm>

#include "emu/vk/field_reader.h"
#include "emu/vk/tarsis_unit_model.h"

namespace vkemu {

using namespace fields;

namespace {

// Each entry pairs a scenario type name with a configuration byte. configOf reads the table from
// name to byte, and tarsisTypeName reads it from byte to name, returning the first entry whose
// byte matches.
struct TarsisTypeName {
    const char* name;
    uint8_t config;
};
const TarsisTypeName kTarsisTypes[] = {
    {"raid0", kTarsisRaid0},     {"raid1", kTarsisRaid1Mirror}, {"raid5", kTarsisRaid5},
    {"raid10", kTarsisRaid10},   {"single", kTarsisSingle},     {"spare", kTarsisSpare},
    {"drive", kTarsisDriveUnit}, {"jbod", kTarsisJbod},
};

// These are the status names a scenario may write in place of a raw byte. Any other value goes to
// statusByte's integer read, which accepts 0..255.
const std::pair<const char*, uint8_t> kStatusNames[] = {
    {"ok", 0xFF},       {"verifying", 0xFB},  {"initializing", 0xF7},
    {"degraded", 0xEF}, {"rebuilding", 0xDF}, {"inoperable", 0x00},
};

// With no "type", a one-port unit is a single drive and any other port count is RAID-0. A string
// that is not in the table is not rejected here; it falls through to the integer read.
uint8_t configOf(const Json& j, const std::string& where, size_t members) {
    const Json* v = member(j, "type");
    if (!v) return members == 1 ? kTarsisSingle : kTarsisRaid0;
    if (v->is_string())
        for (const TarsisTypeName& t : kTarsisTypes)
            if (v->get_ref<const std::string&>() == t.name) return t.config;
    return static_cast<uint8_t>(integer(*v, at(where, "type"), 0, 255));
}

uint8_t statusByte(const Json& v, const std::string& where) {
    if (v.is_string())
        for (const auto& [name, code] : kStatusNames)
            if (v.get_ref<const std::string&>() == name) return code;
    return static_cast<uint8_t>(integer(v, where, 0, 255));
}

// Turns the stripe in KiB (64 by default) into a code c where 2^(c-1) equals the KiB: 1 gives 1,
// 64 gives 7, and 1<<20 gives 21. A value between powers, such as 48, stops the loop at 7 because
// 64 ≥ 48, then fails the equality check.
uint8_t tarsisStripeCode(const Json& j, const std::string& where) {
    int64_t kib = integer(j, "stripe", where, 64, 1, 1 << 20);
    uint8_t code = 1;
    while ((int64_t{1} << (code - 1)) < kib) ++code;
    if ((int64_t{1} << (code - 1)) != kib) fail(at(where, "stripe"), "expected a power of two");
    return code;
}

// A configuration byte with no name gives null, and tarsisUnitJson then writes the byte as a
// number.
const char* tarsisTypeName(uint8_t config) {
    for (const TarsisTypeName& t : kTarsisTypes)
        if (t.config == config) return t.name;
    return nullptr;
}

// Matches each entry's "unit" field as a whole number. A missing or non-array "units" gives null,
// as does an entry without a number, and storeTarsisUnit treats null as "append a new entry".
Json* docEntry(Scenario& sc, const Controller& c, int number) {
    Json& cj = sc.docOf(c);
    auto it = cj.find("units");
    if (it == cj.end() || !it->is_array()) return nullptr;
    for (Json& e : *it) {
        const Json* n = member(e, "unit");
        int64_t v = -1;
        if (n && emucommon::wholeNumber(*n, v) && v == number) return &e;
    }
    return nullptr;
}

}  // namespace

// The configuration is settled first because it decides the allowed port counts, the stripe and
// the mirrors. Each port then claims its drive by writing the unit number into it, so a port
// listed twice fails on its second appearance as already in a unit.
void compileTarsisUnit(const Json& j, const std::string& where, Controller& c, Unit& u) {
    const Json* ports = member(j, "ports");
    if (ports && !ports->is_array()) fail(at(where, "ports"), "expected an array");
    size_t n = ports ? ports->size() : 0;
    TarsisUnit& t = u.tarsis;
    t.config = configOf(j, where, n);
    if (!tarsisConfigKnown(t.config))
        fail(at(where, "type"), "not a configuration of this controller");
    // At most 16 ports keeps every member position within the 16 bits of the rebuild mask. For a
    // RAID-10, 4 ports give two mirrors, while 3 fail the pairing check.
    if (n == 0 || n > 16) fail(at(where, "ports"), "expected 1 to 16 ports");
    if (tarsisSingleDrive(t.config) && n != 1) fail(at(where, "ports"), "expected one port");
    if (t.config == kTarsisRaid10 && n % 2) fail(at(where, "ports"), "expected pairs of ports");
    for (size_t p = 0; p < n; ++p) {
        const Json& pj = (*ports)[p];
        std::string pw = at(at(where, "ports"), p);
        if (pj.is_null()) {  // a member whose drive is gone (a single drive's too)
            u.ports.push_back(-1);
            continue;
        }
        int port = static_cast<int>(integer(pj, pw, 0, 15));
        // driveAt maps a port to an index into c.drives; a negative index means no drive is
        // attached.
        int16_t di = c.driveAt[static_cast<size_t>(port)];
        if (di < 0) fail(pw, "no drive on port " + std::to_string(port));
        Drive& dr = c.drives[static_cast<size_t>(di)];
        if (dr.unit >= 0) fail(pw, "drive already in a unit");
        dr.unit = u.number;
        u.ports.push_back(port);
    }
    // Unstriped configurations keep a code of 0, and tarsisUnitJson then leaves "stripe" out.
    t.stripe = tarsisStriped(t.config) ? tarsisStripeCode(j, where) : 0;
    // Listed positions must lie in 0..n-1. The positions of null ports are added afterwards in any
    // case, so a missing member is always marked. For example, ports [3, null, 5] set bit 1,
    // giving 0x0002.
    if (const Json* r = member(j, "rebuild")) {
        if (!r->is_array()) fail(at(where, "rebuild"), "expected member positions");
        for (size_t i = 0; i < r->size(); ++i)
            t.rebuild |= static_cast<uint16_t>(1u << integer((*r)[i], at(at(where, "rebuild"), i),
                                                             0, static_cast<int64_t>(n) - 1));
    }
    for (size_t i = 0; i < n; ++i)
        if (u.ports[i] < 0) t.rebuild |= static_cast<uint16_t>(1u << i);
    // Mirror i covers members 2i and 2i+1, which are bits 2i and 2i+1 of the rebuild mask. When
    // either bit is set, the mirror defaults to the unit's own status, or to 0xEF (degraded) if
    // the unit is ok. For example, rebuild 0x0002 makes mirror 0 degraded and leaves mirror 1 at
    // 0xFF.
    if (t.config == kTarsisRaid10) {
        const Json* m = member(j, "mirrors");
        if (m && (!m->is_array() || m->size() != n / 2))
            fail(at(where, "mirrors"), "expected one status per mirror");
        for (size_t i = 0; i < n / 2; ++i) {
            bool degraded = (t.rebuild >> (2 * i)) & 3u;
            uint8_t def = degraded ? (u.status == 0xFF ? 0xEF : u.status) : 0xFF;
            t.mirrors.push_back(m ? statusByte((*m)[i], at(at(where, "mirrors"), i)) : def);
        }
    }
    // Progress is stored in tenths of a percent, so 37 becomes 370. An array fills the slots in
    // order and ignores entries beyond the fixed array; a single number sets only the first slot.
    if (const Json* p = member(j, "progress")) {
        if (p->is_array()) {
            for (size_t i = 0; i < p->size() && i < t.progress.size(); ++i)
                t.progress[i] = static_cast<uint16_t>(
                    10 * integer((*p)[i], at(at(where, "progress"), i), 0, 100));
        } else {
            t.progress[0] = static_cast<uint16_t>(10 * integer(*p, at(where, "progress"), 0, 100));
        }
    }
    t.writeCache = flag(j, "write_cache", where, true);
    // Only the drives that are present contribute a capacity, while n still counts the missing
    // members. An explicit "capacity" replaces the derived default.
    std::vector<uint64_t> caps;
    for (int port : u.ports)
        if (port >= 0) caps.push_back(c.drives[static_cast<size_t>(c.driveAt[port])].capacity);
    t.capacity = static_cast<uint32_t>(integer(
        j, "capacity", where, tarsisUnitCapacity(t.config, t.stripe, caps, n), 0, 0xFFFFFFFF));
}

// Each 12-byte record holds the member count, the configuration, a third byte (the stripe code, or
// the port for a single drive), a 16-bit mask at offset 3 and the capacity at offset 8. The top
// record is followed by one record per member, or, for a RAID-10, by a 12-byte status block and
// one 36-byte group per mirror.
Bytes tarsisDescriptor(const Controller& c, const Unit& u) {
    const TarsisUnit& t = u.tarsis;
    size_t n = u.ports.size();
    // A missing member is written as port 0xFF.
    auto port = [&](size_t i) { return static_cast<uint8_t>(u.ports[i] < 0 ? 0xFF : u.ports[i]); };
    Bytes b;
    auto record = [&](size_t at, uint8_t count, uint8_t config, uint8_t byte2, uint16_t bits,
                      uint32_t capacity) {
        // Grows the buffer with zeros only when a record would not fit, so a later record never
        // truncates earlier bytes.
        if (b.size() < at + 12) b.resize(at + 12, 0);
        b[at] = count;
        b[at + 1] = config;
        b[at + 2] = byte2;
        putU16(&b[at + 3], bits);
        putU32(&b[at + 8], capacity);
    };
    (void)c;
    if (tarsisSingleDrive(t.config)) {
        record(0, 0, t.config, port(0), 0, t.capacity);
    } else if (t.config == kTarsisRaid10) {
        size_t m = n / 2;
        record(0, static_cast<uint8_t>(m), t.config, t.stripe, t.rebuild, t.capacity);
        // Bytes 12..23 start as 0xFF and byte 13 is set to 0. Up to 10 mirror statuses then fill
        // bytes 14..23, and unused slots stay 0xFF.
        b.resize(24, 0xFF);
        b[13] = 0;
        for (size_t i = 0; i < m && i < 10; ++i) b[14 + i] = t.mirrors[i];
        // Each mirror group is a RAID-1 record carrying that mirror's two rebuild bits shifted
        // down, followed by its two member records. With two mirrors and a capacity of 1000, the
        // groups sit at 24 and 60, each record gets 500, and the descriptor is 96 bytes.
        uint32_t usable = static_cast<uint32_t>(t.capacity / m);
        for (size_t i = 0; i < m; ++i) {
            size_t base = 24 + 36 * i;
            record(base, 2, kTarsisRaid1Mirror, 0,
                   static_cast<uint16_t>((t.rebuild >> (2 * i)) & 3u), usable);
            for (size_t k = 0; k < 2; ++k)
                record(base + 12 + 12 * k, 0, kTarsisSingle, port(2 * i + k), 0,
                       static_cast<uint32_t>(t.capacity / m));
        }
    } else {
        // A plain layout is the top record plus one record per member at 12+12i, so n members give
        // 12(n+1) bytes. A RAID-1 writes 0 in the stripe byte.
        record(0, static_cast<uint8_t>(n), t.config, t.config == kTarsisRaid1Mirror ? 0 : t.stripe,
               t.rebuild, t.capacity);
        uint32_t member = tarsisMemberCapacity(t.config, t.capacity, n);
        for (size_t i = 0; i < n; ++i) record(12 + 12 * i, 0, kTarsisSingle, port(i), 0, member);
    }
    return b;
}

// The loop does not stop at a match, so the last unit with the number wins. For a three-member
// RAID-5, the descriptor is 48 bytes and id 5 reports 51.
bool tarsisUnitParam(const Controller& c, int unit, uint16_t id, uint8_t* out, size_t size) {
    const Unit* u = nullptr;
    for (const Unit& x : c.units)
        if (x.number == unit) u = &x;
    if (!u) return false;
    switch (id) {
        case 5:
            putUint(out, size, tarsisDescriptor(c, *u).size() + 3);
            return true;
        case 6: {
            Bytes d = tarsisDescriptor(c, *u);
            // Resizing to exactly `size` makes the copy fill the whole output: a longer descriptor
            // is cut, and a shorter one is padded with zeros.
            d.resize(size, 0);
            std::copy(d.begin(), d.end(), out);
            return true;
        }
        case 7:
            putUint(out, size, u->tarsis.writeCache ? 1 : 0);
            return true;
    }
    return false;
}

Unit* tarsisUnit(Controller& c, int number) {
    for (Unit& u : c.units)
        if (u.number == number) return &u;
    return nullptr;
}

// Writes the unit in the form compileTarsisUnit reads, leaving out values that compile supplies
// itself. Rebuild bits of missing members are omitted because compile sets them again, a stripe
// code of 7 becomes 64, progress 370 becomes 37, and write_cache appears only when it is off.
Json tarsisUnitJson(const Unit& u) {
    const TarsisUnit& t = u.tarsis;
    Json j = Json::object();
    j["unit"] = u.number;
    const char* name = tarsisTypeName(t.config);
    j["type"] = name ? Json(name) : Json(t.config);
    Json ports = Json::array();
    for (int p : u.ports) ports.push_back(p < 0 ? Json(nullptr) : Json(p));
    j["ports"] = ports;
    j["status"] = u.status;
    if (tarsisStriped(t.config)) j["stripe"] = 1u << (t.stripe - 1);
    j["capacity"] = t.capacity;
    Json rebuild = Json::array();
    for (int i = 0; i < 16; ++i)
        if (((t.rebuild >> i) & 1u) && !(static_cast<size_t>(i) < u.ports.size() && u.ports[i] < 0))
            rebuild.push_back(i);
    if (!rebuild.empty()) j["rebuild"] = rebuild;
    if (!t.mirrors.empty()) j["mirrors"] = t.mirrors;
    if (std::any_of(t.progress.begin(), t.progress.end(), [](uint16_t v) { return v != 0; })) {
        Json p = Json::array();
        for (uint16_t v : t.progress) p.push_back(v / 10);
        j["progress"] = p;
    }
    if (!t.writeCache) j["write_cache"] = false;
    return j;
}

// The five optional keys are erased before the merge because tarsisUnitJson leaves them out when
// they are at their defaults. Without the erase, a stale value, such as a finished rebuild list,
// would survive in the entry.
void storeTarsisUnit(Scenario& sc, Controller& c, const Unit& u) {
    Json fresh = tarsisUnitJson(u);
    if (Json* e = docEntry(sc, c, u.number)) {
        // Fields the firmware does not own stay as the author wrote them.
        for (const char* k : {"rebuild", "mirrors", "progress", "write_cache", "stripe"})
            e->erase(k);
        for (auto& [k, v] : fresh.items()) (*e)[k] = v;
        return;
    }
    Json& units = sc.docOf(c)["units"];
    if (!units.is_array()) units = Json::array();
    units.push_back(fresh);
}

// Releases the unit's drives and drops it from the compiled list. It then removes the scenario
// entry by finding the array element whose address equals docEntry's pointer.
void dropTarsisUnit(Scenario& sc, Controller& c, int number) {
    for (Drive& d : c.drives)
        if (d.unit == number) d.unit = -1;
    c.units.erase(std::remove_if(c.units.begin(), c.units.end(),
                                 [&](const Unit& u) { return u.number == number; }),
                  c.units.end());
    Json& units = sc.docOf(c)["units"];
    if (!units.is_array()) return;
    Json* e = docEntry(sc, c, number);
    if (!e) return;
    for (size_t i = 0; i < units.size(); ++i)
        if (&units[i] == e) {
            units.erase(i);
            break;
        }
}

// The index comes from pointer arithmetic, so `d` must be an element of c.drives. The scenario's
// drive at that index gets the status only if the array reaches it.
void setTarsisDriveStatus(Scenario& sc, Controller& c, Drive& d, uint8_t status) {
    d.status = status;
    size_t index = static_cast<size_t>(&d - c.drives.data());
    Json& drives = sc.docOf(c)["drives"];
    if (drives.is_array() && index < drives.size()) drives[index]["status"] = status;
}

// The low byte of the word is the code, and the next byte is the low 8 bits of `about`. For
// example, code 0x12 about unit 3 queues 0x0312.
void pushTarsisEvent(Scenario& sc, Controller& c, uint8_t code, int about) {
    Json& q = sc.docOf(c)["aens"];
    if (!q.is_array()) q = Json::array();
    q.push_back((static_cast<unsigned>(about) & 0xFF) << 8 | code);
}

// Every position on the port becomes -1 and gets its rebuild bit, and in a RAID-10 its mirror
// turns degraded. The second pass counts missing members and sets a mirror to 0x00 when both of
// its members, checked at each odd position together with the one before it, are gone.
void tarsisLoseMember(Unit& u, int port) {
    TarsisUnit& t = u.tarsis;
    for (size_t i = 0; i < u.ports.size(); ++i) {
        if (u.ports[i] != port) continue;
        u.ports[i] = -1;
        t.rebuild |= static_cast<uint16_t>(1u << i);
        if (t.config == kTarsisRaid10) t.mirrors[i / 2] = 0xEF;
    }
    // Redundancy covers one missing member (a RAID-10: one in each mirror);
    // a unit that lost more holds no whole copy of its data and stops.
    size_t missing = 0;
    bool mirrorLost = false;
    for (size_t i = 0; i < u.ports.size(); ++i) {
        missing += u.ports[i] < 0;
        if (t.config == kTarsisRaid10 && i % 2 && u.ports[i] < 0 && u.ports[i - 1] < 0) {
            t.mirrors[i / 2] = 0x00;
            mirrorLost = true;
        }
    }
    // For a four-member RAID-5, losing one member leaves it degraded (0xEF), and losing a second
    // makes it 0x00. For a RAID-10 [a, b, c, d], losing b and c still keeps it, while losing a and
    // b does not.
    bool kept =
        tarsisRedundant(t.config) && (t.config == kTarsisRaid10 ? !mirrorLost : missing <= 1);
    u.status = kept ? 0xEF : 0x00;
}

}  // namespace vkemu
