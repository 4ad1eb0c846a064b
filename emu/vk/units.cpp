/*
 * Compiles a unit's JSON description into the controller's parameter values. layoutOf reads type,
 * stripe, status and sub-unit or group states into a Layout and derives capacity from the smallest
 * member drives. build then appends the unit's pre-order tree of 20-byte entries through Builder,
 * which looks up drives by port in the Controller. compileUnit runs this, wrapping a migrating
 * unit in a two-child entry over its source and destination. It stores the list, capacities, cache
 * policy, storage mode and LUN entries as byte strings in u.values keyed by parameter id, which
 * unitParam reads back; bad fields are reported through fail with the field's path.
 */
#include "emu/vk/units.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "emu/vk/field_reader.h"

namespace vkemu {

using namespace fields;

namespace {

// Type codes of the descriptor entries.
enum : uint8_t {
    kRaid0 = 0,
    kRaid1Other = 1,  // the other RAID-1 code: only as a raw type code
    kRaid1 = 2,       // RAID-1 as the controller reports the units it creates
    kRaid5 = 5,
    kRaid6 = 7,
    kSingle = 11,
    kDisk = 12,
    kSpare = 13,
    kJbod = 15,
    // Top entry of a migrating unit, whose two children are the source and destination trees.
    kMigrating = 32,
    // Status group entry of a RAID-6, placed after the RAID-6 entry and before its drives.
    kGroup = 0x30,
    kRaid10 = 0x80,  // described, never stored: RAID-0 over RAID-1 sub-units
    kRaid50 = 0x81,  // RAID-0 over RAID-5 sub-units
};

struct TypeName {
    const char* name;
    uint8_t code;
};
// Names accepted for "type". "raid1" maps to code 2, so code 1 can only be given as a number.
const TypeName kTypes[] = {
    {"raid0", kRaid0},   {"raid1", kRaid1},   {"raid5", kRaid5},   {"raid6", kRaid6},
    {"raid10", kRaid10}, {"raid50", kRaid50}, {"single", kSingle}, {"disk", kDisk},
    {"spare", kSpare},   {"jbod", kJbod},
};

// Named status codes; statusOf also takes any number 0..255 as a raw code.
const std::pair<const char*, uint8_t> kUnitStatusNames[] = {
    {"ok", 0xFF},         {"verifying", 0xFB}, {"initializing", 0xF7}, {"degraded", 0xEF},
    {"rebuilding", 0xDF}, {"recovery", 0xBF},  {"migrating", 0xAF},    {"inoperable", 0x00},
};

// A name from the table, else an integer 0..255; anything else goes to fail. An absent status
// gives def.
uint8_t statusOf(const Json& obj, const std::string& where, uint8_t def) {
    const Json* v = member(obj, "status");
    if (!v) return def;
    if (v->is_string())
        for (const auto& [name, code] : kUnitStatusNames)
            if (v->get_ref<const std::string&>() == name) return code;
    int64_t n = 0;
    if (!toInt(*v, n) || n < 0 || n > 255) fail(where + ".status", "unknown status");
    return static_cast<uint8_t>(n);
}

// An absent type gives single for one member and RAID-0 otherwise. Numeric codes outside the named
// set are accepted as given.
uint8_t typeOf(const Json& obj, const std::string& where, size_t members) {
    const Json* v = member(obj, "type");
    if (!v) return members == 1 ? kSingle : kRaid0;
    if (v->is_string())
        for (const TypeName& t : kTypes)
            if (v->get_ref<const std::string&>() == t.name) return t.code;
    int64_t n = 0;
    if (!toInt(*v, n) || n < 0 || n > 255)
        fail(where + ".type",
             "expected raid0, raid1, raid5, raid6, raid10, raid50, single, disk, spare, jbod or a "
             "type code");
    return static_cast<uint8_t>(n);
}

// The state of one entry that carries a status: the unit, a sub-unit or a
// RAID-6 status group.
struct State {
    uint8_t status = 0xFF;
    uint8_t member = 0;  // index of the member the status concerns
    uint16_t progress = 0;
    // Written as bit 0x80 of entry byte 19.
    bool initialized = true;
};

State stateOf(const Json& obj, const std::string& where, uint8_t defStatus) {
    State s;
    s.status = statusOf(obj, where, defStatus);
    s.member = static_cast<uint8_t>(integer(obj, "member", where, 0, 0, 255));
    // Percent p as 1024ths that read back as p: v = ceil(p * 1024 / 100).
    int64_t p = integer(obj, "progress", where, 0, 0, 100);
    // For example, 33 % gives (33792 + 99) / 100 = 338, and 338 * 100 / 1024 reads back as 33.
    uint16_t v = static_cast<uint16_t>((p * 1024 + 99) / 100);
    // A background task runs while the unit verifies, initializes, rebuilds or migrates.
    bool task = s.status == 0xFB || s.status == 0xF7 || s.status == 0xDF || s.status == 0xAF;
    // running defaults to whether the status is a task status, and it is carried as bit 15 of the
    // progress word.
    bool running = flag(obj, "running", where, task);
    s.progress = static_cast<uint16_t>(v | (running ? 0x8000 : 0));
    // initialized defaults to false only while initializing.
    s.initialized = flag(obj, "initialized", where, s.status != 0xF7);
    // A task's clock: percent per second since a second of the host's clock.
    integer(obj, "rate", where, 0, 0, 100);
    integer(obj, "since", where, 0, 0, INT64_MAX);
    return s;
}

// Status of a unit made of sub-units, by precedence: recovery, inoperable,
// degraded, rebuilding, verifying, initializing, migrating, OK.
uint8_t combined(const std::vector<State>& subs) {
    // The first code in this order that any sub-unit has wins: one sub-unit rebuilding and one
    // degraded give degraded. A set with none of these codes, unlisted ones included, gives OK.
    static const uint8_t kOrder[] = {0xBF, 0x00, 0xEF, 0xDF, 0xFB, 0xF7, 0xAF};
    for (uint8_t s : kOrder)
        for (const State& st : subs)
            if (st.status == s) return s;
    return 0xFF;
}

// The smallest code whose power of two reaches kb: 64 KB gives 7, and 48 KB rounds up to 7 as
// well. kb of 1 or less gives 1.
uint8_t stripeCode(int64_t kb) {
    uint8_t code = 1;
    while ((int64_t{1} << (code - 1)) < kb) ++code;
    return code;
}

// Appends descriptor entries to list; c supplies drive capacity and status by port.
struct Builder {
    const Controller& c;
    Bytes list;

    // Byte 0 is children, 1 type, 2 stripe code, 3 port or member index, 5 status, 6..7 progress,
    // 12..15 capacity capped at 0xFFFFFFFF, 18 the RAID-6 group count, 19 the initialized flag.
    // Bytes 4, 8..11 and 16..17 stay zero.
    void entry(uint8_t children, uint8_t type, uint8_t stripe, uint8_t byte3, const State& s,
               uint64_t capacity, uint8_t groups = 0) {
        size_t at = list.size();
        list.resize(at + 20, 0);
        uint8_t* e = list.data() + at;
        e[0] = children;
        e[1] = type;
        e[2] = stripe;
        e[3] = byte3;
        e[5] = s.status;
        putU16(e + 6, s.progress);
        putU32(e + 12, static_cast<uint32_t>(std::min<uint64_t>(capacity, 0xFFFFFFFFu)));
        e[18] = groups;
        e[19] = s.initialized ? 0x80 : 0;
    }
    uint64_t driveCapacity(int port) const {
        if (port < 0) return 0;
        // port must be below 128 to index driveAt; an empty port has capacity 0.
        int16_t i = c.driveAt[static_cast<size_t>(port)];
        return i < 0 ? 0 : c.drives[static_cast<size_t>(i)].capacity;
    }
    // A member drive: status 0 when the drive on the port is not usable.
    // A missing member (port -1) is a leaf with port 0xFF and status 0.
    void leaf(int port) {
        int16_t i = port < 0 ? -1 : c.driveAt[static_cast<size_t>(port)];
        State s;
        // A missing slot, or a drive without status bit 0x80, gets status 0 (inoperable); others
        // keep the default OK state.
        if (i < 0 || !(c.drives[static_cast<size_t>(i)].status & 0x80)) s.status = 0;
        entry(0, kDisk, 0, port < 0 ? 0xFF : static_cast<uint8_t>(port), s, driveCapacity(port));
    }
    // The smallest drive among the members that are there.
    uint64_t smallest(const std::vector<int>& ports) const {
        // Returns 0 when no member is present, which makes the derived capacity 0.
        uint64_t m = UINT64_MAX;
        for (int p : ports)
            if (p >= 0) m = std::min(m, driveCapacity(p));
        return m == UINT64_MAX ? 0 : m;
    }
};

// Usable capacity of a set of members at one RAID level.
uint64_t levelCapacity(uint8_t type, uint64_t smallest, size_t n) {
    // With a smallest drive of 100 and n = 4: RAID-5 gives 300, RAID-6 200 and RAID-0 400, while
    // RAID-1 gives 100 whatever n is. Unlisted types are summed like RAID-0.
    switch (type) {
        case kRaid1:
        case kRaid1Other:
            return smallest;
        case kRaid5:
            return n > 1 ? smallest * (n - 1) : 0;
        case kRaid6:
            return n > 2 ? smallest * (n - 2) : 0;
        default:
            return smallest * n;
    }
}

// The parsed form of one unit description, consumed by build.
struct Layout {
    uint8_t type = kRaid0;
    uint8_t stripe = 0;
    std::vector<int> ports;
    size_t group = 0;  // members per sub-unit (RAID-10, RAID-50)
    State state;
    std::vector<State> subs;  // sub-units, or RAID-6 status groups
    uint64_t capacity = 0;    // given, or 0: derived
};

// The ports a migration's source names; a carried one's need only be
// ports the controller has.
std::vector<int> portsOf(const Json& obj, const std::string& where, const Controller& c,
                         bool carried) {
    // An absent "ports" gives no ports, which layoutOf then rejects.
    std::vector<int> out;
    const Json* ps = member(obj, "ports");
    if (!ps) return out;
    if (!ps->is_array()) fail(where + ".ports", "expected an array");
    for (size_t i = 0; i < ps->size(); ++i) {
        int64_t p = 0;
        std::string w = where + ".ports[" + std::to_string(i) + "]";
        if (!toInt((*ps)[i], p) || p < 0 || p > 127) fail(w, "expected a port 0..127");
        // p is within 0..127 here, so the driveAt lookup stays in range. A carried source may name
        // an empty port below c.ports.
        const bool there = c.driveAt[static_cast<size_t>(p)] >= 0;
        if (carried && !there && p >= c.ports)
            fail(w, "no port " + std::to_string(p) + " on the controller");
        if (!carried && !there) fail(w, "no drive on port " + std::to_string(p));
        out.push_back(static_cast<int>(p));
    }
    return out;
}

Layout layoutOf(const Json& j, const std::string& where, const Controller& c,
                std::vector<int> ports, uint8_t defStatus) {
    Layout l;
    l.ports = std::move(ports);
    if (l.ports.empty()) fail(where + ".ports", "a unit needs at least one drive");
    l.type = typeOf(j, where, l.ports.size());
    bool striped = l.type == kRaid0 || l.type == kRaid5 || l.type == kRaid6 || l.type == kRaid10 ||
                   l.type == kRaid50;
    // Striped types default to 64 KB and others to 0. A stripe of 0, given or defaulted, stores
    // code 0.
    int64_t kb = integer(j, "stripe", where, striped ? 64 : 0, 0, 1 << 20);
    l.stripe = kb ? stripeCode(kb) : 0;
    l.state = stateOf(j, where, defStatus);
    // RAID-6 reads "groups" and every other type reads "subunits", so "subunits" on a RAID-6 and
    // "groups" elsewhere are ignored.
    const Json* subs = member(j, l.type == kRaid6 ? "groups" : "subunits");
    if (l.type == kRaid10 || l.type == kRaid50) {
        l.group = static_cast<size_t>(integer(j, "group", where, l.type == kRaid10 ? 2 : 3, 2, 32));
        // 6 ports in groups of 3 give 2 sub-units; 3 ports in groups of 3, or 5 in groups of 2,
        // fail.
        if (l.ports.size() % l.group || l.ports.size() < 2 * l.group)
            fail(where + ".ports",
                 "expected at least two groups of " + std::to_string(l.group) + " drives");
        size_t n = l.ports.size() / l.group;
        if (subs && (!subs->is_array() || subs->size() != n))
            fail(where + ".subunits", "expected " + std::to_string(n) + " sub-units");
        for (size_t i = 0; i < n; ++i)
            l.subs.push_back(
                subs ? stateOf((*subs)[i], where + ".subunits[" + std::to_string(i) + "]", 0xFF)
                     : State{});
        // The unit's status follows its sub-units only when the description gives none of its own.
        // Without "subunits" every sub-unit is OK and the unit keeps the status it read.
        if (subs && !member(j, "status")) l.state.status = combined(l.subs);
    } else if (l.type == kRaid6) {
        if (subs && !subs->is_array()) fail(where + ".groups", "expected an array");
        // Without "groups", a RAID-6 still gets one status group in the OK state.
        size_t n = subs ? subs->size() : 1;
        for (size_t i = 0; i < n; ++i)
            l.subs.push_back(
                subs ? stateOf((*subs)[i], where + ".groups[" + std::to_string(i) + "]", 0xFF)
                     : State{});
    } else if (subs) {
        fail(where + ".subunits", "only RAID-10 and RAID-50 units have sub-units");
    }
    Builder probe{c, {}};
    uint64_t smallest = probe.smallest(l.ports);
    // Each group's capacity uses its own smallest drive: a RAID-10 over drives of 100, 200, 300
    // and 300 gives 100 + 300 = 400.
    if (l.type == kRaid10 || l.type == kRaid50) {
        uint8_t inner = l.type == kRaid10 ? kRaid1 : kRaid5;
        for (size_t i = 0; i < l.ports.size(); i += l.group) {
            std::vector<int> members(l.ports.begin() + static_cast<long>(i),
                                     l.ports.begin() + static_cast<long>(i + l.group));
            l.capacity += levelCapacity(inner, probe.smallest(members), l.group);
        }
    } else {
        l.capacity = levelCapacity(l.type, smallest, l.ports.size());
    }
    l.capacity = static_cast<uint64_t>(
        integer(j, "capacity", where, static_cast<int64_t>(l.capacity), 0, INT64_MAX));
    return l;
}

// Appends the subtree of one layout at `b`.
void build(Builder& b, const Layout& l) {
    const State& s = l.state;
    switch (l.type) {
        case kSingle:
        case kDisk:
        // Code 14 is built like the one-drive types.
        case 14:
        case kSpare:
        case kJbod:
            // A one-drive type with several ports, or with a missing port, falls through to the
            // generic entry with its drives as children.
            if (l.ports.size() == 1 && l.ports[0] >= 0)
                return b.entry(0, l.type, 0, static_cast<uint8_t>(l.ports[0]), s, l.capacity);
            break;
        case kRaid10:
        case kRaid50: {
            size_t n = l.ports.size() / l.group;
            uint8_t inner = l.type == kRaid10 ? kRaid1 : kRaid5;
            uint8_t innerStripe = l.type == kRaid50 ? l.stripe : 0;
            // Byte 3 of the top RAID-0 entry holds the unit's member index. RAID-1 sub-units get
            // stripe code 0, while RAID-50 sub-units share the unit's stripe.
            b.entry(static_cast<uint8_t>(n), kRaid0, l.stripe, s.member, s, l.capacity);
            for (size_t i = 0; i < n; ++i) {
                std::vector<int> members(l.ports.begin() + static_cast<long>(i * l.group),
                                         l.ports.begin() + static_cast<long>((i + 1) * l.group));
                b.entry(static_cast<uint8_t>(l.group), inner, innerStripe, l.subs[i].member,
                        l.subs[i], levelCapacity(inner, b.smallest(members), l.group));
                for (int p : members) b.leaf(p);
            }
            return;
        }
        case kRaid6:
            b.entry(static_cast<uint8_t>(l.ports.size()), kRaid6, l.stripe, s.member, s, l.capacity,
                    static_cast<uint8_t>(l.subs.size()));
            // Group entries, each with capacity 0, come before all the drive leaves.
            for (const State& g : l.subs) b.entry(0, kGroup, 0, g.member, g, 0);
            for (int p : l.ports) b.leaf(p);
            return;
        default:
            break;
    }
    // Generic tree: the unit entry with one child per port, a missing member included as a 0xFF
    // leaf.
    b.entry(static_cast<uint8_t>(l.ports.size()), l.type, l.stripe, s.member, s, l.capacity);
    for (int p : l.ports) b.leaf(p);
}

// Stores v as a size-byte value under id, replacing any earlier value.
void put(Unit& u, uint16_t id, size_t size, uint64_t v) {
    Bytes b(size);
    putUint(b.data(), size, v);
    u.values[id] = std::move(b);
}

void putUnitText(Unit& u, uint16_t id, size_t size, const std::string& t) {
    Bytes b(size);
    vkemu::putText(b.data(), size, t);
    u.values[id] = std::move(b);
}

// Tavrel (unit parameter 28: 0 disabled, 1 rebuild, 3 all): a redundant
// unit of firmware from SRL 36 on starts with it on for all.
int64_t defaultTavrel(const Controller& c, const Layout& l) {
    // Every type but RAID-0, single, spare, JBOD and disk counts as redundant, unlisted codes
    // included.
    bool redundant = l.type != kRaid0 && l.type != kSingle && l.type != kSpare && l.type != kJbod &&
                     l.type != kDisk;
    return c.srl > 35 && redundant ? 3 : 0;
}

}  // namespace

// Any error reading the status gives 0x11 instead of propagating.
uint8_t describedStatus(const Json& obj, uint8_t def) {
    try {
        return statusOf(obj, "unit", def);
    } catch (const ScenarioError&) {
        return 0x11;
    }
}

void compileUnit(const Json& j, const std::string& where, Controller& c, Unit& u, bool carried) {
    // Only Corvane-generation controllers get derived values; for others u.values is left as it
    // is.
    if (c.gen != Generation::Corvane) return;
    // Without drives there is no tree to derive: the unit keeps its status
    // only, and its type is still one a unit has.
    if (u.ports.empty()) {
        // Only validates the type, which throws on a bad one.
        typeOf(j, where, 0);
        return;
    }
    Builder b{c, {}};
    // u.status serves as the default when the description gives no status.
    Layout dest = layoutOf(j, where, c, u.ports, u.status);
    uint64_t capacity = dest.capacity, target = 0;
    if (const Json* src = member(j, "source")) {
        // A unit being migrated: sub-unit 0 is the source, 1 the destination.
        std::string sw = where + ".source";
        if (!src->is_object()) fail(sw, "expected an object");
        std::vector<int> ports = portsOf(*src, sw, c, carried);
        // Each source drive is marked as this unit's. A drive in another unit fails. Carried
        // sources are skipped, since their ports may hold no drive.
        for (size_t i = 0; !carried && i < ports.size(); ++i) {
            Drive& d = c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(ports[i])])];
            if (d.unit >= 0 && d.unit != u.number)
                fail(sw + ".ports[" + std::to_string(i) + "]", "drive already in a unit");
            d.unit = u.number;
        }
        Layout source = layoutOf(*src, sw, c, ports, 0xFF);
        // The migrating entry's status defaults to migrating (0xAF) when the description gives
        // none.
        State top = stateOf(j, where, member(j, "status") ? u.status : 0xAF);
        u.status = top.status;
        // The destination is reset to the OK defaults, so status and progress live only on the
        // migrating entry.
        dest.state = State{};
        b.entry(2, kMigrating, 0, top.member, top, source.capacity);
        build(b, source);
        build(b, dest);
        // While migrating, parameter 12 reports the source's capacity and parameter 19 the
        // destination's; other units report 0 in 19.
        capacity = source.capacity;
        target = dest.capacity;
    } else {
        build(b, dest);
        u.status = dest.state.status;
    }
    size_t entries = b.list.size() / 20;
    // Parameter 3 defaults to 0x05 and must lie in 1..255.
    put(u, 3, 1, static_cast<uint64_t>(integer(j, "flags", where, 0x05, 1, 255)));
    put(u, 9, 2, entries);
    put(u, 10, 1, 20);
    u.values[11] = std::move(b.list);
    put(u, 12, 8, capacity);
    // Cache policy: 13 bit 2 the write cache, bit 0 the read cache off;
    // 29 bit 5 a basic rather than an intelligent read cache.
    static const char* const kReadCache[] = {"off", "basic", "intelligent"};
    // Read cache defaults to intelligent. Turning it off with the write cache on gives parameter
    // 13 = 0x05 and 29 = 0x20.
    const uint8_t readCache = fields::named(j, "read_cache", where, 2, kReadCache, 2);
    put(u, 13, 1,
        (flag(j, "write_cache", where, true) ? 0x04u : 0u) | (readCache == 0 ? 0x01u : 0u));
    put(u, 29, 1, readCache == 2 ? 0 : 0x20);
    put(u, 14, 1, flag(j, "auto_verify", where, false));
    put(u, 15, 1, flag(j, "ignore_ecc", where, false));
    putUnitText(u, 17, 21, fields::text(j, "name", where, ""));
    // The default serial is up to 12 characters of the controller serial, then the unit number in
    // two digits, then the low 24 bits of capacity in six hex digits. Unit 3 with capacity
    // 0x1234567 ends in "03234567".
    char serial[24];
    std::snprintf(serial, sizeof serial, "%.12s%02d%06X", c.serial.c_str(), u.number,
                  static_cast<unsigned>(capacity & 0xFFFFFF));
    putUnitText(u, 18, 20, fields::text(j, "serial", where, serial));
    put(u, 19, 8, target);
    put(u, 20, 1, flag(j, "queuing", where, true));
    // Storage mode as the three parameters 21, 22 and 23.
    std::string mode = fields::text(j, "mode", where, "balance");
    if (mode == "protection") {
        put(u, 21, 1, 1), put(u, 22, 2, 0x0100), put(u, 23, 2, 1);
    } else if (mode == "balance") {
        put(u, 21, 1, 0), put(u, 22, 2, 0x0100), put(u, 23, 2, 0x0100);
    } else if (mode == "performance") {
        put(u, 21, 1, 0), put(u, 22, 2, 1), put(u, 23, 2, 0);
    } else {
        fail(where + ".mode", "expected protection, balance or performance");
    }
    put(u, 24, 2, 0);
    // Defaults from defaultTavrel on the destination layout, range 0..3.
    put(u, 28, 1, static_cast<uint64_t>(integer(j, "tavrel", where, defaultTavrel(c, dest), 0, 3)));
    // LUNs: given, or one LUN over the whole unit.
    Bytes luns;
    const Json* lj = member(j, "luns");
    if (lj && !lj->is_array()) fail(where + ".luns", "expected an array");
    // With no "luns", one LUN 0 is made at start 0, spanning the reported capacity.
    size_t n = lj ? lj->size() : 1;
    if (n > 255) fail(where + ".luns", "more than 255 LUNs");
    for (size_t i = 0; i < n; ++i) {
        static const Json kEmpty = Json::object();
        const Json& l = lj ? (*lj)[i] : kEmpty;
        std::string lw = where + ".luns[" + std::to_string(i) + "]";
        if (!l.is_object()) fail(lw, "expected an object");
        luns.resize(luns.size() + 20, 0);
        uint8_t* e = luns.data() + luns.size() - 20;
        e[1] = 0x80;
        // The LUN number defaults to its index in the list.
        e[2] = static_cast<uint8_t>(integer(l, "lun", lw, static_cast<int64_t>(i), 0, 255));
        uint64_t start = static_cast<uint64_t>(integer(l, "start", lw, 0, 0, INT64_MAX));
        uint64_t cap = static_cast<uint64_t>(
            integer(l, "capacity", lw, static_cast<int64_t>(capacity), 0, INT64_MAX));
        putU32(e + 4, static_cast<uint32_t>(start));
        putU32(e + 8, static_cast<uint32_t>(start >> 32));
        putU32(e + 12, static_cast<uint32_t>(cap));
        putU32(e + 16, static_cast<uint32_t>(cap >> 32));
    }
    // Parameter 16 is the LUN count; parameter 25 holds their 20-byte entries.
    put(u, 16, 1, n);
    u.values[25] = std::move(luns);
}

// Only the first unit with the number is read. A missing id returns false with out untouched.
// Reading 8 bytes of the 1-byte parameter 3 gives that byte followed by seven zeros.
bool unitParam(const Controller& c, int unit, uint16_t id, uint8_t* out, size_t size) {
    for (const Unit& u : c.units) {
        if (u.number != unit) continue;
        auto it = u.values.find(id);
        if (it == u.values.end()) return false;
        size_t n = std::min(size, it->second.size());
        if (n) std::memcpy(out, it->second.data(), n);
        std::memset(out + n, 0, size - n);
        return true;
    }
    return false;
}

}  // namespace vkemu
