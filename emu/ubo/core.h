// The emulator's process-wide state, shared by its entry points.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "emu/common/faults.h"
#include "emu/common/sandbox.h"
#include "emu/ubo/emulator.h"
#include "emu/ubo/scenario.h"

namespace uboemu {

// The answer of an emulated system call that fails: errno set to `e`, -1.
inline int failWith(int e) {
    errno = e;
    return -1;
}

class Core {
  public:
    static Core& get();
    // Whether get() was called in this process (the settings were read).
    static bool started();

    // One entry point's hold on the machine: the mutex and the file lock; a
    // changed scenario file is re-read first, a changed scenario written back
    // at the end. Nests within one thread.
    class Session {
      public:
        explicit Session(Core& c);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        Scenario& sc() { return c_.sc(); }

      private:
        Core& c_;
        std::lock_guard<std::recursive_mutex> guard_;
    };

    Scenario& sc() { return *sc_; }
    const std::string& root() const { return root_; }
    void markDirty() { dirty_ = true; }
    // What a fault check spent: a firing is written back with the request,
    // a skip with the next write-back or at the process's end (writeSkips).
    void spent(const emucommon::FaultSpent& s) {
        dirty_ = dirty_ || s.count;
        skips_.spend(s.skip);
    }
    // Writes the skips spent since the last write-back, as the process's end
    // does (not in memory, nor over another process's change since).
    void writeSkips();
    bool broken() const { return broken_; }
    // Every write-back is loaded again before it is written (see
    // emucommon::reloadCheckAsked); the test hooks turn it on.
    void checkReloads() { checkReloads_ = true; }
    void setRoot(const std::string& root);
    void load(bool throwOnError);
    void replace(Json doc);
    // A change the program asked for is written back before the request is
    // answered. True when it is saved (or nothing needs saving); false when
    // the write-back failed: the machine is then read again from its file,
    // so it shows what is saved, and the request must be answered with an
    // error. The scenario and its references are stale after a false.
    bool saveChange();
    // A request that could not finish: its half-made changes are dropped and
    // the machine is read again from the file.
    void abandon(const std::string& reason);
    // The machine stays in this process's memory (see keepInMemory).
    void keepInMemory();
    // In memory: the machine as it was last loaded, again.
    void restoreLoaded();
    // A warning on standard error. A problem of the sandbox (`once`) is
    // printed the first time only; a change refused says so every time.
    void warn(const std::string& message, bool once = true);
    // While held, warnings wait in a list instead of going to standard
    // error; releasing prints them.
    void holdWarnings(bool hold);
    std::vector<std::string> takeHeldWarnings();
    void record(int host, uint32_t code, const void* bytes, size_t size);
    void zeroCounters();
    int64_t nowMs();

    std::recursive_mutex mu;
    uint64_t requests = 0, sleeps = 0, sleptMs = 0, syncs = 0;
    std::map<uint32_t, uint64_t> sleepsByLength;  // how often each length was slept
    int64_t offsetMs = 0;                         // the virtual clock's lead over the real one
    std::deque<RecordedRequest> recent;
    bool recordBytes = true;  // see keepRequestBytes
    bool trace = false;       // UBO_EMU_TRACE: every request on standard error
    // UBO_EMU_TRACE=bytes: each line also names the FIB and container command
    // and carries a digest of the request as sent (equal digests, equal requests).
    bool traceBytes = false;

  private:
    Core();
    void enter();
    void leave();
    // Writes the machine back (loaded again first when the reloads are
    // checked and `check`); false (and a warning) when it could not. The
    // warning of a write-back the host asked for (`askedFor`) is printed for
    // every change refused; of any other, once.
    bool persist(bool check = true, bool askedFor = false);
    // The machine read again from its file, or, while the file cannot be
    // used, as it was last read or written.
    void reloadSaved();

    std::string root_;
    emucommon::ScenarioFile file_;
    std::unique_ptr<Scenario> sc_;
    std::string saved_;  // the text last read from the file or written to it
    // In memory: no lock, no re-read, no write-back; `loaded_` is the machine
    // as it was last loaded, which restoreLoaded() puts back.
    bool inMemory_ = false;
    std::unique_ptr<Scenario> loaded_;
    bool broken_ = false;  // an unusable scenario file is never written over
    bool checkReloads_ = false;
    emucommon::CheckedTexts checked_;  // the write-backs the check passed
    bool dirty_ = false;
    // Skips spent that no write-back took yet: the next one takes them, or
    // writeSkips() when the process ends. No request writes back for them.
    emucommon::PendingSkips skips_;
    int depth_ = 0;
    std::set<std::string> warned_;
    bool holdWarnings_ = false;
    std::vector<std::string> heldWarnings_;
};

// The next buffer mapped gets the first address again, as at the start of
// the process (unless one is mapped still): a machine put back as loaded
// then sees the same requests from the same calls.
void restartHostBufferAddresses();
// Container results that were never pulled are dropped, and transfer handles
// start over. Called with the emulator's mutex held.
void forgetTransfers();

}  // namespace uboemu
