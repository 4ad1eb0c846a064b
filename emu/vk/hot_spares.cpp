// The firmware's choice of a drive to rebuild a degraded unit onto.
#include "emu/vk/hot_spares.h"

#include <algorithm>
#include <string>
#include <vector>

#include "emu/vk/drive_failure.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/unit_edit.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

constexpr uint16_t kTableControllerPolicy = 0x403;
constexpr uint16_t kIdAutoRebuild = 28;
constexpr uint8_t kStatusDegraded = 0xEF;
constexpr uint8_t kStatusDeviceError = 0xF1;
constexpr uint8_t kFlagOtherConfiguration = 0x01;  // drive id 12 bit 0

uint64_t capacityOn(const Controller& c, int port) {
    const Drive* d = driveOn(c, port);
    return d ? d->capacity : 0;
}

// The state that carries the status of member slot `slot`.
Json* stateOfSlot(Json& unit, size_t slot) {
    std::vector<Json*> states = unitStates(unit);
    size_t n = unitPorts(unit).size();
    bool grouped = unit.contains("subunits");
    size_t index = grouped ? slot / std::max<size_t>(1, n / states.size()) : 0;
    return index < states.size() ? states[index] : nullptr;
}

// A drive the firmware may rebuild onto: its port, and the unit it leaves
// (-1 for a free drive).
struct Candidate {
    int port = -1;
    int unit = -1;
};

const Json& listOf(const Json& ctl, const char* key) {
    static const Json kNone = Json::array();
    auto it = ctl.find(key);
    return it != ctl.end() && it->is_array() ? *it : kNone;
}

bool inAUnit(const Json& ctl, int port) {
    for (const Json& u : listOf(ctl, "units"))
        for (int p : unitPorts(u))
            if (p == port) return true;
    return false;
}

// The first drive of at least `need` blocks the policy lets the firmware
// take, in the controller's description `ctl`.
Candidate findCandidate(const Json& ctl, const Controller& c, uint8_t policy, uint64_t need) {
    auto fits = [&](int port) { return driveHealthy(c, port) && capacityOn(c, port) >= need; };
    auto oneDrive = [&](const char* type) -> Candidate {
        for (const Json& u : listOf(ctl, "units")) {
            std::vector<int> ports = unitPorts(u);
            if (isType(u, type) && ports.size() == 1 && fits(ports[0]))
                return {ports[0], static_cast<int>(unitNumber(u))};
        }
        return {};
    };
    Candidate found = oneDrive("spare");
    if (found.port < 0 && (policy & kAutoRebuildCbod)) found = oneDrive("disk");
    if (found.port < 0 && (policy & kAutoRebuildJbod)) found = oneDrive("jbod");
    if (found.port < 0 && (policy & kAutoRebuildFailedDisk)) {
        for (const Json& d : listOf(ctl, "drives")) {
            int64_t port = -1;
            if (!d.is_object() || d.contains("foreign") || !d.contains("port") ||
                !fields::toInt(d["port"], port))
                continue;
            const Drive* model = driveOn(c, static_cast<int>(port));
            if (model && (model->flags & kFlagOtherConfiguration) && fits(model->port) &&
                !inAUnit(ctl, model->port))
                return {model->port, -1};
        }
    }
    return found;
}

// Takes one drive for one empty slot; false when no slot can be filled.
bool takeOne(UnitEdit& edit, uint8_t policy, int64_t now) {
    for (Json& unit : edit.units()) {
        std::vector<int> ports = unitPorts(unit);
        uint64_t need = 0;
        for (int p : ports) {
            uint64_t size = capacityOn(edit.call.ctl, p);
            if (p >= 0 && size) need = need ? std::min(need, size) : size;
        }
        for (size_t slot = 0; slot < ports.size(); ++slot) {
            if (ports[slot] >= 0) continue;
            Json* state = stateOfSlot(unit, slot);
            if (!state || describedStatus(*state, 0xFF) != kStatusDegraded) continue;
            Candidate cand = findCandidate(edit.ctl, edit.call.ctl, policy, need);
            if (cand.port < 0) break;  // none for this unit; a smaller one may fit the next
            unit["ports"][slot] = cand.port;
            startTask(*state, "rebuilding", memberInState(unit, slot), true, taskRate(edit.ctl),
                      now);
            queueFirmwareEvent(edit.ctl, kAenRebuildStarted, "info",
                               "unit=" + std::to_string(unitNumber(unit)), now);
            if (Json* d = edit.drive(cand.port); d && d->contains("flags")) {
                int64_t flags = 0;
                if (fields::toInt((*d)["flags"], flags))
                    (*d)["flags"] = flags & ~int64_t{kFlagOtherConfiguration};
            }
            // The unit the drive leaves goes; `unit` may move in the array.
            if (cand.unit >= 0) edit.removeUnit(cand.unit);
            return true;
        }
    }
    return false;
}

}  // namespace

bool awaitsReplacement(const Controller& c) {
    for (const Unit& u : c.units)
        if (std::find(u.ports.begin(), u.ports.end(), -1) != u.ports.end()) return true;
    return false;
}

bool driveHealthy(const Controller& c, int port) {
    return driveUsable(c, port) && driveOn(c, port)->status != kStatusDeviceError;
}

bool rebuildOntoSpares(CorvaneCall& call) {
    uint8_t policy = 0;
    readParam(call.sc, call.ctl, kTableControllerPolicy, kIdAutoRebuild, &policy, 1);
    // Most requests find no drive to take: look before copying the description.
    if (findCandidate(call.sc.doc()["controllers"][call.ctl.index], call.ctl, policy, 0).port < 0)
        return false;
    UnitEdit edit(call);
    int64_t now = hostSeconds(call);
    bool taken = false;
    while (takeOne(edit, policy, now)) taken = true;
    return taken && edit.commit();
}

}  // namespace vkemu
