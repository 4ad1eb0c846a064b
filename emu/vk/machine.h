// The process's one emulated machine: the sandbox, the scenario kept in step
// with its file, the request path to the controllers and the counters the
// hooks report. Internal to the emulator; emulator.h is its public face.
//
// Its parts live in separate units: session.cpp (sandbox, lock, load and
// write-back), requests.cpp (ioctls, faults, the request trace, the hooks)
// and kernel_files.cpp (/dev, /proc and /sys).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emu/common/sandbox.h"
#include "emu/vk/emulator.h"
#include "emu/vk/fault_match.h"
#include "emu/vk/scenario.h"

namespace vkemu {

class Emulator {
  public:
    static Emulator& get();
    // Whether get() was called in this process (the settings were read).
    static bool started();

    // One entry point's hold on the machine: the in-process mutex and the
    // file lock; a changed scenario file is re-read first, a changed scenario
    // written back at the end.
    class Session {
      public:
        explicit Session(Emulator& e) : e_(e), guard_(e.mu_) { e_.enter(); }
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

      private:
        Emulator& e_;
        std::lock_guard<std::recursive_mutex> guard_;
    };

    // The in-process lock alone, for the counters.
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mu_); }

    // --- Sandbox and scenario (session.cpp) --------------------------------

    void setRoot(const std::string& root, bool isDefault);
    const std::string& root() const { return root_; }
    Scenario& sc() { return *sc_; }
    // Loads the scenario file (seeding the default); on an unusable file keeps
    // the previous machine (or an empty one) and, when asked, throws.
    void load(bool throwOnError);
    // Replaces the scenario with a document; throws ScenarioError when unusable.
    void replace(Json doc);
    bool broken() const { return broken_; }
    // Every write-back is loaded again before it is written (see
    // emucommon::reloadCheckAsked); the test hooks turn it on.
    void checkReloads(bool on = true) { checkReloads_ = on; }
    void markDirty() { dirty_ = true; }
    // Writes the skips spent since the last write-back, as the process's end
    // does (not in memory, nor over another process's change since).
    void writeSkips();
    // The machine stays in this process's memory (see keepInMemory).
    void keepInMemory();
    // In memory: the machine as it was last loaded, again.
    void restoreLoaded();
    // In memory: keeps the machine as it stands; its number for useKept().
    int keep();
    // In memory: the kept machine `id` as it was kept; false for no such machine.
    bool useKept(int id);

    // --- Requests (requests.cpp) -------------------------------------------

    int ioctl(Controller& c, unsigned long request, void* arg);
    // What happens on the controller before a request reaches it: drives due
    // to fail fail, Tarsis tasks catch up with the clock (drive_failure.cpp).
    // Returns the controller as it then stands.
    Controller& beforeRequest(Controller& c);
    // The errno an open of the controller's node fails with, or 0.
    int openFault(Controller& c);
    // The fault this request meets at this stage (see takeFault): a firing
    // makes the machine dirty, a skip only leaves it with skips unwritten.
    std::optional<Fault> fault(Controller& c, Stage stage, const RequestView& rv);

    // --- Counters (requests.cpp) -------------------------------------------

    void zeroCounters();
    void noteUsleep(unsigned microseconds);
    uint64_t ioctlCount() const { return ioctls_; }
    uint64_t usleepCount() const { return usleeps_; }
    uint64_t usleepMicroseconds() const { return usleepMicros_; }
    unsigned long lastRequest() const { return lastRequest_; }
    const Bytes& lastBuffer() const {
        static const Bytes kNone;
        return recent_.empty() ? kNone : recent_.back().buffer;
    }
    std::vector<RecordedRequest> recentRequests() const { return {recent_.begin(), recent_.end()}; }
    const std::vector<uint8_t>& firmwareOpcodes() const { return opcodes_; }
    std::vector<uint8_t> lastFirmwareCommand(uint8_t opcode) const {
        auto it = byOpcode_.find(opcode);
        return it == byOpcode_.end() ? std::vector<uint8_t>{} : it->second.buffer;
    }

  private:
    Emulator();

    // A warning on standard error. A problem of the sandbox (`once`) is
    // printed the first time only; a change refused says so every time.
    void warn(const std::string& message, bool once = true);
    void enter();
    void leave();
    // Writes the machine back (loaded again first when the reloads are
    // checked and `check`); false (and a warning) when it could not. The
    // warning of a write-back the host asked for (`askedFor`) is printed for
    // every change refused; of any other, once.
    bool persist(bool check = true, bool askedFor = false);
    // A change the host asked for is saved before the request is answered:
    // false when it could not be, with the machine read again from its file
    // (what is saved); every reference into the machine is stale then.
    // `driverLock`: the change took or gave up the driver's lock, which then
    // goes back to what the file holds too, and a warning is printed once.
    bool saveChange(bool driverLock = false);
    // The machine read again from its file, or, while the file cannot be
    // used, as it was last read or written.
    void reloadSaved();

    void record(unsigned long request, const uint8_t* buf, size_t length);
    static void spoilReply(const Fault& f, uint8_t* data, const std::vector<uint8_t>& sent);
    int corvaneIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                     const RequestView& rv);
    int tarsisIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                    const RequestView& rv);

    std::recursive_mutex mu_;

    // Sandbox and scenario file.
    std::string root_;
    emucommon::ScenarioFile file_;
    int depth_ = 0;
    std::unique_ptr<Scenario> sc_;
    std::string saved_;                  // the text last read from the file or written to it
    std::unique_ptr<Scenario> pending_;  // the machine a request rebuilt, installed after it
    bool asked_ = false;                 // the request's handler made a change the host asked for
    bool driverLock_ = false;            // that change took or gave up the driver's lock
    // In memory: no lock, no re-read, no write-back. kept_[0] is the machine
    // as it was last loaded, which restoreLoaded() puts back; keep() adds the
    // others. A machine in use that nothing changed is parked, not copied,
    // when another one is put in place, and is put back as it is.
    bool inMemory_ = false;
    struct Kept {
        std::unique_ptr<Scenario> pristine;
        std::unique_ptr<Scenario> parked;  // an unchanged working copy, or null
    };
    std::vector<Kept> kept_;
    int current_ = -1;      // the kept machine sc_ started from; -1 none
    bool changed_ = false;  // in memory: sc_ changed since it was put in place
    void keepAsLoaded();
    void putInPlace(int id);
    bool dirty_ = false;
    // Skips spent that no write-back took yet: the next one takes them, or
    // writeSkips() when the process ends. No request writes back for them.
    emucommon::PendingSkips skips_;
    bool broken_ = false;
    bool checkReloads_ = false;
    std::set<std::string> warned_;

    // Requests.
    bool trace_ = false;       // VK_EMU_TRACE: one line per request on standard error
    bool traceBytes_ = false;  // VK_EMU_TRACE=bytes: with a digest of the bytes sent
    uint64_t ioctls_ = 0, usleeps_ = 0, usleepMicros_ = 0;
    unsigned long lastRequest_ = 0;
    std::deque<RecordedRequest> recent_;
    std::vector<uint8_t> opcodes_;                 // firmware opcodes of 0x108, in order
    std::map<uint8_t, RecordedRequest> byOpcode_;  // the last 0x108 request of each opcode
};

using Session = Emulator::Session;

inline Emulator& emu() {
    return Emulator::get();
}

// Wall clock in milliseconds since the epoch.
int64_t wallMs();

}  // namespace vkemu
