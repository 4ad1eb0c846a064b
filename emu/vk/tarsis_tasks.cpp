// The Tarsis firmware's side of a failing drive and of its background tasks:
// a drive that fails degrades its unit, and verifies and rebuilds run on the
// host's clock until they end.
#include <algorithm>

#include "emu/vk/drive_failure.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/tarsis_unit_model.h"
#include "emu/vk/tarsis_units.h"
#include "emu/vk/unit_edit.h"

namespace vkemu {

namespace {

// Event codes of the Tarsis queue (low byte of the event word).
enum : uint8_t {
    kUnitDegraded = 0x02,
    kRebuildComplete = 0x05,
    kDriveError = 0x0A,
    kVerifyComplete = 0x2B,
};

constexpr uint8_t kDeviceError = 0xF1;
constexpr uint16_t kWhole = 1000;  // progress in tenths of a percent

bool rebuilding(uint8_t s) {
    return s >= 0xDC && s <= 0xDF;
}
bool verifying(uint8_t s) {
    return s >= 0xF8 && s <= 0xFB;
}

Json* entryOf(Scenario& sc, const Controller& c, int number) {
    Json& cj = sc.docOf(c);
    auto it = cj.find("units");
    if (it == cj.end() || !it->is_array()) return nullptr;
    for (Json& e : *it) {
        int64_t n = -1;
        if (e.is_object() && e.contains("unit") && fields::toInt(e["unit"], n) && n == number)
            return &e;
    }
    return nullptr;
}

void stopClock(Json& e) {
    e.erase("rate");
    e.erase("since");
}

// The rebuild of every member that has its drive again is done.
void rebuilt(Unit& u) {
    for (size_t i = 0; i < u.ports.size(); ++i)
        if (u.ports[i] >= 0) u.tarsis.rebuild &= static_cast<uint16_t>(~(1u << i));
}

// Moves one unit's running task on by `steps` tenths of a percent; true when
// the unit's task ended.
bool advance(Unit& u, uint32_t steps) {
    auto move = [&](uint16_t& p) {
        uint32_t v = p + steps;
        p = static_cast<uint16_t>(std::min<uint32_t>(v, kWhole));
        return v >= kWhole;
    };
    TarsisUnit& t = u.tarsis;
    if (rebuilding(u.status) && t.config == kTarsisRaid10) {
        bool any = false, degraded = false;
        for (size_t i = 0; i < t.mirrors.size(); ++i) {
            if (t.mirrors[i] == 0xDF && move(t.progress[i])) {
                t.mirrors[i] = 0xFF;
                t.progress[i] = 0;
                if (u.ports[2 * i] >= 0 && u.ports[2 * i + 1] >= 0)
                    t.rebuild &= static_cast<uint16_t>(~(3u << (2 * i)));
            }
            any = any || t.mirrors[i] == 0xDF;
            degraded = degraded || t.mirrors[i] == 0xEF;
        }
        if (any) return false;
        u.status = degraded ? 0xEF : 0xFF;
        return true;
    }
    if (!move(t.progress[0])) return false;
    t.progress.fill(0);
    if (rebuilding(u.status)) rebuilt(u);
    u.status = 0xFF;
    return true;
}

}  // namespace

void failTarsisDrive(Scenario& sc, Controller& c, int port, int64_t now) {
    (void)now;  // the Tarsis queue keeps no times
    int16_t di = port >= 0 && port < 16 ? c.driveAt[static_cast<size_t>(port)] : -1;
    if (di < 0) return;
    Drive& d = c.drives[static_cast<size_t>(di)];
    setTarsisDriveStatus(sc, c, d, kDeviceError);
    sc.docOf(c)["drives"][static_cast<size_t>(di)].erase("fail_after");
    pushTarsisEvent(sc, c, kDriveError, port);
    Unit* u = d.unit >= 0 ? tarsisUnit(c, d.unit) : nullptr;
    if (!u) return;
    tarsisLoseMember(*u, port);
    u->tarsis.progress.fill(0);
    d.unit = -1;
    if (Json* e = entryOf(sc, c, u->number)) stopClock(*e);
    storeTarsisUnit(sc, c, *u);
    if (u->status == 0xEF) pushTarsisEvent(sc, c, kUnitDegraded, u->number);
}

void startTarsisTask(Scenario& sc, Controller& c, int number, int64_t now) {
    Json* e = entryOf(sc, c, number);
    if (!e) return;
    stopClock(*e);
    int rate = taskRate(sc.docOf(c));
    if (rate <= 0) return;
    (*e)["rate"] = rate;
    (*e)["since"] = now;
}

bool advanceTarsisTasks(Scenario& sc, Controller& c, int64_t now) {
    bool changed = false;
    for (Unit& u : c.units) {
        Json* e = entryOf(sc, c, u.number);
        if (!e || !e->contains("since")) continue;
        int64_t rate = 0, since = 0;
        bool clocked = e->contains("rate") && fields::toInt((*e)["rate"], rate) && rate > 0 &&
                       rate <= 100 && fields::toInt((*e)["since"], since);
        if (!clocked || !(rebuilding(u.status) || verifying(u.status))) {
            stopClock(*e);  // the task ended or was stopped
            changed = true;
            continue;
        }
        if (since < 0) {  // a clock that cannot have been the host's
            stopClock(*e);
            changed = true;
            continue;
        }
        if (now <= since) continue;
        changed = true;
        if (u.status != 0xDF && u.status != 0xFB) {  // paused: the clock runs on without it
            (*e)["since"] = now;
            continue;
        }
        uint8_t was = u.status;
        int64_t steps = std::min<int64_t>(now - since, kWhole) * rate * 10;
        if (advance(u, static_cast<uint32_t>(steps))) {
            stopClock(*e);
            pushTarsisEvent(sc, c, rebuilding(was) ? kRebuildComplete : kVerifyComplete, u.number);
        } else {
            (*e)["since"] = now;
        }
        storeTarsisUnit(sc, c, u);
    }
    return changed;
}

}  // namespace vkemu
