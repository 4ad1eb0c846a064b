// Unit commands: create (0x74), reconfigure (0x6F), import (0x07) and remove
// (0x15) change the configuration; verify (0x05), attach and rebuild (0x09,
// 0x17) start background tasks; flush (0x0E); drive removal (0x0A).
#include "emu/vk/unit_commands.h"

#include <algorithm>
#include <set>
#include <string>

#include "emu/vk/drive_failure.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/hot_spares.h"
#include "emu/vk/unit_edit.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

// These are the modes in command byte 7. Export and drop both keep the configuration on the drives
// and differ in nothing here.
constexpr uint8_t kRemoveDelete = 0x80, kRemoveExport = 0x40, kRemoveDrop = 0x00;
// These are the values of command byte 7 for the verify command.
constexpr uint8_t kVerifyStart = 0x01, kVerifyStop = 0x80;
constexpr uint8_t kReconfigureMirror = 8, kReconfigureSplit = 2;  // command byte 10

// Command byte 1 must equal the expected size. On a mismatch, the firmware error is already set,
// so callers just return.
bool sized(CorvaneCall& call, uint8_t byte1) {
    if (call.command()[1] == byte1) return true;
    call.firmwareError(kErrSizeMismatch);
    return false;
}

// The drives a configuration names must be known to the controller and free,
// except those of `own` (a unit being reconfigured).
uint16_t checkMembers(const Controller& c, const Json& unit, int own) {
    // The first failing port decides the error. A negative port, one beyond the controller's
    // count, or an unhealthy drive gives kErrDriveMembers, and a drive held by a unit other than
    // `own` gives kErrDriveInUse.
    for (int p : unitPorts(unit)) {
        if (p < 0 || p >= c.ports || !driveHealthy(c, p)) return kErrDriveMembers;
        int holder = c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(p)])].unit;
        if (holder >= 0 && holder != own) return kErrDriveInUse;
    }
    return 0;
}

// Returns byte 1 of the unit's parameter 11. The buffer starts zeroed, so a byte that unitParam
// leaves unwritten reads as 0.
int typeCode(const Controller& c, int number) {
    uint8_t list[20] = {};
    unitParam(c, number, 11, list, sizeof list);
    return list[1];
}

// Export and drop leave the configuration on the drives, where an import
// finds it again; delete erases it.
void keepOnDrives(UnitEdit& e, const Json& unit) {
    // The copy loses its "unit" field, so an import assigns a free number. It is stored only on
    // the first member whose drive entry exists, and importUnits then brings in every drive from
    // that copy's ports.
    Json foreign = unit;
    foreign.erase("unit");
    for (int p : unitPorts(unit)) {
        if (Json* d = p >= 0 ? e.drive(p) : nullptr) {
            (*d)["foreign"] = foreign;
            return;
        }
    }
}

// Only a task kept on the unit itself with a "source" (a migration) drops the old layout, and the
// layout's capacity goes with it. Any other state just has its task cleared.
void finishTask(Json& unit, Json& state) {
    if (&state == &unit && unit.contains("source")) {
        unit.erase("source");  // the migration's old layout is gone
        unit.erase("capacity");
    }
    clearState(state);
}

// Gives -1 when "member" is absent or is not a whole number.
int memberOf(const Json& state) {
    int64_t m = -1;
    return state.contains("member") && fields::toInt(state["member"], m) ? static_cast<int>(m) : -1;
}

}  // namespace

// Only the first slot holding the port is cleared. In a grouped unit, the slot picks its state by
// position: with 8 ports and 2 states, slot 5 maps to state 1, and the min keeps the index in
// range. Otherwise, a state already rebuilding this member is preferred, then the first state that
// is neither degraded nor rebuilding.
void loseMember(Json& unit, int port) {
    std::vector<int> ports = unitPorts(unit);
    size_t slot = 0;
    while (slot < ports.size() && ports[slot] != port) ++slot;
    if (slot == ports.size()) return;
    unit["ports"][slot] = nullptr;
    bool grouped = unit.contains("group") || unit.contains("subunits");
    std::vector<Json*> states = unitStates(unit);
    int member = memberInState(unit, slot);
    Json* state = nullptr;
    if (grouped) {
        state = states[std::min(slot / std::max<size_t>(1, ports.size() / states.size()),
                                states.size() - 1)];
    } else {
        for (Json* s : states)
            if (!state && memberOf(*s) == member && describedStatus(*s, 0xFF) == 0xDF) state = s;
        for (Json* s : states)
            if (!state && describedStatus(*s, 0xFF) != 0xEF && describedStatus(*s, 0xFF) != 0xDF)
                state = s;
    }
    uint8_t was = state ? describedStatus(*state, 0xFF) : 0;
    // Redundancy survives only if the chosen state was not degraded and, if it was rebuilding, was
    // rebuilding this same member. Otherwise the group, or the whole unit, becomes inoperable.
    bool keeps = redundantType(unit) && state &&
                 (was != 0xEF && (was != 0xDF || memberOf(*state) == member));
    if (!keeps) {
        Json& top = grouped && state ? *state : unit;
        clearState(top);
        top["status"] = "inoperable";
        return;
    }
    clearState(*state);
    (*state)["status"] = "degraded";
    (*state)["member"] = member;
}

// Bytes 6..7 give the length, which must equal the transfer and be a multiple of 20, one
// configuration entry per 20 bytes. The new unit's number is returned in command byte 3 only when
// the commit succeeds.
void createUnit(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, static_cast<uint8_t>(3 + call.sc.host.hostWords()))) return;
    uint32_t length = getU16(cmd + 6);
    if (length != call.length || length % 20 != 0) return call.firmwareError(kErrDescriptorSize);
    Json unit;
    if (uint16_t e = decodeUnitConfig(call.data(), length / 20, true, unit))
        return call.firmwareError(e);
    if (uint16_t e = checkMembers(call.ctl, unit, -1)) return call.firmwareError(e);
    UnitEdit edit(call);
    int number = edit.freeNumber();
    if (number < 0) return call.firmwareError(kErrUnitsFull);
    unit["unit"] = number;
    for (int p : unitPorts(unit))
        if (Json* d = edit.drive(p)) d->erase("foreign");  // the new configuration replaces it
    edit.units().push_back(unit);
    if (edit.commit()) cmd[3] = static_cast<uint8_t>(number);
}

// Command byte 10 selects the operation: joining a single unit with another into a mirror,
// splitting a mirror, or, when 0, migrating to the layout in the data.
void reconfigureUnit(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, static_cast<uint8_t>(3 + call.sc.host.hostWords()))) return;
    UnitEdit edit(call);
    Json* u = edit.unit(cmd[3]);
    if (!u) return call.firmwareError(kErrNoUnit);
    int rate = taskRate(edit.ctl);
    int64_t now = hostSeconds(call);
    // The unit in byte 3 must have type code 11 and a single port, and the unit in byte 11 must
    // have code 12. The second unit is removed before the first is looked up again, and the merged
    // mirror starts rebuilding member 1, the added port.
    if (cmd[10] == kReconfigureMirror) {
        Json* disk = edit.unit(cmd[11]);
        std::vector<int> mine = unitPorts(*u);
        if (typeCode(call.ctl, cmd[3]) != 11 || !disk || typeCode(call.ctl, cmd[11]) != 12 ||
            mine.size() != 1)
            return call.firmwareError(kErrJoin);
        int added = unitPorts(*disk)[0];
        edit.removeUnit(cmd[11]);
        // The unit is fetched again after the removal rather than reusing the earlier pointer,
        // since the removal changes the unit list that pointer came from.
        u = edit.unit(cmd[3]);
        (*u)["type"] = "raid1";
        (*u)["ports"] = Json::array({mine[0], added});
        startTask(*u, "rebuilding", 1, true, rate, now);
        edit.commit();
        return;
    }
    // Only a two-member unit with type code 1 or 2, both drives present and status 0xFF can be
    // split. The first port keeps the unit number and the second becomes a single unit at a free
    // number.
    if (cmd[10] == kReconfigureSplit) {
        std::vector<int> ports = unitPorts(*u);
        int code = typeCode(call.ctl, cmd[3]);
        bool whole = ports.size() == 2 && ports[0] >= 0 && ports[1] >= 0;
        if ((code != 1 && code != 2) || !whole || describedStatus(*u, 0xFF) != 0xFF)
            return call.firmwareError(kErrSplit);
        int number = edit.freeNumber();
        if (number < 0) return call.firmwareError(kErrUnitsFull);
        for (const char* k : {"stripe", "capacity", "luns", "subunits"}) u->erase(k);
        (*u)["type"] = "single";
        (*u)["ports"] = Json::array({ports[0]});
        edit.units().push_back({{"unit", number}, {"type", "single"}, {"ports", {ports[1]}}});
        edit.commit();
        return;
    }
    if (cmd[10] != 0) return call.firmwareError(kErrInvalidField);
    // Migration to the layout the entries describe.
    uint32_t length = getU16(cmd + 6);
    if (length != call.length || length % 20 != 0) return call.firmwareError(kErrDescriptorSize);
    Json target;
    if (uint16_t e = decodeUnitConfig(call.data(), length / 20, false, target))
        return call.firmwareError(e);
    if (uint16_t e = checkMembers(call.ctl, target, cmd[3])) return call.firmwareError(e);
    if (describedStatus(*u, 0xFF) != 0xFF || u->contains("source") || u->contains("subunits"))
        return call.firmwareError(kErrNotNormal);
    Json source = Json::object();
    for (const char* k : {"type", "ports", "stripe", "group"})
        if (u->contains(k)) source[k] = (*u)[k];
    for (const char* k : {"type", "ports", "stripe", "group", "capacity", "groups", "luns"})
        u->erase(k);
    for (auto& [k, v] : target.items()) (*u)[k] = v;
    (*u)["source"] = source;
    startTask(*u, "migrating", -1, true, rate, now);
    edit.commit();
}

void importUnits(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    uint8_t srl[4] = {};
    readParam(call.sc, call.ctl, 0x402, 11, srl, sizeof srl);
    // The expected size byte depends on parameter 11 of table 0x402: 6 when its 32-bit value
    // exceeds 34, otherwise 3.
    if (!sized(call, getU32(srl) > 34 ? 6 : 3)) return;
    if (call.length != 0) return call.firmwareError(kErrSizeMismatch);
    UnitEdit edit(call);
    bool found = false;
    std::set<int> taken;  // drives of the units this import has made
    for (int port = 0; port < 128; ++port) {
        // The port bitmap starts at byte 8, with port p at bit p&7 of byte 8+p/8; port 10, for
        // example, is bit 2 of byte 9. A marked port beyond the controller's count ends the
        // command before any commit.
        if (!(cmd[8 + port / 8] & (1u << (port & 7)))) continue;
        if (port >= call.ctl.ports) return call.firmwareError(kErrInvalidPort);
        Json* d = edit.drive(port);
        if (!d || !d->contains("foreign") || !(*d)["foreign"].is_object()) continue;
        Json unit = (*d)["foreign"];
        if (!unit.contains("ports")) unit["ports"] = Json::array({port});
        // A configuration is brought in only when all its drives, a
        // migration's source drives too, are there and free; once, however
        // many of its drives carry it.
        std::vector<int> members = unitPorts(unit);
        std::vector<int> drives = members;
        if (unit.contains("source")) {
            const std::vector<int> source = unitPorts(unit["source"]);
            drives.insert(drives.end(), source.begin(), source.end());
        }
        // Missing members (-1) do not block an import. A drive already taken by this command's
        // earlier imports does, which also stops the same configuration being imported once for
        // each drive that carries it.
        bool whole = true;
        for (int p : drives)
            whole = whole && (p < 0 || (driveUsable(call.ctl, p) && driveFree(call.ctl, p) &&
                                        taken.count(p) == 0));
        int number = edit.freeNumber();
        // A configuration without a free number is skipped, and the scan goes on with the next
        // port.
        if (!whole || number < 0) continue;
        unit["unit"] = number;
        taken.insert(drives.begin(), drives.end());
        d->erase("foreign");
        for (int p : members)
            if (Json* m = p >= 0 ? edit.drive(p) : nullptr) m->erase("foreign");  // now the unit's
        edit.units().push_back(unit);
        found = true;
    }
    // When nothing was found, nothing is committed, and the command still reports no error.
    if (found) edit.commit();
}

void removeUnit(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, 2)) return;
    uint8_t mode = cmd[7];
    if (mode != kRemoveDelete && mode != kRemoveExport && mode != kRemoveDrop)
        return call.firmwareError(kErrInvalidField);
    UnitEdit edit(call);
    Json* u = edit.unit(cmd[3]);
    if (!u) return call.firmwareError(kErrNoUnit);
    // keepOnDrives must run before removeUnit because it reads the unit's ports.
    if (mode != kRemoveDelete) keepOnDrives(edit, *u);
    edit.removeUnit(cmd[3]);
    edit.commit();
}

// Every state of the unit is examined: starting applies to each ok (0xFF) state, and stopping to
// each verifying (0xFB) one. When none match, for example a start on a fully degraded unit,
// kErrNotNormal results.
void verifyUnit(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, 2)) return;
    if (cmd[7] != kVerifyStart && cmd[7] != kVerifyStop)
        return call.firmwareError(kErrInvalidField);
    UnitEdit edit(call);
    Json* u = edit.unit(cmd[3]);
    if (!u) return call.firmwareError(kErrNoUnit);
    bool changed = false;
    for (Json* s : unitStates(*u)) {
        uint8_t status = describedStatus(*s, 0xFF);
        if (cmd[7] == kVerifyStart && status == 0xFF) {
            startTask(*s, "verifying", -1, true, taskRate(edit.ctl), hostSeconds(call));
            changed = true;
        } else if (cmd[7] == kVerifyStop && status == 0xFB) {
            clearState(*s);
            changed = true;
        }
    }
    if (!changed) return call.firmwareError(kErrNotNormal);
    edit.commit();
}

// The unit in byte 6 must be a single-drive unit (type code 12 or 13). Its drive fills the first
// unusable slot of the unit in byte 3, and that unit must be redundant and have a degraded state
// concerning the slot.
void attachReplacement(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, 2)) return;
    UnitEdit edit(call);
    Json* u = edit.unit(cmd[3]);
    Json* r = edit.unit(cmd[6]);
    if (!u || !r || cmd[3] == cmd[6]) return call.firmwareError(kErrNoUnit);
    int rtype = typeCode(call.ctl, cmd[6]);
    if ((rtype != 12 && rtype != 13) || unitPorts(*r).size() != 1)
        return call.firmwareError(kErrInvalidField);
    int port = unitPorts(*r)[0];
    std::vector<int> ports = unitPorts(*u);
    size_t slot = ports.size();
    for (size_t i = 0; i < ports.size() && slot == ports.size(); ++i)
        if (!driveUsable(call.ctl, ports[i])) slot = i;
    std::vector<Json*> states = unitStates(*u);
    Json* state = nullptr;
    if (slot < ports.size()) {
        // The state that concerns the slot: its group, or the first degraded one.
        size_t index = states.size() > 1 && (u->contains("subunits"))
                           ? slot / std::max<size_t>(1, ports.size() / states.size())
                           : 0;
        // The search starts at the slot's sub-unit (or at 0) and takes the first degraded (0xEF)
        // state at or after it.
        for (size_t k = index; k < states.size() && !state; ++k)
            if (describedStatus(*states[k], 0xFF) == 0xEF) state = states[k];
    }
    if (!state || !redundantType(*u)) return call.firmwareError(kErrNotDegraded);
    (*u)["ports"][slot] = port;
    // Here the rebuild task is recorded with the flag false and with no rate or time. The
    // replacement unit is removed only after its port has been moved.
    startTask(*state, "rebuilding", memberInState(*u, slot), false, 0, 0);
    edit.removeUnit(cmd[6]);
    edit.commit();
}

// Byte 6 must be 0x80. Each rebuilding (0xDF) state not already running starts with its own member
// (or -1), and a single event covers the whole unit.
void startRebuild(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, 2)) return;
    if (cmd[6] != 0x80) return call.firmwareError(kErrInvalidField);
    UnitEdit edit(call);
    Json* u = edit.unit(cmd[3]);
    if (!u) return call.firmwareError(kErrNoUnit);
    bool started = false;
    for (Json* s : unitStates(*u)) {
        if (describedStatus(*s, 0xFF) != 0xDF ||
            (s->contains("running") && (*s)["running"] == true))
            continue;
        const int member = static_cast<int>(emucommon::numberOr(*s, "member", -1));
        startTask(*s, "rebuilding", member, true, taskRate(edit.ctl), hostSeconds(call));
        started = true;
    }
    if (!started) return call.firmwareError(kErrNotNormal);
    queueFirmwareEvent(edit.ctl, kAenRebuildStarted, "info", "unit=" + std::to_string(cmd[3]),
                       hostSeconds(call));
    edit.commit();
}

void flushUnit(CorvaneCall& call) {
    if (!sized(call, 2)) return;
    UnitEdit edit(call);
    // Only checks that the unit exists; nothing changes, so there is nothing to commit.
    if (!edit.unit(call.command()[3])) call.firmwareError(kErrNoUnit);
}

void removeDrive(CorvaneCall& call) {
    uint8_t* cmd = call.command();
    if (!sized(call, 2)) return;
    int port = cmd[7];
    if (port >= call.ctl.ports) return call.firmwareError(kErrInvalidPort);
    if (!driveUsable(call.ctl, port)) return call.firmwareError(kErrNoDrive);
    UnitEdit edit(call);
    (*edit.drive(port))["detected"] = false;
    int held = edit.unitHolding(port);
    if (held >= 0) loseMember(edit.units()[static_cast<size_t>(held)], port);
    edit.commit();
}

// Only drives explicitly marked "detected": false are restored. Returns true when nothing needed
// restoring or the commit succeeded.
bool detectDrives(CorvaneCall& call, const std::vector<int>& ports) {
    UnitEdit edit(call);
    bool any = false;
    for (int p : ports) {
        Json* d = edit.drive(p);
        if (!d || !d->contains("detected") || (*d)["detected"] != false) continue;
        d->erase("detected");
        any = true;
    }
    return !any || edit.commit();
}

namespace {

// Whether any state of the unit (itself, its sub-units, its status groups)
// has a task rate; a unit without one has nothing to move, and a status read
// of it then needs no copy of the controller's description.
bool hasTaskRate(const Json& unit) {
    if (unit.contains("rate")) return true;
    for (const char* part : {"subunits", "groups"}) {
        auto it = unit.find(part);
        if (it == unit.end() || !it->is_array()) continue;
        for (const Json& s : *it)
            if (s.is_object() && s.contains("rate")) return true;
    }
    return false;
}

// Looks the unit up in the scenario document directly, without building an edit, and reports
// whether any of its states carries a rate.
bool unitMayMove(const CorvaneCall& call, int number) {
    const Json& ctl = call.sc.doc()["controllers"][call.ctl.index];
    auto units = ctl.find("units");
    if (units == ctl.end() || !units->is_array()) return false;
    for (const Json& u : *units) {
        int64_t n = -1;
        auto it = u.find("unit");
        if (it != u.end() && fields::toInt(*it, n) && n == number) return hasTaskRate(u);
    }
    return false;
}

}  // namespace

// Each state with a positive rate, a "since" earlier than now, and not paused advances by elapsed
// seconds times the rate, with the seconds capped at 100. With rate 2 and progress 30, 10 seconds
// give 50, while 40 seconds give 110 and end the task.
void advanceTasks(CorvaneCall& call, int number) {
    if (!unitMayMove(call, number)) return;
    UnitEdit edit(call);
    Json* u = edit.unit(number);
    if (!u) return;
    int64_t now = hostSeconds(call);
    bool moved = false;
    for (Json* s : unitStates(*u)) {
        int64_t rate = 0, since = 0, progress = 0;
        if (!s->contains("rate") || !fields::toInt((*s)["rate"], rate) || rate <= 0) continue;
        if (!s->contains("since") || !fields::toInt((*s)["since"], since) || now <= since) continue;
        if (s->contains("running") && (*s)["running"] == false) continue;
        if (s->contains("progress")) fields::toInt((*s)["progress"], progress);
        progress += std::min<int64_t>(now - since, 100) * rate;  // 100 % at most
        moved = true;
        if (progress >= 100) {
            queueTaskEnd(edit.ctl, number, *s, now);
            finishTask(*u, *s);
        } else {
            (*s)["progress"] = progress;
            (*s)["since"] = now;
        }
    }
    // A read never fails for the task's sake: an unusable result stays unseen.
    if (moved) {
        // The whole document is copied with this controller replaced and then compiled again.
        // `replacement` and `changed` are set only after the compile succeeds.
        Json doc = call.sc.doc();
        doc["controllers"][call.ctl.index] = edit.ctl;
        try {
            call.replacement = std::make_unique<Scenario>(Scenario::compile(std::move(doc)));
            call.changed = true;
        } catch (const ScenarioError&) {
        }
    }
}

}  // namespace vkemu
