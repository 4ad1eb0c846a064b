// The sandbox: a directory that stands for "/" to an emulated program, and
// the scenario file in it, shared by every process that uses the sandbox.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace emucommon {

// Lexically normalised absolute path: no "//", "." or ".." components, no
// trailing "/" (".." at the root stays at the root).
std::string normalisePath(const std::string& path);
// True when `path` is `top` or lies below it.
bool underTree(const std::string& path, const char* top);

bool mkdirs(const std::string& path, mode_t mode);

// The kernel's device numbers: a 12-bit major and a 20-bit minor. mknod of
// any other number fails with EINVAL.
constexpr unsigned kMaxMajor = 4095, kMaxMinor = 1048575;
bool deviceNumberFits(dev_t dev);
// The largest scenario file the emulators read or write.
constexpr size_t kMaxScenarioBytes = size_t{64} << 20;

// The problem with a scenario removed from a sandbox that had one. The
// lock's count of write-backs is what says the sandbox had one: without it
// too, the next program starts over from the default machine.
constexpr const char* kScenarioRemoved =
    "removed; only a new sandbox is given the default machine (to start over, remove the "
    ".scenario.lock beside it too)";

// The errno every write-back fails with when the environment variable
// `envVar` names one ("EROFS", "ENOSPC" or a number), as on a read-only or
// full disk; 0 when it is unset or empty. Read at every write-back.
int injectedSaveError(const char* envVar);

// The sandbox root: the absolute path in environment variable `envVar`, or
// the per-user default ($XDG_RUNTIME_DIR/<name>, else /tmp/<name>-<uid>; a
// directory there that belongs to someone else is not used). Creates it with
// var/log, var/lock, tmp and etc inside.
// Whether every write-back is to be loaded again before it is written: the
// environment variable `envVar` is set (and not "0"). The test programs and
// transcripts set it, so that a machine the emulator writes and then refuses
// to load fails the test that made it. Family B's check also refuses a
// machine that gives a field its load does not read.
bool reloadCheckAsked(const char* envVar);
// The texts that last passed the reload check, so that a text written back
// again unchanged (a machine loaded and written back as it was, a device
// node made again) is not loaded a second time: what the check says of a
// text depends on the text alone. The most recent few are kept.
class CheckedTexts {
  public:
    // Whether `text` passed; it is then the most recent.
    bool passed(const std::string& text);
    void remember(std::string text);

  private:
    static constexpr size_t kKept = 8;
    std::vector<std::string> texts_;  // the most recent last
};
// Ends the process on a write-back that does not load again.
[[noreturn]] void unloadableWriteBack(const char* prefix, const std::string& error);
// Ends the process on the same check's finding of fields the scenario gives
// and its load does not read: a request would read them unchecked.
[[noreturn]] void fieldsReadByNoCheck(const char* prefix, const std::vector<std::string>& paths);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the emulator opens later (the scenario's lock, the scenario) takes
// the place of the program's standard input or output. Called first in each
// emulator's set-up, which may run before main(); ends the process (status 1)
// when /dev/null cannot be had.
void openClosedStandardDescriptors();

std::string setUpSandbox(const char* envVar, const std::string& name,
                         const std::function<void(const std::string&)>& warn);

// <root>/scenario.json and the lock beside it (<root>/.scenario.lock, whose
// first 8 bytes count the write-backs, so that a change by another process
// is seen even when size and time stay the same).
//
// The scenario is a regular file of at most kMaxScenarioBytes: a link, a
// FIFO, a device or a larger file is refused, never followed or waited on.
// Nothing is written without the lock.
//
// The lock is a flock of the sandbox directory itself, then of the lock
// file: a directory cannot be replaced while it holds files, and a file at
// the lock's path removed or replaced meanwhile lets no second writer in.
// Every file of the write-back is reached through the directory locked,
// and just before its rename, and again after it, the directory locked must
// still be the one at the sandbox's path: a sandbox moved aside meanwhile is
// not written to.
// A file a write-back wrote: its inode, and the time it was written (ns),
// since the number of an inode gone is given to a file made later.
struct Own {
    ino_t ino = 0;
    int64_t written = 0;
};

class ScenarioFile {
  public:
    enum class Read { Ok, Missing, Refused };

    // `saveErrorVar`: the environment variable of injectedSaveError().
    void setRoot(const std::string& root, const char* saveErrorVar);
    const std::string& path() const { return file_; }

    // Takes / releases the flocks (a forked child takes a lock of its own).
    // The lock is the directory and the file at their paths when it is
    // taken: one removed or replaced since it was opened is opened again, so
    // that every process locks the same ones. False, with a warning, when the
    // lock cannot be had (`wait` false: also when another holds it): reads go
    // on, and every write() fails until it can.
    bool lock(const std::function<void(const std::string&)>& warn, bool wait = true);
    void unlock();
    bool locked() const { return locked_; }
    // Whether the file changed since it was last read or written here.
    bool changedSinceSeen();
    // Reads the file and remembers it as seen. Refused: `why` says what is
    // wrong with it in one line. Under the lock, first removes what write-
    // backs that never finished left of their own text (their process is
    // gone); another's file that one left is never taken for it.
    Read read(std::string& text, std::string& why);
    // Writes it back atomically (a temporary file beside it, then a rename)
    // and counts the write-back; false with `why` when it could not be
    // written. Only while the directory locked is the one at the sandbox's
    // path (before the rename and after it), only over the file last read
    // or written here, its owner and mode as they were then, and only while
    // the lock file held is the one at its path. The rename itself replaces
    // only a file that is still there (a scenario removed meanwhile stays
    // removed) and puts back one that is no longer the one read, owner and
    // mode alike; a new file goes only where there still is none.
    // A file that cannot be put back is left, never removed, and `why` names
    // where; when the text written stays the scenario all the same, the
    // write-back is done (true) and `why` says so.
    bool write(const std::string& text, std::string& why);
    // Whether the sandbox had a scenario: this process read or wrote one
    // there, or the lock counts a write-back. Only a sandbox that never had
    // one is given the default machine when the file is missing.
    bool hadScenario();

    // Test seam: `hook` runs in every write-back between its last check and
    // its rename (none when empty), as another hand might act there
    // (emu/common/write_back_seam.h has one after the rename).
    static void setBeforeRenameForTest(std::function<void()> hook);

  private:
    // The file as a write-back finds it: the same one, its text unchanged,
    // and its owner and mode, which a write-back gives the file it writes.
    // Its change time moves with any change of the file or its inode, also
    // a text rewritten in place to the same size with its time of writing
    // set back; a rename moves it too.
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        uid_t uid = 0;
        gid_t gid = 0;
        mode_t mode = 0;
        bool operator==(const Stamp&) const = default;
    };
    // A file of the sandbox: through the directory locked, or by its full
    // path while there is none.
    struct At {
        int dir;
        std::string name;
    };
    At at(const char* leaf) const;
    static Stamp stampOf(const At& file);
    // Remembers the file at its path as read or written here, with `text`.
    void markSeen(uint64_t gen, const Stamp& stamp, const std::string& text);
    // Whether the file an exchange brought out at `tmp` is the one last read
    // or written here: the exchange moved its change time, so its bytes are
    // looked at instead.
    bool broughtOutIsSeen(const std::string& tmp) const;
    bool openDirectory(const std::function<void(const std::string&)>& warn);
    bool openLock(const std::function<void(const std::string&)>& warn);
    bool heldLockIsAtItsPath() const;
    // Why a write-back now would go over what this process did not read, or
    // nothing.
    std::string staleness();
    // Puts the temporary file `tmp` (`own`) in the scenario's place;
    // false with `why`. True with `why` set: in place, and what else came of
    // it.
    bool replaceWith(const std::string& tmp, const Own& own, std::string& why);
    // After the rename that put it there (`hadFile`: an exchange, which
    // brought out the file that was there at `tmp`).
    bool afterExchange(const std::string& tmp, const Own& own, bool hadFile, std::string& why);
    uint64_t readGeneration();
    void bumpGeneration();
    void removeStaleTemporaries();

    std::string root_, file_, lockPath_;
    const char* saveErrorVar_ = nullptr;
    int rootFd_ = -1;
    int lockFd_ = -1;
    pid_t lockPid_ = 0;  // the process that opened rootFd_ and lockFd_
    bool locked_ = false;
    bool had_ = false;
    uint64_t seenGen_ = 0;
    Stamp seenStamp_;
    size_t seenDigest_ = 0;  // of the text last read or written
};

// Skips of faults spent and not yet written back. A request a fault only lets
// through changes nothing else, so its skip goes with the next write-back the
// process makes anyway, or once the process ends: counts still carry across
// processes without a write-back per request.
class PendingSkips {
  public:
    bool pending() const { return pending_; }
    void spend(bool spent) { pending_ = pending_ || spent; }
    void clear() { pending_ = false; }
    // At the end of a session that left skips pending: `atExit` (which calls
    // writeAtExit) runs when the process ends; registered once.
    void holdForExit(void (*atExit)());
    // Writes them with `persist` under the file's lock, unless another
    // process changed the file since (its change is kept, the skips are
    // dropped) or this is a forked child of the process that spent them.
    void writeAtExit(ScenarioFile& file, const std::function<void(const std::string&)>& warn,
                     const std::function<void()>& persist);

  private:
    bool pending_ = false;
    bool hookSet_ = false;
    pid_t pid_ = 0;  // the process that spent them
};

}  // namespace emucommon
