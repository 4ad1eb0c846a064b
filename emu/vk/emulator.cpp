// The emulator's public entry points that are not files: ioctls on a node,
// the host facts, and the hooks of the tests, tools and benchmark.
#include "emu/vk/emulator.h"

#include <cerrno>
#include <cstdlib>

#include "emu/common/json_fields.h"
#include "emu/common/scenario_json.h"
#include "emu/vk/machine.h"

namespace vkemu {

int emuIoctl(uint32_t major, uint32_t minor, unsigned long request, void* arg) {
    Session s(emu());
    Controller* c = emu().sc().controllerAt(major, minor);
    // The node still names a major/minor pair that no longer resolves to a controller, so the call
    // fails as a missing device would.
    if (!c) {  // the controller went away under an open descriptor
        errno = ENODEV;
        return -1;
    }
    return emu().ioctl(*c, request, arg);
}

// The host facts are copied out while the session holds the emulator.
HostInfo hostInfo() {
    Session s(emu());
    const Host& h = emu().sc().host;
    return {h.sysname, h.hostname, h.kernel, h.version, h.machine, h.uid, h.utcOffset, h.fixedTime};
}

void noteUsleep(unsigned microseconds) {
    auto g = emu().hold();
    emu().noteUsleep(microseconds);
}

namespace {
// Set only by resetForTest; it keeps requireScenario from exiting on a broken scenario.
bool g_testMachine = false;  // a test hook chose the sandbox
}

void requireScenario() {
    bool broken = false;
    {
        Session s(emu());
        broken = emu().broken() && !g_testMachine;
    }
    if (broken) std::exit(1);
}

// --- Hooks -------------------------------------------------------------------

void resetForTest(const std::string& root) {
    // The order matters: reloads are checked before the root changes, and counters are zeroed
    // before the session loads the new root.
    auto g = emu().hold();
    g_testMachine = true;
    emu().checkReloads();
    emu().setRoot(root, false);
    emu().zeroCounters();
    Session s(emu());
    // Loading again rethrows the load error so the caller sees it.
    if (emu().broken()) emu().load(true);  // report the same error to the caller
}

void loadScenarioText(const std::string& json) {
    Session s(emu());
    Json doc;
    // Both parse failures reach the caller as this module's ScenarioError, the JSON one prefixed
    // with "scenario: ".
    try {
        doc = emucommon::parseScenario<Json>(json, emucommon::Family::Vk);
    } catch (const Json::exception& e) {
        throw ScenarioError(std::string("scenario: ") + e.what());
    } catch (const emucommon::ScenarioError& e) {
        throw ScenarioError(e.what());
    }
    emu().replace(std::move(doc));
}

void keepInMemory() {
    emu().keepInMemory();
}

void restoreLoadedScenario() {
    emu().restoreLoaded();
}

int keepScenario() {
    return emu().keep();
}

bool useKeptScenario(int id) {
    return emu().useKept(id);
}

std::string scenarioText() {
    Session s(emu());
    return emu().sc().text();
}

std::string defaultScenarioText() {
    return Scenario::defaultText();
}

unsigned long lastRequest() {
    auto g = emu().hold();
    return emu().lastRequest();
}

std::vector<uint8_t> lastBuffer() {
    auto g = emu().hold();
    return emu().lastBuffer();
}

std::vector<RecordedRequest> recentRequests() {
    auto g = emu().hold();
    return emu().recentRequests();
}

std::vector<uint8_t> firmwareOpcodes() {
    auto g = emu().hold();
    return emu().firmwareOpcodes();
}

std::vector<uint8_t> lastFirmwareCommand(uint8_t opcode) {
    auto g = emu().hold();
    return emu().lastFirmwareCommand(opcode);
}

uint64_t ioctlCount() {
    auto g = emu().hold();
    return emu().ioctlCount();
}

uint64_t usleepCount() {
    auto g = emu().hold();
    return emu().usleepCount();
}

uint64_t usleepMicroseconds() {
    auto g = emu().hold();
    return emu().usleepMicroseconds();
}

bool driverLockHeld(int host) {
    Session s(emu());
    Controller* c = emu().sc().controllerByHost(host);
    // The lock is judged at the current wall time, so a lock that has run out reads as free.
    return c && c->lock.heldAt(wallMs());
}

int ioctlHost(int host, unsigned long request, void* arg) {
    Session s(emu());
    Controller* c = emu().sc().controllerByHost(host);
    // Unlike emuIoctl, the host's driver must also be loaded, otherwise the call fails with
    // ENODEV.
    if (!c || !emu().sc().driverOf(*c)->loaded) {
        errno = ENODEV;
        return -1;
    }
    return emu().ioctl(*c, request, arg);
}

void loadNow() {
    Session s(emu());
    emu().load(true);
}

void saveNow() {
    Session s(emu());
    // Only marks the scenario dirty; the write happens wherever dirty scenarios are flushed.
    emu().markDirty();
}

void writeSkipsAsAtExit() {
    emu().writeSkips();
}

void saveAsPrograms() {
    emu().checkReloads(false);
}

}  // namespace vkemu
