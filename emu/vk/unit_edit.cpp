/*
 * Edits a controller's units the way firmware commands do. UnitEdit takes a copy of the
 * controller's JSON from the scenario document, and callers look up, add or drop unit and drive
 * entries on that copy. commit() writes the copy into a fresh document and compiles a whole new
 * Scenario, setting call.replacement and call.changed only if that succeeds. The free helpers read
 * unit descriptions (type, number, ports), map member slots to the status-carrying states of a
 * unit, start or clear background tasks on those states, and decode a host's 20-byte configuration
 * entries into a unit description. Nothing reaches the running scenario before commit().
 */
#include "emu/vk/unit_edit.h"

#include <string>

#include "emu/vk/field_reader.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

// Unit numbers run 0..31, the range freeNumber searches.
constexpr int kUnits = 32;
// Percent per second used when the controller's "task_rate" is absent or outside 0..100.
constexpr int kDefaultTaskRate = 1;

// Maps a configuration type code to a unit description's type name. Codes 1 and 2 both give
// "raid1". Any other unlisted code gives nullptr, which decodeUnitConfig rejects.
const char* unitTypeName(uint8_t code) {
    switch (code) {
        case 0:
            return "raid0";
        case 1:
        case 2:
            return "raid1";
        case 5:
            return "raid5";
        case 7:
            return "raid6";
        case 11:
            return "single";
        case 12:
            return "disk";
        case 13:
            return "spare";
        case 15:
            return "jbod";
    }
    return nullptr;
}

// Stripe code to kilobytes as a power of two: code 1 is 1 KB, code 7 is 64 KB and code 21 is 1 <<
// 20 KB. Any other code gives -1, which callers reject; this undoes stripeCode in units.cpp.
int64_t stripeKb(uint8_t code) {
    return code >= 1 && code <= 21 ? int64_t{1} << (code - 1) : -1;
}

// Minimum drives per flat type.
size_t minimumDrives(uint8_t type) {
    // RAID-0 and RAID-1 need 2 drives, RAID-5 needs 3 and RAID-6 needs 5. Every other code, the
    // one-drive types included, needs 1.
    switch (type) {
        case 0:
            return 2;
        case 1:
        case 2:
            return 2;
        case 5:
            return 3;
        case 7:
            return 5;
    }
    return 1;
}

}  // namespace

// The copy is taken once here, so later changes to the scenario document are not seen by this
// edit. commit writes the copy back at the same controller index.
UnitEdit::UnitEdit(CorvaneCall& c) : call(c), ctl(c.sc.doc()["controllers"][c.ctl.index]) {}

Json& UnitEdit::units() {
    Json& u = ctl["units"];
    // A missing or non-array "units" becomes an empty array on the copy, so callers can always
    // iterate and push.
    if (!u.is_array()) u = Json::array();
    return u;
}

// Linear search on the "unit" field. Entries whose number is absent or not an integer are skipped,
// and the first match wins.
Json* UnitEdit::unit(int number) {
    for (Json& u : units()) {
        int64_t n = -1;
        if (u.contains("unit") && fields::toInt(u["unit"], n) && n == number) return &u;
    }
    return nullptr;
}

// Unlike units(), this leaves a missing "drives" field alone and returns nullptr.
Json* UnitEdit::drive(int port) {
    Json& ds = ctl["drives"];
    if (!ds.is_array()) return nullptr;
    for (Json& d : ds) {
        int64_t p = -1;
        if (d.contains("port") && fields::toInt(d["port"], p) && p == port) return &d;
    }
    return nullptr;
}

// With units 0, 1 and 3 present, this returns 2.
int UnitEdit::freeNumber() {
    for (int n = 0; n < kUnits; ++n)
        if (!unit(n)) return n;
    return -1;
}

int UnitEdit::unitHolding(int port) {
    Json& us = units();
    for (size_t i = 0; i < us.size(); ++i)
        for (int p : unitPorts(us[i]))
            if (p == port) return static_cast<int>(i);
    return -1;
}

void UnitEdit::removeUnit(int number) {
    Json& us = units();
    for (size_t i = 0; i < us.size(); ++i) {
        int64_t n = -1;
        if (us[i].contains("unit") && fields::toInt(us[i]["unit"], n) && n == number) {
            // Only the first entry with the number is erased; break also keeps the loop from going
            // on past the erased index.
            us.erase(i);
            break;
        }
    }
    // Values written for the unit's table go with it.
    auto params = ctl.find("params");
    if (params == ctl.end() || !params->is_object()) return;
    // Each key is read as an integer and mapped through corvaneCanonicalTable with bit 15 set. Any
    // key whose canonical table is this unit's table (0x300 + number) is dropped, so its values do
    // not pass to a later unit with the same number.
    uint16_t table = static_cast<uint16_t>(0x300 + number);
    for (auto it = params->begin(); it != params->end();) {
        int64_t t = -1;
        bool match = fields::toInt(Json(it.key()), t) &&
                     corvaneCanonicalTable(static_cast<uint16_t>(t | 0x8000)) == table;
        // erase returns the iterator past the removed key, so the loop advances by hand only when
        // nothing was erased.
        it = match ? params->erase(it) : std::next(it);
    }
}

bool UnitEdit::commit() {
    // The whole document is compiled again with only this controller replaced. An error anywhere
    // fails the change with kErrConfiguration, and the current machine stays in place.
    Json doc = call.sc.doc();
    doc["controllers"][call.ctl.index] = ctl;
    try {
        call.replacement = std::make_unique<Scenario>(Scenario::compile(std::move(doc)));
    } catch (const ScenarioError&) {
        call.firmwareError(kErrConfiguration);
        return false;
    }
    // Set only after the new scenario has compiled.
    call.changed = true;
    return true;
}

std::vector<int> unitPorts(const Json& unit) {
    std::vector<int> out;
    auto it = unit.find("ports");
    if (it == unit.end() || !it->is_array()) return out;
    for (const Json& p : *it) {
        int64_t n = -1;
        // A null or non-integer slot becomes -1 rather than being skipped, so slot positions stay
        // aligned with member indices.
        out.push_back(p.is_null() || !fields::toInt(p, n) ? -1 : static_cast<int>(n));
    }
    return out;
}

bool isType(const Json& unit, const char* name) {
    auto it = unit.find("type");
    return it != unit.end() && it->is_string() && it->get_ref<const std::string&>() == name;
}

int64_t unitNumber(const Json& unit) {
    int64_t n = -1;
    return unit.contains("unit") && fields::toInt(unit["unit"], n) ? n : -1;
}

// A port outside 0..127 or with no known drive is not usable; otherwise bit 0x80 of the drive's
// status decides.
bool driveUsable(const Controller& c, int port) {
    if (port < 0 || port >= 128 || c.driveAt[static_cast<size_t>(port)] < 0) return false;
    return c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(port)])].status & 0x80;
}

// Reads the compiled Controller, not the edit's copy, so drives placed in units during this edit
// still count as free until commit.
bool driveFree(const Controller& c, int port) {
    if (port < 0 || port >= 128 || c.driveAt[static_cast<size_t>(port)] < 0) return false;
    return c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(port)])].unit < 0;
}

std::vector<Json*> unitStates(Json& unit) {
    std::vector<Json*> out;
    // The sub-unit count is members divided by group size, with groups of 2 and 3 by default: 6
    // ports in groups of 3 give 2 sub-units. The array is padded with empty objects up to that
    // count but never shrunk.
    if (isType(unit, "raid10") || isType(unit, "raid50")) {
        int64_t group = 0;
        if (!unit.contains("group") || !fields::toInt(unit["group"], group))
            group = isType(unit, "raid10") ? 2 : 3;
        size_t n = group > 0 ? unitPorts(unit).size() / static_cast<size_t>(group) : 0;
        Json& subs = unit["subunits"];
        if (!subs.is_array()) subs = Json::array();
        while (subs.size() < n) subs.push_back(Json::object());
        for (Json& s : subs) out.push_back(&s);
        unit.erase("status");  // the unit's status follows its sub-units
        return out;
    }
    out.push_back(&unit);
    // For other types the unit's own state comes first, then each RAID-6 status group in order, so
    // index 0 is always the unit itself.
    if (isType(unit, "raid6") && unit.contains("groups") && unit["groups"].is_array())
        for (Json& g : unit["groups"]) out.push_back(&g);
    return out;
}

// Slot i of a RAID-10 or RAID-50 lies in sub-unit i / group at index i % group: with groups of 2,
// slot 3 is member 1 of sub-unit 1. Other types use the slot itself.
int memberInState(const Json& unit, size_t i) {
    if (isType(unit, "raid10") || isType(unit, "raid50")) {
        int64_t group = 0;
        if (!unit.contains("group") || !fields::toInt(unit["group"], group))
            group = isType(unit, "raid10") ? 2 : 3;
        return group > 0 ? static_cast<int>(i % static_cast<size_t>(group)) : 0;
    }
    return static_cast<int>(i);
}

bool redundantType(const Json& unit) {
    return isType(unit, "raid1") || isType(unit, "raid5") || isType(unit, "raid6") ||
           isType(unit, "raid10") || isType(unit, "raid50");
}

// Only these six keys go; type, ports and the rest stay.
void clearState(Json& state) {
    for (const char* k : {"status", "progress", "running", "member", "rate", "since"})
        state.erase(k);
}

// Progress restarts at 0 and any earlier rate and since are dropped. Both are written only for a
// running task with a positive rate, so a paused task or rate 0 has no clock. A negative member
// leaves any existing "member" in place.
void startTask(Json& state, const char* status, int member, bool running, int rate, int64_t now) {
    state["status"] = status;
    state["progress"] = 0;
    state["running"] = running;
    if (member >= 0) state["member"] = member;
    state.erase("rate");
    state.erase("since");
    if (rate > 0 && running) {
        state["rate"] = rate;
        state["since"] = now;
    }
}

// Byte 0 of the first entry is its child count, byte 1 its type code and byte 2 its stripe code. A
// zero child count means a one-drive unit whose port is byte 3. A RAID-0 top whose second entry is
// a RAID-1 or RAID-5 with children is a grouped unit; anything else is a flat array followed by
// its drives. On error the word is returned with unit partly filled.
uint16_t decodeUnitConfig(const uint8_t* data, size_t entries, bool volumes, Json& unit) {
    if (entries == 0) return kErrDescriptorSize;
    // Each entry is 20 bytes, so data must hold entries * 20 bytes.
    auto at = [&](size_t i) { return data + i * 20; };
    const uint8_t* top = at(0);
    size_t next = 1;
    unit = Json::object();
    std::vector<int> ports;
    // Consumes n drive entries (type 12) from next, collecting byte 3 of each as a port. It fails
    // if the list runs out or another type appears.
    auto takeDrives = [&](size_t n) -> bool {
        for (size_t k = 0; k < n; ++k, ++next) {
            if (next >= entries || at(next)[1] != 12) return false;
            ports.push_back(at(next)[3]);
        }
        return true;
    };
    if (top[0] == 0) {  // one entry: the drive's port in byte 3
        const char* name = unitTypeName(top[1]);
        if (!name || top[1] < 11 || entries != 1) return kErrDescriptorValue;
        unit["type"] = name;
        unit["ports"] = Json::array({top[3]});
        return 0;
    }
    if (top[1] == 0 && entries > 1 && (at(1)[1] == 2 || at(1)[1] == 5) && at(1)[0] != 0) {
        // Grouped: a stripe over RAID-1 or RAID-5 groups of equal size.
        bool mirrors = at(1)[1] == 2;
        size_t group = at(1)[0];
        // Mirror groups take the stripe from the top entry, RAID-5 groups from the first group
        // entry.
        uint8_t stripe = mirrors ? top[2] : at(1)[2];
        // Each of top[0] groups must repeat the first group's type and size and be followed by
        // that many drives. Two RAID-5 groups of 3 need 1 + 2 * (1 + 3) = 9 entries before any
        // LUNs.
        for (size_t g = 0; g < top[0]; ++g) {
            if (next >= entries || at(next)[1] != at(1)[1] || at(next)[0] != group)
                return kErrDescriptorValue;
            ++next;
            if (!takeDrives(group)) return kErrDescriptorValue;
        }
        // Shape is checked after parsing: at least two groups, mirror groups of exactly 2, RAID-5
        // groups of at least 3. A failure here gives kErrConfiguration rather than
        // kErrDescriptorValue.
        if (top[0] < 2 || group < (mirrors ? 2u : 3u) || (mirrors && group != 2))
            return kErrConfiguration;
        unit["type"] = mirrors ? "raid10" : "raid50";
        unit["group"] = group;
        if (stripeKb(stripe) < 0) return kErrDescriptorValue;
        unit["stripe"] = stripeKb(stripe);
    } else {
        const char* name = unitTypeName(top[1]);
        if (!name || top[1] >= 11) return kErrDescriptorValue;
        // A RAID-6 has top[18] status-group entries (type 0x30) before its drives; they are
        // checked and skipped, not stored.
        if (top[1] == 7) {
            for (size_t g = 0; g < top[18]; ++g, ++next)
                if (next >= entries || at(next)[1] != 0x30) return kErrDescriptorValue;
        }
        if (!takeDrives(top[0])) return kErrDescriptorValue;
        // A RAID-5 with 2 drives, or a RAID-1 with 3, is a configuration error rather than a
        // descriptor error.
        if (ports.size() < minimumDrives(top[1]) ||
            ((top[1] == 1 || top[1] == 2) && ports.size() != 2))
            return kErrConfiguration;
        unit["type"] = name;
        // RAID-1 stores no stripe.
        if (top[1] != 1 && top[1] != 2) {
            if (stripeKb(top[2]) < 0) return kErrDescriptorValue;
            unit["stripe"] = stripeKb(top[2]);
        }
    }
    unit["ports"] = ports;
    Json luns = Json::array();
    for (; next < entries; ++next) {
        const uint8_t* v = at(next);
        // Any trailing entry that is not a LUN, or any LUN when volumes is false, rejects the
        // whole configuration.
        if (!volumes || v[1] != 0x80) return kErrDescriptorValue;
        // Start and size are each two 32-bit halves, low half first.
        uint64_t start = getU32(v + 4) | static_cast<uint64_t>(getU32(v + 8)) << 32;
        uint64_t size = getU32(v + 12) | static_cast<uint64_t>(getU32(v + 16)) << 32;
        luns.push_back({{"lun", v[2]}, {"start", start}, {"capacity", size}});
    }
    if (!luns.empty()) unit["luns"] = luns;
    return 0;
}

// A "task_rate" of 150, or one that is not an integer, falls back to 1; 0 is accepted.
int taskRate(const Json& ctl) {
    int64_t n = kDefaultTaskRate;
    if (ctl.contains("task_rate") && fields::toInt(ctl["task_rate"], n) && n >= 0 && n <= 100)
        return static_cast<int>(n);
    return kDefaultTaskRate;
}

// A fixed time in the scenario wins; otherwise call.nowMs is used, truncated to whole seconds.
int64_t hostSeconds(const CorvaneCall& call) {
    return call.sc.host.fixedTime ? *call.sc.host.fixedTime : call.nowMs / 1000;
}

}  // namespace vkemu
