// The machine's hold on its sandbox: the sandbox directory, the flock around
// every entry point, re-reading the scenario another process changed, and the
// atomic write-back of a changed one (of spent skips alone, at the end).
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu/common/default_machines.h"
#include "emu/common/json_fields.h"
#include "emu/common/sandbox.h"
#include "emu/common/scenario_json.h"
#include "emu/vk/machine.h"

namespace vkemu {

namespace {

std::string defaultRoot() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct ::stat st {};
    if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(xdg) + "/vk-emu";
    return "/tmp/vk-emu-" + std::to_string(::getuid());
}

bool ownDirectory(const std::string& path) {
    struct ::stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

void writeSkipsAtExit() {
    Emulator::get().writeSkips();
}

// Whether get() was called (see started()).
std::atomic<bool> g_started{false};

}  // namespace

Emulator& Emulator::get() {
    static Emulator* e = (g_started = true, new Emulator());  // never destroyed: usable until exit
    return *e;
}

bool Emulator::started() {
    return g_started;
}

Emulator::Emulator() {
    emucommon::openClosedStandardDescriptors();  // before any file is opened
    const char* trace = std::getenv("VK_EMU_TRACE");
    trace_ = trace && *trace && std::strcmp(trace, "0") != 0;
    traceBytes_ = trace_ && std::strcmp(trace, "bytes") == 0;
    checkReloads_ = emucommon::reloadCheckAsked("VK_EMU_CHECK_RELOAD");
    const char* env = std::getenv("VK_EMU_ROOT");
    if (env && *env && env[0] != '/') {
        // Never some other sandbox than the one asked for.
        warn(std::string("VK_EMU_ROOT must be an absolute path: ") + env);
        std::exit(1);
    }
    if (env && *env)
        setRoot(env, false);
    else
        setRoot(defaultRoot(), true);
}

Emulator::Session::~Session() {
    int saved = errno;  // the answer's errno survives the write-back
    e_.leave();
    errno = saved;
}

void Emulator::setRoot(const std::string& root, bool isDefault) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    root_ = normalisePath(root);
    if (!emucommon::mkdirs(root_, 0700))
        warn("cannot create sandbox " + root_ + ": " + std::strerror(errno));
    if (isDefault && !ownDirectory(root_)) {
        // Somebody else's directory at the default place: use a fresh one.
        std::string tmpl = root_ + "-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) root_ = buf.data();
        warn("default sandbox not owned by this user; using " + root_);
    }
    for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"})
        emucommon::mkdirs(root_ + dir, 0755);
    file_.setRoot(root_, "VK_EMU_SAVE_ERROR");
    sc_.reset();
    saved_.clear();
    inMemory_ = false;
    kept_.clear();
    current_ = -1;
    changed_ = false;
    broken_ = false;
    dirty_ = false;
    skips_.clear();
}

void Emulator::load(bool throwOnError) {
    std::string text, error, why;
    const std::string& file = file_.path();
    switch (file_.read(text, why)) {
        case emucommon::ScenarioFile::Read::Ok:
            break;
        case emucommon::ScenarioFile::Read::Missing:
            if (file_.hadScenario()) {  // removed: never a default machine in its place
                error = file + ": " + emucommon::kScenarioRemoved;
                break;
            }
            text = emucommon::seedMachine(emucommon::Family::Vk);
            if (!file_.write(text, why))
                warn("cannot write " + file + ": " + why);
            else if (!why.empty())
                warn(file + ": " + why);
            break;
        case emucommon::ScenarioFile::Read::Refused:
            error = file + ": " + why;
            break;
    }
    if (error.empty()) {
        try {
            Scenario s =
                Scenario::compile(emucommon::parseScenario<Json>(text, emucommon::Family::Vk));
            sc_ = std::make_unique<Scenario>(std::move(s));
            if (inMemory_) keepAsLoaded();
            broken_ = false;
            skips_.clear();  // spent on the machine read over
            saved_ = std::move(text);
        } catch (const Json::exception& e) {
            error = file + ": " + e.what();
        } catch (const ScenarioError& e) {
            error = file + ": " + e.what();
        } catch (const emucommon::ScenarioError& e) {
            error = file + ": " + e.what();
        }
    }
    if (error.empty()) return;
    if (!sc_) sc_ = std::make_unique<Scenario>(Scenario::compile(Json::object()));
    broken_ = true;  // never write over a scenario the author must fix
    warn(error);
    if (throwOnError) throw ScenarioError(error);
}

bool Emulator::persist(bool check, bool askedFor) {
    dirty_ = false;
    skips_.clear();
    if (!sc_) return true;
    const std::string& file = file_.path();
    if (broken_) {  // the author's file is kept for them to mend
        warn("cannot write " + file + ": it cannot be used and is not written over", !askedFor);
        return false;
    }
    // Runs from Session's destructor too: whatever goes wrong is reported,
    // never thrown, and the file keeps the last machine that could be written.
    std::string text;
    try {
        text = sc_->text();
    } catch (const std::exception& e) {
        warn("cannot write " + file + ": " + e.what(), !askedFor);
        return false;
    }
    if (checkReloads_ && check) {
        try {
            Scenario::compile(emucommon::parseScenario<Json>(text, emucommon::Family::Vk));
        } catch (const std::exception& e) {
            emucommon::unloadableWriteBack("vk-emu", e.what());
        }
    }
    std::string why;
    if (!file_.write(text, why)) {
        warn("cannot write " + file + ": " + why, !askedFor);
        return false;
    }
    if (!why.empty()) warn(file + ": " + why, !askedFor);  // done, and what else came of it
    saved_ = std::move(text);
    return true;
}

void Emulator::reloadSaved() {
    load(false);
    if (!broken_ || saved_.empty()) return;
    // The file cannot be used: the machine as it was last read or written.
    try {
        sc_ = std::make_unique<Scenario>(Scenario::compile(emucommon::parseScenario<Json>(saved_)));
    } catch (const std::exception& e) {
        warn(e.what());
    }
}

bool Emulator::saveChange(bool driverLock) {
    if (inMemory_ || !dirty_ || persist(true, !driverLock)) return true;
    // The driver's locks are the driver's, not the configuration's: a
    // session that holds one keeps it, unless taking or giving it up was
    // the change refused. So does the kernel its device nodes and SCSI
    // devices, which a fresh sandbox may not have written yet.
    std::vector<std::pair<int, DriverLock>> locks;
    for (const Controller& c : sc_->controllers)
        if (c.lock.held && !driverLock) locks.emplace_back(c.host, c.lock);
    auto nodes = std::move(sc_->nodes);
    auto scsiDevices = std::move(sc_->host.scsiDevices);
    reloadSaved();
    for (const auto& [host, lock] : locks)
        if (Controller* c = sc_->controllerByHost(host)) sc_->setLock(*c, lock);
    sc_->nodes = std::move(nodes);
    sc_->host.scsiDevices = std::move(scsiDevices);
    return false;
}

void Emulator::replace(Json doc) {
    Scenario s = Scenario::compile(std::move(doc));
    sc_ = std::make_unique<Scenario>(std::move(s));
    broken_ = false;
    if (inMemory_)
        keepAsLoaded();  // nothing is written back in memory
    else
        dirty_ = true;
}

void Emulator::keepInMemory() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    {
        Session s(*this);                     // the file as it stands, read under its lock
        if (skips_.pending()) dirty_ = true;  // with the skips spent on it so far
    }
    inMemory_ = true;
    keepAsLoaded();
}

void Emulator::keepAsLoaded() {
    if (kept_.empty()) kept_.emplace_back();
    kept_[0] = {std::make_unique<Scenario>(*sc_), nullptr};
    current_ = 0;
    changed_ = false;
}

int Emulator::keep() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (!inMemory_ || kept_.empty()) return -1;
    kept_.push_back({std::make_unique<Scenario>(*sc_), nullptr});
    current_ = static_cast<int>(kept_.size()) - 1;
    changed_ = false;
    return current_;
}

void Emulator::restoreLoaded() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (inMemory_ && !kept_.empty()) putInPlace(0);
    zeroCounters();
}

bool Emulator::useKept(int id) {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (!inMemory_ || id < 0 || static_cast<size_t>(id) >= kept_.size()) return false;
    putInPlace(id);
    zeroCounters();
    return true;
}

// Every change marks the machine dirty (the file-backed machine writes back
// only then), so a machine whose session never did is still as it was put
// in place: it is used on, or parked, without a copy.
void Emulator::putInPlace(int id) {
    if (id == current_ && !changed_ && sc_) return;
    if (current_ >= 0 && !changed_ && sc_)
        kept_[static_cast<size_t>(current_)].parked = std::move(sc_);
    Kept& k = kept_[static_cast<size_t>(id)];
    sc_ = k.parked ? std::move(k.parked) : std::make_unique<Scenario>(*k.pristine);
    current_ = id;
    changed_ = false;
}

void Emulator::warn(const std::string& message, bool once) {
    if (!warned_.insert(message).second && once) return;
    std::fprintf(stderr, "vk-emu: %s\n", message.c_str());
}

void Emulator::enter() {
    if (depth_++ > 0) return;
    if (inMemory_) {
        if (!sc_) load(false);
        return;
    }
    file_.lock([this](const std::string& m) { warn(m); });
    if (!sc_ || file_.changedSinceSeen()) load(false);
}

void Emulator::leave() {
    if (--depth_ > 0) return;
    if (inMemory_) {
        if (dirty_ || skips_.pending()) changed_ = true;
        dirty_ = false;
        skips_.clear();
        return;
    }
    if (dirty_) persist();
    if (skips_.pending()) skips_.holdForExit(writeSkipsAtExit);
    file_.unlock();
}

// Only spent skips differ from the machine last written, so the write is not
// loaded again first: at exit, static objects a load uses may be gone.
void Emulator::writeSkips() {
    std::lock_guard<std::recursive_mutex> g(mu_);
    if (inMemory_ || broken_ || !sc_ || depth_ > 0) return;
    skips_.writeAtExit(
        file_, [this](const std::string& m) { warn(m); }, [this] { persist(false); });
}

}  // namespace vkemu
