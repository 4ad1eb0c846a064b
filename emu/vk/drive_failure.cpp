// A drive that fails on a Corvane controller, the events the firmware posts
// about it, and the request hook that makes a drive fail when it is due.
#include "emu/vk/drive_failure.h"

#include <algorithm>
#include <climits>

#include "emu/vk/field_reader.h"
#include "emu/vk/hot_spares.h"
#include "emu/vk/machine.h"
#include "emu/vk/unit_commands.h"
#include "emu/vk/unit_edit.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

std::string about(const char* what, int number) {
    return std::string(what) + "=" + std::to_string(number);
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
    // The ids end at 4294967295: no event is queued past it.
    if (last >= UINT32_MAX) return;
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
    Json* d = edit.drive(port);
    if (!d) return false;
    (*d)["status"] = "device-error";
    d->erase("fail_after");
    queueFirmwareEvent(edit.ctl, kAenDriveError, "error", about("port", port), now);
    int held = edit.unitHolding(port);
    if (held >= 0) {
        Json& unit = edit.units()[static_cast<size_t>(held)];
        int number = static_cast<int>(unitNumber(unit));
        loseMember(unit, port);
        bool stopped = false;
        for (Json* s : unitStates(unit)) stopped = stopped || describedStatus(*s, 0xFF) == 0x00;
        queueFirmwareEvent(edit.ctl, stopped ? kAenUnitInoperable : kAenDegradedUnit,
                           stopped ? "error" : "warning", about("unit", number), now);
    }
    return edit.commit();
}

namespace {

// The drives of the controller's document whose "fail_after" ran out; the
// others count one more request.
std::vector<int> dueFailures(Json& ctl, bool& dirty) {
    std::vector<int> due;
    auto drives = ctl.find("drives");
    if (drives == ctl.end() || !drives->is_array()) return due;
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
        dirty = true;
    }
    return due;
}

}  // namespace

Controller& Emulator::beforeRequest(Controller& c) {
    int64_t nowMs = wallMs();
    int64_t now = sc_->host.fixedTime ? *sc_->host.fixedTime : nowMs / 1000;
    if (c.gen == Generation::Tarsis && advanceTarsisTasks(*sc_, c, now)) dirty_ = true;
    std::vector<int> due = dueFailures(sc_->docOf(c), dirty_);
    if (c.gen == Generation::Tarsis) {
        for (int port : due) failTarsisDrive(*sc_, c, port, now);
        return c;
    }
    int host = c.host;
    std::vector<uint8_t> scratch;
    auto request = [&](Controller& ctl) {
        scratch.assign(CorvaneCall::kData, 0);
        return CorvaneCall{{*sc_, ctl, scratch.data(), 0, nowMs, false, {}}};
    };
    for (int port : due) {
        Controller& current = *sc_->controllerByHost(host);
        CorvaneCall call = request(current);
        if (failCorvaneDrive(call, port)) {
            sc_ = std::move(call.replacement);
        } else {
            // A machine the failure cannot be applied to keeps its drive.
            for (Json& d : sc_->docOf(current)["drives"]) {
                int64_t p = -1;
                if (d.is_object() && d.contains("port") && fields::toInt(d["port"], p) && p == port)
                    d.erase("fail_after");
            }
        }
    }
    // A degraded unit takes a drive as soon as one it may take is there: after
    // a failure, a policy change or a spare added by the last request.
    Controller& current = *sc_->controllerByHost(host);
    if (awaitsReplacement(current)) {
        CorvaneCall call = request(current);
        if (rebuildOntoSpares(call)) {
            sc_ = std::move(call.replacement);
            dirty_ = true;
        }
    }
    return *sc_->controllerByHost(host);
}

}  // namespace vkemu
