#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/default_machines.h"
#include "emu/common/field_reads.h"
#include "emu/common/scenario_json.h"
#include "emu/ubo/core.h"

namespace uboemu {

namespace {
constexpr size_t kRecentRequests = 1024;

void writeSkipsAtExit() {
    Core::get().writeSkips();
}

// Whether get() was called (see started()).
std::atomic<bool> g_started{false};

std::atomic<bool> g_fieldsNotReadAllowed{false};  // see allowFieldsNotRead

// The machine loaded under the suite's check (see reloadCheckAsked): every
// field this family's sections give is one the load reads, and so checks,
// rather than one a request alone reads as it stands. A field the suite
// keeps for nothing to read is named `notes`.
Scenario checkedCompile(const Json& doc) {
    if (g_fieldsNotReadAllowed) return Scenario::compile(doc);  // loading is all that is checked
    emucommon::FieldReadLog log;
    Scenario loaded = Scenario::compile(doc);
    std::vector<std::string> unchecked;
    for (const std::string& path : emucommon::fieldsNotRead(doc, log.paths())) {
        bool ours = false;
        for (const char* section : {"ubo", "drovan", "devices"})
            ours = ours || path == std::string("scenario.") + section ||
                   path.rfind(std::string(section) + ".", 0) == 0;
        if (ours && !emucommon::underKey(path, "notes")) unchecked.push_back(path);
    }
    if (!unchecked.empty()) emucommon::fieldsReadByNoCheck("ubo-emu", unchecked);
    return loaded;
}

}  // namespace

Core& Core::get() {
    static Core* c = (g_started = true, new Core());  // never destroyed: usable until exit
    return *c;
}

bool Core::started() {
    return g_started;
}

Core::Core() {
    emucommon::openClosedStandardDescriptors();  // before any file is opened
    const char* t = std::getenv("UBO_EMU_TRACE");
    trace = t && *t && std::strcmp(t, "0") != 0;
    traceBytes = trace && std::strcmp(t, "bytes") == 0;
    checkReloads_ = emucommon::reloadCheckAsked("UBO_EMU_CHECK_RELOAD");
    setRoot(emucommon::setUpSandbox("UBO_EMU_ROOT", "ubo-emu",
                                    [this](const std::string& m) { warn(m); }));
}

Core::Session::Session(Core& c) : c_(c), guard_(c.mu) {
    c_.enter();
}

Core::Session::~Session() {
    int saved = errno;  // the answer's errno survives the write-back
    c_.leave();
    errno = saved;
}

void Core::setRoot(const std::string& root) {
    std::lock_guard<std::recursive_mutex> g(mu);
    root_ = root;
    emucommon::mkdirs(root_, 0700);
    for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"})
        emucommon::mkdirs(root_ + dir, 0755);
    file_.setRoot(root_, "UBO_EMU_SAVE_ERROR");
    sc_.reset();
    saved_.clear();
    inMemory_ = false;
    loaded_.reset();
    broken_ = dirty_ = false;
    skips_.clear();
}

void Core::warn(const std::string& message, bool once) {
    if (!warned_.insert(message).second && once) return;
    if (holdWarnings_)
        heldWarnings_.push_back(message);
    else
        std::fprintf(stderr, "ubo-emu: %s\n", message.c_str());
}

void Core::holdWarnings(bool hold) {
    holdWarnings_ = hold;
}

std::vector<std::string> Core::takeHeldWarnings() {
    return std::exchange(heldWarnings_, {});
}

void Core::enter() {
    if (depth_++ > 0) return;
    if (inMemory_) {
        if (!sc_) load(false);
        return;
    }
    file_.lock([this](const std::string& m) { warn(m); });
    if (!sc_ || file_.changedSinceSeen()) load(false);
}

void Core::leave() {
    if (--depth_ > 0) return;
    if (inMemory_) {
        dirty_ = false;
        skips_.clear();
        return;
    }
    if (dirty_) persist();
    if (skips_.pending()) skips_.holdForExit(writeSkipsAtExit);
    file_.unlock();
}

// Only spent skips differ from the machine last written, so the write is not
// loaded again first: at exit, static objects a load uses may be gone. The
// adapter-event thread may still run: the mutex keeps it out meanwhile.
void Core::writeSkips() {
    std::lock_guard<std::recursive_mutex> g(mu);
    if (inMemory_ || broken_ || !sc_ || depth_ > 0) return;
    skips_.writeAtExit(
        file_, [this](const std::string& m) { warn(m); }, [this] { persist(false); });
}

void Core::load(bool throwOnError) {
    std::string text, error, why;
    switch (file_.read(text, why)) {
        case emucommon::ScenarioFile::Read::Ok:
            break;
        case emucommon::ScenarioFile::Read::Missing:
            if (file_.hadScenario()) {  // removed: never a default machine in its place
                error = file_.path() + ": " + emucommon::kScenarioRemoved;
                break;
            }
            text = emucommon::seedMachine(emucommon::Family::Ubo);
            if (!file_.write(text, why))
                warn("cannot write " + file_.path() + ": " + why);
            else if (!why.empty())
                warn(file_.path() + ": " + why);
            break;
        case emucommon::ScenarioFile::Read::Refused:
            error = file_.path() + ": " + why;
            break;
    }
    if (error.empty()) {
        try {
            Json doc = emucommon::parseScenario<Json>(text, emucommon::Family::Ubo);
            sc_ = std::make_unique<Scenario>(checkReloads_ ? checkedCompile(doc)
                                                           : Scenario::compile(std::move(doc)));
            if (checkReloads_) checked_.remember(text);
            if (inMemory_) loaded_ = std::make_unique<Scenario>(*sc_);
            broken_ = false;
            skips_.clear();  // spent on the machine read over
            saved_ = std::move(text);
        } catch (const Json::exception& e) {
            error = file_.path() + ": " + e.what();
        } catch (const ScenarioError& e) {
            error = file_.path() + ": " + e.what();
        }
    }
    if (error.empty()) return;
    if (!sc_) sc_ = std::make_unique<Scenario>(Scenario::compile(Json::object()));
    broken_ = true;
    warn(error);
    if (throwOnError) throw ScenarioError(error);
}

bool Core::persist(bool check, bool askedFor) {
    dirty_ = false;
    skips_.clear();
    if (!sc_) return true;
    if (broken_) {  // the author's file is kept for them to mend
        warn("cannot write " + file_.path() + ": it cannot be used and is not written over",
             !askedFor);
        return false;
    }
    std::string text = sc_->text();
    if (checkReloads_ && check && !checked_.passed(text)) {
        try {
            checkedCompile(emucommon::parseScenario<Json>(text, emucommon::Family::Ubo));
        } catch (const std::exception& e) {
            emucommon::unloadableWriteBack("ubo-emu", e.what());
        }
        checked_.remember(text);
    }
    std::string why;
    if (file_.write(text, why)) {
        if (!why.empty()) warn(file_.path() + ": " + why, !askedFor);  // and what else came of it
        saved_ = std::move(text);
        return true;
    }
    warn("cannot write " + file_.path() + ": " + why, !askedFor);
    return false;
}

void Core::reloadSaved() {
    load(false);
    if (!broken_ || saved_.empty()) return;
    // The file cannot be used: the machine as it was last read or written.
    try {
        sc_ = std::make_unique<Scenario>(Scenario::compile(emucommon::parseScenario<Json>(saved_)));
    } catch (const std::exception& e) {
        warn(e.what());
    }
}

bool Core::saveChange() {
    if (inMemory_ || !dirty_ || persist(true, true)) return true;
    // The device nodes are the kernel's, not the adapter's: they stay, even
    // when a fresh sandbox has not written them yet.
    std::map<std::string, Node> nodes = sc_->nodes();
    reloadSaved();
    std::vector<std::string> gone;
    for (const auto& [path, node] : sc_->nodes())
        if (!nodes.count(path)) gone.push_back(path);
    for (const std::string& path : gone) sc_->removeNode(path);
    for (const auto& [path, node] : nodes) sc_->setNode(path, node);
    return false;
}

void Core::replace(Json doc) {
    sc_ = std::make_unique<Scenario>(Scenario::compile(std::move(doc)));
    if (inMemory_) loaded_ = std::make_unique<Scenario>(*sc_);
    broken_ = false;
    dirty_ = true;
}

void Core::abandon(const std::string& reason) {
    warn(reason, false);
    dirty_ = false;
    skips_.clear();
    // In memory there is no file to read again: back to the machine as loaded.
    if (inMemory_) {
        if (loaded_) sc_ = std::make_unique<Scenario>(*loaded_);
    } else {
        reloadSaved();
    }
}

void Core::keepInMemory() {
    std::lock_guard<std::recursive_mutex> g(mu);
    {
        Session s(*this);                     // the file as it stands, read under its lock
        if (skips_.pending()) dirty_ = true;  // with the skips spent on it so far
    }
    inMemory_ = true;
    loaded_ = std::make_unique<Scenario>(*sc_);
}

void Core::restoreLoaded() {
    std::lock_guard<std::recursive_mutex> g(mu);
    if (inMemory_ && loaded_) sc_ = std::make_unique<Scenario>(*loaded_);
    zeroCounters();
    restartHostBufferAddresses();
    forgetTransfers();
}

void Core::record(int host, uint32_t code, const void* bytes, size_t size) {
    ++requests;
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    if (recent.size() == kRecentRequests) recent.pop_front();
    recent.push_back({host, code,
                      b && recordBytes ? std::vector<uint8_t>(b, b + size) : std::vector<uint8_t>{},
                      requests, std::this_thread::get_id()});
}

void Core::zeroCounters() {
    requests = sleeps = sleptMs = syncs = 0;
    sleepsByLength.clear();
    offsetMs = 0;
    recent.clear();
}

int64_t Core::nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t real = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    if (sc_ && sc_->host().fixedTime) real = *sc_->host().fixedTime * 1000;
    // A held clock moves only when the scenario's time does; the program's
    // own clock (monotonicMs) still runs on its sleeps, so its waits end.
    if (sc_ && sc_->host().clockHeld) return real;
    return real + offsetMs;
}

// --- Public entry points -------------------------------------------------

namespace {
bool g_testMachine = false;  // a test hook chose the sandbox
bool g_warningsAtExit = false;
std::vector<std::string>& warningsForExit() {
    static auto* held = new std::vector<std::string>();  // still there at exit
    return *held;
}
void printWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) std::fprintf(stderr, "ubo-emu: %s\n", w.c_str());
}
void printWarningsForExit() {
    printWarnings(warningsForExit());
}
}  // namespace

void printStartWarningsAtExit() {
    if (!g_warningsAtExit) std::atexit(printWarningsForExit);
    g_warningsAtExit = true;
}

void requireScenario() {
    Core& c = Core::get();
    bool broken = false;
    c.holdWarnings(g_warningsAtExit);
    {
        Core::Session s(c);
        broken = c.broken() && !g_testMachine;
    }
    c.holdWarnings(false);
    std::vector<std::string> warnings = c.takeHeldWarnings();
    if (!broken) {
        printWarnings(warnings);
        return;
    }
    // Printed by the handler registered before the program's own: after the
    // program has given its terminal back.
    warningsForExit() = std::move(warnings);
    std::exit(1);
}

std::string sandboxRoot() {
    return Core::get().root();
}

std::string normalisePath(const std::string& path) {
    return emucommon::normalisePath(path);
}

HostInfo hostInfo() {
    Core& c = Core::get();
    Core::Session s(c);
    const Host& h = s.sc().host();
    return {h.hostname, h.uid, h.utcOffset, h.fixedTime};
}

void noteSleep(uint32_t milliseconds) {
    Core& c = Core::get();
    {
        std::lock_guard<std::recursive_mutex> g(c.mu);
        ++c.sleeps;
        c.sleptMs += milliseconds;
        ++c.sleepsByLength[milliseconds];
        c.offsetMs += milliseconds;
    }
    // Other threads of the program still run in real time: give them a turn.
    timespec ts{0, static_cast<long>(milliseconds < 1 ? milliseconds : 1) * 1000000};
    nanosleep(&ts, nullptr);
}

int64_t emuNowMs() {
    Core& c = Core::get();
    Core::Session s(c);
    return c.nowMs();
}

void noteSync() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    ++c.syncs;
}

uint64_t syncCount() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return c.syncs;
}

int64_t virtualOffsetMs() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return c.offsetMs;
}

void allowFieldsNotRead() {
    g_fieldsNotReadAllowed = true;
}

void resetForTest(const std::string& root) {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    g_testMachine = true;
    c.checkReloads();
    c.setRoot(emucommon::normalisePath(root));
    c.zeroCounters();
    c.recordBytes = true;
    Core::Session s(c);
    c.load(true);
}

void loadScenarioText(const std::string& json) {
    Core& c = Core::get();
    Core::Session s(c);
    Json doc;
    try {
        doc = emucommon::parseScenario<Json>(json, emucommon::Family::Ubo);
    } catch (const Json::exception& e) {
        throw ScenarioError(std::string("scenario: ") + e.what());
    }
    c.replace(std::move(doc));
}

void keepInMemory() {
    Core::get().keepInMemory();
}

void writeSkipsAsAtExit() {
    Core::get().writeSkips();
}

void restoreLoadedScenario() {
    Core::get().restoreLoaded();
}

std::string scenarioText() {
    Core& c = Core::get();
    Core::Session s(c);
    return s.sc().text();
}

std::string defaultScenarioText() {
    return Scenario::defaultText();
}

uint64_t requestCount() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return c.requests;
}

std::vector<RecordedRequest> recentRequests() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return {c.recent.begin(), c.recent.end()};
}

void keepRequestBytes(bool keep) {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    c.recordBytes = keep;
}

std::vector<RecordedRequest> requestsSince(uint64_t from) {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : c.recent)
        if (r.number > from) out.push_back(r);
    return out;
}

std::vector<RecordedRequest> ownRequestsSince(uint64_t from) {
    std::vector<RecordedRequest> out = requestsSince(from);
    std::erase_if(out,
                  [](const RecordedRequest& r) { return r.thread != std::this_thread::get_id(); });
    return out;
}

uint64_t sleepCount() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return c.sleeps;
}

uint64_t sleptMilliseconds() {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    return c.sleptMs;
}

uint64_t sleepsOfLength(uint32_t milliseconds) {
    Core& c = Core::get();
    std::lock_guard<std::recursive_mutex> g(c.mu);
    auto it = c.sleepsByLength.find(milliseconds);
    return it == c.sleepsByLength.end() ? 0 : it->second;
}

}  // namespace uboemu
