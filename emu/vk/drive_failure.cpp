// A drive that fails on a Corvane controller, the events the firmware posts
// about it, and the request hook that makes a drive fail when it is due.
#include "emu/vk/drive_failure.h"

#include <algorithm>
#include <climits>

#include "emu/vk/field_reader.h"
#include "emu/vk/machine.h"
#include "emu/vk/unit_commands.h"
#include "emu/vk/unit_edit.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

constexpr uint16_t kTableControllerPolicy = 0x403;
constexpr uint16_t kIdAutoRebuild = 28;

std::string about(const char* what, int number) {
    return std::string(what) + "=" + std::to_string(number);
}

bool isSpare(const Json& unit) {
    auto it = unit.find("type");
    return it != unit.end() && it->is_string() && it->get_ref<const std::string&>() == "spare";
}

int64_t numberOf(const Json& unit) {
    int64_t n = -1;
    return unit.contains("unit") && fields::toInt(unit["unit"], n) ? n : -1;
}

uint64_t capacityOn(const Controller& c, int port) {
    if (port < 0 || port >= 128 || c.driveAt[static_cast<size_t>(port)] < 0) return 0;
    return c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(port)])].capacity;
}

// The state that carries the status of member slot `slot`.
Json* stateOfSlot(Json& unit, size_t slot) {
    std::vector<Json*> states = unitStates(unit);
    size_t n = unitPorts(unit).size();
    bool grouped = unit.contains("subunits");
    size_t index = grouped ? slot / std::max<size_t>(1, n / states.size()) : 0;
    return index < states.size() ? states[index] : nullptr;
}

// With the auto-rebuild policy on, a spare large enough for the unit takes
// the empty slot of a degraded state and the rebuild starts at once.
void rebuildOntoSpare(UnitEdit& edit, Json& unit, int64_t now) {
    const Controller& c = edit.call.ctl;
    std::vector<int> ports = unitPorts(unit);
    uint64_t need = 0;
    for (int p : ports)
        if (p >= 0) need = need ? std::min(need, capacityOn(c, p)) : capacityOn(c, p);
    for (size_t slot = 0; slot < ports.size(); ++slot) {
        if (ports[slot] >= 0) continue;
        Json* state = stateOfSlot(unit, slot);
        if (!state || describedStatus(*state, 0xFF) != 0xEF) continue;
        const Json* spare = nullptr;
        for (const Json& u : edit.units()) {
            std::vector<int> sp = unitPorts(u);
            if (isSpare(u) && sp.size() == 1 && driveUsable(c, sp[0]) &&
                capacityOn(c, sp[0]) >= need) {
                spare = &u;
                break;
            }
        }
        if (!spare) return;
        int port = unitPorts(*spare)[0];
        int64_t spareNumber = numberOf(*spare);
        unit["ports"][slot] = port;
        startTask(*state, "rebuilding", memberInState(unit, slot), true, taskRate(edit.ctl), now);
        queueFirmwareEvent(edit.ctl, kAenRebuildStarted, "info",
                           about("unit", static_cast<int>(numberOf(unit))), now);
        // The spare's unit is gone; `unit` may move in the array, so stop here
        // (a unit loses one member per failure).
        edit.removeUnit(static_cast<int>(spareNumber));
        return;
    }
}

}  // namespace

void checkDriveFailure(const Json& drive, const std::string& where) {
    fields::integer(drive, "fail_after", where, 0, 0, INT_MAX);
}

void queueFirmwareEvent(Json& ctl, uint16_t code, const char* severity,
                        const std::string& parameter, int64_t time) {
    Json& q = ctl["events"];
    if (!q.is_array()) q = Json::array();
    // Sequence ids as the queue reads them: written, else the previous + 1.
    int64_t last = 0;
    for (const Json& e : q) {
        int64_t s = 0;
        last = e.is_object() && e.contains("sequence") && fields::toInt(e["sequence"], s)
                   ? s
                   : last + 1;
    }
    Json e = {{"sequence", last + 1},
              {"time", std::clamp<int64_t>(time, 0, UINT32_MAX)},
              {"code", code},
              {"severity", severity}};
    if (!parameter.empty()) e["parameter"] = parameter;
    q.push_back(std::move(e));
}

void queueTaskEnd(Json& ctl, int unit, const Json& state, int64_t time) {
    uint16_t code = 0;
    switch (describedStatus(state, 0xFF)) {
        case 0xDF:
            code = kAenRebuildCompleted;
            break;
        case 0xFB:
            code = kAenVerifyCompleted;
            break;
        case 0xF7:
            code = kAenInitializeCompleted;
            break;
        default:
            return;
    }
    queueFirmwareEvent(ctl, code, "info", about("unit", unit), time);
}

bool failCorvaneDrive(CorvaneCall& call, int port) {
    UnitEdit edit(call);
    int64_t now = hostSeconds(call);
    uint8_t policy = 0;
    readParam(call.sc, call.ctl, kTableControllerPolicy, kIdAutoRebuild, &policy, 1);
    Json* d = edit.drive(port);
    if (!d) return false;
    (*d)["status"] = "device-error";
    d->erase("fail_after");
    queueFirmwareEvent(edit.ctl, kAenDriveError, "error", about("port", port), now);
    int held = edit.unitHolding(port);
    if (held >= 0) {
        Json& unit = edit.units()[static_cast<size_t>(held)];
        int number = static_cast<int>(numberOf(unit));
        loseMember(unit, port);
        bool stopped = false;
        for (Json* s : unitStates(unit)) stopped = stopped || describedStatus(*s, 0xFF) == 0x00;
        queueFirmwareEvent(edit.ctl, stopped ? kAenUnitInoperable : kAenDegradedUnit,
                           stopped ? "error" : "warning", about("unit", number), now);
        if (!stopped && policy != 0) rebuildOntoSpare(edit, unit, now);
    }
    return edit.commit();
}

Controller& Emulator::beforeRequest(Controller& c) {
    int64_t nowMs = wallMs();
    int64_t now = sc_->host.fixedTime ? *sc_->host.fixedTime : nowMs / 1000;
    if (c.gen == Generation::Tarsis && advanceTarsisTasks(*sc_, c, now)) dirty_ = true;
    Json& cj = sc_->docOf(c);
    auto drives = cj.find("drives");
    if (drives == cj.end() || !drives->is_array()) return c;
    std::vector<int> due;
    for (Json& d : *drives) {
        int64_t left = 0, port = -1;
        if (!d.is_object() || !d.contains("fail_after") || !fields::toInt(d["fail_after"], left) ||
            !d.contains("port") || !fields::toInt(d["port"], port))
            continue;
        if (left > 0) {
            d["fail_after"] = left - 1;
        } else {
            due.push_back(static_cast<int>(port));
        }
        dirty_ = true;
    }
    if (due.empty()) return c;
    int host = c.host;
    if (c.gen == Generation::Tarsis) {
        for (int port : due) failTarsisDrive(*sc_, c, port, now);
        return c;
    }
    for (int port : due) {
        Controller& now = *sc_->controllerByHost(host);
        std::vector<uint8_t> scratch(CorvaneCall::kData);
        CorvaneCall call{{*sc_, now, scratch.data(), 0, nowMs, false, {}}};
        if (failCorvaneDrive(call, port)) {
            sc_ = std::move(call.replacement);
        } else {
            // A machine the failure cannot be applied to keeps its drive.
            for (Json& d : sc_->docOf(now)["drives"]) {
                int64_t p = -1;
                if (d.is_object() && d.contains("port") && fields::toInt(d["port"], p) && p == port)
                    d.erase("fail_after");
            }
        }
    }
    return *sc_->controllerByHost(host);
}

}  // namespace vkemu
